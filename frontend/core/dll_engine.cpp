/*
 * Connects the client's engine interface to the engine library's exported functions: each
 * DllEngine method forwards to one export. Paths arrive as UTF-8, and EnginePath converts them to
 * UTF-16 for the exports. A path that is malformed or too long makes the call return false without
 * reaching the engine. WaveDeviceNames lists a direction's device names, with device numbers as
 * indexes.
 */
#include "frontend/core/dll_engine.h"

#include "platform/wave/wave.h"

namespace quill {

namespace {

// The longest path passed on, counted in UTF-16 code units.
constexpr size_t kPathUnits = 1023;

// Decodes one UTF-8 sequence at `i`; nothing for a malformed one.
std::optional<char32_t> NextCodePoint(const std::string& s, size_t& i) {
  // i now points past the lead byte, so the check on the next line counts only the continuation
  // bytes.
  const auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  // 0xC0 and 0xC1 can only start overlong forms and 0xF5 or above only values beyond U+10FFFF, so
  // these lead bytes are rejected.
  const int extra = lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
  if (extra < 0 || i + extra > s.size()) return std::nullopt;
  // Keeps the lead byte's payload bits: for one extra byte, 0x3F >> 1 = 0x1F keeps five bits.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong encodings, values above U+10FFFF and surrogate code points, none of which are
  // valid UTF-8.
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  return c;
}

template <typename Call>
bool WithPath(const std::string& path, Call call) {
  // When the path does not convert, the call is never made and the result is false.
  const auto wide = EnginePath(path);
  return wide && call(wide->c_str());
}

}  // namespace

std::optional<std::u16string> EnginePath(const std::string& utf8) {
  std::u16string wide;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = NextCodePoint(utf8, i);
    if (!c) return std::nullopt;
    if (*c >= 0x10000) {
      // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
      // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      wide += static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<char16_t>(*c);
    }
  }
  // The limit counts code units, so each code point above U+FFFF uses two of them.
  if (wide.size() > kPathUnits) return std::nullopt;
  return wide;
}

void DllEngine::Initialise(MB_MessageCallBack message, MB_ProgressCallBack progress) { mb_sub_001(message, progress); }
void DllEngine::ForgetDatabase() { mb_sub_050(); }
bool DllEngine::LoadDatabase(const std::string& path) {
  return WithPath(path, [](const char16_t* p) { return mb_sub_002(p, u""); });
}
bool DllEngine::ReadTargetVoice(const std::string& path) { return WithPath(path, mb_sub_093); }
bool DllEngine::BuildDatabase() { return mb_sub_046(true, true); }
bool DllEngine::SaveDatabase(const std::string& path) {
  return WithPath(path, [](const char16_t* p) { return mb_sub_020(p, u""); });
}
void DllEngine::SetCaptureDevice(int32_t device) { mb_sub_061(device); }
void DllEngine::SetPlaybackDevice(int32_t device) { mb_sub_062(device); }
void DllEngine::SetQuality(int32_t quality) { mb_sub_010(quality); }
void DllEngine::SetEqualiser(const std::array<double, 8>& gains) { mb_sub_076(gains.data()); }
void DllEngine::ForgetSourceAnalysis() { mb_sub_051(); }
void DllEngine::RecordSourceVoice() { mb_sub_030(); }
void DllEngine::StopRecording() { mb_sub_031(); }
void DllEngine::PrepareTranslation() { mb_sub_045(); }
void DllEngine::Translate() { mb_sub_011(); }
void DllEngine::StopTranslation() { mb_sub_040(); }
void DllEngine::PlayResult() { mb_sub_013(); }
void DllEngine::PlayRealTimeStore() { mb_sub_078(); }
void DllEngine::StopPlaying() { mb_sub_079(); }
bool DllEngine::RealTimeRunning() { return mb_sub_005(); }
void DllEngine::StartRealTime() { mb_sub_003(false); }
void DllEngine::StopRealTime() { mb_sub_004(); }
int32_t DllEngine::RealTimeStoreLength() { return mb_sub_080(); }
bool DllEngine::SaveResult(const std::string& path) { return WithPath(path, mb_sub_075); }
bool DllEngine::SaveRealTimeStore(const std::string& path) { return WithPath(path, mb_sub_077); }

std::vector<std::string> WaveDeviceNames(bool capture) {
  const auto direction = capture ? mb::wave::Direction::Capture : mb::wave::Direction::Playback;
  std::vector<std::string> names;
  // Device numbers run from 0 up to the count, so the index of each name is its device number.
  for (int32_t device = 0; device < mb::wave::DeviceCount(direction); ++device) {
    names.push_back(mb::wave::DeviceName(direction, device));
  }
  return names;
}

}  // namespace quill
