// The "Live options..." dialog: a monitor (a second playback device, at a volume) and the noise
// gate for the real-time runs started from now on. It edits a LiveOptionsEditor (the logic
// lives there) and shows its state; OK keeps the edits.
#pragma once

#include <QDialog>

#include "frontend/core/live_options.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace quill {

class LiveOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  LiveOptionsDialog(const LiveOptionsEditor& editor, QWidget* parent);

  const LiveOptionsEditor& editor() const { return editor_; }

 private:
  void Edit(const std::function<void()>& change);
  void Apply();  // the editor's state into the controls, without their events

  LiveOptionsEditor editor_;
  QComboBox* monitorDevice_;
  QSpinBox* monitorVolume_;
  QCheckBox* noiseGate_;
  QSpinBox* gateThreshold_;
};

}  // namespace quill
