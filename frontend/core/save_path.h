// The save dialog offers one file type, "Uncompressed audio file" (*.wav); a name typed
// without an extension gets ".wav". It opens with the name last chosen, in the last folder a
// save worked in, so that a failed save is not offered again where it failed.
#pragma once

#include <string>

namespace quill {

std::string WithWavExtension(const std::string& path);

class SaveDialogStart {
 public:
  // What the dialog opens with: the last folder that worked and the last name chosen; the
  // name alone (the dialog's own start folder) before any save worked; empty at first.
  std::string Suggestion() const;
  // The user chose `path`; it was written there (Written) or not.
  void Chosen(const std::string& path);
  void Written(const std::string& path);

 private:
  std::string name_;
  std::string folder_;
};

}  // namespace quill
