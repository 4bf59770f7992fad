// What one text from the engine's message callback is (mimicbox/mb_reports.h): the recording
// level, a sound device that could not be used or went away, a file that could not be written
// or read, an operation that could not start, one of the calculation's own warnings, or
// something else. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace mb::client {

struct EngineMessage {
  enum class Kind {
    kVolume,              // `level`: percent of a good peak (12288), up to 266; 0 when unreadable
    kCaptureUnavailable,  // `detail`: the device's name; `reason`: why it could not be opened
    kPlaybackUnavailable,
    kCaptureLost,  // `detail`: the device's name
    kPlaybackLost,
    kFileWriteFailed,  // `detail`: the file's path; `reason`: the system's or the file's
    kFileReadFailed,
    kStartFailed,         // `detail`: the system's reason
    kCalculationWarning,  // ambiguity or no spectrum: the engine's internal bookkeeping
    kOther,
  };
  Kind kind = Kind::kOther;
  int level = 0;
  std::string detail;
  std::string reason;  // empty when the text gives none
};

// A text is a volume message when it holds "Volume: " anywhere; its level is the text from the
// ninth character on, read as a whole decimal number (white space around it allowed).
EngineMessage ClassifyEngineMessage(std::string_view text);

// True for the kinds that say a file could not be written or read.
bool IsFileFailure(EngineMessage::Kind kind);
// True for the kinds that say a device could not be used or went away.
bool IsDeviceFailure(EngineMessage::Kind kind);
// True for the kinds after which the operation that sent them has ended: a device failure or a
// start that failed.
bool EndsOperation(EngineMessage::Kind kind);

}  // namespace mb::client
