// The look the window is laid out for: the fonts it names (falling back to Liberation Sans,
// which has their widths), tool-tip timing, the scale from the design font to the real one, and
// the status colours on the desktop's colour scheme, light or dark.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>

#include "frontend/core/controller_state.h"

namespace quill {

// Font substitutions and tool-tip timing (500 ms to show, 100 ms between neighbours). Idempotent.
void ApplyApplicationLook();

// "Microsoft Sans Serif" at `points`, regular.
QFont SansSerif(double points);

// Tool tips stay for 25 seconds.
inline constexpr int kToolTipDuration = 25000;

// Positions are designed for a font whose average character cell is 6 × 13 whole pixels; this
// maps them to the cell of the font actually used, measured in whole pixels too.
class LayoutScale {
 public:
  explicit LayoutScale(const QFont& font);
  QRect operator()(int x, int y, int width, int height) const;
  QPoint operator()(int x, int y) const;
  double x() const { return x_; }
  double y() const { return y_; }

 private:
  double x_;
  double y_;
};

// The status line's colour on `background`: black is the palette's own text colour; green and
// red are the window's classic (0, 128, 0) and (255, 0, 0) on a light background and lighter on
// a dark one, so they stay readable.
QColor StatusColourOn(StatusColour colour, const QPalette& palette, QPalette::ColorRole background);

// A picture of the program's resources rendered at `size`.
QPixmap Picture(const QString& name, QSize size);
// The picture at its own size.
QPixmap Picture(const QString& name);

}  // namespace quill
