// The window core over the real engine, as the program starts it: one window per process
// (mb_sub_001 is called once), worker procedures run at once on the test's thread, sound goes
// to virtual devices, and the current directory is the program's folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "client/dll_engine.h"
#include "frontend/core/main_controller.h"
#include "mimicbox/mb_engine.h"
#include "tests/frontend/fakes.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/test_support.h"

namespace quill::test {

class WindowOverEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("MIMICBOX_AUDIO", "virtual:pace=immediate", 1); }

  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // A window started the way the program starts it (once per process, as mb_sub_001 wants),
  // with the start-up boxes cleared.
  MainController& Window() {
    static MainController* window = [this] {
      auto* controller = new MainController(engine_, dialogs_, SettingsLocation(dir_.path().string()),
                                            [](std::function<void()> work) { work(); });
      controller->StartUp(mb::client::WaveDeviceNames);
      return controller;
    }();
    dialogs_.Clear();
    return *window;
  }

  // The next start's loading, as the first tick of a new window would run it.
  void LoadAtNextStart() {
    Window().state().SystemOnceLoadedTVFlag = false;
    Window().timer1_Tick();
  }

  std::string DatabasePath() const { return dir_.File("Mimicbox/Harlow_v2.1.mbtv"); }

  // The record count of database part 0 on disk.
  int32_t RecordsPerPart() const {
    const std::vector<uint8_t> bytes = mb::test::ReadBytes(DatabasePath() + ".0");
    int32_t S = 0, R = 0;
    std::memcpy(&S, bytes.data() + 12, 4);
    std::memcpy(&R, bytes.data() + 2070 + 2 * S, 4);
    return R;
  }

  // Shared by the one window of the process, which outlives every test.
  static inline mb::test::TempDir dir_;
  static inline mb::client::DllEngine engine_;
  static inline FakeDialogs dialogs_;
  std::filesystem::path previous_;
};

}  // namespace quill::test
