// build-db, translate and info: the target-voice database and file translation, through the
// engine's exports only.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command.h"
#include "client/audio_file.h"
#include "cli/options.h"
#include "cli/paths.h"
#include "cli/progress.h"
#include "client/database_info.h"
#include "client/engine_path.h"
#include "client/equaliser_gain.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_engine.h"
#include "mimicbox/mb_limits.h"

namespace mb::cli {

namespace {

constexpr int32_t kVoiceLimit = MB_TV_READ_LIMIT;  // samples the engine reads as target voice
constexpr int32_t kSourceLimit = MB_VOICE_USABLE;  // samples a translation takes (116 s)
constexpr const char* kDefaultVoice = client::kTargetVoiceFileName;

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

bool DatabaseBase(const Options& options, std::string& base, std::string& error) {
  base = options.Value("db").value_or(DefaultDatabasePath());
  if (base.empty()) error = "no database path: set --db, XDG_DATA_HOME or HOME";
  return !base.empty();
}

bool StoreDatabase(const std::string& base) {
  return client::WithEnginePath(base, [](const char16_t* path) { return mb_sub_020(path, nullptr); });
}

bool LoadDatabase(const std::string& base) {
  return client::WithEnginePath(base, [](const char16_t* path) { return mb_sub_002(path, nullptr); });
}

// Reads the target voice, builds the database and stores it at `base`.
bool BuildDatabase(const std::string& voice, const std::string& base, std::string& error) {
  client::AudioInput input;
  const client::AudioReadStatus status = client::ReadAudioFile(voice, kVoiceLimit + client::kEngineRate * 600, input, error);
  if (status != client::AudioReadStatus::kOk) return false;
  if (input.samples.size() > static_cast<size_t>(kVoiceLimit)) input.samples.resize(kVoiceLimit);
  if (!client::HandTargetVoiceToEngine(input.samples)) {
    error = "cannot hand the target voice " + voice + " to the engine";
    return false;
  }
  mb_sub_050();
  if (!mb_sub_046(true, true)) {
    error = "the database could not be built";
    return false;
  }
  if (!CreateParentFolder(base, error)) return false;
  if (!StoreDatabase(base)) {
    error = "cannot store the database at " + base;
    return false;
  }
  return true;
}

// Loads the database at `base`, or builds and stores it from `voice` when it cannot be loaded.
bool LoadOrBuildDatabase(const std::string& base, const std::string& voice, std::string& error) {
  mb_sub_050();
  if (LoadDatabase(base)) return true;
  if (!std::filesystem::exists(voice)) {
    error = "no database at " + base + " and no target voice " + voice +
            " to build it from (see 'mimicbox build-db --help')";
    return false;
  }
  return BuildDatabase(voice, base, error);
}

bool ParseGains(const Options& options, double (&gains)[MB_EQ_BANDS], bool& given, std::string& problem) {
  const auto eq = options.Value("eq");
  const auto direct = options.Value("gains");
  given = eq || direct;
  if (eq && direct) {
    problem = "--eq and --gains cannot be used together";
    return false;
  }
  if (!given) return true;
  std::vector<std::string> fields;
  if (!SplitList(eq ? *eq : *direct, MB_EQ_BANDS, fields)) {
    problem = std::string(eq ? "--eq" : "--gains") + " takes eight comma-separated values";
    return false;
  }
  for (int i = 0; i < MB_EQ_BANDS; ++i) {
    int64_t position = 0;
    if (eq ? !ParseInteger(fields[i], client::kEQSliderMinimum, client::kEQSliderMaximum, position)
           : !ParseNumber(fields[i], 0.01, 9.99, gains[i])) {
      problem = eq ? "--eq positions are whole numbers 1 … 11, not '" + fields[i] + "'"
                   : "--gains are numbers 0.01 … 9.99, not '" + fields[i] + "'";
      return false;
    }
    if (eq) gains[i] = client::EQTrackBarValueToEQValue(static_cast<int32_t>(position));
  }
  return true;
}

}  // namespace

int RunBuildDb(const Arguments& args) {
  const Options options(args, {"voice", "db"}, {"help"});
  if (!options.ok()) return Usage("build-db", options.error());
  if (WantsHelp(options, kBuildDbHelp)) return kExitOk;
  if (!options.positional().empty()) return Usage("build-db", "unexpected argument '" + options.positional()[0] + "'");
  std::string base, error;
  if (!DatabaseBase(options, base, error) || !EngineTakesName(base, error)) return Failure("build-db", error);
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
  double gains[MB_EQ_BANDS] = {1, 1, 1, 1, 1, 1, 1, 1};
  bool gainsGiven = false;
  std::string problem;
  if (!ParseGains(options, gains, gainsGiven, problem)) return Usage("translate", problem);
  std::string base, error;
  if (!DatabaseBase(options, base, error) || !EngineTakesName(base, error) || !EngineTakesName(out, error))
    return Failure("translate", error);

  client::AudioInput input;
  if (client::ReadAudioFile(in, kSourceLimit, input, error) != client::AudioReadStatus::kOk)
    return Failure("translate", error);
  if (input.samples.size() < 2048)
    return Failure("translate", in + " is shorter than 2048 samples (46 ms); nothing to translate");

  StartEngineWithProgress();
  if (!LoadOrBuildDatabase(base, options.Value("voice").value_or(kDefaultVoice), error))
    return Failure("translate", error);
  if (!client::HandSourceVoiceToEngine(input.samples))
    return Failure("translate", "cannot hand the recording to the engine");
  mb_sub_045();
  mb_sub_010(static_cast<int32_t>(quality));
  mb_sub_076(gains);
  mb_sub_011();
  if (!client::WithEnginePath(out, mb_sub_075)) return Failure("translate", "cannot write " + out);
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
  const client::DatabaseInfo info = client::ReadDatabaseInfo(base);
  if (!info.present) {
    std::printf("database: %s\npresent:  no (%s is missing or unreadable)\n", base.c_str(), info.missingPart.c_str());
    return kExitFailure;
  }
  std::printf("database: %s\npresent:  yes\n", base.c_str());
  std::printf("samples:  %lld (%.1f s)\n", static_cast<long long>(info.samples),
              static_cast<double>(info.samples) / client::kEngineRate);
  std::printf("records:  %lld\n", static_cast<long long>(info.records));
  std::printf("mean level: %d\n", info.meanLevel);
  for (int k = 0; k < MB_TV_FILE_PARTS; ++k)
    std::printf("file %s: %ju bytes\n", client::DatabasePartName(base, k).c_str(), info.parts[k].bytes);
  std::printf("total:    %ju bytes\n", info.bytes);
  return kExitOk;
}

}  // namespace mb::cli
