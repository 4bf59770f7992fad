#include "client/engine_message.h"

#include <algorithm>
#include <charconv>

#include "mimicbox/mb_reports.h"

namespace mb::client {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A whole decimal number with optional white space around it and an optional sign; 0 otherwise.
int WholeNumberOrZero(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return 0;
  text = text.substr(first, text.find_last_not_of(kWhite) - first + 1);
  // from_chars takes '-' but not '+'.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

// "NAME (REASON)" into its two parts at the parenthesis that matches the final ")", so that a
// name may hold parentheses of its own; the whole text is the name when it ends otherwise.
void SplitDeviceReason(EngineMessage& message) {
  const std::string& text = message.detail;
  if (text.empty() || text.back() != ')') return;
  int depth = 0;
  for (size_t i = text.size(); i-- > 0;) {
    depth += text[i] == ')' ? 1 : text[i] == '(' ? -1 : 0;
    if (depth > 0) continue;
    if (i == 0 || text[i - 1] != ' ') return;
    message.reason = text.substr(i + 1, text.size() - i - 2);
    message.detail = text.substr(0, i - 1);
    return;
  }
}

// "PATH: REASON" into its two parts at the last ": " (the reason never holds one).
void SplitFileReason(EngineMessage& message) {
  const size_t colon = message.detail.rfind(": ");
  if (colon == std::string::npos) return;
  message.reason = message.detail.substr(colon + 2);
  message.detail.resize(colon);
}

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
      {MB_MESSAGE_WRITE_FAILED, Kind::kFileWriteFailed},
      {MB_MESSAGE_READ_FAILED, Kind::kFileReadFailed},
      {MB_MESSAGE_START_FAILED, Kind::kStartFailed},
  };
  EngineMessage message;
  for (const Prefixed& p : kPrefixed) {
    if (StartsWith(text, p.prefix)) {
      message.kind = p.kind;
      message.detail = std::string(text.substr(std::string_view(p.prefix).size()));
      if (p.kind == Kind::kCaptureUnavailable || p.kind == Kind::kPlaybackUnavailable) {
        SplitDeviceReason(message);
      }
      if (IsFileFailure(p.kind)) SplitFileReason(message);
      return message;
    }
  }
  constexpr std::string_view kVolume = MB_MESSAGE_VOLUME_PREFIX;
  if (text.find(kVolume) != std::string_view::npos) {
    message.kind = Kind::kVolume;
    // Where the engine puts the number, after the prefix at the start of the text.
    message.level = WholeNumberOrZero(text.substr(std::min(kVolume.size(), text.size())));
  } else if (text == MB_MESSAGE_AMBIGUITY || text == MB_MESSAGE_NO_SPECTRUM) {
    message.kind = Kind::kCalculationWarning;
  }
  return message;
}

bool IsFileFailure(EngineMessage::Kind kind) {
  using Kind = EngineMessage::Kind;
  return kind == Kind::kFileWriteFailed || kind == Kind::kFileReadFailed;
}

bool IsDeviceFailure(EngineMessage::Kind kind) {
  using Kind = EngineMessage::Kind;
  return kind == Kind::kCaptureUnavailable || kind == Kind::kPlaybackUnavailable ||
         kind == Kind::kCaptureLost || kind == Kind::kPlaybackLost;
}

bool EndsOperation(EngineMessage::Kind kind) {
  return IsDeviceFailure(kind) || kind == EngineMessage::Kind::kStartFailed;
}

}  // namespace mb::client
