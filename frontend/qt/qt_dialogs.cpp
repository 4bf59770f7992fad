/*
 * Implements the Dialogs interface with Qt for the controller: message boxes, one reusable
 * save-file dialog, and the Save/Discard/Cancel question on closing. MakeBox builds every message
 * box and pads it with a spacer so that the title fits. ShowMessage chooses its path by thread. On
 * the window thread the box is modal to the owner. From another thread it is posted to the
 * application thread as a box without an owner, and the calling thread blocks until the box is
 * closed.
 */
#include "frontend/qt/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QThread>
#include <future>

#include "frontend/core/save_path.h"

namespace quill {

namespace {

// BoxIcon::None, and any value outside the enum, fall through to NoIcon.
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

// A box that never cuts its title short ("Saving…essful"): at least as wide as the title in a
// title bar's bolder, larger font, plus room for the bar's icon and buttons.
QMessageBox* MakeBox(const MessageBoxText& box, QWidget* owner) {
  auto* message = new QMessageBox(ToQt(box.icon), QString::fromStdString(box.caption),
                                  QString::fromStdString(box.text), QMessageBox::Ok, owner);
  // When the layout is a grid, a spacer of zero height spanning all columns is added in a new last
  // row, so it only sets a minimum width; with any other layout the box stays unpadded.
  if (auto* grid = qobject_cast<QGridLayout*>(message->layout())) {
    grid->addItem(new QSpacerItem(TitleRoom(message->windowTitle(), message->font()), 0, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return message;
}

// The user's Music folder, or the home folder without one.
QString StartFolder() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  // The home folder is also used when a Music path is reported but does not exist on disk.
  return !music.isEmpty() && QDir(music).exists() ? music : QDir::homePath();
}

}  // namespace

int TitleRoom(const QString& title, const QFont& font) {
  QFont bar = font;
  bar.setBold(true);
  // With a 9-point font the title is measured at 11.25 points in bold, and 128 pixels are added
  // for the icon and the buttons.
  bar.setPointSizeF(font.pointSizeF() * 1.25);
  constexpr int kIconAndButtons = 4 * 32;
  return QFontMetrics(bar).horizontalAdvance(title) + kIconAndButtons;
}

QtDialogs::QtDialogs(QWidget* owner) : owner_(owner), saveFileDialog1_(new QFileDialog(owner)) {
  saveFileDialog1_->setObjectName("saveFileDialog1");
  saveFileDialog1_->setAcceptMode(QFileDialog::AcceptSave);
  saveFileDialog1_->setFileMode(QFileDialog::AnyFile);
  saveFileDialog1_->setNameFilter("Uncompressed audio file (*.wav)");
  saveFileDialog1_->setDefaultSuffix("wav");
  saveFileDialog1_->setDirectory(StartFolder());
}

void ShowMessageBox(const MessageBoxText& box, QWidget* owner) {
  // The unique_ptr deletes the box when exec returns, instead of leaving it alive as a child of
  // owner.
  std::unique_ptr<QMessageBox> message(MakeBox(box, owner));
  message->exec();
}

void QtDialogs::ShowMessage(const MessageBoxText& box) {
  if (QThread::currentThread() == qApp->thread()) {
    ShowMessageBox(box, owner_);
    return;
  }
  // The lambda captures box and closed by reference; they stay valid because this thread waits
  // below until set_value has run.
  std::promise<void> closed;
  QMetaObject::invokeMethod(qApp, [&box, &closed] {
    // The box is created on the application thread without an owner, and WA_DeleteOnClose deletes
    // it once it closes.
    QMessageBox* message = MakeBox(box, nullptr);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setWindowModality(Qt::NonModal);  // the window keeps working meanwhile
    QObject::connect(message, &QMessageBox::finished, message, [&closed] { closed.set_value(); },
                     Qt::SingleShotConnection);
    message->show();
  });
  // Returns only once the application thread's event loop has run the posted lambda and the box
  // has been closed.
  closed.get_future().wait();
}

std::optional<std::string> QtDialogs::AskSavePath(const std::string& suggestion) {
  const QString suggested = QString::fromStdString(suggestion);
  // A name alone: the start folder, not where the dialog last was (a save there may have failed).
  if (QDir::isRelativePath(suggested)) saveFileDialog1_->setDirectory(StartFolder());
  if (!suggested.isEmpty()) saveFileDialog1_->selectFile(suggested);
  if (saveFileDialog1_->exec() != QDialog::Accepted || saveFileDialog1_->selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  // Only the first selected file is used; in AnyFile mode the dialog returns a single name.
  return WithWavExtension(saveFileDialog1_->selectedFiles().first().toStdString());
}

CloseAnswer QtDialogs::AskBeforeClosing(const std::string& question) {
  QMessageBox box(QMessageBox::Question, "Closing Mimicbox", QString::fromStdString(question),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner_);
  box.setObjectName("closeQuestion");
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  // Escape and the title bar's close both give Cancel, as does any other result.
  switch (box.exec()) {
    case QMessageBox::Save:
      return CloseAnswer::Save;
    case QMessageBox::Discard:
      return CloseAnswer::Discard;
    default:
      return CloseAnswer::Cancel;
  }
}

}  // namespace quill
