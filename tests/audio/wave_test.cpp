// The wave layer's buffer semantics, on the virtual back end and on its shared buffer queue.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

#include "platform/wave/backend.h"
#include "platform/wave/buffer_queue.h"
#include "platform/wave/stream_clock.h"
#include "platform/wave/virtual_backend.h"
#include "platform/wave/wav_io.h"
#include "platform/wave/wave.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/signals.h"
#include "tests/support/test_support.h"

namespace mb::wave {
namespace {

using test::ImmediateDevices;
using test::HeldDevices;

using test::Ramp;

// A header over its own memory of `samples` samples.
struct Buffer {
  // Every sample starts at -1, so a test can tell the samples a device wrote from the ones it
  // never touched; a playback of an unwritten buffer plays -1s, as in the extra-device test.
  explicit Buffer(size_t samples) : memory(samples, -1) {
    header.data = memory.data();
    // The length is in bytes, two per 16-bit sample: Buffer(4) gives a bufferLength of 8.
    header.bufferLength = static_cast<int32_t>(samples * 2);
  }
  std::vector<int16_t> memory;
  // header.data points into memory, so the tests that assign new contents to memory set
  // header.data again afterwards to keep the header on the vector's current storage.
  Header header;
};

TEST(BufferQueue, FillsAndDrainsHeadersInQueueOrderAcrossCallBoundaries) {
  BufferQueue queue;
  Buffer a(4), b(2), c(3);
  const std::vector<int16_t> lost = {99, 99};
  queue.Fill(lost.data(), lost.size());  // nothing queued: lost like on a device
  for (Buffer* x : {&a, &b, &c}) queue.Push(&x->header);
  const std::vector<int16_t> src = Ramp(8);
  // Assuming Ramp(8) gives 1..8, as the expectations below show: three samples leave a one short
  // of its four, and a header completes only once it is full.
  queue.Fill(src.data(), 3);
  EXPECT_FALSE(a.header.done.load());
  // These five samples finish a with 4, fill b with 5 and 6, and put 7 and 8 into c, which still
  // lacks one.
  queue.Fill(src.data() + 3, 5);
  EXPECT_TRUE(a.header.done.load());
  EXPECT_TRUE(b.header.done.load());
  EXPECT_FALSE(c.header.done.load());
  EXPECT_EQ(a.memory, (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(b.memory, (std::vector<int16_t>{5, 6}));
  // QueuedSamples is the room left in the queued headers: c holds three samples and took two, so
  // one.
  EXPECT_EQ(queue.QueuedSamples(), 1u);
  queue.ReturnPartial();  // capture stop: the partly filled buffer comes back with its count
  EXPECT_TRUE(c.header.done.load());
  // bytesRecorded is in bytes: the two samples written into c make 4.
  EXPECT_EQ(c.header.bytesRecorded, 4);

  Buffer p(3), q(3);
  p.memory = {1, 2, 3};
  q.memory = {4, 5, 6};
  p.header.data = p.memory.data();
  q.header.data = q.memory.data();
  queue.Push(&p.header);
  queue.Push(&q.header);
  std::vector<int16_t> out(4, 77);
  // Drain takes from the headers in queue order: all three of p and the first of q, so p completes
  // and q does not.
  EXPECT_EQ(queue.Drain(out.data(), 4), 4u);
  EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_TRUE(p.header.done.load());
  EXPECT_FALSE(q.header.done.load());
  // The return value counts only the samples taken from headers: q's last two; the rest of out is
  // filled with zeros.
  EXPECT_EQ(queue.Drain(out.data(), 4), 2u);
  EXPECT_EQ(out, (std::vector<int16_t>{5, 6, 0, 0}));  // nothing queued: silence
  EXPECT_TRUE(q.header.done.load());
}

// A waiter blocks until the sound thread completes one of its headers, and is woken by it: it
// would come back on its own only at its timeout, far beyond the test's bound.
TEST(BufferQueue, WaitForDoneIsWokenByTheThreadThatCompletesAHeader) {
  BufferQueue queue;
  Buffer a(4), b(4);
  queue.Push(&a.header);
  queue.Push(&b.header);
  Header* second[] = {&b.header};
  // With a 1 ms timeout and b not yet filled, WaitForDone gives false when it times out.
  EXPECT_FALSE(queue.WaitForDone(second, 1, std::chrono::milliseconds(1)));  // nothing done yet

  std::promise<bool> woken;
  std::future<bool> result = woken.get_future();
  // The waiter's own timeout is two minutes, far beyond the 60-second wait below, so a ready
  // future can only mean it was woken.
  std::thread waiter([&] { woken.set_value(queue.WaitForDone(second, 1, std::chrono::minutes(2))); });
  // Time for the waiter to block (were it not blocked yet, it would see b done and pass).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<int16_t> samples = Ramp(8);
  // a fills first in queue order, so b completes only with the second Fill.
  queue.Fill(samples.data(), 4);  // completes a, which the waiter does not wait for
  queue.Fill(samples.data() + 4, 4);
  const bool returned = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // The join comes before any ASSERT, because an assertion returns from the test and destroying a
  // joinable std::thread calls std::terminate.
  waiter.join();  // unwoken, it comes back at its own timeout
  ASSERT_TRUE(returned) << "the waiter was not woken when b completed";
  EXPECT_TRUE(result.get());
  EXPECT_TRUE(b.header.done.load());
}

TEST(VirtualDevices, CaptureFillsQueuedBuffersInOrderOnceStartedAndAgainWhenRequeued) {
  virtual_audio::Use(ImmediateDevices(Ramp(100)));
  Device* device = nullptr;
  ASSERT_EQ(Open(Direction::Capture, 0, &device), kOk);
  Buffer a(4), b(4);
  for (Buffer* x : {&a, &b}) {
    ASSERT_EQ(Prepare(device, &x->header), kOk);
    ASSERT_EQ(Queue(device, &x->header), kOk);
  }
  EXPECT_FALSE(a.header.done.load());  // not started
  // Starting fills both queued buffers at once and in order on immediate devices, from the capture
  // samples given to ImmediateDevices.
  ASSERT_EQ(Start(device), kOk);
  EXPECT_TRUE(a.header.done.load() && b.header.done.load());
  EXPECT_EQ(a.memory, Ramp(4, 1));
  EXPECT_EQ(b.memory, Ramp(4, 5));
  // Once started, a requeued buffer is filled at once, with the next samples of the ramp: 9 to 12.
  ASSERT_EQ(Queue(device, &a.header), kOk);
  EXPECT_EQ(a.memory, Ramp(4, 9));
  // Three four-sample buffers were filled in all: 12 samples.
  EXPECT_EQ(virtual_audio::CapturedSamples(), 12);
  EXPECT_EQ(Close(device), kOk);
}

TEST(VirtualDevices, PlaybackPlaysInQueueOrderAndResetReturnsEverythingQueued) {
  virtual_audio::Use(ImmediateDevices());
  Device* device = nullptr;
  ASSERT_EQ(Open(Direction::Playback, 0, &device), kOk);
  Buffer a(2), b(3);
  a.memory = {1, 2};
  b.memory = {3, 4, 5};
  a.header.data = a.memory.data();
  b.header.data = b.memory.data();
  for (Buffer* x : {&a, &b}) {
    ASSERT_EQ(Prepare(device, &x->header), kOk);
    ASSERT_EQ(Queue(device, &x->header), kOk);
    // On immediate devices a playback buffer completes within Queue itself.
    EXPECT_TRUE(x->header.done.load());
  }
  EXPECT_EQ(virtual_audio::Played(), (std::vector<int16_t>{1, 2, 3, 4, 5}));
  Close(device);

  // Held devices keep what is queued, so nothing completes and nothing is played until Reset.
  virtual_audio::Use(HeldDevices());
  ASSERT_EQ(Open(Direction::Playback, 0, &device), kOk);
  for (Buffer* x : {&a, &b}) {
    Prepare(device, &x->header);
    Queue(device, &x->header);
    EXPECT_FALSE(x->header.done.load());
  }
  // A header still queued cannot be unprepared; Reset returns it done, after which Unprepare
  // succeeds.
  EXPECT_EQ(Unprepare(device, &a.header), kStillQueued);
  ASSERT_EQ(Reset(device), kOk);
  EXPECT_TRUE(a.header.done.load() && b.header.done.load());
  EXPECT_EQ(Unprepare(device, &a.header), kOk);
  EXPECT_TRUE(virtual_audio::Played().empty());
  Close(device);
}

TEST(VirtualDevices, RefusesWhatARealDeviceRefuses) {
  auto config = ImmediateDevices();
  config.playbackDevices = 0;
  virtual_audio::Use(config);
  Device* device = nullptr;
  EXPECT_EQ(DeviceCount(Direction::Playback), 0);
  // With no playback devices even index 0 is refused, and the out pointer is left null.
  EXPECT_EQ(Open(Direction::Playback, 0, &device), kBadDevice);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(Open(Direction::Capture, 1, &device), kBadDevice);
  EXPECT_EQ(Open(Direction::Capture, -1, &device), kBadDevice);
  EXPECT_EQ(DeviceName(Direction::Capture, 1), "");

  ASSERT_EQ(Open(Direction::Capture, 0, &device), kOk);
  Buffer a(4);
  EXPECT_EQ(Queue(device, &a.header), kUnprepared);
  Header empty;
  // A default Header has no data, so even Prepare refuses it.
  EXPECT_EQ(Prepare(device, &empty), kUnprepared);
  EXPECT_EQ(Queue(nullptr, &a.header), kInvalidHandle);
  EXPECT_EQ(Start(nullptr), kInvalidHandle);
  EXPECT_FALSE(Alive(nullptr));
  // Every code, including the unknown 1234, has some text.
  for (int32_t code : std::initializer_list<int32_t>{kOk, kBadDevice, kInvalidHandle, kUnprepared, kStillQueued, kDeviceFailed, 1234})
    EXPECT_FALSE(ErrorText(code).empty());
  Close(device);
}

TEST(VirtualDevices, AVanishedDeviceCompletesNothingAndSaysSo) {
  virtual_audio::Use(ImmediateDevices(Ramp(10)));
  Device* device = nullptr;
  ASSERT_EQ(Open(Direction::Capture, 0, &device), kOk);
  Start(device);
  EXPECT_TRUE(Alive(device));
  // After Vanish a queued buffer never completes and Alive turns false; the open handle can still
  // be closed.
  virtual_audio::Vanish();
  Buffer a(4);
  Prepare(device, &a.header);
  Queue(device, &a.header);
  EXPECT_FALSE(a.header.done.load());
  EXPECT_FALSE(Alive(device));
  Close(device);
  // Opening again after the device vanished fails with kDeviceFailed rather than kBadDevice.
  EXPECT_EQ(Open(Direction::Capture, 0, &device), kDeviceFailed);
}

TEST(VirtualDevices, TheEnvironmentSettingReadsCaptureAndWritesPlaybackFiles) {
  test::TempDir dir;
  const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
  ASSERT_TRUE(WriteWavFile(in, Ramp(6, 10)));
  // The setting names the pace and the WAV files the capture device reads and the playback device
  // writes.
  Backend* backend = VirtualBackendFromSetting("virtual:pace=immediate,capture=" + in + ",playback=" + out);
  ASSERT_NE(backend, nullptr);
  SelectBackend(*backend);
  EXPECT_EQ(SetupError(), "");

  Device* capture = nullptr;
  Device* playback = nullptr;
  ASSERT_EQ(Open(Direction::Capture, 0, &capture), kOk);
  ASSERT_EQ(Open(Direction::Playback, 0, &playback), kOk);
  Buffer a(8);
  Prepare(capture, &a.header);
  Queue(capture, &a.header);
  Start(capture);
  // The file holds six samples, 10 to 15; capture goes on past its end with silence.
  EXPECT_EQ(a.memory, (std::vector<int16_t>{10, 11, 12, 13, 14, 15, 0, 0}));  // then silence
  Prepare(playback, &a.header);
  Queue(playback, &a.header);
  Close(capture);
  Close(playback);
  std::vector<int16_t> written;
  std::string error;
  // The file is read back only after both devices close, and holds a's eight samples, trailing
  // zeros included.
  ASSERT_TRUE(ReadWavFile(out, written, error)) << error;
  EXPECT_EQ(written, a.memory);
}

TEST(VirtualDevices, AnUnusableSettingLeavesNoDevicesAndAReason) {
  // Each of these still yields a backend, but one with no devices and a reason in SetupError.
  const std::vector<std::string> settings = {"virtual:capture=/no/such.wav", "virtual:pace=sometimes",
                                             "virtual:speed=0", "virtual:volume=3", "pulseaudio"};
  for (const std::string& setting : settings) {
    Backend* backend = VirtualBackendFromSetting(setting);
    ASSERT_NE(backend, nullptr) << setting;
    EXPECT_EQ(backend->DeviceCount(Direction::Capture), 0) << setting;
    EXPECT_EQ(backend->DeviceCount(Direction::Playback), 0) << setting;
    EXPECT_NE(backend->SetupError(), "") << setting;
  }
  // Settings that do not name the virtual back end give no backend at all.
  for (const char* other : {"portaudio", "pulse", ""}) EXPECT_EQ(VirtualBackendFromSetting(other), nullptr) << other;
  // The bare name "virtual" is accepted with no error.
  EXPECT_EQ(VirtualBackendFromSetting("virtual")->SetupError(), "");
}

TEST(StreamClock, CountsWhatMovedAndEachGapOnceAfterSoundHasBegun) {
  struct Step {
    int64_t moved, wanted;
    double seconds;
    int64_t frames, gaps;
    bool valid;
  };
  // frames adds up what moved; a gap counts when less than wanted moved after sound has begun, and
  // dry steps in a row count once.
  const Step steps[] = {
      {0, 4, 1.0, 0, 0, false},  // nothing queued yet: not a gap
      {4, 4, 2.0, 4, 0, true},
      {2, 4, 3.0, 6, 1, true},  // ran dry
      {0, 4, 4.0, 6, 1, true},  // still dry: the same gap
      {4, 4, 5.0, 10, 1, true},
      {0, 4, 6.0, 10, 2, true},
  };
  StreamClock clock;
  double seconds = 0;
  for (const Step& step : steps) {
    clock.Moved(step.moved, step.wanted, step.seconds);
    // The clock's seconds are those of the last step that moved something, so dry steps leave them
    // as they were.
    if (step.moved > 0) seconds = step.seconds;
    const DeviceClock reading = clock.Read();
    EXPECT_EQ(reading.frames, step.frames);
    EXPECT_EQ(reading.gaps, step.gaps);
    EXPECT_EQ(reading.valid, step.valid);
    EXPECT_EQ(reading.seconds, seconds);
  }
}

TEST(VirtualDevices, TheOpenDeviceOfEachDirectionShowsItsClockUntilItCloses) {
  virtual_audio::Use(ImmediateDevices(Ramp(100)));
  // Before any device opens, a direction's clock reads as not valid.
  EXPECT_FALSE(CurrentClock(Direction::Capture).valid);
  Device* capture = nullptr;
  Device* playback = nullptr;
  ASSERT_EQ(Open(Direction::Capture, 0, &capture), kOk);
  ASSERT_EQ(Open(Direction::Playback, 0, &playback), kOk);
  Buffer a(4), b(6);
  Prepare(capture, &a.header);
  Queue(capture, &a.header);
  Start(capture);
  Prepare(playback, &b.header);
  Queue(playback, &b.header);
  const double now = SteadySeconds();
  const DeviceClock captured = CurrentClock(Direction::Capture);
  const DeviceClock played = CurrentClock(Direction::Playback);
  EXPECT_TRUE(captured.valid && played.valid);
  EXPECT_EQ(captured.frames, 4);
  EXPECT_EQ(played.frames, 6);
  // The clock's seconds are on the steady clock: no later than now and, as a sanity bound, within
  // the last ten seconds.
  EXPECT_LE(captured.seconds, now);
  EXPECT_GT(captured.seconds, now - 10);
  Close(capture);
  // Closing the capture device clears only the capture clock; playback keeps its own.
  EXPECT_FALSE(CurrentClock(Direction::Capture).valid);
  EXPECT_TRUE(CurrentClock(Direction::Playback).valid);
  Close(playback);
  EXPECT_FALSE(CurrentClock(Direction::Playback).valid);
}

// A second playback device opened as an extra (a monitor) plays on its own, is recorded apart
// and can be lost alone, and never becomes its direction's clock: the clock stays the first
// device's, also after the extra closes.
TEST(VirtualDevices, AnExtraPlaybackDeviceLeavesTheClockToTheFirst) {
  virtual_audio::Config config = ImmediateDevices();
  config.playbackDevices = 2;
  virtual_audio::Use(config);
  Device* output = nullptr;
  Device* extra = nullptr;
  ASSERT_EQ(Open(Direction::Playback, 0, &output), kOk);
  // Role::Extra opens a device whose sound is recorded but never sets its direction's clock.
  ASSERT_EQ(Open(Direction::Playback, 1, &extra, Buffering::Small, Role::Extra), kOk);
  Buffer a(4), b(6);
  a.memory = {1, 2, 3, 4};
  Prepare(output, &a.header);
  Prepare(extra, &b.header);
  Queue(extra, &b.header);
  // Queueing on the extra device alone leaves the playback clock not valid.
  EXPECT_FALSE(CurrentClock(Direction::Playback).valid) << "the extra device's sound was counted";
  Queue(output, &a.header);
  EXPECT_EQ(CurrentClock(Direction::Playback).frames, 4);
  EXPECT_EQ(virtual_audio::PlayedOn(0), (std::vector<int16_t>{1, 2, 3, 4}));
  // b was never written, so the extra device played its six -1 samples.
  EXPECT_EQ(virtual_audio::PlayedOn(1), std::vector<int16_t>(6, -1));
  // Played holds the sound of both devices: four plus six samples.
  EXPECT_EQ(virtual_audio::Played().size(), 10u);
  virtual_audio::Vanish(Direction::Playback, 1);
  EXPECT_TRUE(Alive(output));
  EXPECT_FALSE(Alive(extra));
  Close(extra);
  // Closing the extra device leaves the first device's clock at its four frames.
  EXPECT_EQ(CurrentClock(Direction::Playback).frames, 4);
  Close(output);
  EXPECT_FALSE(CurrentClock(Direction::Playback).valid);
}

TEST(DeviceNames, AreCutToThirtyOneBytesAtACharacterBoundary) {
  const std::string thirtyOne(31, 'a');
  EXPECT_EQ(ShortDeviceName("default"), "default");
  EXPECT_EQ(ShortDeviceName(thirtyOne), thirtyOne);
  // Thirty-two bytes are cut back to thirty-one.
  EXPECT_EQ(ShortDeviceName(thirtyOne + "b"), thirtyOne);
  // "é" is two bytes; one starting at byte 30 would be split, so it goes whole.
  EXPECT_EQ(ShortDeviceName(std::string(30, 'a') + "\xC3\xA9"), std::string(30, 'a'));
}

}  // namespace
}  // namespace mb::wave
