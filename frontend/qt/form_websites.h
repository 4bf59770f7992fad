// The further-projects window, the guide's table of contents: five links to the program's own
// documentation, each with a picture. Targets are stored scrambled and unscrambled only when a
// link is clicked.
#pragma once

#include <QDialog>
#include <QString>

namespace quill {

// Opens the guide's page at `page` in the web browser; without one, a box gives its path.
void OpenGuidePage(const QString& page, QWidget* owner);

class FormWebsites : public QDialog {
  Q_OBJECT

 public:
  // `guide`: the folder of the user guide's pages.
  FormWebsites(const QString& guide, QWidget* parent);

  // The unscrambled target of link 1 … 5: a page of the user guide.
  QString Target(int link) const;

 private:
  void linkLabel_LinkClicked(int link);

  QString guide_;
};

}  // namespace quill
