// Message boxes, the save dialog and the close question with Qt. Boxes asked for from a worker
// thread are shown on the window thread without an owner while the worker waits for them to
// close. The save dialog opens where the controller suggests, and in the user's Music folder
// (the home folder without one) when the suggestion names no folder.
#pragma once

#include <QFileDialog>
#include <QString>

#include "frontend/core/dialogs.h"

namespace quill {

// The width a box needs so that a title bar shows `title` whole.
int TitleRoom(const QString& title, const QFont& font);

// A box modal to `owner`, on the window thread; returns when it is closed.
void ShowMessageBox(const MessageBoxText& box, QWidget* owner);

class QtDialogs final : public Dialogs {
 public:
  // `owner` owns the save dialog and the boxes of the window thread.
  explicit QtDialogs(QWidget* owner);

  void ShowMessage(const MessageBoxText& box) override;
  std::optional<std::string> AskSavePath(const std::string& suggestion) override;
  CloseAnswer AskBeforeClosing(const std::string& question) override;

 private:
  QWidget* owner_;
  QFileDialog* saveFileDialog1_;
};

}  // namespace quill
