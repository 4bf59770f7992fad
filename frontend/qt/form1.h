// The main window: builds the controls at their places, forwards every event to the
// controller core and applies the core's desired state. Holds no behaviour of its own.
// Controls carry their field names as object names. The window must outlive the workers it
// starts; the program never destroys it.
#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "client/mb_program.h"
#include "frontend/core/main_controller.h"
#include "frontend/qt/application_look.h"
#include "frontend/qt/qt_dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace quill {

inline constexpr const char* kWindowTitle = "Dorian Harlow Mimicbox - Version " MB_VERSION;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  Form1(mb::client::Engine& engine, const DeviceLister& devices, SettingsLocation location,
        MicrophoneMaker microphones = {});

  MainController& controller() { return controller_; }

 signals:
  // The window was closed and its settings saved.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // An audio file dropped on the window becomes the recording, while nothing runs.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void BuildEqualiserPanel();
  void SetToolTips();
  void SetTabOrder();
  void ConnectEvents();
  // Writes every caption, enabled state, selection, position and the status line that differs.
  void Apply();
  void OnEvent(const std::function<void()>& handler);
  void ShowFurtherProjects();
  void ShowLiveOptions();

  QtDialogs dialogs_;
  MainController controller_;
  LayoutScale scale_;

  QComboBox *comboBox1_, *comboBox2_, *comboBox3_, *comboBox4_;
  QPushButton *button1_, *button2_, *button3_, *button4_, *button5_, *button6_, *button7_, *button8_, *button9_;
  QPushButton* button10_;  // Live options..., beside the Low latency box
  QLabel* textBox1_;
  QLabel* notice_;  // inside the status line, at its foot
  QCheckBox* checkBox1_;
  QCheckBox* checkBox2_;  // Low latency, under the real-time quality list
  QPushButton *EQPlusButton_, *EQMinusButton_;
  std::array<QSlider*, 8> trackBars_{};
  std::array<QRadioButton*, 3> radioButtons_{};
  QTimer* timer1_;
};

}  // namespace quill
