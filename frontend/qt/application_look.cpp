/*
 * Sets up the application-wide look: font substitutions, a proxy style that changes only the
 * tool-tip timing hints, and a scale from design coordinates to the real font's whole-pixel cell.
 * It also picks status colours by the background's lightness and renders SVG resources into
 * transparent pixmaps.
 */
#include "frontend/qt/application_look.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QProxyStyle>
#include <QSvgRenderer>
#include <cmath>

namespace quill {

namespace {

// Only the two tool-tip delays change. Every other hint goes to the wrapped base style.
class ToolTipTimingStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    if (hint == SH_ToolTip_FallAsleepDelay) return 100;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QString PicturePath(const QString& name) { return ":/pictures/" + name + ".svg"; }

}  // namespace

void ApplyApplicationLook() {
  // Qt uses the substitute only when the named family cannot be found.
  QFont::insertSubstitution("Microsoft Sans Serif", "Liberation Sans");
  QFont::insertSubstitution("Tahoma", "Liberation Sans");
  // This check keeps the call idempotent: a second call does not wrap the style again.
  // QApplication takes ownership of the new style.
  if (dynamic_cast<ToolTipTimingStyle*>(QApplication::style()) == nullptr) {
    QApplication::setStyle(new ToolTipTimingStyle);
  }
}

QFont SansSerif(double points) {
  QFont font("Microsoft Sans Serif");
  font.setPointSizeF(points);
  return font;
}

LayoutScale::LayoutScale(const QFont& font) {
  const QFontMetricsF metrics(font);
  const QString alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The cell is a whole-pixel measure: a font whose letters average 6.4 pixels across has the
  // design's 6-pixel cell, and the layout keeps its designed size.
  x_ = std::round(metrics.horizontalAdvance(alphabet) / alphabet.size()) / 6.0;
  // A height of 15.2 px becomes 16, so y_ = 16/13 ≈ 1.23.
  y_ = std::ceil(metrics.height()) / 13.0;
}

QRect LayoutScale::operator()(int x, int y, int width, int height) const {
  // Each value is scaled and rounded on its own. With x_ ≈ 1.167, a width of 600 becomes 700.
  return {static_cast<int>(std::lround(x * x_)), static_cast<int>(std::lround(y * y_)),
          static_cast<int>(std::lround(width * x_)), static_cast<int>(std::lround(height * y_))};
}

QPoint LayoutScale::operator()(int x, int y) const {
  return {static_cast<int>(std::lround(x * x_)), static_cast<int>(std::lround(y * y_))};
}

QColor StatusColourOn(StatusColour colour, const QPalette& palette, QPalette::ColorRole background) {
  // A background with lightness below 128 counts as dark.
  const bool dark = palette.color(background).lightness() < 128;
  switch (colour) {
    case StatusColour::Green:
      return dark ? QColor(102, 204, 102) : QColor(0, 128, 0);
    case StatusColour::Red:
      return dark ? QColor(255, 120, 120) : QColor(255, 0, 0);
    case StatusColour::Black:
      break;
  }
  // Black, and any value not handled above, uses the palette's own text colour.
  return palette.color(QPalette::WindowText);
}

QPixmap Picture(const QString& name, QSize size) {
  QPixmap pixmap(size);
  // A new QPixmap is not cleared. The transparent fill keeps the areas the SVG leaves unpainted
  // see-through.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(PicturePath(name));
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

// The SVG is opened once to get its default size, and the overload then renders it at that size.
QPixmap Picture(const QString& name) { return Picture(name, QSvgRenderer(PicturePath(name)).defaultSize()); }

}  // namespace quill
