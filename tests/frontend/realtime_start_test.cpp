// Real time started from the window's controller over the real engine, against devices that
// are slow to open, as a slow sound server's are: the virtual devices' opens wait at a gate
// until the test opens it. The click returns at once and the window's timer keeps ticking while
// the engine opens the devices.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/dll_engine.h"
#include "frontend/core/main_controller.h"
#include "platform/wave/virtual_backend.h"
#include "tests/frontend/fakes.h"
#include "tests/frontend/frontend_files.h"

namespace quill {
namespace {

namespace virtual_audio = mb::wave::virtual_audio;
using namespace std::chrono_literals;

// Where the devices' opens wait; bounded, so that a failing test cannot hang.
struct OpenGate {
  std::atomic<int> waiting{0};
  std::atomic<bool> open{false};
  void Wait() {
    ++waiting;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!open && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    --waiting;
  }
};

bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(RealTimeStart, TheWindowKeepsTickingWhileTheDevicesOpen) {
  static OpenGate gate;  // outlives the engine's device threads
  virtual_audio::Config config;
  config.pace = virtual_audio::Pace::Device;
  config.speed = 10;
  config.opening = [](mb::wave::Direction) { gate.Wait(); };
  virtual_audio::Use(config);

  test::FrontendFiles files(true);
  mb::client::DllEngine engine;
  test::FakeDialogs dialogs;
  std::vector<std::thread> workers;
  MainController controller(engine, dialogs, files.Location(),
                            [&](std::function<void()> work) { workers.emplace_back(std::move(work)); });
  controller.StartUp(mb::client::WaveDeviceNames);
  // The start does not depend on the database: it is taken as loaded.
  controller.state().SystemOnceLoadedTVFlag = true;
  controller.state().SystemDatabaseLoadedFlag = true;
  controller.state().SystemLoadingFlag = false;
  controller.timer1_Tick();
  ASSERT_EQ(controller.view().buttons.button1, (ButtonState{"Start", true}));

  controller.button1_Click();
  EXPECT_TRUE(WaitFor([] { return gate.waiting > 0; })) << "the click returned only after the devices had opened";
  for (int tick = 0; tick < 3; ++tick) {
    controller.state().SetMessage("tick " + std::to_string(tick));
    controller.timer1_Tick();
    EXPECT_EQ(controller.view().status.text, "Starting real-time imitation... tick " + std::to_string(tick));
    EXPECT_EQ(controller.view().buttons.button1, (ButtonState{"Stop", false})) << "starting";
    EXPECT_FALSE(controller.view().buttons.button2.enabled);
    EXPECT_FALSE(controller.view().buttons.listsEnabled);
  }
  EXPECT_GT(gate.waiting, 0) << "the ticks ran while a device was opening";
  controller.button1_Click();  // a click that came before the tick disabled the button
  EXPECT_GT(gate.waiting, 0) << "ignored while the start runs";

  gate.open = true;
  EXPECT_TRUE(WaitFor([&] { return controller.state().FVMode == RealTime; })) << controller.state().FVMode;
  controller.state().SetMessage("Recording Volume: 0 %");
  controller.timer1_Tick();
  EXPECT_EQ(controller.view().buttons.button1, (ButtonState{"Stop", true}));
  EXPECT_EQ(controller.view().status.text, "Recording Volume: 0 %") << "the start's description is gone";
  EXPECT_TRUE(engine.RealTimeRunning());
  controller.button1_Click();
  EXPECT_EQ(controller.state().FVMode, Idle);
  EXPECT_FALSE(engine.RealTimeRunning());
  for (std::thread& worker : workers) worker.join();
  // A save waits for the run's threads to end, so that none reports into the next test; the
  // store may be empty, which only makes the save fail.
  std::string reason;
  engine.SaveRealTimeStore(files.User("store.wav"), reason);
}

}  // namespace
}  // namespace quill
