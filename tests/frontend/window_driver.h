// Drives the Qt window under the offscreen platform the way a user does: clicks, answers
// to modal dialogs, and waits for the window to show a state. Shared by the window tests,
// whatever engine stands behind the window.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "frontend/qt/form1.h"
#include "tests/support/wait_for.h"

namespace quill::test {

inline QApplication& App() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "frontend_window_test";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs the event loop until `done` holds; fails if it does not within 30 seconds. The bound
// only turns a hang into a failure: with the real engine under the sanitizers on a busy
// machine, building a database or translating can take several seconds.
inline testing::AssertionResult WaitUntil(const std::function<bool()>& done,
                                          const std::string& what = "the window's awaited state") {
  return mb::test::WaitFor(
      [&done] {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
      },
      std::chrono::seconds(30), what);
}

// Answers the next modal window of type W with `answer`, once it is shown.
template <typename W>
void AnswerNextModal(std::function<void(W*)> answer) {
  auto* poll = new QTimer(&App());
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (auto* modal = qobject_cast<W*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      answer(modal);
    }
  });
  poll->start(5);
}

struct SeenBox {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Every box answered is also checked for room for its whole title.
inline void AnswerNextBox(SeenBox& seen) {
  AnswerNextModal<QMessageBox>([&seen](QMessageBox* box) {
    seen = {box->text(), box->windowTitle(), box->icon()};
    EXPECT_GE(box->width(), TitleRoom(box->windowTitle(), box->font())) << "title cut short: " << seen.title.toStdString();
    box->accept();
  });
}

// Types `name` into the next save dialog, in `folder`, and confirms it. A dialog that stays
// open is closed all the same, so that the test fails instead of hanging.
inline void AnswerNextSaveDialog(const std::filesystem::path& folder, const QString& name) {
  AnswerNextModal<QFileDialog>([folder, name](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(folder.string()));
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* files = dialog->findChild<QAbstractItemView*>("listView");
    if (edit == nullptr || files == nullptr) {
      ADD_FAILURE() << "the save dialog has no name field or file list";
      dialog->reject();
      return;
    }
    // Typing drops the file list's selection only while the name field has the focus, which
    // key events sent to it do not give: a file the last save selected would be chosen instead.
    files->clearSelection();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the save dialog stayed open for " << name.toStdString() << ", chose: "
                    << dialog->selectedFiles().join(", ").toStdString();
      dialog->reject();
    }
  });
}

// Drags `path` over `target` and drops it there, as a file manager does; whether the drag
// was accepted.
inline bool DragAndDrop(QWidget* target, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return true;
}

// The window under test and its controls by field name.
class FormDriver {
 public:
  FormDriver() { App(); }
  // The workers use the window's controller: they must be done before it goes. Stop what
  // runs first.
  void WaitForWorkers() {
    EXPECT_TRUE(WaitUntil(
        [this] {
          if (!form) return true;
          ControllerState& state = form->controller().state();
          return state.FVMode == Idle && (!state.SystemOnceLoadedTVFlag || !state.SystemLoadingFlag);
        },
        "the window's workers to end"));
  }

  template <typename W = QPushButton>
  W* Control(const char* name) {
    W* widget = form->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString Status() { return Control<QLabel>("textBox1")->text(); }
  bool Loaded() { return Control("button2")->isEnabled(); }
  void Click(const char* name) {
    QPushButton* button = Control(name);
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Waits until button `name` shows `caption` in the given enabled state.
  testing::AssertionResult Shows(const char* name, const char* caption, bool enabled = true) {
    return WaitUntil([&] { return Control(name)->text() == caption && Control(name)->isEnabled() == enabled; },
                     std::string(name) + " showing \"" + caption + (enabled ? "\", enabled" : "\", disabled"));
  }

  std::unique_ptr<Form1> form;
};

}  // namespace quill::test
