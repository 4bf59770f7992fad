#include "client/engine_message.h"

#include <cstdio>

#include "mimicbox/mb_reports.h"

namespace mb::client {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

EngineMessage ClassifyEngineMessage(std::string_view text) {
  using Kind = EngineMessage::Kind;
  struct Prefixed {
    const char* prefix;
    Kind kind;
  };
  static constexpr Prefixed kPrefixed[] = {
      {MB_MESSAGE_CAPTURE_UNAVAILABLE, Kind::kCaptureUnavailable},
      {MB_MESSAGE_PLAYBACK_UNAVAILABLE, Kind::kPlaybackUnavailable},
      {MB_MESSAGE_CAPTURE_LOST, Kind::kCaptureLost},
      {MB_MESSAGE_PLAYBACK_LOST, Kind::kPlaybackLost},
      {MB_MESSAGE_START_FAILED, Kind::kStartFailed},
  };
  EngineMessage message;
  for (const Prefixed& p : kPrefixed) {
    if (StartsWith(text, p.prefix)) {
      message.kind = p.kind;
      message.detail = std::string(text.substr(std::string_view(p.prefix).size()));
      return message;
    }
  }
  if (StartsWith(text, MB_MESSAGE_VOLUME_PREFIX)) {
    const std::string number(text.substr(std::string_view(MB_MESSAGE_VOLUME_PREFIX).size()));
    message.kind = Kind::kVolume;
    if (std::sscanf(number.c_str(), "%d", &message.level) != 1) message.level = 0;
  } else if (text == MB_MESSAGE_AMBIGUITY || text == MB_MESSAGE_NO_SPECTRUM) {
    message.kind = Kind::kCalculationWarning;
  }
  return message;
}

bool IsDeviceFailure(EngineMessage::Kind kind) {
  using Kind = EngineMessage::Kind;
  return kind == Kind::kCaptureUnavailable || kind == Kind::kPlaybackUnavailable || kind == Kind::kCaptureLost ||
         kind == Kind::kPlaybackLost;
}

}  // namespace mb::client
