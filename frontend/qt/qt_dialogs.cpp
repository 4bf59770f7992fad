#include "frontend/qt/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <future>

#include "frontend/core/save_path.h"

namespace quill {

namespace {

QMessageBox::Icon ToQt(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::Warning:
      return QMessageBox::Warning;
    case BoxIcon::Error:
      return QMessageBox::Critical;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox* MakeBox(const MessageBoxText& box, QWidget* owner) {
  return new QMessageBox(ToQt(box.icon), QString::fromStdString(box.caption), QString::fromStdString(box.text),
                         QMessageBox::Ok, owner);
}

}  // namespace

QtDialogs::QtDialogs(QWidget* owner) : owner_(owner), saveFileDialog1_(new QFileDialog(owner)) {
  saveFileDialog1_->setObjectName("saveFileDialog1");
  saveFileDialog1_->setAcceptMode(QFileDialog::AcceptSave);
  saveFileDialog1_->setFileMode(QFileDialog::AnyFile);
  saveFileDialog1_->setNameFilter("Uncompressed audio file (*.wav)");
  saveFileDialog1_->setDefaultSuffix("wav");
}

void QtDialogs::ShowMessage(const MessageBoxText& box) {
  if (QThread::currentThread() == qApp->thread()) {
    std::unique_ptr<QMessageBox> message(MakeBox(box, owner_));
    message->exec();
    return;
  }
  std::promise<void> closed;
  QMetaObject::invokeMethod(qApp, [&box, &closed] {
    QMessageBox* message = MakeBox(box, nullptr);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setWindowModality(Qt::NonModal);  // the window keeps working meanwhile
    QObject::connect(message, &QMessageBox::finished, message, [&closed] { closed.set_value(); },
                     Qt::SingleShotConnection);
    message->show();
  });
  closed.get_future().wait();
}

std::optional<std::string> QtDialogs::AskSavePath() {
  if (!lastChosen_.isEmpty()) saveFileDialog1_->selectFile(lastChosen_);
  if (saveFileDialog1_->exec() != QDialog::Accepted || saveFileDialog1_->selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  lastChosen_ = saveFileDialog1_->selectedFiles().first();
  return WithWavExtension(lastChosen_.toStdString());
}

}  // namespace quill
