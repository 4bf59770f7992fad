#include "frontend/core/main_controller.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "client/database_info.h"
#include "frontend/core/dropped_file.h"
#include "frontend/core/engine_callbacks.h"
#include "frontend/core/file_path.h"
#include "frontend/core/gui_settings.h"
#include "frontend/core/quality.h"
#include "frontend/core/realtime_status.h"
#include "frontend/core/sound_saving.h"

namespace quill {

namespace {

std::vector<std::string> Entries(auto const& fixed) { return {fixed.begin(), fixed.end()}; }

}  // namespace

MainController::MainController(mb::client::Engine& engine, Dialogs& dialogs,
                               SettingsLocation location, WorkerStarter starter)
    : engine_(engine),
      dialogs_(dialogs),
      starter_(std::move(starter)),
      location_(std::move(location)),
      context_{engine,
               state_,
               dialogs,
               location_,
               GetFilePath(mb::client::kDatabaseFileName, location_.dataFolder()),
               microphones_,
               microphone_},
      equaliser_(engine, dialogs, location_) {
  view_.lists.comboBox1.entries = Entries(kRealTimeEntries);
  view_.lists.comboBox2.entries = Entries(kHighQualityEntries);
}

MainController::~MainController() { UnregisterCallbackState(&state_); }

void MainController::StartUp(const DeviceLister& devices, MicrophoneMaker microphones) {
  RegisterCallbackState(&state_);
  engine_.Initialise(MessageCallBackSub, ProgressCallBackSub);
  microphones_ = std::move(microphones);
  devices_ = DeviceLists(devices);
  devices_.Read();
  OfferMicrophone();
  FillDeviceComboBoxes();
  view_.lists.comboBox1.selected = kRealTimeStartEntry;
  view_.lists.comboBox2.selected = kHighQualityStartEntry;
  if (const std::string repaired = equaliser_.StartUp(); !repaired.empty()) state_.SetNotice(repaired);
  StoredDevices stored;
  StoredLiveOptions live{"", live_};
  GUISettings_Load(view_.lists, location_, &stored, &view_.lowLatency, &live);
  if (stored.input) devices_.Choice(true).Restore(*stored.input);
  if (stored.output) devices_.Choice(false).Restore(*stored.output);
  live_ = live.options;
  devices_.Monitor().Restore(live.monitorDevice);
  FillDeviceComboBoxes();
  AnnounceDevices();
}

// After what the notice says already: the loading's own notice at a first start would hide it,
// so the first tick after the loading says it again.
void MainController::AnnounceDevices() {
  const StatusLine devices = DevicesNotice(devices_);
  const StatusLine shown = state_.Notice();
  if (devices.text.empty() || shown.text.find(devices.text) != std::string::npos) return;
  if (shown.text.empty()) return state_.SetNotice(devices.text, devices.colour);
  const StatusColour colour = devices.colour == StatusColour::Red ? devices.colour : shown.colour;
  // Two sentences: the loading's notice has no full stop of its own.
  const bool ended = std::string(".!?").find(shown.text.back()) != std::string::npos;
  state_.SetNotice(shown.text + (ended ? " " : ". ") + devices.text, colour);
}

// Device 0 is selected until a choice is made; a saved choice by name (device_lists.h).
void MainController::FillDeviceComboBoxes() {
  view_.lists.comboBox3 = devices_.Choice(true).Shown();
  view_.lists.comboBox4 = devices_.Choice(false).Shown();
  if (const int device = devices_.Choice(true).Device(); device >= 0)
    state_.DeviceInUsedIndex = device;
  if (const int device = devices_.Choice(false).Device(); device >= 0)
    state_.DeviceOutUsedIndex = device;
}

void MainController::OfferMicrophone() {
  devices_.Choice(false).Offer(microphones_.offered() ? std::optional<std::string>(kMicrophoneEntry)
                                                      : std::nullopt);
}

void MainController::DropMicrophone() {
  if (microphone_.Drop()) engine_.SetPlaybackDevice(state_.DeviceOutUsedIndex);
}

// While an operation runs the numbers it was given stay; the lists follow at its end. What the
// notice said of the devices is brought up to date, wherever in it, once; a notice that has
// replaced it stays.
void MainController::RefreshDeviceLists() {
  if (state_.FVMode != Idle) return;
  const StatusLine before = DevicesNotice(devices_);
  if (!devices_.ReadIfChanged()) return;
  OfferMicrophone();
  FillDeviceComboBoxes();
  const StatusLine shown = state_.Notice();
  const size_t at = before.text.empty() ? std::string::npos : shown.text.find(before.text);
  if (at == std::string::npos) return;
  const StatusLine now = DevicesNotice(devices_);
  std::string text = shown.text;
  text.replace(at, before.text.size(), now.text);
  // The space that joined it; a full stop added when it was joined stays.
  if (now.text.empty() && at > 0) text.erase(at - 1, 1);
  state_.SetNotice(text, now.colour);
}

void MainController::StartLoading() {
  if (!state_.SystemOnceLoadedTVFlag.exchange(true)) {
    starter_([this] { TVLoadProc(context_); });
  }
}

void MainController::timer1_Tick() {
  StartLoading();
  if (auto status = state_.TakeChangedStatus()) status_ = *status;
  view_.status = status_;
  RefreshDeviceLists();
  if (!state_.SystemLoadingFlag && !devicesAnnouncedAfterLoading_) {
    devicesAnnouncedAfterLoading_ = true;
    AnnounceDevices();
  }
  view_.notice = state_.Notice();
  if (state_.SystemLoadingFlag) return;
  // A real-time run that ended by itself (its device went away) leaves the mode too.
  if (state_.FVMode == RealTime && !engine_.RealTimeRunning()) state_.FVMode = Idle;
  // Whatever ended the run on the microphone (a stop, a lost device, a failed start).
  if (state_.FVMode == Idle) DropMicrophone();
  // Read here, on the window thread, not from the engine's threads that report.
  if (state_.FVMode == RealTime) {
    realTimeReadout_.Update(engine_.ReadRealTime());
    view_.status.text += RealTimeStatusText(realTimeReadout_, state_.RealTimeFrames);
  }
  ApplyModeRow();
  if (state_.FVMode == Idle) state_.SetIdle(kSlogan);
}

void MainController::ApplyModeRow() {
  const int32_t mode = state_.FVMode;
  const bool store = mode == Idle && engine_.RealTimeStoreLength() > 0;
  const DevicesPresent devices{devices_.Choice(true).Device() >= 0,
                               devices_.Choice(false).Device() >= 0};
  const bool recorded = state_.SystemOnceRecordedFlag;
  if (auto row = StateTableRow(mode, recorded, state_.SystemOnceCalcFlag, store, devices)) {
    view_.buttons = *row;
  }
}

bool MainController::Busy() const { return state_.SystemLoadingFlag || state_.FVMode != Idle; }

// Without a database the engine would "translate" every record into nothing and report success.
bool MainController::HasDatabase(const std::string& operation) {
  if (state_.SystemDatabaseLoadedFlag) return true;
  dialogs_.ShowMessage(
      {operation + " needs the voice database, and none is loaded. " + state_.DatabaseProblem() +
           "\n\nTo supply it, put the target voice 'VoiceToImitate.wav' (uncompressed WAV, 16-bit, mono, 44100 Hz) "
           "in one of these folders: " +
           location_.DefaultFolderList() +
           ", and start Mimicbox again. Or build the database from any recording with\n\n"
           "    mimicbox build-db --voice FILE\n\nand start Mimicbox again.",
       "No voice database", BoxIcon::Warning});
  return false;
}

// The mode is set, and the buttons follow it, before the thread starts: a press on any button
// before the next tick finds the operation running and cannot start a second one on the same
// devices.
void MainController::Start(void (*procedure)(const WorkerContext&), int32_t mode) {
  state_.FVMode = mode;
  ApplyModeRow();
  starter_([this, procedure] { procedure(context_); });
}

void MainController::button2_Click() {
  if (state_.FVMode == Recording) {
    engine_.StopRecording();
    return;
  }
  if (Busy()) return;
  engine_.ForgetSourceAnalysis();
  state_.SetNotice("");
  Start(SVRecordProc, Recording);
}

void MainController::button3_Click() {
  if (state_.FVMode == Translating) {
    state_.TranslationCancelled = true;
    engine_.StopTranslation();
  } else if (!Busy() && HasDatabase("Translating")) {
    state_.TranslationCancelled = false;
    engine_.SetCaptureDevice(state_.DeviceInUsedIndex);
    engine_.SetPlaybackDevice(state_.DeviceOutUsedIndex);
    state_.FVCalcQuality = QualityNumber(view_.lists.comboBox2.SelectedText());
    Start(FVCalcProc, Translating);
  }
}

// The microphone is made for real time only: a play would make it appear for a moment, after
// the other program had looked for it.
void MainController::SayPlaysSkipMicrophone() {
  if (!devices_.Choice(false).ExtraChosen()) return;
  state_.SetNotice(
      "Mimicbox Microphone is there only during real-time imitation: this plays on the output of "
      "the last recording or translation.");
}

void MainController::button5_Click() {
  if (state_.FVMode == PlayingResult) {
    engine_.StopPlaying();
  } else if (!Busy()) {
    SayPlaysSkipMicrophone();
    Start(FVPlayProc, PlayingResult);
  }
}

void MainController::button8_Click() {
  if (state_.FVMode == ReplayingRealTime) {
    engine_.StopPlaying();
  } else if (!Busy()) {
    SayPlaysSkipMicrophone();
    Start(RealTimeRecordPlayProc, ReplayingRealTime);
  }
}

void MainController::button1_Click() {
  // The engine already says it runs while its start still opens the devices; a stop then would
  // race the start.
  if (state_.FVMode == StartingRealTime) return;
  if (engine_.RealTimeRunning()) {
    engine_.StopRealTime();
    state_.FVMode = Idle;
    DropMicrophone();
    ApplyModeRow();
    return;
  }
  if (Busy() || !HasDatabase("Real-time imitation")) return;
  state_.FVRealTimeQuality = QualityNumber(view_.lists.comboBox1.SelectedText());
  state_.RealTimeFrames = view_.lowLatency;
  state_.RealTimeMicrophone = devices_.Choice(false).ExtraChosen();
  realTimeReadout_ = {};
  ApplyLiveOptions(engine_, live_, devices_.Monitor());
  // The frame mode's start takes the devices and the quality itself (RealTimeStartProc).
  if (!view_.lowLatency) {
    engine_.SetCaptureDevice(state_.DeviceInUsedIndex);
    engine_.SetPlaybackDevice(state_.DeviceOutUsedIndex);
    engine_.SetQuality(state_.FVRealTimeQuality);
  }
  state_.SetNotice("");
  if (const auto absent = devices_.Monitor().Absent(); live_.monitor && absent) {
    state_.SetNotice("\"" + *absent + "\" is not connected: the monitor is off until it is.");
  }
  Start(RealTimeStartProc, StartingRealTime);
}

bool MainController::Save(bool (mb::client::Engine::*write)(const std::string&, std::string&),
                          std::atomic<bool>& unsaved) {
  const std::optional<std::string> path = dialogs_.AskSavePath(saveStart_.Suggestion());
  if (!path) return false;
  saveStart_.Chosen(*path);
  const SoundWriter writer = [&](const std::string& file, std::string& reason) {
    return (engine_.*write)(file, reason);
  };
  const SaveOutcome outcome = SaveSound(*path, writer, RecoveryPath(*path));
  if (outcome.written) {
    saveStart_.Written(*path);
    unsaved = false;
    dialogs_.ShowMessage({"File has been written.\n\n" + *path, "Saving successful", BoxIcon::Information});
    return true;
  }
  std::string text = "Error writing file !\n\n" + outcome.failure;
  if (!outcome.recoveredTo.empty()) text += "\n\nThe sound was kept in " + outcome.recoveredTo + ".";
  dialogs_.ShowMessage({text, "Saving failed", BoxIcon::Warning});
  return false;
}

// In the per-user folder's recovered/ (where the tool keeps its own), named after the file it
// stands in for and the time, so that an earlier recovery is never overwritten.
std::string MainController::RecoveryPath(const std::string& path) const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", localtime_r(&now, &local));
  const std::filesystem::path name(path);
  const std::filesystem::path folder = std::filesystem::path(GetFilePath("recovered", location_.dataFolder()));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return (folder / (name.stem().string() + "-" + stamp + name.extension().string())).string();
}

void MainController::FileDropped(const std::string& path) {
  if (Busy()) return;
  const DroppedFile dropped = UseDroppedFile(path, engine_);
  if (!dropped.used) {
    dialogs_.ShowMessage({"The dropped file cannot be used as the recording.\n\n" + dropped.text,
                          "Using the dropped file failed", BoxIcon::Warning});
    return;
  }
  state_.SystemOnceRecordedFlag = true;
  state_.SetNotice(dropped.text);
  ApplyModeRow();
}

void MainController::button6_Click() { Save(&mb::client::Engine::SaveResult, state_.UnsavedResult); }
void MainController::button9_Click() { Save(&mb::client::Engine::SaveRealTimeStore, state_.UnsavedStore); }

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

void MainController::SelectedIndexChanged(ListId list, int index) {
  if (list == ListId::comboBox3 || list == ListId::comboBox4) {
    devices_.Choice(list == ListId::comboBox3).Choose(index);
    FillDeviceComboBoxes();
    return;
  }
  ChoiceList& choice = List(list);
  choice.selected = index >= 0 && index < static_cast<int>(choice.entries.size()) ? index : -1;
}

void MainController::checkBox2_CheckedChanged(bool checked) { view_.lowLatency = checked; }

void MainController::LiveOptionsChosen(const LiveOptionsEditor& edited) {
  live_ = edited.options();
  // By name: the lists may have changed while the dialog was open.
  if (live_.monitor) devices_.Monitor().Restore(edited.monitorDevice().Saved());
}

bool MainController::CloseRequested() {
  if (state_.UnsavedResult &&
      !SaveBeforeClosing("Save the translation before closing?", &mb::client::Engine::SaveResult, state_.UnsavedResult)) {
    return false;
  }
  if (state_.UnsavedStore && engine_.RealTimeStoreLength() > 0 &&
      !SaveBeforeClosing("Save the real-time recording before closing?", &mb::client::Engine::SaveRealTimeStore,
                         state_.UnsavedStore)) {
    return false;
  }
  Close();
  return true;
}

bool MainController::SaveBeforeClosing(const std::string& question,
                                       bool (mb::client::Engine::*write)(const std::string&,
                                                                         std::string&),
                                       std::atomic<bool>& unsaved) {
  switch (dialogs_.AskBeforeClosing(question)) {
    case CloseAnswer::Discard:
      return true;
    case CloseAnswer::Cancel:
      return false;
    case CloseAnswer::Save:
      break;
  }
  // A save is an engine operation: never beside another one.
  return EndRunningOperation() && Save(write, unsaved);
}

bool MainController::EndRunningOperation() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (state_.FVMode != Idle || state_.SystemLoadingFlag) {
    switch (state_.FVMode) {
      case RealTime:
        engine_.StopRealTime();
        state_.FVMode = Idle;
        continue;
      case Recording:
        engine_.StopRecording();
        break;
      case Translating:
        state_.TranslationCancelled = true;
        engine_.StopTranslation();
        break;
      case PlayingResult:
      case ReplayingRealTime:
        engine_.StopPlaying();
        break;
      default:  // a start or the loading: it ends by itself
        break;
    }
    // A stop asked before the worker's engine call begins is lost: it is asked again.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ApplyModeRow();
  return true;
}

void MainController::Close() {
  // The microphone goes with the window: the run playing into it ends first, so that the engine
  // does not meet a device gone away.
  const int32_t mode = state_.FVMode;
  if (state_.RealTimeMicrophone && (mode == StartingRealTime || mode == RealTime))
    EndRunningOperation();
  DropMicrophone();
  equaliser_.SaveAtClose();
  GUISettings_Save(view_.lists, location_, dialogs_,
                   {devices_.Choice(true).Saved(), devices_.Choice(false).Saved()},
                   view_.lowLatency, {devices_.Monitor().Saved(), live_});
}

}  // namespace quill
