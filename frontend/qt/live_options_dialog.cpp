/*
 * Shows a copy of a LiveOptionsEditor in four controls and feeds each user change back into it.
 * Every change runs through Edit, which calls the editor and then Apply, so the controls show the
 * editor's resulting state (the selection and which spin boxes are enabled) rather than only what
 * the user entered. Apply blocks the controls' signals while it writes, so its own writes never
 * re-enter Edit. The dialog edits its own copy; the caller reads editor() after the dialog is
 * accepted to keep the edits.
 */
#include "frontend/qt/live_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frontend/qt/application_look.h"

namespace quill {

namespace {

// The range comes from LiveOptions' limits, so values outside them cannot be entered; the suffix
// is only displayed, and valueChanged still passes a plain int.
QSpinBox* SpinBox(const char* name, int low, int high, const QString& suffix) {
  auto* box = new QSpinBox;
  box->setObjectName(name);
  box->setRange(low, high);
  box->setSuffix(suffix);
  return box;
}

}  // namespace

LiveOptionsDialog::LiveOptionsDialog(const LiveOptionsEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName("LiveOptions");
  setWindowTitle("Live options");
  setFont(SansSerif(8.25));  // the main window's

  auto* monitor = new QGroupBox("Monitor");
  monitorDevice_ = new QComboBox;
  monitorDevice_->setObjectName("monitorDevice");
  monitorVolume_ = SpinBox("monitorVolume", LiveOptions::kVolumeMin, LiveOptions::kVolumeMax, " %");
  auto* monitorForm = new QFormLayout(monitor);
  monitorForm->addRow("Also play on:", monitorDevice_);
  monitorForm->addRow("Volume:", monitorVolume_);

  auto* gate = new QGroupBox("Noise gate");
  noiseGate_ = new QCheckBox("Silence sound that stays below");
  noiseGate_->setObjectName("noiseGate");
  gateThreshold_ = SpinBox("gateThreshold", LiveOptions::kGateMin, LiveOptions::kGateMax, " dBFS");
  auto* gateForm = new QFormLayout(gate);
  gateForm->addRow(noiseGate_, gateThreshold_);

  auto* note = new QLabel("Used from the next start of real-time imitation.");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* widget : std::initializer_list<QWidget*>{monitor, gate, note, buttons}) {
    layout->addWidget(widget);
  }

  // Apply fills the controls before any connection exists, so the initial state sends nothing to
  // the editor.
  Apply();
  connect(monitorDevice_, &QComboBox::currentIndexChanged, this,
          [this](int entry) { Edit([&] { editor_.MonitorChosen(entry); }); });
  connect(monitorVolume_, &QSpinBox::valueChanged, this,
          [this](int percent) { Edit([&] { editor_.VolumeChanged(percent); }); });
  connect(noiseGate_, &QCheckBox::toggled, this,
          [this](bool checked) { Edit([&] { editor_.GateChecked(checked); }); });
  connect(gateThreshold_, &QSpinBox::valueChanged, this,
          [this](int db) { Edit([&] { editor_.ThresholdChanged(db); }); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Running Apply after every change lets one edit update other controls; for example, toggling the
// gate changes the threshold box's enabled state whenever ThresholdEnabled's answer changes.
void LiveOptionsDialog::Edit(const std::function<void()>& change) {
  change();
  Apply();
}

void LiveOptionsDialog::Apply() {
  // All four blockers last until Apply returns; without them, setCurrentIndex, setValue and
  // setChecked would emit signals and call Edit recursively.
  const QSignalBlocker quiet1(monitorDevice_), quiet2(monitorVolume_), quiet3(noiseGate_),
      quiet4(gateThreshold_);
  const ChoiceList list = editor_.MonitorList();
  QStringList entries;
  for (const std::string& entry : list.entries) entries.push_back(QString::fromStdString(entry));
  QStringList shown;
  for (int i = 0; i < monitorDevice_->count(); ++i) shown.push_back(monitorDevice_->itemText(i));
  // The list is cleared and refilled only when its texts differ, so showing the same device names
  // again leaves the combo box untouched.
  if (shown != entries) {
    monitorDevice_->clear();
    monitorDevice_->addItems(entries);
  }
  // The selection is set every time, because the editor may have moved it even when the entries
  // are unchanged.
  monitorDevice_->setCurrentIndex(list.selected);
  const LiveOptions& options = editor_.options();
  monitorVolume_->setValue(options.monitorVolume);
  monitorVolume_->setEnabled(editor_.VolumeEnabled());
  noiseGate_->setChecked(options.gate);
  gateThreshold_->setValue(options.gateDb);
  gateThreshold_->setEnabled(editor_.ThresholdEnabled());
}

}  // namespace quill
