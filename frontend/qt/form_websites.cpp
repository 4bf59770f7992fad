/*
 * Builds the guide's contents dialog at fixed, font-scaled positions: a title, captions, and five
 * link labels, each paired with a picture. It opens the matching guide page when a link is
 * activated. A click on link label i calls linkLabel_LinkClicked(i + 1), which asks Target for the
 * page: StoredTarget picks the stored literal, CryptString turns it into plain text, and the name
 * is joined onto the guide folder. OpenGuidePage hands that path to the desktop's browser and
 * falls back to a warning box that shows the path.
 */
#include "frontend/qt/form_websites.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QUrl>
#include <array>

#include "frontend/core/crypt_string.h"
#include "frontend/qt/application_look.h"
#include "frontend/qt/qt_dialogs.h"

namespace quill {

namespace {

// Pages of the user guide; the compiler stores them scrambled.
constexpr auto kTarget1 = ScrambleLiteral(u"index.html");
constexpr auto kTarget2 = ScrambleLiteral(u"equaliser.html");
constexpr auto kTarget3 = ScrambleLiteral(u"own-voice.html");
constexpr auto kTarget4 = ScrambleLiteral(u"command-line.html");
constexpr auto kTarget5 = ScrambleLiteral(u"source.html");

// Maps link numbers 1 to 5 onto the stored literals; any other number gives an empty view.
std::u16string_view StoredTarget(int link) {
  switch (link) {
    case 1:
      return {kTarget1.data(), kTarget1.size()};
    case 2:
      return {kTarget2.data(), kTarget2.size()};
    case 3:
      return {kTarget3.data(), kTarget3.size()};
    case 4:
      return {kTarget4.data(), kTarget4.size()};
    case 5:
      return {kTarget5.data(), kTarget5.size()};
    default:
      return {};
  }
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, const QPoint& at) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(at);
  label->adjustSize();
  return label;
}

}  // namespace

// The name is unscrambled only here, at the moment a page is needed, and QDir::filePath joins it
// onto guide_: link 2 gives guide_ followed by "/equaliser.html".
QString FormWebsites::Target(int link) const {
  const std::u16string plain = CryptString(StoredTarget(link));
  return QDir(guide_).filePath(QString::fromStdU16String(plain));
}

FormWebsites::FormWebsites(const QString& guide, QWidget* parent) : QDialog(parent), guide_(guide) {
  setObjectName("FormWebsites");
  setFont(SansSerif(8.25));
  const LayoutScale scale(font());
  setWindowTitle("Info");
  setWindowIcon(QIcon(Picture("mimicbox", {64, 64})));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // The fixed size, like every position below, goes through scale so that the layout grows with
  // the font's metrics; the rectangle exists only to scale the width and height.
  setFixedSize(scale(0, 0, 709, 591).size());

  QLabel* title = Label(this, "label1", "The Mimicbox User Guide", scale(16, 8));
  QFont titleFont("Tahoma");
  titleFont.setPointSizeF(21);
  titleFont.setBold(true);
  titleFont.setUnderline(true);
  title->setFont(titleFont);
  // adjustSize runs again because Label sized the title for the dialog's font; without it the
  // larger bold title would be clipped.
  title->adjustSize();
  Label(this, "label2", "Free software, and its guide comes with it: no network needed", scale(32, 56));

  struct Link {
    const char* text;
    int y;
    const char* picture;
    QRect box;  // empty: the picture's own size
  };
  // Each entry holds the caption, the caption's unscaled y, the picture name and the picture's
  // scaled box. The second box is a point with an empty size, so its picture is loaded at its own
  // size.
  const Link links[] = {
      {"Mimicbox user guide", 120, "link-guide", scale(464, 80, 144, 96)},
      {"The equaliser explained", 216, "link-equaliser", QRect(scale(416, 212), QSize())},
      {"Making your own target voice", 312, "link-own-voice", scale(528, 264, 152, 90)},
      {"The command-line tool mimicbox", 416, "link-command-line", scale(464, 376, 138, 90)},
      {"Building Mimicbox from source", 512, "link-source", scale(552, 488, 144, 90)},
  };
  QWidget* previous = nullptr;
  for (int i = 0; i < 5; ++i) {
    const Link& link = links[i];
    const std::string name = "linkLabel" + std::to_string(i + 1);
    // The href is only a placeholder: activation triggers the lambda below, which identifies the
    // link by its index, so the URL itself is never read.
    QLabel* label = Label(this, name.c_str(), QString("<a href=\"#\">%1</a>").arg(link.text), scale(24, link.y));
    label->setFont(SansSerif(12));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Strong focus together with keyboard link access lets Tab reach each link and the keyboard
    // activate it; previous chains the labels into tab order from top to bottom.
    label->setFocusPolicy(Qt::StrongFocus);
    label->adjustSize();
    connect(label, &QLabel::linkActivated, this, [this, i] { linkLabel_LinkClicked(i + 1); });
    if (previous != nullptr) setTabOrder(previous, label);
    previous = label;

    const std::string pictureName = "pictureBox" + std::to_string(i + 1);
    auto* picture = new QLabel(this);
    picture->setObjectName(pictureName.c_str());
    const QPixmap pixmap = link.box.isEmpty() ? Picture(link.picture) : Picture(link.picture, link.box.size());
    picture->setPixmap(pixmap);
    // The label takes the size of the pixmap it actually got and the top-left of the box, so the
    // picture is never stretched to the box.
    picture->setGeometry(QRect(link.box.topLeft(), pixmap.size()));
  }
  Label(this, "label3", "Imitate any voice you have a recording of", scale(32, 344));
  Label(this, "label4", "Build and change the program yourself", scale(32, 544));
}

void FormWebsites::linkLabel_LinkClicked(int link) { OpenGuidePage(Target(link), this); }

void OpenGuidePage(const QString& page, QWidget* owner) {
  // Only when openUrl reports failure is the box shown, with the full path so that it can be
  // copied.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(page))) return;
  // Without a browser the user is told where the page is, so it can be opened by hand.
  ShowMessageBox({"The page could not be opened: no web browser was found.\n\nOpen it in a web browser "
                  "yourself:\n" + page.toStdString(),
                  "Opening the page failed", BoxIcon::Warning},
                 owner);
}

}  // namespace quill
