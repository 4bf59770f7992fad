/*
 * Finds, loads and builds the target-voice database. LoadOrBuildDatabase first asks the engine to
 * load the database at the base path. It builds only when loading fails and the voice file exists.
 * Building reads and trims the voice, checks the disk has room for the size DatabaseBytes gives,
 * hands the samples to the engine, builds, creates the parent folder and saves. Every failure
 * returns false with a readable reason in `error`.
 */
#include "cli/database.h"

#include <filesystem>

#include "cli/engine.h"
#include "cli/paths.h"
#include "cli/progress.h"
#include "client/audio_file.h"
#include "client/database_info.h"
#include "client/database_space.h"
#include "client/engine_path.h"
#include "client/program_data.h"
#include "client/voice_transfer.h"
#include "mimicbox/mb_limits.h"

namespace mb::cli {

namespace {

constexpr int32_t kVoiceLimit = MB_TV_READ_LIMIT;  // samples the engine takes as target voice
constexpr int32_t kVoiceReadLimit = 2 * 3600 * MB_SAMPLE_RATE;  // read, to be cut with a warning
// A voice shorter than this gets only a warning; it is still used.
constexpr double kShortVoiceSeconds = 60;

double SecondsOf(size_t samples) { return static_cast<double>(samples) / MB_SAMPLE_RATE; }

// The target voice as the engine will take it, with the warnings its length calls for.
bool ReadTargetVoice(const std::string& voice, std::vector<int16_t>& samples, std::string& error) {
  client::AudioInput input;
  // The read limit is far above kVoiceLimit, so the warning can give the voice's real length
  // before it is cut; any status but kOk ends the build.
  if (client::ReadAudioFile(voice, kVoiceReadLimit, input, error) != client::AudioReadStatus::kOk)
    return false;
  samples = std::move(input.samples);
  // A voice longer than kVoiceLimit samples is resized down to exactly kVoiceLimit.
  if (samples.size() > static_cast<size_t>(kVoiceLimit)) {
    Warn("the target voice " + voice + " is " + Seconds(SecondsOf(samples.size())) +
         " long; only its first " + Seconds(SecondsOf(kVoiceLimit)) + " are used");
    samples.resize(kVoiceLimit);
  } else if (SecondsOf(samples.size()) < kShortVoiceSeconds) {
    Warn("the target voice " + voice + " is only " + Seconds(SecondsOf(samples.size())) +
         " long; with less than about 60 s the imitation will be poor");
  }
  return true;
}

}  // namespace

bool DatabaseBase(const Options& options, std::string& base, std::string& error) {
  base = options.Value("db").value_or(DefaultDatabasePath());
  // The error is set here for an empty path, and EngineTakesName is never called for one because
  // of the short-circuit.
  if (base.empty()) error = "no database path: set --db, XDG_DATA_HOME or HOME";
  return !base.empty() && EngineTakesName(base, error);
}

std::string TargetVoice(const Options& options) {
  if (auto voice = options.Value("voice")) return *voice;
  return client::FindDefaultFile(client::kTargetVoiceFileName, client::ProgramDataFolders());
}

bool BuildDatabase(const std::string& voice, const std::string& base, std::string& error) {
  std::vector<int16_t> samples;
  if (!ReadTargetVoice(voice, samples, error)) return false;
  // The room is checked before the voice goes to the engine, so a full disk fails before the build
  // starts.
  const int64_t bytes = client::DatabaseBytes(static_cast<int64_t>(samples.size()));
  std::string lacking;
  if (!client::HasRoomFor(base, bytes, lacking)) {
    error = "cannot store the database at " + base + ": " + lacking;
    return false;
  }
  if (!client::HandTargetVoiceToEngine(samples)) {
    error = "cannot take the target voice " + voice + ": no room for it in the temporary folder";
    return false;
  }
  // Any loaded database is dropped before the build.
  TheEngine().ForgetDatabase();
  if (!TheEngine().BuildDatabase()) {
    error = "the database could not be built from " + voice;
    return false;
  }
  // The parent folder is made only once the build has succeeded.
  if (!CreateParentFolder(base, error)) return false;
  Say("storing the database in " + base + ".0 ... .3 (" + client::Megabytes(bytes) + ")");
  if (!TheEngine().SaveDatabase(base)) {
    // After a failed save, the stored parts are read back. If they are all present, the engine is
    // blamed; otherwise the missing part is named.
    const client::DatabaseInfo written = client::ReadDatabaseInfo(base);
    error = "cannot store the database at " + base + ": " +
            (written.present ? std::string("the engine could not write it")
                             : written.missingPart + " could not be written");
    return false;
  }
  return true;
}

bool LoadOrBuildDatabase(const std::string& base, const std::string& voice, std::string& error) {
  // The old database is dropped first, so a failed load leaves none loaded.
  TheEngine().ForgetDatabase();
  if (TheEngine().LoadDatabase(base)) return true;
  if (!std::filesystem::exists(voice)) {
    // The default voice was looked for in the folders the user is told.
    const std::string where =
        voice == client::kTargetVoiceFileName
            ? " (looked in " + client::DefaultFolderList(client::ProgramDataFolders()) + ")"
            : "";
    error = "no database at " + base + " and no target voice " + voice + where +
            " to build it from: give one with --voice FILE, or build the database first with "
            "'mimicbox build-db --voice FILE'";
    return false;
  }
  // Reached only when loading failed and the voice file exists.
  return BuildDatabase(voice, base, error);
}

}  // namespace mb::cli
