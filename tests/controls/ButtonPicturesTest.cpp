// The bitmap button as it shows, grabbed whole and held to its reference
// picture in tests/pictures/ButtonPictures: a list button's picture left of
// and above its caption (in each language's words), at rest, focused (its
// caption underlined) and disabled (picture and caption embossed: the
// shadow grey with a white highlight one pixel right and down). The pages
// at rest show no picture button disabled, so their pictures do not hold
// that look.
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "controls/base/FormStyle.h"
#include "params/list/ui/ParamArt.h"
#include "support/PictureCheck.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ButtonPictures, EveryStateKeepsItsPixels) {
  QWidget window;
  window.setFont(kit::FormFont());  // the pages' (named faces: the locale does not choose them)
  window.resize(300, 140);
  auto* sink = kit::MakeButton(&window, 1, QStringLiteral("x"));  // takes the focus from the others
  sink->setGeometry(200, 100, 40, 20);
  struct Look {
    const char* name;
    int pictureSize;
    kit::ImagePlace place;
    QSize size;
  };
  const Look looks[] = {{"left", 22, kit::ImagePlace::Left, QSize(96, 32)},
                        {"above", 66, kit::ImagePlace::Above, QSize(96, 100)}};
  picturecheck::Pictures drawn;
  for (const Look& look : looks) {
    const QImage picture = paramsui::ListButtonBitmap(paramsui::ListGlyph::Save, look.pictureSize);
    for (const auto& [language, caption] :
         {std::pair{"zh", QStringLiteral("保存")}, std::pair{"en", QStringLiteral("Save")}}) {
      CButtonST* button = kit::MakeButton(&window, 1012, caption, picture, picture, look.place);
      button->setGeometry(QRect(QPoint(4, 4), look.size));
      button->show();
      window.show();
      QApplication::setActiveWindow(&window);
      const std::string name = std::string(look.name) + " " + language;
      sink->setFocus();
      picturecheck::Add(drawn, name + " at rest", button->grab().toImage());
      button->setFocus();
      ASSERT_TRUE(button->hasFocus()) << name;
      picturecheck::Add(drawn, name + " focused", button->grab().toImage());
      button->setEnabled(false);
      picturecheck::Add(drawn, name + " disabled", button->grab().toImage());
      delete button;
    }
  }
  picturecheck::ExpectPictures("ButtonPictures", drawn);
}

}  // namespace
