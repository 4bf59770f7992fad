// The virtual back end: sound devices without hardware, for tests and headless use.
//
// In a test:
//     mb::wave::virtual_audio::Config config;
//     config.capture = speech;                  // what the "microphone" hears, then silence
//     mb::wave::virtual_audio::Use(config);     // every later open uses the virtual devices
//     ... run the engine ...
//     std::vector<int16_t> heard = mb::wave::virtual_audio::Played();
//
// From the environment (read once, at the wave layer's first use):
//     MIMICBOX_AUDIO=virtual:capture=IN.wav,playback=OUT.wav,pace=device,speed=1
// every field optional: capture WAV (16-bit mono 44100 Hz; silence without it), playback WAV
// (rewritten with everything played so far at each close of a playback device), pace
// "device" (default) or "immediate", speed (the clock's multiple of real time).
//
// Each direction has `captureDevices` / `playbackDevices` devices (0 = none: opens fail).
// Capture takes the source in order and keeps its position across opens, like a microphone
// that keeps running. Paced like a device, a capture device fills one queued buffer per
// 16384/44100 s of its clock (a block with no queued buffer is lost) and a playback device
// plays one queued buffer per period (silence when none is queued, not collected); opened
// with Buffering::Small, the period is a frame's, 2048/44100 s. Paced
// immediately, a queued buffer is filled or played at once when queued (capture: once
// started), and Sleep returns at once. Held, a device never finishes a buffer by itself (a
// stalled device: only Reset and Close return buffers), and Sleep waits real time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wave/wave.h"

namespace mb::wave {
class Backend;
}

// Exported: in-process tests drive the virtual devices of the one wave library that the engine
// library uses too.
#pragma GCC visibility push(default)

namespace mb::wave::virtual_audio {

enum class Pace { Device, Immediate, Held };

struct Config {
  Pace pace = Pace::Immediate;
  double speed = 1.0;  // Pace::Device: the clock runs this many times faster than real time
  std::vector<int16_t> capture;                 // the source, from its start
  std::function<int16_t(int64_t)> generator;    // samples after `capture` (silence if empty)
  int32_t captureDevices = 1;
  int32_t playbackDevices = 1;
  bool keepPlayed = true;  // false: only count what is played (long runs)
  bool refuseStart = false;  // streams open but will not start (playback's open then fails)
  // Called at the start of every open, outside the back end's lock: a test may make it take
  // its time, as a slow sound server does.
  std::function<void(Direction)> opening;
};

// Makes the wave layer use the virtual devices with `config` (no device may be open); clears
// what was played and restarts the capture source.
void Use(const Config& config);

// Everything the playback devices played since Use or ClearPlayed, in order.
std::vector<int16_t> Played();
// What playback device `device` alone played since Use or ClearPlayed, in order (two devices
// open at once, such as an output and its monitor, are told apart).
std::vector<int16_t> PlayedOn(int32_t device);
void ClearPlayed();
// Samples played since Use (also when they are not kept).
int64_t PlayedSampleCount();

// Capture samples the source has delivered since Use.
int64_t CapturedSamples();

// The devices of both directions, of one, or one device (numbers below 64) vanish as if
// unplugged: no buffer completes any more and Alive turns false. Use brings them back.
void Vanish();
void Vanish(Direction direction);
void Vanish(Direction direction, int32_t device);

}  // namespace mb::wave::virtual_audio

#pragma GCC visibility pop

namespace mb::wave {
// For wave.cpp: the back end a MIMICBOX_AUDIO setting asks for; null for "", "pulse" and
// "portaudio", which name other back ends.
// A setting that cannot be used yields a back end without devices that says why (SetupError).
Backend* VirtualBackendFromSetting(const std::string& setting);
}  // namespace mb::wave
