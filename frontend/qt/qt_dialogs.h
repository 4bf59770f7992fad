// Message boxes and the save dialog with Qt. Boxes asked for from a worker thread are shown
// on the window thread without an owner while the worker waits for them to close.
#pragma once

#include <QFileDialog>
#include <QString>

#include "frontend/core/dialogs.h"

namespace quill {

class QtDialogs final : public Dialogs {
 public:
  // `owner` owns the save dialog and the boxes of the window thread.
  explicit QtDialogs(QWidget* owner);

  void ShowMessage(const MessageBoxText& box) override;
  std::optional<std::string> AskSavePath() override;

 private:
  QWidget* owner_;
  QFileDialog* saveFileDialog1_;
  QString lastChosen_;
};

}  // namespace quill
