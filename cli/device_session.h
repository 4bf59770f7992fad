// What the device commands (record, play, realtime) share: the device options, Ctrl-C, running
// an engine operation that a stop export ends, and the engine's reports while devices run —
// the volume, the blocks moved, the block processing time, and a device that could not be used
// or went away. The engine reports from its threads; the state here is locked or atomic.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/options.h"
#include "client/engine_message.h"
#include "client/realtime_readout.h"
#include "platform/wave/wave.h"

namespace mb::cli {

// Starts the engine with the device commands' callbacks and clears what they collected. The
// callbacks also show the stages of other work (loading the database) until ShowStages(false).
void StartEngineForDevices();
void ShowStages(bool show);

// Parses --input/--output as a device number of that direction (0 when absent). Returns a
// status to end with (bad usage, or no such device), or nothing to go on.
std::optional<int> DeviceOption(const char* command, const Options& options, const char* name,
                                wave::Direction direction, int32_t& device);
// The wave layer's set-up problem (MIMICBOX_AUDIO), as a status to end with.
std::optional<int> CheckAudioSetup(const char* command);

// Ctrl-C, SIGTERM and SIGHUP (a closed terminal) ask the running operation to stop instead of
// ending the process, so that it ends as after a stop: what it recorded is kept, and what it
// holds (a virtual microphone) is let go.
void CatchInterrupt();
bool Interrupted();

// Runs `operation` on a worker thread; Ctrl-C, or `stopWhen` turning true, calls `stop`.
// `stopWhen` is asked every 20 ms, also to redraw the status line.
void RunStoppable(const std::function<void()>& operation, const std::function<void()>& stop,
                  const std::function<bool()>& stopWhen);

// A recording asks to stop (StopRecording) once it holds this many blocks.
void StopRecordingAfter(int64_t blocks);

int64_t CapturedBlocks();
// A real-time run's device that stopped moving sound while the engine carries on: its output
// store holds more blocks than were captured (the engine fills in silence for a capture device
// that delivers nothing) or than were played (it skips a playback device it cannot use). While
// both devices work every stored block was captured and played, whatever the pipeline's speed.
std::optional<client::EngineMessage> StoppedRealTimeDevice(int32_t input, int32_t output);

// The volume meter: the level in percent of a good level (a peak of 12288), OVERLOAD when the
// sound reaches full scale.
std::string Meter();
// The first device that could not be used or went away, if any.
std::optional<client::EngineMessage> DeviceFailure();
// "the capture device 'NAME' went away", "the playback device 'NAME' could not be used
// (REASON)" and the like.
std::string DescribeDeviceFailure(const client::EngineMessage& failure);
const client::BlockTimer& BlockTimes();

}  // namespace mb::cli
