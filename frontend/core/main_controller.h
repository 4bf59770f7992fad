// The controller of the main window: start-up, the button handlers, the 50 ms tick that turns
// the shared state into the desired view, and what closing saves. Toolkit-free: a binding
// forwards events here and applies view() and equaliser() to its controls. Window thread only,
// except the shared ControllerState. Must outlive the worker threads it starts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/engine.h"
#include "frontend/core/choice_list.h"
#include "frontend/core/controller_state.h"
#include "frontend/core/device_lists.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/equaliser.h"
#include "frontend/core/live_options.h"
#include "frontend/core/output_microphone.h"
#include "frontend/core/save_path.h"
#include "frontend/core/settings_location.h"
#include "frontend/core/state_table.h"
#include "frontend/core/workers.h"

namespace quill {

inline constexpr const char* kSlogan = "Speak - and hear Dorian Harlow say it.";

// What the main window shows, apart from the equaliser panel.
struct FormView {
  ModeRow buttons = {{"Record", false}, {"Translate", false}, {"Play", false}, {"Save to File...", false},
                     {"Replay", false}, {"Save to File...", false}, {"Start", false}, true};
  MainLists lists;
  bool lowLatency = false;  // checkBox2 "Low latency": real time in the frame mode
  StatusLine status = {"Please wait...", StatusColour::Black};
  StatusLine notice;  // the line under the status line (ControllerState::SetNotice)
};

enum class ListId { comboBox1, comboBox2, comboBox3, comboBox4 };

class MainController {
 public:
  MainController(mb::client::Engine& engine, Dialogs& dialogs, SettingsLocation location,
                 WorkerStarter starter = StartDetachedThread);
  ~MainController();
  MainController(const MainController&) = delete;
  MainController& operator=(const MainController&) = delete;

  // Everything after the controls are built: engine, device lists, qualities, equaliser, settings.
  // `microphones` decides whether the Output list offers "Mimicbox Microphone" and makes it.
  void StartUp(const DeviceLister& devices, MicrophoneMaker microphones = {});

  // Starts the loading worker, once; the first tick does it when nothing did before. A binding
  // may call it before it builds its controls, so that the load and the building overlap.
  void StartLoading();
  void timer1_Tick();
  void button1_Click();  // real time Start / Stop
  void button2_Click();  // Record / Stop
  void button3_Click();  // Translate / Cancel
  void button5_Click();  // Play / Stop
  void button6_Click();  // Save to File... (result)
  void button8_Click();  // Replay / Stop
  void button9_Click();  // Save to File... (real-time store)
  void SelectedIndexChanged(ListId list, int index);
  void checkBox2_CheckedChanged(bool checked);  // Low latency; the next Start follows it
  // The "Live options..." dialog edits a copy; OK hands it back. Every Start applies them.
  LiveOptionsEditor EditLiveOptions() const { return {live_, devices_.Monitor()}; }
  void LiveOptionsChosen(const LiveOptionsEditor& edited);
  // A file dropped on the window becomes the recording (dropped_file.h), while nothing runs.
  bool AcceptsDrop() const { return !Busy(); }
  void FileDropped(const std::string& path);

  // The user asks to close the window: for each sound made since its last successful save
  // (the translation, the real-time store) asks whether to save it. Save stops what runs and
  // saves; Cancel, a cancelled save dialog or a failed save keep the window open (false).
  // Otherwise Close() and true.
  bool CloseRequested();
  // Closing the window: the equaliser profile, the last-profile number, the GUI settings.
  void Close();

  const FormView& view() const { return view_; }
  Equaliser& equaliser() { return equaliser_; }
  ControllerState& state() { return state_; }
  const SettingsLocation& location() const { return location_; }

 private:
  // The device lists' entries and selections, and the numbers in use, from devices_.
  void FillDeviceComboBoxes();
  // The devices changed: the lists again, and the notice about them if it still shows.
  void RefreshDeviceLists();
  // Offers the microphone entry after the playback devices when the sound system can make it.
  void OfferMicrophone();
  // The run on the microphone has ended: it goes, and plays go to the chosen device again.
  void DropMicrophone();
  // Play and Replay with the microphone chosen: the notice says where they play.
  void SayPlaysSkipMicrophone();
  // Adds what DevicesNotice says to the notice line, unless it says it already.
  void AnnounceDevices();
  // The state table's row of the current mode, into view().
  void ApplyModeRow();
  // The database is loading or an operation runs: nothing else may start.
  bool Busy() const;
  // True when a database is loaded; otherwise says so, what is missing and how to supply it.
  bool HasDatabase(const std::string& operation);
  void Start(void (*procedure)(const WorkerContext&), int32_t mode);
  // The save dialog, the write through SaveSound and the box that says how it went; true when
  // written, which clears `unsaved`.
  bool Save(bool (mb::client::Engine::*write)(const std::string&, std::string&),
            std::atomic<bool>& unsaved);
  // Answers the close question about one sound; false when the window is to stay open.
  bool SaveBeforeClosing(const std::string& question,
                         bool (mb::client::Engine::*write)(const std::string&, std::string&),
                         std::atomic<bool>& unsaved);
  // Stops the running operation and waits (bounded) for its worker to return; false if it
  // does not.
  bool EndRunningOperation();
  std::string RecoveryPath(const std::string& path) const;
  ChoiceList& List(ListId list);

  mb::client::Engine& engine_;
  Dialogs& dialogs_;
  WorkerStarter starter_;
  SettingsLocation location_;
  ControllerState state_;
  SaveDialogStart saveStart_;
  MicrophoneMaker microphones_;
  MicrophoneSlot microphone_;
  WorkerContext context_;
  Equaliser equaliser_;
  DeviceLists devices_;
  LiveOptions live_;
  bool devicesAnnouncedAfterLoading_ = false;
  FormView view_;
  // The status line as the engine's reports and the workers leave it; during a real-time run
  // the view adds what the run measured (realTimeReadout_, read on the tick).
  StatusLine status_ = view_.status;
  mb::client::RealTimeReadout realTimeReadout_;
};

}  // namespace quill
