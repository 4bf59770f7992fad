// build-db, translate and info: the target-voice database and file translation, through the
// engine's exports only.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/audio_input.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/paths.h"
#include "cli/progress.h"
#include "mimicbox/mb_engine.h"

namespace mb::cli {

namespace {

constexpr int32_t kVoiceLimit = 25'598'976;   // samples the engine reads as target voice
constexpr int32_t kSourceLimit = 5'120'000;   // samples a translation takes (116 s)
constexpr const char* kDefaultVoice = "VoiceToImitate.wav";

constexpr const char* kBuildDbHelp =
    "usage: mimicbox build-db [--voice FILE] [--db BASE]\n"
    "\n"
    "Builds the target-voice database from a recording of the target voice and stores it as\n"
    "BASE.0 … BASE.3.\n"
    "\n"
    "  --voice FILE  the target voice, any common audio file (default: VoiceToImitate.wav);\n"
    "                at most 580 s are used\n"
    "  --db BASE     the database (default: the per-user one the window uses,\n"
    "                $XDG_DATA_HOME/Mimicbox/Harlow_v2.1.mbtv)\n";

constexpr const char* kTranslateHelp =
    "usage: mimicbox translate IN OUT.wav [--quality N] [--eq P1,...,P8 | --gains G1,...,G8]\n"
    "                          [--db BASE] [--voice FILE]\n"
    "\n"
    "Translates the speech in IN (any common audio file of at most 116 s) into the target\n"
    "voice and writes OUT as a 44100 Hz mono 16-bit WAV file. The database is loaded, or built\n"
    "from the target voice and stored first when it cannot be loaded.\n"
    "\n"
    "  --quality N       1 (best, slowest) … 200 (default: 1)\n"
    "  --eq P1,...,P8    equaliser slider positions 1 … 11, as in the window (6 is neutral)\n"
    "  --gains G1,...,G8 equaliser gains 0.01 … 9.99 (default: 1 each)\n"
    "  --db BASE         the database (default: the per-user one)\n"
    "  --voice FILE      target voice for building a missing database\n"
    "                    (default: VoiceToImitate.wav)\n";

constexpr const char* kInfoHelp =
    "usage: mimicbox info [--db BASE]\n"
    "\n"
    "Describes the stored database: whether it is present, its sample and record counts, the\n"
    "target voice's mean level and the sizes of its four files. Exit status 1 when absent.\n";

int Usage(const char* command, const std::string& problem) {
  std::fprintf(stderr, "mimicbox %s: %s (see 'mimicbox %s --help')\n", command, problem.c_str(),
               command);
  return kExitUsage;
}

int Failure(const char* command, const std::string& problem) {
  FinishProgress();
  std::fprintf(stderr, "mimicbox %s: %s\n", command, problem.c_str());
  return kExitFailure;
}

bool DatabaseBase(const Options& options, std::string& base, std::string& error) {
  base = options.Value("db").value_or(DefaultDatabasePath());
  if (base.empty()) error = "no database path: set --db, XDG_DATA_HOME or HOME";
  return !base.empty();
}

// Reads the target voice, builds the database and stores it at `base`.
bool BuildDatabase(const std::string& voice, const std::string& base, std::string& error) {
  AudioInput input;
  const AudioReadStatus status = ReadAudioFile(voice, kVoiceLimit + 44100 * 600, input, error);
  if (status != AudioReadStatus::kOk) return false;
  if (input.samples.size() > static_cast<size_t>(kVoiceLimit)) input.samples.resize(kVoiceLimit);
  ScratchFolder scratch;
  const std::string wav = scratch.File("voice.wav");
  if (!scratch.ok() || input.samples.empty() ||
      !mb_sub_090(input.samples.data(), static_cast<int32_t>(input.samples.size()),
                  Utf16Path(wav).c_str()) ||
      !mb_sub_093(Utf16Path(wav).c_str())) {
    error = "cannot hand the target voice " + voice + " to the engine";
    return false;
  }
  mb_sub_050();
  if (!mb_sub_046(true, true)) {
    error = "the database could not be built";
    return false;
  }
  if (!CreateParentFolder(base, error)) return false;
  if (!mb_sub_020(Utf16Path(base).c_str(), nullptr)) {
    error = "cannot store the database at " + base;
    return false;
  }
  return true;
}

// Loads the database at `base`, or builds and stores it from `voice` when it cannot be loaded.
bool LoadOrBuildDatabase(const std::string& base, const std::string& voice, std::string& error) {
  mb_sub_050();
  if (mb_sub_002(Utf16Path(base).c_str(), nullptr)) return true;
  if (!std::filesystem::exists(voice)) {
    error = "no database at " + base + " and no target voice " + voice +
            " to build it from (see 'mimicbox build-db --help')";
    return false;
  }
  return BuildDatabase(voice, base, error);
}

// Writes the samples as a source-voice file (magic "MBSV02", count, samples, no text).
bool WriteSourceVoiceFile(const std::string& path, const std::vector<int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  const char16_t magic[] = u"MBSV02";
  const int32_t count = static_cast<int32_t>(samples.size());
  const int32_t textLength = 0;
  out.write(reinterpret_cast<const char*>(magic), 12);
  out.write(reinterpret_cast<const char*>(&count), 4);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(2 * samples.size()));
  out.write(reinterpret_cast<const char*>(&textLength), 4);
  return out.good();
}

// The window's equaliser: 0.25, multiplied by 1.33 once per position above 1.
double SliderGain(int64_t position) {
  double gain = 0.25;
  for (int64_t p = 2; p <= position; ++p) gain *= 1.33;
  return gain;
}

bool ParseGains(const Options& options, double (&gains)[8], bool& given, std::string& problem) {
  const auto eq = options.Value("eq");
  const auto direct = options.Value("gains");
  given = eq || direct;
  if (eq && direct) {
    problem = "--eq and --gains cannot be used together";
    return false;
  }
  if (!given) return true;
  std::vector<std::string> fields;
  if (!SplitList(eq ? *eq : *direct, 8, fields)) {
    problem = std::string(eq ? "--eq" : "--gains") + " takes eight comma-separated values";
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    int64_t position = 0;
    if (eq ? !ParseInteger(fields[i], 1, 11, position)
           : !ParseNumber(fields[i], 0.01, 9.99, gains[i])) {
      problem = eq ? "--eq positions are whole numbers 1 … 11, not '" + fields[i] + "'"
                   : "--gains are numbers 0.01 … 9.99, not '" + fields[i] + "'";
      return false;
    }
    if (eq) gains[i] = SliderGain(position);
  }
  return true;
}

bool WantsHelp(const Options& options, const char* help) {
  if (!options.Flag("help")) return false;
  std::fputs(help, stdout);
  return true;
}

// One part file's header: sample count, mean level, record count.
struct PartHeader {
  int32_t samples = 0;
  int16_t meanLevel = 0;
  int32_t records = 0;
  uintmax_t bytes = 0;
};

bool ReadPartHeader(const std::string& path, PartHeader& part) {
  std::ifstream in(path, std::ios::binary);
  char16_t magic[6];
  int32_t extra = 0;
  if (!in.read(reinterpret_cast<char*>(magic), 12) || std::u16string(magic, 6) != u"MBTV0C" ||
      !in.read(reinterpret_cast<char*>(&part.samples), 4) || part.samples < 0)
    return false;
  in.seekg(2 * static_cast<std::streamoff>(part.samples), std::ios::cur);
  if (!in.read(reinterpret_cast<char*>(&extra), 4)) return false;
  in.seekg(2 * 1024, std::ios::cur);
  if (!in.read(reinterpret_cast<char*>(&part.meanLevel), 2) ||
      !in.read(reinterpret_cast<char*>(&part.records), 4))
    return false;
  std::error_code code;
  part.bytes = std::filesystem::file_size(path, code);
  return !code;
}

}  // namespace

int RunBuildDb(const Arguments& args) {
  const Options options(args, {"voice", "db"}, {"help"});
  if (!options.ok()) return Usage("build-db", options.error());
  if (WantsHelp(options, kBuildDbHelp)) return kExitOk;
  if (!options.positional().empty()) return Usage("build-db", "unexpected argument '" + options.positional()[0] + "'");
  std::string base, error;
  if (!DatabaseBase(options, base, error)) return Failure("build-db", error);
  const std::string voice = options.Value("voice").value_or(kDefaultVoice);
  StartEngineWithProgress();
  if (!BuildDatabase(voice, base, error)) return Failure("build-db", error);
  FinishProgress();
  std::printf("%s\n", base.c_str());
  return kExitOk;
}

int RunTranslate(const Arguments& args) {
  const Options options(args, {"quality", "eq", "gains", "db", "voice"}, {"help"});
  if (!options.ok()) return Usage("translate", options.error());
  if (WantsHelp(options, kTranslateHelp)) return kExitOk;
  if (options.positional().size() != 2) return Usage("translate", "needs IN and OUT.wav");
  const std::string& in = options.positional()[0];
  const std::string& out = options.positional()[1];
  int64_t quality = 1;
  if (const auto q = options.Value("quality"); q && !ParseInteger(*q, 1, 200, quality))
    return Usage("translate", "--quality takes a whole number 1 … 200, not '" + *q + "'");
  double gains[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  bool gainsGiven = false;
  std::string problem;
  if (!ParseGains(options, gains, gainsGiven, problem)) return Usage("translate", problem);
  std::string base, error;
  if (!DatabaseBase(options, base, error)) return Failure("translate", error);

  AudioInput input;
  if (ReadAudioFile(in, kSourceLimit, input, error) != AudioReadStatus::kOk)
    return Failure("translate", error);
  if (input.samples.size() < 2048)
    return Failure("translate", in + " is shorter than 2048 samples (46 ms); nothing to translate");

  StartEngineWithProgress();
  if (!LoadOrBuildDatabase(base, options.Value("voice").value_or(kDefaultVoice), error))
    return Failure("translate", error);
  ScratchFolder scratch;
  const std::string sourceFile = scratch.File("source.mbsv");
  char16_t text[1024] = {};
  if (!scratch.ok() || !WriteSourceVoiceFile(sourceFile, input.samples) ||
      !mb_sub_006(Utf16Path(sourceFile).c_str(), text))
    return Failure("translate", "cannot hand the recording to the engine");
  mb_sub_045();
  mb_sub_010(static_cast<int32_t>(quality));
  mb_sub_076(gains);
  mb_sub_011();
  if (!mb_sub_075(Utf16Path(out).c_str())) return Failure("translate", "cannot write " + out);
  FinishProgress();
  return kExitOk;
}

int RunInfo(const Arguments& args) {
  const Options options(args, {"db"}, {"help"});
  if (!options.ok()) return Usage("info", options.error());
  if (WantsHelp(options, kInfoHelp)) return kExitOk;
  if (!options.positional().empty()) return Usage("info", "unexpected argument '" + options.positional()[0] + "'");
  std::string base, error;
  if (!DatabaseBase(options, base, error)) return Failure("info", error);
  PartHeader parts[4];
  int64_t samples = 0, records = 0;
  uintmax_t bytes = 0;
  for (int k = 0; k < 4; ++k) {
    const std::string part = base + "." + std::to_string(k);
    if (!ReadPartHeader(part, parts[k])) {
      std::printf("database: %s\npresent:  no (%s is missing or unreadable)\n", base.c_str(), part.c_str());
      return kExitFailure;
    }
    samples += parts[k].samples;
    records += parts[k].records;
    bytes += parts[k].bytes;
  }
  std::printf("database: %s\npresent:  yes\n", base.c_str());
  std::printf("samples:  %lld (%.1f s)\n", static_cast<long long>(samples), samples / 44100.0);
  std::printf("records:  %lld\n", static_cast<long long>(records));
  std::printf("mean level: %d\n", parts[0].meanLevel);
  for (int k = 0; k < 4; ++k)
    std::printf("file %s.%d: %ju bytes\n", base.c_str(), k, parts[k].bytes);
  std::printf("total:    %ju bytes\n", bytes);
  return kExitOk;
}

}  // namespace mb::cli
