// Replacing a file whole, for both front ends: the new content goes to a temporary file beside
// it, which is synced and renamed over it only once complete (then the folder is synced), so
// the file is either the old one or the new one, never a part, also after a power cut. A
// symbolic link is followed (its final target is replaced, the link stays, as an editor's save
// keeps it) and the replaced file keeps its permission bits; a new file gets 0666 less the
// umask. A device or pipe is refused, never replaced by a file. One object per replacement, on
// one thread.
#pragma once

#include <optional>
#include <string>

namespace mb::client {

class FileReplacement {
 public:
  // Makes the temporary file for replacing (or creating) `path`; see ok().
  explicit FileReplacement(const std::string& path);
  // Removes the temporary file unless it was committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the temporary file could not be made; error() then says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The bare reason of the last failure (construction or Commit), without the path.
  const std::string& reason() const { return reason_; }
  // Where the new content goes: the target's folder, a hidden name ending like the target's.
  const std::string& temporary() const { return temporary_; }
  // The file that is replaced: `path`, or the final target of the link at `path`.
  const std::string& target() const { return target_; }

  // Gives the temporary file the target's permission bits, syncs it, renames it over the target
  // and syncs the folder; the description of the failure, or nothing. The temporary file stays
  // until destruction.
  std::optional<std::string> Commit();

 private:
  // Keeps errno's reason and returns SystemFailure(what, target).
  std::string Fail(const std::string& what);

  std::string target_;
  std::string temporary_;
  std::string error_;
  std::string reason_;
  bool committed_ = false;
};

// "could not <what> '<path>': <the system's reason for errno>".
std::string SystemFailure(const std::string& what, const std::string& path);

}  // namespace mb::client
