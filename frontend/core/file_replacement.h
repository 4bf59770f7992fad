// Replacing a file whole: the new content goes to a temporary file beside it, which is renamed
// over it only once complete, so the file is either the old one or the new one, never a part.
// A symbolic link is followed (its final target is replaced, the link stays) and the replaced
// file keeps its permission bits. A device or pipe is refused, never replaced by a file. One
// object per replacement, on one thread.
#pragma once

#include <optional>
#include <string>

namespace quill {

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
  // Where the new content goes: the target's folder, a hidden name ending like the target's.
  const std::string& temporary() const { return temporary_; }
  // The file that is replaced: `path`, or the final target of the link at `path`.
  const std::string& target() const { return target_; }

  // Gives the temporary file the target's permission bits and renames it over the target; the
  // description of the failure, or nothing. The temporary file stays until destruction.
  std::optional<std::string> Commit();

 private:
  std::string target_;
  std::string temporary_;
  std::string error_;
  bool committed_ = false;
};

// "could not <what> '<path>': <the system's reason for errno>".
std::string SystemFailure(const std::string& what, const std::string& path);

}  // namespace quill
