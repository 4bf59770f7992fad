// The loading worker: the stored database or, when it does not load, a new one built from the
// target voice and stored. Around it, what the user is told: where a new database goes and how large it
// is, a disk without room for it, a target voice that cannot be read (which file, why), and why
// the window then has no database.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "client/database_info.h"
#include "client/database_space.h"
#include "client/file_replacement.h"
#include "frontend/core/workers.h"

namespace quill {

namespace {

namespace fs = std::filesystem;

// The header the engine's reader takes before the samples.
constexpr uintmax_t kWavHeaderBytes = 44;

// A folder as the user knows it: the home folder as "~".
std::string ForDisplay(const fs::path& folder) {
  const char* home = std::getenv("HOME");
  const std::string text = folder.string();
  if (home == nullptr || *home == '\0') return text;
  const std::string prefix = fs::path(home).lexically_normal().string();
  if (text == prefix) return "~";
  return text.starts_with(prefix + "/") ? "~" + text.substr(prefix.size()) : text;
}

// The size of the database built from the recording at `voice`, from its sample count.
int64_t DatabaseBytesFor(const std::string& voice) {
  std::error_code error;
  const uintmax_t bytes = fs::file_size(voice, error);
  const int64_t samples = error || bytes < kWavHeaderBytes ? 0 : static_cast<int64_t>((bytes - kWavHeaderBytes) / 2);
  return mb::client::DatabaseBytes(samples);
}

// Why the target voice at `voice` (as FindDefault gave it) could not be read.
std::string UnreadableVoiceReason(const std::string& voice, const SettingsLocation& location) {
  std::error_code error;
  if (!fs::exists(voice, error)) {
    return "It is in none of these folders: " + location.DefaultFolderList() + ".";
  }
  const std::string path = fs::absolute(voice, error).string();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return mb::client::SystemFailure("read", path) + ".";
  close(fd);
  return "'" + path + "' is not a WAV file of that format.";
}

void ReportUnreadableVoice(const WorkerContext& c, const std::string& voice) {
  const std::string folder =
      c.location.program().data.empty() ? "the current folder" : c.location.program().data.front();
  const std::string reason = UnreadableVoiceReason(voice, c.location);
  c.state.SetDatabaseProblem("The target voice 'VoiceToImitate.wav' could not be read. " + reason);
  c.state.SetNotice("No voice database: the target voice could not be read", StatusColour::Red);
  c.dialogs.ShowMessage({"Fatal error: could not read 'VoiceToImitate.wav'. Make sure the file is in " + folder +
                             " and has the format wav (uncompressed), 16-bit, mono, 44100 Hz.\n\n" + reason,
                         "Reading required file failed!", BoxIcon::Error});
}

// Before the database is first written: where it goes and how large it is, or, without room
// for it, why it is not built (false).
bool AnnounceNewDatabase(const WorkerContext& c, const std::string& voice) {
  const int64_t bytes = DatabaseBytesFor(voice);
  const std::string folder = ForDisplay(fs::path(c.databasePath).parent_path());
  std::string reason;
  if (!mb::client::HasRoomFor(c.databasePath, bytes, reason)) {
    c.state.SetDatabaseProblem("There is no room for it: " + reason + ".");
    c.state.SetNotice("No room for the voice database: " + reason, StatusColour::Red);
    return false;
  }
  c.state.SetNotice("The voice database (" + mb::client::Megabytes(bytes) + ") goes to " + folder);
  return true;
}

void StoreNewDatabase(const WorkerContext& c, const std::string& voice) {
  c.state.SetDescription("Saving created voice database... ");
  const std::string folder = ForDisplay(fs::path(c.databasePath).parent_path());
  if (c.engine.SaveDatabase(c.databasePath)) {
    c.state.SetNotice("The voice database (" + mb::client::Megabytes(DatabaseBytesFor(voice)) + ") is stored in " +
                      folder);
  } else {
    c.state.SetNotice("The voice database could not be stored in " + folder + "; it is built again at the next start",
                      StatusColour::Red);
  }
}

}  // namespace

void TVLoadProc(const WorkerContext& c) {
  c.state.SystemLoadingFlag = true;
  c.engine.ForgetDatabase();
  c.state.SetDescription("Loading voice database... ");
  if (c.engine.LoadDatabase(c.databasePath)) {
    c.state.SystemDatabaseLoadedFlag = true;
  } else {
    c.state.SetDescription("Creating voice database... ");
    const std::string voice = c.location.FindDefault(mb::client::kTargetVoiceFileName);
    if (!c.engine.ReadTargetVoice(voice)) {
      ReportUnreadableVoice(c, voice);
    } else if (AnnounceNewDatabase(c, voice)) {
      if (c.engine.BuildDatabase()) {
        c.state.SystemDatabaseLoadedFlag = true;
        StoreNewDatabase(c, voice);
      } else {
        c.state.SetDatabaseProblem("Building it from '" + voice + "' failed.");
        c.state.SetNotice("No voice database: building it failed", StatusColour::Red);
      }
    }
  }
  c.state.SystemLoadingFlag = false;
}

}  // namespace quill
