// What the controller asks of the user: message boxes and the save dialog. The window
// binding shows real ones; tests record them and answer.
#pragma once

#include <optional>
#include <string>

namespace quill {

enum class BoxIcon { None, Information, Warning, Error };
enum class CloseAnswer { Save, Discard, Cancel };

struct MessageBoxText {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  bool operator==(const MessageBoxText&) const = default;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a box with an OK button and returns when it is closed. Any thread may call it;
  // from a worker thread the box has no owner and the window stays responsive meanwhile.
  virtual void ShowMessage(const MessageBoxText& box) = 0;
  // The save dialog for "Uncompressed audio file" (*.wav), window thread only, opening with
  // `suggestion` (save_path.h); the chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> AskSavePath(const std::string& suggestion) = 0;
  // The question before the window closes with sound not saved, window thread only.
  virtual CloseAnswer AskBeforeClosing(const std::string& question) = 0;
};

}  // namespace quill
