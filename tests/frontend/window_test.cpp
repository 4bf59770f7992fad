// The Qt window under the offscreen platform, driven by clicks against the fake engine.
// Screenshots of both windows are written into the build folder for looking at the layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "client/mb_program.h"
#include "frontend/qt/application_look.h"
#include "frontend/qt/form1.h"
#include "frontend/qt/form_websites.h"
#include "frontend/qt/live_options_dialog.h"
#include "frontend/qt/single_instance.h"
#include "mimicbox/mb_reports.h"
#include "tests/frontend/fakes.h"
#include "tests/frontend/fontconfig_leaks.h"
#include "tests/frontend/frontend_files.h"
#include "tests/frontend/window_driver.h"

namespace quill {
namespace {

using test::AnswerNextBox;
using test::AnswerNextModal;
using test::AnswerNextSaveDialog;
using test::FakeEngine;
using test::FrontendFiles;
using test::SeenBox;
using test::WaitUntil;

// Each test below builds a Form1 over a FakeEngine and its own FrontendFiles location. Members are
// destroyed in reverse order, so the engine goes before the files it may still point into.
class WindowTest : public testing::Test, protected test::FormDriver {
 protected:
  // Set before any window exists, so the fake's recording and playback keep running until stopped.
  // The tests below therefore click Stop only after they have seen the fake begin the operation.
  WindowTest() { engine.blockUntilStopped = true; }
  // The held load is released and recording and playback are stopped before WaitForWorkers. With
  // blockUntilStopped set, a worker still inside the fake would otherwise keep the wait from
  // ending.
  ~WindowTest() override {
    engine.holdLoading = false;
    engine.StopRecording();
    engine.StopPlaying();
    WaitForWorkers();
  }

  // The device lister always answers the same two names, whatever the flag. "Headset (USB)" is
  // shown as "Headset" in the lists and saved that way in the settings.
  void Open() {
    form = std::make_unique<Form1>(engine, [](bool) { return std::vector<std::string>{"Default", "Headset (USB)"}; },
                                   files.Location());
    form->show();
  }

  FrontendFiles files{true};
  FakeEngine engine;
};

TEST_F(WindowTest, UntilTheDatabaseIsLoadedOnlyListsAndTheEqualiserControlsWork) {
  // With no stored database and a readable target recording, the window has to build the database.
  // holdLoading keeps that work from finishing until the test clears it.
  engine.databaseLoads = false;
  engine.targetReadable = true;
  engine.buildSucceeds = true;
  engine.holdLoading = true;  // the load begins while the window is built
  Open();
  EXPECT_EQ(form->windowTitle(), "Dorian Harlow Mimicbox - Version " MB_VERSION);
  // No progress report has arrived yet, so the status line still shows the first text.
  EXPECT_EQ(Status(), "Please wait...");
  // Every action button and both equaliser buttons stay off until the database is ready.
  for (const char* name : {"button1", "button2", "button3", "button5", "button6", "button8", "button9", "EQPlusButton",
                           "EQMinusButton"}) {
    EXPECT_FALSE(Control(name)->isEnabled()) << name;
  }
  for (int k = 1; k <= 8; ++k) EXPECT_FALSE(Control<QSlider>(("trackBar" + std::to_string(k)).c_str())->isEnabled());
  // Unlike the buttons, the four lists and the Help and equaliser info buttons answer from the
  // first moment.
  for (const char* name : {"comboBox1", "comboBox2", "comboBox3", "comboBox4"}) EXPECT_TRUE(Control<QComboBox>(name)->isEnabled());
  for (const char* name : {"button4", "button7"}) EXPECT_TRUE(Control(name)->isEnabled());
  // The Lock box starts checked and the first profile is chosen, which is why the sliders above
  // are off.
  EXPECT_TRUE(Control<QCheckBox>("checkBox1")->isChecked());
  EXPECT_TRUE(Control<QRadioButton>("radioButton1")->isChecked());

  // At least three calls to the fake is the sign that the loading worker has started.
  ASSERT_TRUE(WaitUntil([&] { return engine.Calls().size() >= 3; })) << "loading has begun";
  // Waiting 200 ms lets the timer tick without a report arriving, and the status must not change
  // meanwhile.
  QTest::qWait(200);  // a few ticks of the timer
  EXPECT_EQ(Status(), "Please wait...") << "until the first report";
  EXPECT_FALSE(Loaded());
  // Sends one report by hand, 1 of 4 with the high-pass tag, as the engine would. This report is
  // what switches the status to the loading text.
  engine.progress(1, 4, MB_TAG_TV_HIGH_PASS);
  ASSERT_TRUE(WaitUntil([&] { return Status() == "Loading voice database... Please wait"; }));
  EXPECT_FALSE(Loaded());
  // The controller's view must follow the list even though the database is still loading.
  Control<QComboBox>("comboBox2")->setCurrentIndex(0);
  EXPECT_EQ(form->controller().view().lists.comboBox2.selected, 0) << "the lists work while loading";

  // Once the hold is cleared the load completes. Start becomes usable, but Translate stays off
  // because nothing has been recorded.
  engine.holdLoading = false;
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  EXPECT_TRUE(Control("button1")->isEnabled());
  EXPECT_FALSE(Control("button3")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return Status() == kSlogan; }));
  const auto calls = engine.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "046"), calls.end()) << "the database was built";
}

// The box of the loading worker has no owner: the lists keep working until it is closed.
TEST_F(WindowTest, AMissingTargetRecordingIsReportedWithoutBlockingTheWindow) {
  // With an unreadable target recording the build cannot begin, and the loading worker reports
  // this in a message box.
  engine.databaseLoads = false;
  engine.targetReadable = false;
  Open();
  QMessageBox* box = nullptr;
  // The box has no parent, so it is searched among the top-level widgets. Only a visible one
  // counts.
  ASSERT_TRUE(WaitUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(top); found && found->isVisible()) box = found;
    }
    return box != nullptr;
  }));
  EXPECT_EQ(box->windowTitle(), "Reading required file failed!");
  EXPECT_TRUE(box->text().startsWith("Fatal error: could not read 'VoiceToImitate.wav'."));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  // With no parent and nothing modal, the main window keeps taking input, as the list change just
  // below shows.
  EXPECT_EQ(box->parentWidget(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(Loaded());
  Control<QComboBox>("comboBox1")->setCurrentIndex(2);
  EXPECT_EQ(form->controller().view().lists.comboBox1.selected, 2);
  // Only after the box is dismissed does the window become usable, and it does so without a
  // database.
  box->button(QMessageBox::Ok)->click();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); })) << "the window becomes usable without a database";
}

TEST_F(WindowTest, TheHighQualityPathByClicks) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  Click("button2");
  ASSERT_TRUE(Shows("button2", "Stop"));
  // The fake reports a volume of 85, and the status line shows it in green.
  ASSERT_TRUE(WaitUntil([&] { return Status() == "Recording Volume: 85 %"; }));
  EXPECT_EQ(Control<QLabel>("textBox1")->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  // The high-quality list is locked while a recording runs.
  EXPECT_FALSE(Control<QComboBox>("comboBox2")->isEnabled());
  Click("button2");
  ASSERT_TRUE(Shows("button3", "Translate"));

  // With the fake, the translation ends at once, so Play appears without waiting.
  Click("button3");
  ASSERT_TRUE(Shows("button5", "Play"));
  EXPECT_TRUE(Control("button6")->isEnabled());
  Click("button5");
  ASSERT_TRUE(Shows("button5", "Stop"));
  ASSERT_TRUE(WaitUntil([&] { return engine.Called("013"); })) << "a stop before this is lost";
  Click("button5");
  ASSERT_TRUE(Shows("button5", "Play"));

  const std::string typed = (files.program() / "result").string();
  // The name is typed without an extension, and the success text at 481 shows that ".wav" was
  // appended.
  AnswerNextSaveDialog(files.program(), "result");  // typed without an extension
  SeenBox seen;
  AnswerNextBox(seen);
  Click("button6");
  ASSERT_TRUE(WaitUntil([&] { return !seen.text.isEmpty(); }));
  EXPECT_EQ(seen.text, QString::fromStdString("File has been written.\n\n" + typed + ".wav"));
  EXPECT_EQ(seen.title, "Saving successful");
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_GT(std::filesystem::file_size(typed + ".wav"), 0u);
  // The last call to the fake must be the write, so nothing else follows the save.
  EXPECT_TRUE(engine.Calls().back().starts_with("075 ")) << "the result was written";
}

// The second click comes before the next tick: the binding must already show the busy state.
TEST_F(WindowTest, ARecordingDisablesRealTimeStartAtOnce) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  // Click returns before the next timer tick, so Start must already be off because of the click's
  // own binding.
  Click("button2");
  EXPECT_FALSE(Control("button1")->isEnabled());
  // The click goes through QTest on the disabled button itself. Qt ignores a click on a disabled
  // button, and the call list confirms that real time never started.
  QTest::mouseClick(Control("button1"), Qt::LeftButton);
  const auto calls = engine.Calls();
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "003"), calls.end()) << "real time did not start";
  ASSERT_TRUE(WaitUntil([&] { return engine.Called("030"); })) << "a stop before this is lost";
  Click("button2");
  ASSERT_TRUE(Shows("button1", "Start"));
}

TEST_F(WindowTest, ADroppedAudioFileBecomesTheRecording) {
  const std::string file = (files.program() / "speech.wav").string();
  // The file holds only text, yet the fake still reports a recording of 2.0 s for it.
  FrontendFiles::Write(file, {"the fake engine decodes nothing"});
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  // Translate stays off until something has been recorded or dropped.
  EXPECT_FALSE(Control("button3")->isEnabled());
  ASSERT_TRUE(test::DragAndDrop(form.get(), QString::fromStdString(file)));
  EXPECT_TRUE(engine.Called("file " + file));
  EXPECT_TRUE(Control("button3")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] { return Control<QLabel>("notice")->text() == "Recording: speech.wav (2.0 s)"; }));
  // The notice uses the window's font rather than the status line's font.
  EXPECT_EQ(Control<QLabel>("notice")->font(), form->font()) << "the window's font, under the status line's";

  Click("button2");
  // A drop is refused while a recording runs. The stop waits until the fake has reached "030", as
  // in the tests above.
  EXPECT_FALSE(test::DragAndDrop(form.get(), QString::fromStdString(file))) << "not while recording";
  ASSERT_TRUE(WaitUntil([&] { return engine.Called("030"); }));
  Click("button2");
  ASSERT_TRUE(Shows("button2", "Record"));
  // A folder is refused as a drop, even when the window is idle.
  EXPECT_FALSE(test::DragAndDrop(form.get(), QString::fromStdString(files.program().string()))) << "a folder";
}

TEST_F(WindowTest, RealTimeStartAndStopEnableReplayAndItsSave) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  EXPECT_FALSE(Control("button8")->isEnabled());
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Stop"));
  // Record stays off for as long as real time runs.
  EXPECT_FALSE(Control("button2")->isEnabled());
  Click("button1");
  // Stopping real time makes Replay and its save available, and Record comes back.
  ASSERT_TRUE(Shows("button8", "Replay"));
  EXPECT_TRUE(Control("button9")->isEnabled());
  EXPECT_TRUE(Control("button2")->isEnabled());
}

// Under the real-time quality list, inside its group, clear of the group's other controls;
// off while real time runs, whose delay and dropped frames the status line shows; saved when the
// window closes. A screenshot of the run is written for the documentation.
TEST_F(WindowTest, TheLowLatencyBoxSitsInTheRealTimeGroupAndIsSavedOnClose) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  QCheckBox* box = Control<QCheckBox>("checkBox2");
  QWidget* group = Control<QWidget>("groupBox3");
  EXPECT_EQ(box->parentWidget(), group);
  EXPECT_EQ(box->text(), "Low latency");
  // LayoutScale turns the design coordinates (90, 70) into pixels for the window's font.
  EXPECT_EQ(box->pos(), LayoutScale(form->font())(90, 70));
  EXPECT_TRUE(group->rect().contains(box->geometry())) << "inside the group's frame";
  // The box must overlap none of the other controls in the real-time group.
  for (const char* other : {"label1", "comboBox1", "button1", "button8", "button9"}) {
    EXPECT_FALSE(box->geometry().intersects(Control<QWidget>(other)->geometry())) << other;
  }
  EXPECT_FALSE(box->isChecked());
  // The click lands 5 px from the left edge at mid height, where the check indicator sits.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Stop"));
  // The box is locked while real time runs.
  EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(engine.Called("frames 30 0 0"));
  // The fake's readout holds 0.11, 0, 9 and 3. The status line then shows a delay of 0.11 s and 12
  // frames dropped.
  engine.SetReadout({0.11, 0, 9, 3});
  engine.message("Volume: 85");
  ASSERT_TRUE(WaitUntil([&] { return Status() == "Recording Volume: 85 %   delay 0.11 s   12 frames dropped"; }))
      << Status().toStdString();
  EXPECT_TRUE(form->grab().save(MB_ARTEFACT_DIR "/quill2-low-latency.png"));
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Start"));
  EXPECT_TRUE(box->isEnabled());
  // Closing after this run asks a question. Discard lets the close go on and save the settings.
  AnswerNextModal<QMessageBox>([](QMessageBox* question) { question->button(QMessageBox::Discard)->click(); });
  form->close();
  EXPECT_FALSE(form->isVisible());
  // The fifth line, index 4, is LowLatency in the fixed order of the nine settings shown at 607.
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt"))[4], "LowLatency=1");
}

TEST_F(WindowTest, TheEqualiserPanelSendsGainsAndSwitchesProfiles) {
  Open();
  QCheckBox* lock = Control<QCheckBox>("checkBox1");
  // Clicking near the left edge unchecks Lock, which turns the sliders on.
  QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(5, lock->height() / 2));
  EXPECT_TRUE(Control<QSlider>("trackBar8")->isEnabled());
  Click("EQPlusButton");
  // After one click on the plus button the first slider reads 7, and a set of gains has been sent
  // to the fake.
  EXPECT_EQ(Control<QSlider>("trackBar1")->value(), 7);
  ASSERT_TRUE(engine.LastGains().has_value());
  EXPECT_NEAR((*engine.LastGains())[0], 1.3837252134, 1e-10);

  QRadioButton* second = Control<QRadioButton>("radioButton2");
  // Choosing the second profile loads its own values, so the last slider reads 8, and it locks the
  // sliders again. Profile 1 has been written to its file with the first slider's value.
  QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, second->height() / 2));
  EXPECT_TRUE(second->isChecked());
  EXPECT_FALSE(Control<QRadioButton>("radioButton1")->isChecked());
  EXPECT_EQ(Control<QSlider>("trackBar8")->value(), 8);
  EXPECT_TRUE(lock->isChecked());
  EXPECT_FALSE(Control<QSlider>("trackBar8")->isEnabled());
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_EQProfile1.txt"))[0], "eq_value_0=7");

  SeenBox seen;
  AnswerNextBox(seen);
  // The info button's box is answered by the SeenBox registered just before the click.
  Click("button7");
  EXPECT_EQ(seen.title, "Info about Equalizer");
  EXPECT_TRUE(seen.text.endsWith("If the sliders are disabled, uncheck the 'Lock' check box."));
}

TEST_F(WindowTest, ClosingSavesTheSettingsWhileAnOperationRuns) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  // The second output entry is "Headset (USB)", saved under its shortened name.
  Control<QComboBox>("comboBox4")->setCurrentIndex(1);
  Click("button2");
  ASSERT_TRUE(Shows("button2", "Stop"));
  bool closed = false;
  QObject::connect(form.get(), &Form1::closed, [&closed] { closed = true; });
  // The close happens while a recording still runs. The closed signal must still fire, and all
  // nine settings must be written in their fixed order.
  form->close();
  EXPECT_TRUE(closed);
  EXPECT_EQ(FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt")),
            (std::vector<std::string>{"InputDevice=Default", "OutputDevice=Headset",
                                      "HQCalcQuality=10", "RTCalcQuality=30", "LowLatency=0",
                                      "MonitorDevice=", "MonitorVolume=100", "NoiseGate=0",
                                      "GateThreshold=-45"}));
  EXPECT_TRUE(std::filesystem::exists(files.User("Harlow_EQProfile1.txt")));
}

// A translation not saved: Cancel keeps the window open, Discard closes it. The question is
// written as a screenshot for the documentation.
TEST_F(WindowTest, ClosingWithATranslationNotSavedAsksFirst) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  // Setting the flag directly enables Translate without recording anything.
  form->controller().state().SystemOnceRecordedFlag = true;
  ASSERT_TRUE(Shows("button3", "Translate"));
  Click("button3");
  ASSERT_TRUE(Shows("button5", "Play"));
  EXPECT_EQ(Control<QLabel>("notice")->text(), "Translation finished");
  bool closed = false;
  QObject::connect(form.get(), &Form1::closed, [&closed] { closed = true; });
  // Cancel is answered first, so the window stays open and the second close asks again. That
  // second close is answered with Discard.
  for (const auto answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
    QString question;
    AnswerNextModal<QMessageBox>([&question, answer](QMessageBox* box) {
      question = box->text();
      EXPECT_NE(box->button(QMessageBox::Save), nullptr);
      EXPECT_NE(box->button(QMessageBox::Discard), nullptr);
      if (answer == QMessageBox::Cancel) {
        EXPECT_TRUE(box->grab().save(MB_ARTEFACT_DIR "/quill2-close-question.png"));
      }
      box->button(answer)->click();
    });
    form->close();
    EXPECT_EQ(question, "Save the translation before closing?");
    EXPECT_EQ(closed, answer == QMessageBox::Discard);
    // Cancel leaves the window visible and emits no closed signal. Discard hides the window and
    // emits it.
    EXPECT_EQ(form->isVisible(), answer == QMessageBox::Cancel);
  }
}

TEST_F(WindowTest, LayoutTextsListsAndToolTips) {
  Open();
  const LayoutScale scale(form->font());
  // Liberation Sans at 8.25 points stands in for the design font and has its 6 × 13 cell.
  EXPECT_EQ(scale.x(), 1.0);
  EXPECT_EQ(scale.y(), 1.0);
  EXPECT_EQ(form->size(), QSize(600, 537));
  // The trackBar8 rectangle is x = 72 + 48 × 7 = 408: the sliders are spaced 48 design units apart
  // from the first.
  const std::pair<const char*, QRect> places[] = {
      {"groupBox2", scale(5, 105, 585, 95)},   {"button3", scale(370, 25, 105, 60)},
      {"comboBox1", scale(90, 45, 155, 21)},   {"textBox1", scale(75, 310, 380, 60)},
      {"button4", scale(470, 335, 120, 30)},   {"trackBar8", scale(72 + 48 * 7, 384, 45, 136)},
      {"EQMinusButton", scale(8, 472, 32, 40)}, {"button7", scale(472, 488, 104, 32)},
  };
  for (const auto& [name, rect] : places) EXPECT_EQ(Control<QWidget>(name)->geometry(), rect) << name;
  EXPECT_EQ(Control("button4")->text(), "Help");
  EXPECT_EQ(Control<QGroupBox>("groupBox3")->title(), "Realtime-Imitation");
  EXPECT_EQ(Control<QComboBox>("comboBox2")->count(), 13);
  EXPECT_EQ(Control<QComboBox>("comboBox1")->count(), 24);
  EXPECT_EQ(Control<QComboBox>("comboBox2")->currentText(), "10 ");
  EXPECT_EQ(Control<QComboBox>("comboBox1")->currentText(), "30 ");
  // "Headset (USB)" is shown without its bracket.
  EXPECT_EQ(Control<QComboBox>("comboBox3")->itemText(1).toStdString(), "Headset") << "shortened";
  EXPECT_EQ(Control<QWidget>("button9")->toolTip(), "Saves up to the first 30 minutes of the latest real-time imitation");
  EXPECT_EQ(Control<QWidget>("textBox1")->toolTipDuration(), 25000);
  // Each line of every tool tip must fit in three quarters of the window's width. At 600 px that
  // is 450 px, measured in the tool tip font.
  for (QWidget* widget : form->findChildren<QWidget*>()) {
    for (const QString& line : widget->toolTip().split('\n')) {
      EXPECT_LE(QFontMetrics(QToolTip::font()).horizontalAdvance(line), form->width() * 3 / 4)
          << "tool tip line of " << widget->objectName().toStdString() << ": " << line.toStdString();
    }
  }
  EXPECT_EQ(Control<QFileDialog>("saveFileDialog1")->nameFilters(), QStringList{"Uncompressed audio file (*.wav)"});
  // The application's style sets these tool-tip delays: 500 before a tip shows and 100 before the
  // next one.
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 100);
  EXPECT_EQ(QFontInfo(Control<QLabel>("textBox1")->font()).family(), "Liberation Sans");
  // The first slider covers 0 to 1593 Hz and the last covers 11025 Hz and up, each at a gain of
  // 1.04 here.
  EXPECT_EQ(Control<QSlider>("trackBar1")->toolTip(), "0\u20131593 Hz: gain 1.04");
  EXPECT_EQ(Control<QSlider>("trackBar8")->toolTip(), "11025 Hz and up: gain 1.04");
  // Fixed size, and no maximise button to offer.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

  // The walk starts at Help and follows the focus chain for 29 stops. Widgets with Qt::NoFocus,
  // such as labels and group boxes, are skipped, so only tab stops are listed.
  std::vector<QString> order;
  QWidget* at = Control<QWidget>("button4");
  for (int i = 0; i < 29; ++i, at = at->nextInFocusChain()) {
    while (at->focusPolicy() == Qt::NoFocus) at = at->nextInFocusChain();
    order.push_back(at->objectName());
  }
  const std::vector<QString> expected = {
      "button4",   "comboBox3",    "comboBox4",    "comboBox2",    "button2",       "button3",
      "button5",   "button6",      "comboBox1",    "checkBox2",    "button10",      "button1",
      "button8",   "button9",      "checkBox1",    "EQPlusButton", "EQMinusButton", "trackBar1",
      "trackBar2", "trackBar3",    "trackBar4",    "trackBar5",    "trackBar6",     "trackBar7",
      "trackBar8", "radioButton1", "radioButton2", "radioButton3", "button7"};
  EXPECT_EQ(order, expected);
}

// WCAG's contrast ratio of two colours, 1 … 21.
double Contrast(const QColor& a, const QColor& b) {
  // Relative luminance: each sRGB channel is linearised, then weighted 0.2126, 0.7152 and 0.0722.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter luminance plus 0.05, over the darker plus 0.05. White against black gives 1.05 /
  // 0.05 = 21, and a colour against itself gives 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A desktop with a dark colour scheme hands the window a dark palette: the status line's colours
// must stay readable on it. A screenshot is written for looking at it.
TEST_F(WindowTest, TheStatusLineStaysReadableOnADarkColourScheme) {
  // The light palette is kept so it can be restored at the end, since setPalette applies to the
  // whole application.
  const QPalette light = QApplication::palette();
  QPalette dark;
  // The window, button and base roles get a dark grey, and the text roles a light one.
  for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) dark.setColor(role, QColor(49, 54, 59));
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    dark.setColor(role, QColor(239, 240, 241));
    dark.setColor(QPalette::Disabled, role, QColor(110, 116, 122));
  }
  QApplication::setPalette(dark);
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Status() == kSlogan; }));
  QLabel* status = Control<QLabel>("textBox1");
  // The colour the text is drawn in, not only the one it was given: the most frequent one but
  // the background's.
  auto drawn = [&] {
    const QImage picture = status->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
    }
    // The label is filled with its Button colour, so that colour is removed from the count before
    // the most frequent remaining colour is taken as the text.
    counts.erase(status->palette().color(QPalette::Button).rgb());
    return QColor(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) { return a.second < b.second; })->first);
  };
  auto readable = [&] { return Contrast(drawn(), status->palette().color(QPalette::Button)); };
  // 4.5 is WCAG's minimum contrast for normal text.
  EXPECT_GE(readable(), 4.5) << "the slogan";
  Click("button2");
  ASSERT_TRUE(WaitUntil([&] { return Status() == "Recording Volume: 85 %"; }));
  // The volume of 85 turns the text green, which must still read against the dark background.
  EXPECT_GE(readable(), 4.5) << "green";
  const QColor green = drawn();
  EXPECT_GT(green.green(), std::max(green.red(), green.blue())) << "still green";
  EXPECT_TRUE(form->grab().save(MB_ARTEFACT_DIR "/quill2-dark.png"));
  // A volume of 140 turns the status text red.
  engine.message("Volume: 140");
  ASSERT_TRUE(WaitUntil([&] { return Status() == "Recording Volume: 140 %"; }));
  EXPECT_GE(readable(), 4.5) << "red";
  const QColor red = drawn();
  EXPECT_GT(red.red(), std::max(red.green(), red.blue())) << "still red";
  Click("button2");
  QApplication::setPalette(light);
}

// QDesktopServices passes each URL of a handled scheme to the slot named when the handler is set.
// Q_OBJECT here is why window_test.moc is included at the end.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(WindowTest, FurtherProjectsLinksOpenTheGuidePages) {
  Open();
  // The dialog is given the guide folder of this test's own location.
  FormWebsites websites(QString::fromStdString(files.Location().program().guide), form.get());
  websites.show();
  EXPECT_EQ(websites.windowTitle(), "Info");
  EXPECT_EQ(websites.size(), QSize(709, 591));
  // Captions that promised other programs say what the guide's pages hold.
  const std::pair<const char*, const char*> captions[] = {
      {"label1", "The Mimicbox User Guide"},
      {"label2", "Free software, and its guide comes with it: no network needed"},
      {"label3", "Imitate any voice you have a recording of"},
      {"label4", "Build and change the program yourself"},
  };
  for (const auto& [name, text] : captions) EXPECT_EQ(websites.findChild<QLabel*>(name)->text(), text) << name;
  EXPECT_EQ(QFontInfo(websites.findChild<QLabel*>("label1")->font()).family(), "Liberation Sans");

  LinkCatcher catcher;
  // Each "file" URL the dialog opens now lands in the catcher instead of a browser.
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  // Each of the five link labels is activated once, so the catcher should receive one page per
  // label, in label order.
  for (int link = 1; link <= 5; ++link) {
    QLabel* label = websites.findChild<QLabel*>(("linkLabel" + std::to_string(link)).c_str());
    ASSERT_NE(label, nullptr);
    emit label->linkActivated("#");
  }
  // F1 on the main window opens the guide's first page.
  websites.hide();
  form->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // F1 reaches the main window only while it is active, which is why the dialog is hidden and the
  // window is activated first.
  QTest::keyClick(form.get(), Qt::Key_F1);
  websites.show();
  // The handler is removed before the checks, so the next activation at 800 goes to the platform.
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(catcher.opened.size(), 6);
  EXPECT_TRUE(catcher.opened[5].toLocalFile().endsWith("/guide/index.html")) << "F1";
  const char* pages[] = {"index.html", "equaliser.html", "own-voice.html", "command-line.html", "source.html"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(catcher.opened[i].toLocalFile().endsWith(QString("/guide/") + pages[i])) << i;
    // Every page must also exist on disk in the guide folder.
    EXPECT_TRUE(std::filesystem::exists(catcher.opened[i].toLocalFile().toStdString())) << pages[i];
  }

  // The offscreen platform has no browser, like a desktop without one.
  SeenBox seen;
  AnswerNextBox(seen);
  emit websites.findChild<QLabel*>("linkLabel2")->linkActivated("#");
  EXPECT_EQ(seen.title, "Opening the page failed");
  EXPECT_TRUE(seen.text.endsWith(catcher.opened[1].toLocalFile())) << "the page's path: " << seen.text.toStdString();
}

TEST_F(WindowTest, TheSaveDialogOpensInTheMusicFolderOrTheHomeFolder) {
  mb::test::TempDir home;
  const QByteArray previous = qgetenv("HOME");
  // HOME points at an empty temporary folder, and its value is restored at 821.
  qputenv("HOME", QByteArray::fromStdString(home.path().string()));
  std::filesystem::create_directory(home.path() / "Music");
  // On the first pass Music exists and is chosen. It is removed after each pass, so on the second
  // pass the dialog falls back to home itself.
  for (const auto& expected : {home.path() / "Music", home.path()}) {
    Open();
    QString opened;
    AnswerNextModal<QFileDialog>([&opened](QFileDialog* dialog) {
      opened = dialog->directory().absolutePath();
      dialog->reject();
    });
    // The controller is called directly, because button6 stays off without a translation.
    form->controller().button6_Click();
    EXPECT_EQ(opened.toStdString(), expected.string());
    std::filesystem::remove(home.path() / "Music");
  }
  qputenv("HOME", previous);
}

// What sent the user to another platform's control panel, start menu or installation folder.
TEST_F(WindowTest, NoTextPointsToAnotherPlatform) {
  Open();
  SeenBox about;
  AnswerNextBox(about);
  Click("button7");
  QStringList texts = {about.text};
  // Line breaks in tool tips are replaced by spaces, so a phrase split across lines still matches.
  for (QWidget* widget : form->findChildren<QWidget*>()) texts << widget->toolTip().replace('\n', ' ');
  for (const QString& text : texts) {
    for (const char* word : {"Windows", "start menu", "control panel", "installation directory", "Mimicbox directory"}) {
      EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << word << " in: " << text.toStdString();
    }
  }
  // The pointer to the sound settings may sit in the info box or in any tool tip.
  EXPECT_TRUE(about.text.contains("system's sound settings") || texts.join("").contains("system's sound settings"));
  EXPECT_TRUE(about.text.contains(QString::fromStdString(files.Location().program().guide))) << "where the guide is";
}

// The device lists follow the sound devices while the window is open; without any, the notice
// says why Record and Start are off. A screenshot of that state is written into the build folder.
TEST_F(WindowTest, TheDeviceListsFollowTheDevicesAndSayWhenThereAreNone) {
  // The window reads the device names, the default device and the generation number. It re-reads
  // the lists when the number changes.
  std::vector<std::string> names;
  uint64_t generation = 0;  // all three are asked on the window thread only
  const DeviceLister devices([&](bool) { return names; },
                             [&](bool) { return std::string(names.empty() ? "" : "Headset"); },
                             [&] { return generation; });
  form = std::make_unique<Form1>(engine, devices, files.Location());
  form->show();
  auto* capture = Control<QComboBox>("comboBox3");
  auto* notice = Control<QLabel>("notice");
  ASSERT_TRUE(WaitUntil([&] { return Status() == kSlogan; })) << Status().toStdString();
  EXPECT_EQ(notice->text(),
            "No sound server or sound device found: recording and playing are off.");
  const QImage drawn = notice->grab().toImage();
  bool red = false;
  // Any pixel with red above 200 and green below 80 counts as the notice being drawn in red.
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const QColor pixel = drawn.pixelColor(x, y);
      red = red || (pixel.red() > 200 && pixel.green() < 80);
    }
  }
  EXPECT_TRUE(red) << "the notice is drawn in red";
  for (const char* name : {"button1", "button2", "button3", "button5"}) {
    EXPECT_FALSE(Control(name)->isEnabled()) << name;
  }
  // With no devices the capture list is empty, and Record, Start, Translate and Play are all off.
  EXPECT_EQ(capture->count(), 0);
  EXPECT_TRUE(form->grab().save(MB_ARTEFACT_DIR "/quill2-no-device.png"));

  // The new names are published together with a new generation. The window picks them up without
  // any further call.
  names = {"default", "Headset (USB)"};
  ++generation;
  ASSERT_TRUE(WaitUntil([&] { return capture->count() == 2; })) << "entries: " << capture->count();
  // The default entry carries the default device's name in brackets, and other entries are
  // shortened.
  EXPECT_EQ(capture->itemText(0), "default (Headset)");
  EXPECT_EQ(Control<QComboBox>("comboBox4")->itemText(1), "Headset");
  EXPECT_TRUE(Control("button2")->isEnabled());
  EXPECT_TRUE(Control("button1")->isEnabled());
  EXPECT_EQ(notice->text(), "");
  capture->setCurrentIndex(1);
  names.push_back("Dock Microphone");
  ++generation;
  // A third name added at the end leaves the chosen second entry selected, both in the list and in
  // the controller's state.
  ASSERT_TRUE(WaitUntil([&] { return capture->count() == 3; })) << "entries: " << capture->count();
  EXPECT_EQ(capture->itemText(2), "Dock Microphone");
  EXPECT_EQ(capture->currentIndex(), 1) << "the choice stays";
  EXPECT_EQ(form->controller().state().DeviceInUsedIndex, 1);
}

// A second start asks the first to come to the front and ends; once the first is gone, a new
// start is the first again.
TEST(SingleInstance, ALaterStartAsksTheFirstAndEnds) {
  // This test has no fixture, so it creates the application itself.
  test::App();
  mb::test::TempDir folder;
  // The lock and the socket sit in a temporary folder, so the test touches no paths used by a
  // running program.
  const InstancePaths paths{(folder.path() / "w.lock").string(), (folder.path() / "w.socket").string()};
  auto first = std::make_unique<SingleInstance>(paths);
  int raised = 0;
  QObject::connect(first.get(), &SingleInstance::raiseRequested, [&raised] { ++raised; });
  ASSERT_TRUE(first->Claim());
  SingleInstance second(paths);
  // The second claim fails, and its request makes the first emit raiseRequested exactly once.
  EXPECT_FALSE(second.Claim());
  EXPECT_TRUE(WaitUntil([&] { return raised == 1; })) << "raised " << raised << " times";
  // Destroying the first releases the lock, so a third claim on the same paths succeeds.
  first.reset();
  SingleInstance third(paths);
  EXPECT_TRUE(third.Claim()) << "the lock went with the first";
}

// "Live options..." sits beside the Low latency box, clear of the group's other controls; what
// its dialog sets reaches the engine before the next start and is saved on close. The Output
// list offers the microphone last; a run on it plays into it. Screenshots of the dialog and of
// the window with the microphone chosen are written for the documentation.
TEST_F(WindowTest, LiveOptionsAndTheMicrophoneEntry) {
  // The fake microphones are handed to the window as its fourth argument. They record "microphone
  // made" and "microphone dropped" on the engine.
  test::FakeMicrophones microphones(engine);
  form = std::make_unique<Form1>(
      engine,
      [](bool) {
        return std::vector<std::string>{"Default", "Headset (USB)"};
      },
      files.Location(), microphones.Maker());
  form->show();
  ASSERT_TRUE(WaitUntil([&] { return Loaded(); }));
  QPushButton* button = Control("button10");
  QWidget* group = Control<QWidget>("groupBox3");
  EXPECT_EQ(button->parentWidget(), group);
  EXPECT_EQ(button->text(), "Live options...");
  EXPECT_TRUE(group->rect().contains(button->geometry())) << "inside the group's frame";
  for (const char* other : {"label1", "comboBox1", "checkBox2", "button1", "button8", "button9"}) {
    EXPECT_FALSE(button->geometry().intersects(Control<QWidget>(other)->geometry())) << other;
  }

  // The answer is registered before button10 is clicked, because the dialog runs modal and the
  // click returns only once it closes.
  AnswerNextModal<LiveOptionsDialog>([&](LiveOptionsDialog* dialog) {
    auto* device = dialog->findChild<QComboBox*>("monitorDevice");
    auto* volume = dialog->findChild<QSpinBox*>("monitorVolume");
    auto* gate = dialog->findChild<QCheckBox*>("noiseGate");
    auto* threshold = dialog->findChild<QSpinBox*>("gateThreshold");
    ASSERT_TRUE(device && volume && gate && threshold);
    // The monitor list holds "None" first and then the two devices, with the second shown
    // shortened.
    EXPECT_EQ(device->count(), 3);
    EXPECT_EQ(device->currentText(), "None");
    EXPECT_EQ(device->itemText(2), "Headset");
    // Volume depends on a monitor device and threshold on the gate, so both start off.
    EXPECT_FALSE(volume->isEnabled()) << "no monitor";
    EXPECT_FALSE(threshold->isEnabled()) << "no gate";
    EXPECT_EQ(volume->value(), 100);
    EXPECT_EQ(threshold->value(), -45);
    device->setCurrentIndex(2);
    EXPECT_TRUE(volume->isEnabled());
    volume->setValue(80);
    QTest::mouseClick(gate, Qt::LeftButton, {}, QPoint(5, gate->height() / 2));
    EXPECT_TRUE(threshold->isEnabled());
    threshold->setValue(-50);
    EXPECT_EQ(threshold->minimum(), -90);
    EXPECT_EQ(threshold->maximum(), 0);
    EXPECT_EQ(volume->maximum(), 200);
    EXPECT_TRUE(dialog->grab().save(MB_ARTEFACT_DIR "/quill2-live-options.png"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Click("button10");
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Stop"));
  const std::vector<std::string> started = engine.Calls();
  // The gate and monitor settings must have reached the engine during Start, and the gate before
  // the "003" call.
  const auto gateAt = std::find(started.begin(), started.end(), "gate -50");
  EXPECT_NE(gateAt, started.end());
  EXPECT_NE(std::find(started.begin(), started.end(), "monitor 1 80"), started.end());
  EXPECT_LT(gateAt, std::find(started.begin(), started.end(), "003")) << "before the start";
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Start"));

  QComboBox* output = Control<QComboBox>("comboBox4");
  ASSERT_EQ(output->count(), 3);
  // The Output list offers the two devices and then the microphone entry as its third item.
  EXPECT_EQ(output->itemText(2), kMicrophoneEntry);
  output->setCurrentIndex(2);
  ASSERT_TRUE(WaitUntil([&] { return Status() == kSlogan; }));
  EXPECT_TRUE(form->grab().save(MB_ARTEFACT_DIR "/quill2-microphone.png"));
  // The calls are cleared, so the checks below see only this run on the microphone.
  engine.ClearCalls();
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Stop"));
  EXPECT_TRUE(engine.Called("microphone made"));
  // The run plays into the fake microphone's playback device.
  EXPECT_TRUE(engine.Called("062 " + std::to_string(test::FakeMicrophones::kPlaybackDevice)));
  Click("button1");
  ASSERT_TRUE(Shows("button1", "Start"));
  EXPECT_TRUE(engine.Called("microphone dropped"));

  AnswerNextModal<QMessageBox>(
      [](QMessageBox* question) { question->button(QMessageBox::Discard)->click(); });
  form->close();
  const std::vector<std::string> lines = FrontendFiles::Lines(files.User("Harlow_MB_Settings.txt"));
  // The close writes nine lines. The second names the microphone entry, and the last four hold
  // what the dialog set.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[1], std::string("OutputDevice=") + kMicrophoneEntry);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
            (std::vector<std::string>{"MonitorDevice=Headset", "MonitorVolume=80", "NoiseGate=1",
                                      "GateThreshold=-50"}));
}

// The status line must show the slogan before the screenshot, so the main window is drawn in its
// ready state.
TEST_F(WindowTest, WritesScreenshotsOfBothWindows) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Status() == kSlogan; }));
  const std::string folder = MB_ARTEFACT_DIR;
  EXPECT_TRUE(form->grab().save(QString::fromStdString(folder + "/quill2-main-window.png")));
  FormWebsites websites(QString::fromStdString(files.Location().program().guide), form.get());
  websites.show();
  EXPECT_TRUE(websites.grab().save(QString::fromStdString(folder + "/quill2-further-projects.png")));
}

}  // namespace
}  // namespace quill

#include "window_test.moc"
