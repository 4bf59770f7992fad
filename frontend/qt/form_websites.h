// The further-projects window: five links to the program's own documentation, each with a
// picture. Targets are stored scrambled and unscrambled only when a link is clicked.
#pragma once

#include <QDialog>
#include <QString>

namespace quill {

class FormWebsites : public QDialog {
  Q_OBJECT

 public:
  explicit FormWebsites(QWidget* parent = nullptr);

  // The unscrambled target of link 1 … 5: a page of the installed documentation.
  static QString Target(int link);

 private:
  void linkLabel_LinkClicked(int link);
};

// The folder of the installed user guide, or the one in the source tree when run from the build.
QString GuideFolder();

}  // namespace quill
