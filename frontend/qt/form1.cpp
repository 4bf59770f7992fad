/*
 * The main window builds its fixed layout from design coordinates scaled to the real font and
 * wires every signal to the controller or its equaliser. It mirrors the controller's view back
 * into the widgets. Each event, including the 50 ms timer tick, runs through OnEvent: the handler
 * first, then Apply, so the widgets show the view as it stands after every change. Apply writes
 * only values that differ and blocks signals while it sets lists, check boxes, sliders and radio
 * buttons, so its own writes do not re-enter the handlers. Whether the window may close is up to
 * the controller.
 */
#include "frontend/qt/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "frontend/core/equaliser.h"
#include "frontend/core/text.h"
#include "frontend/qt/application_look.h"
#include "frontend/qt/form_websites.h"
#include "frontend/qt/live_options_dialog.h"

namespace quill {

namespace {

// Creates a child that its parent owns, names it for lookup and places it at already-scaled
// geometry.
template <typename W>
W* Make(QWidget* parent, const char* name, const QRect& geometry) {
  auto* widget = new W(parent);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}

// A control whose size follows its text.
template <typename W>
W* MakeAutoSized(QWidget* parent, const char* name, const QString& text, const QPoint& at) {
  auto* widget = new W(text, parent);
  widget->setObjectName(name);
  widget->move(at);
  // The size is taken after the text and font are set, so the control is as wide as its caption in
  // the real font.
  widget->adjustSize();
  return widget;
}

QLabel* BoldLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setObjectName(name);
  label->move(at);
  label->adjustSize();
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
  auto* button = Make<QPushButton>(parent, name, geometry);
  button->setText(text);
  return button;
}

// Text and colour of a label that shows a status line, written only when they differ. The
// colour is chosen on the window's colour scheme, which the label's own colour never changes.
void ApplyStatus(QLabel* label, const StatusLine& line, const QPalette& scheme) {
  const QString text = QString::fromStdString(line.text);
  // The text is compared first because the timer calls this every 50 ms. Unchanged text causes no
  // relayout or repaint.
  if (label->text() != text) label->setText(text);
  // This is the Button role because the status line's background role is Button. The notice sits
  // on that same background.
  const QColor colour = StatusColourOn(line.colour, scheme, QPalette::Button);
  // The label's palette is rebuilt only when the colour really changes.
  if (label->palette().color(QPalette::WindowText) != colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
  }
}

void ApplyButton(QPushButton* button, const ButtonState& state) {
  const QString caption = QString::fromStdString(state.caption);
  if (button->text() != caption) button->setText(caption);
  if (button->isEnabled() != state.enabled) button->setEnabled(state.enabled);
}

void ApplyEnabled(QWidget* widget, bool enabled) {
  if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

// The window's font, once the look that resolves it is in place.
QFont WindowFont() {
  // The look must be in place before SansSerif, so the substitutions already apply when the font
  // is resolved. The function is called twice, once for scale_ and once for setFont, and repeated
  // calls have no further effect.
  ApplyApplicationLook();
  return SansSerif(8.25);
}

// The entries change when the sound devices do (the device lists keep their order: device
// numbers never change).
void ApplyEntries(QComboBox* box, const ChoiceList& list) {
  QStringList entries;
  for (const std::string& entry : list.entries) entries.push_back(QString::fromStdString(entry));
  QStringList shown;
  for (int i = 0; i < box->count(); ++i) shown.push_back(box->itemText(i));
  // Equal lists return early. This keeps the current selection and avoids a clear that would reset
  // it.
  if (shown == entries) return;
  // Without the blocker, clear and addItems would emit currentIndexChanged into the controller as
  // if the user had chosen.
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItems(entries);
}

void ApplySelection(QComboBox* box, const ChoiceList& list) {
  // The index is set only when it differs, with signals blocked so the controller does not hear
  // its own choice back.
  if (box->currentIndex() == list.selected) return;
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(list.selected);
}

}  // namespace

Form1::Form1(mb::client::Engine& engine, const DeviceLister& devices, SettingsLocation location,
             MicrophoneMaker microphones)
    : dialogs_(this), controller_(engine, dialogs_, std::move(location)), scale_(WindowFont()) {
  setFont(WindowFont());
  // The database loads while the controls are built: both take a few hundred milliseconds.
  controller_.StartUp(devices, std::move(microphones));
  controller_.StartLoading();
  BuildControls();
  // Apply runs before ConnectEvents, so its first writes into the fresh widgets reach no handler.
  // The timer starts last, when everything it touches exists.
  Apply();
  ConnectEvents();
  timer1_->start();
}

void Form1::BuildControls() {
  setObjectName("Form1");
  setWindowTitle(kWindowTitle);
  setWindowIcon(QIcon(Picture("mimicbox", {64, 64})));
  // This flag set has no maximise button; together with the fixed size, the window keeps its
  // designed layout.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The design's 600 × 537 is scaled to the real font, for example about 700 wide when x_ is 7/6.
  setFixedSize(scale_(0, 0, 600, 537).size());
  setAcceptDrops(true);

  auto* groupBox1 = Make<QGroupBox>(this, "groupBox1", scale_(5, 5, 585, 95));
  groupBox1->setTitle("Input/Output Device");
  BoldLabel(groupBox1, "label3", "Recording Source:", scale_(15, 35));
  comboBox3_ = Make<QComboBox>(groupBox1, "comboBox3", scale_(15, 60, 250, 21));
  BoldLabel(groupBox1, "label4", "Output:", scale_(325, 35));
  comboBox4_ = Make<QComboBox>(groupBox1, "comboBox4", scale_(325, 60, 250, 21));

  auto* groupBox2 = Make<QGroupBox>(this, "groupBox2", scale_(5, 105, 585, 95));
  groupBox2->setTitle("High Quality-Imitation");
  BoldLabel(groupBox2, "label2", "Quality:", scale_(15, 45));
  comboBox2_ = Make<QComboBox>(groupBox2, "comboBox2", scale_(90, 40, 155, 21));
  button2_ = Button(groupBox2, "button2", "Record", scale_(270, 25, 100, 60));
  button3_ = Button(groupBox2, "button3", "Translate", scale_(370, 25, 105, 60));
  button5_ = Button(groupBox2, "button5", "Play", scale_(475, 25, 100, 30));
  button6_ = Button(groupBox2, "button6", "Save to File...", scale_(475, 55, 100, 30));

  auto* groupBox3 = Make<QGroupBox>(this, "groupBox3", scale_(5, 205, 585, 95));
  groupBox3->setTitle("Realtime-Imitation");
  BoldLabel(groupBox3, "label1", "Quality:", scale_(15, 50));
  comboBox1_ = Make<QComboBox>(groupBox3, "comboBox1", scale_(90, 45, 155, 21));
  // In the room under the quality list: the group's other controls keep their places.
  checkBox2_ = MakeAutoSized<QCheckBox>(groupBox3, "checkBox2", "Low latency", scale_(90, 70));
  // Beside it, up to Start: the live options apply to the next start, like the box.
  button10_ = Button(groupBox3, "button10", "Live options...", scale_(175, 67, 90, 23));
  button1_ = Button(groupBox3, "button1", "Start", scale_(270, 25, 205, 60));
  button8_ = Button(groupBox3, "button8", "Replay", scale_(475, 25, 100, 30));
  button9_ = Button(groupBox3, "button9", "Save to File...", scale_(475, 55, 100, 30));
  // These start disabled. The first Apply, and every tick after it, sets them from the state table
  // row.
  for (QPushButton* b : {button1_, button2_, button3_, button5_, button6_, button8_, button9_}) b->setEnabled(false);

  const QRect picture = scale_(5, 310, 60, 60);
  auto* pictureBox1 = Make<QLabel>(this, "pictureBox1", picture);
  pictureBox1->setPixmap(Picture("mimicbox", picture.size()));

  textBox1_ = Make<QLabel>(this, "textBox1", scale_(75, 310, 380, 60));
  textBox1_->setFont(SansSerif(14.25));
  textBox1_->setText("Please wait...");
  textBox1_->setWordWrap(true);
  textBox1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  textBox1_->setAutoFillBackground(true);
  textBox1_->setBackgroundRole(QPalette::Button);
  // On the control colour Qt would draw in the button text colour, not in the status colour.
  textBox1_->setForegroundRole(QPalette::WindowText);
  // The notice takes the status line's last two lines of the window's font.
  notice_ = new QLabel(textBox1_);
  notice_->setObjectName("notice");
  notice_->setFont(font());
  notice_->setWordWrap(true);
  notice_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  // Its background is the status line's control colour too: drawn in its own colour, as above.
  notice_->setForegroundRole(QPalette::WindowText);
  // The height of two lines in the window's font, placed at the bottom of the status line; its
  // coordinates are relative to textBox1.
  const int noticeHeight = 2 * QFontMetrics(font()).lineSpacing();
  // This uses textBox1's size after it has been scaled, so the notice spans its full width.
  notice_->setGeometry(0, textBox1_->height() - noticeHeight, textBox1_->width(), noticeHeight);

  // The way to the guide: its table of contents; F1 opens its first page at once.
  button4_ = Button(this, "button4", "Help", scale_(470, 335, 120, 30));
  button4_->setIcon(QIcon(Picture("more-apps", {16, 16})));
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [this] {
    // F1 opens index.html in the program's guide folder. The Help button shows the websites dialog
    // instead.
    OpenGuidePage(QDir(QString::fromStdString(controller_.location().program().guide)).filePath("index.html"), this);
  });

  BuildEqualiserPanel();
  SetToolTips();
  SetTabOrder();

  timer1_ = new QTimer(this);
  timer1_->setObjectName("timer1");
  timer1_->setInterval(50);
}

void Form1::BuildEqualiserPanel() {
  checkBox1_ = MakeAutoSized<QCheckBox>(this, "checkBox1", "Lock", scale_(8, 384));
  // This is only a start value: Apply then sets the box from eq.locked().
  checkBox1_->setChecked(true);
  EQPlusButton_ = Button(this, "EQPlusButton", "+", scale_(8, 416, 32, 40));
  EQMinusButton_ = Button(this, "EQMinusButton", "-", scale_(8, 472, 32, 40));
  for (int k = 0; k < 8; ++k) {
    const std::string name = "trackBar" + std::to_string(k + 1);
    // Slider k sits at 72 + 48k. The last one, k = 7, spans 408 to 453, left of the radio buttons
    // at 472.
    QSlider* slider = Make<QSlider>(this, name.c_str(), scale_(72 + 48 * k, 384, 45, 136));
    slider->setOrientation(Qt::Vertical);
    slider->setRange(kSliderMinimum, kSliderMaximum);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksRight);
    slider->setTickInterval(1);
    // The first Apply replaces this start value with the equaliser's own value.
    slider->setValue(kSliderStart);
    trackBars_[k] = slider;
  }
  for (int k = 0; k < 3; ++k) {
    const std::string name = "radioButton" + std::to_string(k + 1);
    const QString text = QString("EQ Setting %1").arg(k + 1);
    // The radio buttons sit at y 384, 416 and 448. "About EQ..." follows them at 488.
    radioButtons_[k] = MakeAutoSized<QRadioButton>(this, name.c_str(), text, scale_(472, 384 + 32 * k));
  }
  button7_ = Button(this, "button7", "About EQ...", scale_(472, 488, 104, 32));
}

void Form1::SetToolTips() {
  const std::pair<QWidget*, const char*> tips[] = {
      {comboBox3_,
       "Make sure you selected the right, external (headset-) microphone (some Notebooks have a built-in microphone, "
       "do NOT use this one)"},
      {comboBox2_,
       "Trick: first translate recording with a high number (lower quality but faster translation); if result good, "
       "translate with low number (higher quality but needs more time) again"},
      {button3_, "Tip: you can translate a recording several times with different quality and even with different EQ setting!"},
      {comboBox1_, "Best choice is lowest number that works on your computer without stuttering of the imitated voice"},
      {button8_, "You can replay up to the first 30 minutes since the beginning of the latest real-time imitation"},
      {button9_, "Saves up to the first 30 minutes of the latest real-time imitation"},
      {textBox1_,
       "The microphone sensibility should be adjusted in the system's sound settings so that you get an average "
       "recording volume of 80% to 120% when speaking"},
  };
  // A tool tip is one line unless broken: the longest would be wider than the window.
  constexpr size_t kToolTipLine = 70;
  for (const auto& [widget, tip] : tips) {
    // Each tip is broken at spaces into lines of at most 70 characters. A longer word keeps a line
    // of its own.
    widget->setToolTip(QString::fromStdString(WrapLines(tip, kToolTipLine)));
    widget->setToolTipDuration(kToolTipDuration);
  }
}

void Form1::SetTabOrder() {
  std::vector<QWidget*> order = {button4_,      comboBox3_,    comboBox4_, comboBox2_, button2_,
                                 button3_,      button5_,      button6_,   comboBox1_, checkBox2_,
                                 button10_,     button1_,      button8_,   button9_,   checkBox1_,
                                 EQPlusButton_, EQMinusButton_};
  order.insert(order.end(), trackBars_.begin(), trackBars_.end());
  order.insert(order.end(), radioButtons_.begin(), radioButtons_.end());
  order.push_back(button7_);
  // Chains neighbours pair by pair: 17 named widgets, 8 sliders, 3 radio buttons and button7 make
  // 29 widgets and 28 calls.
  for (size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

void Form1::OnEvent(const std::function<void()>& handler) {
  handler();
  // Apply runs after every handler, so a change the handler makes appears at once, not on the next
  // tick.
  Apply();
}

void Form1::ConnectEvents() {
  const std::pair<QPushButton*, void (MainController::*)()> mainButtons[] = {
      {button1_, &MainController::button1_Click}, {button2_, &MainController::button2_Click},
      {button3_, &MainController::button3_Click}, {button5_, &MainController::button5_Click},
      {button6_, &MainController::button6_Click}, {button8_, &MainController::button8_Click},
      {button9_, &MainController::button9_Click},
  };
  for (auto [button, handler] : mainButtons) {
    // The member pointer is copied into each lambda, so every button calls its own handler.
    connect(button, &QPushButton::clicked, this, [this, handler = handler] { OnEvent([&] { (controller_.*handler)(); }); });
  }
  const std::pair<QComboBox*, ListId> lists[] = {{comboBox1_, ListId::comboBox1}, {comboBox2_, ListId::comboBox2},
                                                 {comboBox3_, ListId::comboBox3}, {comboBox4_, ListId::comboBox4}};
  for (auto [box, id] : lists) {
    // The list id goes with the index, so one controller method serves all four lists.
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, id = id](int index) { OnEvent([&] { controller_.SelectedIndexChanged(id, index); }); });
  }
  // The lambdas below keep this reference. They rely on the controller returning the same
  // equaliser for as long as the window lives.
  Equaliser& eq = controller_.equaliser();
  for (int k = 0; k < 8; ++k) {
    connect(trackBars_[k], &QSlider::valueChanged, this,
            [this, &eq, k](int value) { OnEvent([&] { eq.trackBar_Scroll(k + 1, value); }); });
  }
  for (int k = 0; k < 3; ++k) {
    connect(radioButtons_[k], &QRadioButton::toggled, this,
            [this, &eq, k](bool checked) { OnEvent([&] { eq.radioButton_CheckedChanged(k + 1, checked); }); });
  }
  connect(checkBox1_, &QCheckBox::toggled, this,
          [this, &eq](bool checked) { OnEvent([&] { eq.checkBox1_CheckedChanged(checked); }); });
  connect(checkBox2_, &QCheckBox::toggled, this,
          [this](bool checked) { OnEvent([&] { controller_.checkBox2_CheckedChanged(checked); }); });
  connect(EQPlusButton_, &QPushButton::clicked, this, [this, &eq] { OnEvent([&] { eq.EQPlusButton_Click(); }); });
  connect(EQMinusButton_, &QPushButton::clicked, this, [this, &eq] { OnEvent([&] { eq.EQMinusButton_Click(); }); });
  connect(button7_, &QPushButton::clicked, this, [this, &eq] { OnEvent([&] { eq.button7_Click(); }); });
  // The Help and Live options buttons do not go through OnEvent. Their dialogs are modal, and
  // ShowLiveOptions calls OnEvent itself only on acceptance.
  connect(button4_, &QPushButton::clicked, this, &Form1::ShowFurtherProjects);
  connect(button10_, &QPushButton::clicked, this, &Form1::ShowLiveOptions);
  // Every tick runs through OnEvent, so each 50 ms the widgets are brought up to the controller's
  // view.
  connect(timer1_, &QTimer::timeout, this, [this] { OnEvent([this] { controller_.timer1_Tick(); }); });
}

void Form1::Apply() {
  const FormView& view = controller_.view();
  ApplyButton(button1_, view.buttons.button1);
  ApplyButton(button2_, view.buttons.button2);
  ApplyButton(button3_, view.buttons.button3);
  ApplyButton(button5_, view.buttons.button5);
  ApplyButton(button6_, view.buttons.button6);
  ApplyButton(button8_, view.buttons.button8);
  ApplyButton(button9_, view.buttons.button9);
  // All four lists share one enabled flag from the mode row.
  const std::pair<QComboBox*, const ChoiceList*> lists[] = {{comboBox1_, &view.lists.comboBox1},
                                                            {comboBox2_, &view.lists.comboBox2},
                                                            {comboBox3_, &view.lists.comboBox3},
                                                            {comboBox4_, &view.lists.comboBox4}};
  for (auto [box, list] : lists) {
    ApplyEnabled(box, view.buttons.listsEnabled);
    // Entries are set before the selection, so the index refers to the current entries.
    ApplyEntries(box, *list);
    ApplySelection(box, *list);
  }
  ApplyEnabled(checkBox2_, view.buttons.listsEnabled);
  ApplyEnabled(button10_, view.buttons.listsEnabled);
  // The check box is written with signals blocked, so syncing it does not look like a user toggle
  // to the controller.
  if (checkBox2_->isChecked() != view.lowLatency) {
    const QSignalBlocker quiet(checkBox2_);
    checkBox2_->setChecked(view.lowLatency);
  }

  // Both lines take their colour from the window's palette, not from the labels' own palettes,
  // which ApplyStatus itself changes.
  ApplyStatus(textBox1_, view.status, palette());
  ApplyStatus(notice_, view.notice, palette());

  const Equaliser& eq = controller_.equaliser();
  for (int k = 0; k < 8; ++k) {
    ApplyEnabled(trackBars_[k], eq.slidersEnabled());
    if (trackBars_[k]->value() != eq.trackBars()[k]) {
      const QSignalBlocker quiet(trackBars_[k]);
      trackBars_[k]->setValue(eq.trackBars()[k]);
    }
    // Each slider's tip follows its current value and is rewritten only when the text changes.
    const QString tip = QString::fromStdString(SliderToolTip(k + 1, eq.trackBars()[k]));
    if (trackBars_[k]->toolTip() != tip) trackBars_[k]->setToolTip(tip);
  }
  ApplyEnabled(EQPlusButton_, eq.slidersEnabled());
  ApplyEnabled(EQMinusButton_, eq.slidersEnabled());
  if (checkBox1_->isChecked() != eq.locked()) {
    const QSignalBlocker quiet(checkBox1_);
    checkBox1_->setChecked(eq.locked());
  }
  // Only a profile number checks a button; the user's own clicks check and uncheck the others.
  if (const int profile = eq.checkedProfile(); profile >= 1 && profile <= 3 && !radioButtons_[profile - 1]->isChecked()) {
    // All three are blocked because checking one unchecks its exclusive neighbour, and that
    // neighbour's toggled signal would reach the equaliser too.
    const QSignalBlocker quiet1(radioButtons_[0]), quiet2(radioButtons_[1]), quiet3(radioButtons_[2]);
    radioButtons_[profile - 1]->setChecked(true);
  }
}

void Form1::ShowLiveOptions() {
  LiveOptionsDialog dialog(controller_.EditLiveOptions(), this);
  // The controller hears of the edit only on acceptance. Cancelling leaves the live options as
  // they were.
  if (dialog.exec() == QDialog::Accepted)
    OnEvent([&] { controller_.LiveOptionsChosen(dialog.editor()); });
}

void Form1::ShowFurtherProjects() {
  // The websites dialog gets the guide folder and runs modally.
  FormWebsites websites(QString::fromStdString(controller_.location().program().guide), this);
  websites.exec();
}

namespace {

// The local file a drag carries, or nothing: one file, not a folder.
std::optional<QString> DraggedFile(const QMimeData* data) {
  // Exactly one URL, and it must be a local file. Several files or a remote link are refused.
  if (data == nullptr || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return std::nullopt;
  const QString path = data->urls().front().toLocalFile();
  // Folders and paths that do not exist are refused here.
  return QFileInfo(path).isFile() ? std::optional(path) : std::nullopt;
}

}  // namespace

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  // An event left unaccepted refuses the drag. The controller decides whether drops are taken in
  // its current state.
  if (controller_.AcceptsDrop() && DraggedFile(event->mimeData())) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  // The path is read again from the dropped data. toStdString hands the controller UTF-8.
  const std::optional<QString> path = DraggedFile(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  OnEvent([&] { controller_.FileDropped(path->toStdString()); });
}

void Form1::closeEvent(QCloseEvent* event) {
  // The controller may refuse to close. Ignoring the event keeps the window open, and Apply shows
  // what the controller changed.
  if (!controller_.CloseRequested()) {
    event->ignore();
    Apply();
    return;
  }
  // The timer is stopped, so no tick runs after the close has been accepted.
  timer1_->stop();
  event->accept();
  // closed is emitted only after the controller has agreed and the event has been accepted.
  emit closed();
}

}  // namespace quill
