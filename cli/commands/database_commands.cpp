// build-db and info: the target-voice database, through the engine's exports and the client
// layer's reading of its part files.
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/database.h"
#include "cli/progress.h"
#include "client/audio_file.h"
#include "client/database_info.h"
#include "mimicbox/mb_file_formats.h"

namespace mb::cli {

// Prints only the database base path on stdout when it succeeds. Stray positional arguments and a
// base that cannot be resolved are rejected before the engine is started.
int RunBuildDb(const Arguments& args) {
  std::optional<Options> options;
  if (const auto status = ParseCommandLine("build-db", args, options)) return *status;
  if (!options->positional().empty())
    return Usage("build-db", "unexpected argument '" + options->positional()[0] + "'");
  std::string base, error;
  if (!DatabaseBase(*options, base, error)) return Failure("build-db", error);
  // The engine must be started before BuildDatabase runs.
  StartEngineWithProgress();
  if (!BuildDatabase(TargetVoice(*options), base, error)) return Failure("build-db", error);
  FinishProgress();
  std::printf("%s\n", base.c_str());
  return kExitOk;
}

int RunInfo(const Arguments& args) {
  std::optional<Options> options;
  if (const auto status = ParseCommandLine("info", args, options)) return *status;
  if (!options->positional().empty())
    return Usage("info", "unexpected argument '" + options->positional()[0] + "'");
  std::string base, error;
  if (!DatabaseBase(*options, base, error)) return Failure("info", error);
  // Reads the part files directly through the client layer, without starting the engine.
  const client::DatabaseInfo info = client::ReadDatabaseInfo(base);
  // A missing or unreadable part still prints a report on stdout, naming that part, but the
  // command exits with kExitFailure.
  if (!info.present) {
    std::printf("database: %s\npresent:  no (%s is missing or unreadable)\n", base.c_str(),
                info.missingPart.c_str());
    return kExitFailure;
  }
  std::printf("database: %s\npresent:  yes\n", base.c_str());
  // Duration is samples divided by the engine rate: at a rate of 1000, 2500 samples would print
  // 2.5 s.
  std::printf("samples:  %lld (%.1f s)\n", static_cast<long long>(info.samples),
              static_cast<double>(info.samples) / client::kEngineRate);
  std::printf("records:  %lld\n", static_cast<long long>(info.records));
  std::printf("mean level: %d\n", info.meanLevel);
  // One line per part file, k from 0 to MB_TV_FILE_PARTS - 1, followed by the total byte count
  // from info.bytes.
  for (int k = 0; k < MB_TV_FILE_PARTS; ++k)
    std::printf("file %s: %ju bytes\n", client::DatabasePartName(base, k).c_str(),
                info.parts[k].bytes);
  std::printf("total:    %ju bytes\n", info.bytes);
  return kExitOk;
}

}  // namespace mb::cli
