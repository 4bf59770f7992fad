#include "frontend/core/main_controller.h"

#include "client/database_info.h"
#include "client/engine_path.h"
#include "frontend/core/device_names.h"
#include "frontend/core/engine_callbacks.h"
#include "frontend/core/file_path.h"
#include "frontend/core/gui_settings.h"
#include "frontend/core/quality.h"

namespace quill {

namespace {

std::vector<std::string> Entries(auto const& fixed) { return {fixed.begin(), fixed.end()}; }

}  // namespace

MainController::MainController(Engine& engine, Dialogs& dialogs, std::optional<std::string> dataFolder,
                               WorkerStarter starter)
    : engine_(engine),
      dialogs_(dialogs),
      starter_(std::move(starter)),
      location_(std::move(dataFolder)),
      context_{engine, state_, dialogs, GetFilePath(mb::client::kDatabaseFileName, location_.dataFolder())},
      equaliser_(engine, dialogs, location_) {
  view_.lists.comboBox1.entries = Entries(kRealTimeEntries);
  view_.lists.comboBox2.entries = Entries(kHighQualityEntries);
}

MainController::~MainController() { UnregisterCallbackState(&state_); }

void MainController::StartUp(const DeviceLister& devices) {
  RegisterCallbackState(&state_);
  engine_.Initialise(MessageCallBackSub, ProgressCallBackSub);
  FillDeviceComboBoxes(devices);
  view_.lists.comboBox1.selected = kRealTimeStartEntry;
  view_.lists.comboBox2.selected = kHighQualityStartEntry;
  equaliser_.StartUp();
  GUISettings_Load(view_.lists, location_);
  UpdateDeviceIndex(ListId::comboBox3);
  UpdateDeviceIndex(ListId::comboBox4);
}

void MainController::FillDeviceComboBoxes(const DeviceLister& devices) {
  for (const ListId id : {ListId::comboBox3, ListId::comboBox4}) {
    const std::vector<std::string> names = devices(id == ListId::comboBox3);
    ChoiceList& list = List(id);
    list.entries = DeviceListEntries(static_cast<int32_t>(names.size()), [&](int32_t i) { return names[i]; });
    // Device 0 is the one selected (the number is still 0 here); by its text, as the first equal entry.
    list.selected = list.entries.empty() ? -1 : 0;
    UpdateDeviceIndex(id);
  }
}

void MainController::timer1_Tick() {
  if (!state_.SystemOnceLoadedTVFlag.exchange(true)) {
    starter_([this] { TVLoadProc(context_); });
  }
  if (auto status = state_.TakeChangedStatus()) view_.status = *status;
  if (state_.SystemLoadingFlag) return;
  const int32_t mode = state_.FVMode;
  const bool store = mode == Idle && engine_.RealTimeStoreLength() > 0;
  if (auto row = StateTableRow(mode, state_.SystemOnceRecordedFlag, state_.SystemOnceCalcFlag, store)) {
    view_.buttons = *row;
  }
  if (mode == Idle) state_.SetIdle(kSlogan);
}

// The mode is set before the thread starts, so a second press within the same timer period
// finds the operation already running and cannot start a second one.
void MainController::Start(void (*procedure)(const WorkerContext&), int32_t mode) {
  state_.FVMode = mode;
  starter_([this, procedure] { procedure(context_); });
}

void MainController::button2_Click() {
  if (state_.FVMode == Recording) {
    engine_.StopRecording();
    return;
  }
  engine_.ForgetSourceAnalysis();
  Start(SVRecordProc, Recording);
}

void MainController::button3_Click() {
  const int32_t mode = state_.FVMode;
  if (mode == Idle) {
    engine_.SetCaptureDevice(state_.DeviceInUsedIndex);
    engine_.SetPlaybackDevice(state_.DeviceOutUsedIndex);
    state_.FVCalcQuality = QualityNumber(view_.lists.comboBox2.SelectedText());
    Start(FVCalcProc, Translating);
  } else if (mode == Translating) {
    engine_.StopTranslation();
  }
}

void MainController::button5_Click() {
  if (state_.FVMode == PlayingResult) {
    engine_.StopPlaying();
  } else {
    Start(FVPlayProc, PlayingResult);
  }
}

void MainController::button8_Click() {
  if (state_.FVMode == ReplayingRealTime) {
    engine_.StopPlaying();
  } else {
    Start(RealTimeRecordPlayProc, ReplayingRealTime);
  }
}

void MainController::button1_Click() {
  if (engine_.RealTimeRunning()) {
    engine_.StopRealTime();
    state_.FVMode = Idle;
    return;
  }
  engine_.SetCaptureDevice(state_.DeviceInUsedIndex);
  engine_.SetPlaybackDevice(state_.DeviceOutUsedIndex);
  state_.FVRealTimeQuality = QualityNumber(view_.lists.comboBox1.SelectedText());
  engine_.SetQuality(state_.FVRealTimeQuality);
  engine_.StartRealTime();
  state_.FVMode = RealTime;
}

void MainController::Save(bool (Engine::*write)(const std::string&)) {
  const std::optional<std::string> path = dialogs_.AskSavePath();
  if (!path) return;
  // A name the engine cannot be handed is said to be the reason, not taken for a full disk.
  std::string refusal;
  if (!mb::client::EnginePath(*path, &refusal)) {
    dialogs_.ShowMessage({"Error writing file ! The file name cannot be used: " + refusal + ".", "Saving failed",
                          BoxIcon::Warning});
  } else if ((engine_.*write)(*path)) {
    dialogs_.ShowMessage({"File has been written.", "Saving successful", BoxIcon::Information});
  } else {
    dialogs_.ShowMessage({"Error writing file !", "Saving failed", BoxIcon::Warning});
  }
}

void MainController::button6_Click() { Save(&Engine::SaveResult); }
void MainController::button9_Click() { Save(&Engine::SaveRealTimeStore); }

ChoiceList& MainController::List(ListId list) {
  switch (list) {
    case ListId::comboBox1:
      return view_.lists.comboBox1;
    case ListId::comboBox2:
      return view_.lists.comboBox2;
    case ListId::comboBox3:
      return view_.lists.comboBox3;
    case ListId::comboBox4:
      break;
  }
  return view_.lists.comboBox4;
}

void MainController::UpdateDeviceIndex(ListId list) {
  const int selected = List(list).selected;
  if (selected < 0) return;
  if (list == ListId::comboBox3) state_.DeviceInUsedIndex = selected;
  if (list == ListId::comboBox4) state_.DeviceOutUsedIndex = selected;
}

void MainController::SelectedIndexChanged(ListId list, int index) {
  ChoiceList& choice = List(list);
  choice.selected = index >= 0 && index < static_cast<int>(choice.entries.size()) ? index : -1;
  UpdateDeviceIndex(list);
}

void MainController::Close() {
  equaliser_.SaveAtClose();
  GUISettings_Save(view_.lists, location_, dialogs_);
}

}  // namespace quill
