// The terminal wiring pictures of the command-source page: one picture of
// its own per two-/three-wire mode at the pictures' size, words in the
// page's language naming the mode as its list does, and the page showing
// the picture of the mode it holds, after a choice and after an upload.
#include "pages/PageTestSupport.h"

#include "controls/base/FormKit.h"
#include "core/LanguageTexts.h"
#include "pages/engine/ui/PageArt.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/engine/ui/WiringArt.h"
#include "support/FormDriver.h"
#include "support/LanguageRows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using pagesui::kWiringModes;
using pagesui::WiringPicture;
using pagesui::WiringWords;

// Control ids of the page under test: the list that sets the mode, the label that shows the wiring
// picture of that mode, and the label that shows the key beside it.
constexpr int kModeList = 1678;
constexpr int kWiring = 1685;
constexpr int kKey = 1763;

// Looks at one UTF-16 unit at a time and counts only U+4E00 to U+9FFF, so full-width punctuation
// such as U+FF1A alone does not make a text Chinese. An empty string gives false.
bool HasHan(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST(WiringPictures, EachModeHasAPictureOfItsOwnAtThePicturesSize) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "en" : "zh");
    std::vector<QImage> drawn;
    // Drawings are pushed in mode order, so the index in the vector is the mode; the pairwise
    // comparison further down relies on that for its messages.
    for (int mode = 0; mode < kWiringModes; ++mode) {
      drawn.push_back(WiringPicture(mode, english));
      EXPECT_EQ(drawn.back().size(), pagesui::kWiringSize) << mode;
      // The page's picture of the mode is this drawing.
      EXPECT_TRUE(pagesui::PagePicture("Inverter", ("ICS" + std::to_string(mode)).c_str(), mode != 0, english) ==
                  drawn.back())
          << "mode " << mode;
    }
    for (int a = 0; a < kWiringModes; ++a) {
      for (int b = a + 1; b < kWiringModes; ++b) EXPECT_FALSE(drawn[a] == drawn[b]) << "modes " << a << " and " << b;
    }
    const QImage key = pagesui::PagePicture("Inverter", "ICS6", true, english);
    EXPECT_EQ(key.size(), pagesui::kWiringKeySize);
    EXPECT_TRUE(key == pagesui::WiringKey(english));
  }
  // The first number past the last mode and a negative one both give a null image, not the picture
  // of a neighbouring mode.
  EXPECT_TRUE(WiringPicture(kWiringModes, false).isNull());
  EXPECT_TRUE(WiringPicture(-1, true).isNull());
}

TEST(WiringPictures, WordsNameTheModeAsTheListDoesInThePagesLanguage) {
  // Mode 0 has one picture for both languages, without words.
  EXPECT_TRUE(WiringPicture(0, false) == WiringPicture(0, true));
  EXPECT_TRUE(WiringWords(0, false).isEmpty());
  EXPECT_FALSE(pagesui::WiringKey(false) == pagesui::WiringKey(true));
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    testsupport::LoadLanguageRows('I', language);
    const QStringList rows = langtext::PageTexts(QStringLiteral("ICS"), 33);
    const bool english = language == 1;
    for (int mode = 1; mode < kWiringModes; ++mode) {
      SCOPED_TRACE(std::to_string(mode) + (english ? " en" : " zh"));
      // The first line of the words is the mode's name and the rest label the drawing. The size is
      // asserted before front() is read, because front() of an empty list is undefined.
      const QStringList words = WiringWords(mode, english);
      ASSERT_GE(words.size(), 3);
      // The list entry "<mode>:<name>" of the page's language.
      EXPECT_EQ(QString::number(mode) + QLatin1Char(':') + words.front(), rows.value(27 + mode));
      // In Chinese only a run of three or more lower-case Latin letters counts as English, so an
      // upper-case terminal name such as "COM" passes while "start" fails.
      for (const QString& line : words) {
        if (english) {
          EXPECT_FALSE(HasHan(line)) << line.toStdString();
        } else if (line.contains(QRegularExpression(QStringLiteral("[a-z]{3,}")))) {
          ADD_FAILURE() << "English words in the Chinese picture: " << line.toStdString();
        }
      }
      // The lines are joined first, since a single line may hold nothing but a terminal name; only
      // the words as a whole must contain Chinese.
      if (!english) {
        EXPECT_TRUE(HasHan(words.join(QString())));
      }
      EXPECT_FALSE(WiringPicture(mode, false) == WiringPicture(mode, true));
    }
  }
  langtext::AppLanguageList().Clear();
}

class CommandSourceWiringTest : public pagetest::PageTest {
 protected:
  // Reads the device model when the form is built, so the project must be made before this call.
  // The form is shown and pending events are handled before anything looks at its labels.
  std::unique_ptr<pagesui::SettingForm> Form() {
    auto form = std::make_unique<pagesui::SettingForm>(*pages::FindPage("CICSFormView"), g_DeviceModelCode.load(),
                                                       nullptr, &link_);
    form->show();
    QApplication::processEvents();
    return form;
  }
  // A missing label gives a null image, which equals no drawn picture, so the comparison fails
  // instead of crashing. QImage equality also compares the pixel format, hence the conversion to
  // RGB32 here and in Wiring().
  static QImage Shown(const QWidget& form, int id) {
    auto* label = qobject_cast<QLabel*>(kit::FindControl(&form, id));
    return label == nullptr ? QImage() : label->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  }
  static QImage Wiring(int mode) {
    return WiringPicture(mode, g_LanguageType.load() == 1).convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(CommandSourceWiringTest, ThePageShowsTheWiringOfTheModeItHolds) {
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(language == 0 ? "zh" : "en");
    // The language is set before the project and the form are made, and Wiring() reads the same
    // global, so the page and the expected picture are in one language.
    g_LanguageType = language;
    NewProject(100);
    auto form = Form();
    EXPECT_TRUE(Shown(*form, kWiring) == Wiring(0));
    EXPECT_TRUE(Shown(*form, kKey) == pagesui::WiringKey(language == 1).convertToFormat(QImage::Format_RGB32));
    // Each choice shows its mode's picture, and the name of its file.
    for (int mode : {2, 0, 3, 1, 5, 4}) {
      form::Choose(*form, kModeList, mode);
      EXPECT_TRUE(Shown(*form, kWiring) == Wiring(mode)) << "mode " << mode;
      EXPECT_EQ(kit::FindControl(form.get(), kWiring)->property("picture").toString(),
                mode == 0 ? QStringLiteral("Skin/Inverter/ICS0.bmp")
                          : QStringLiteral("Skin/Inverter/ICS%1_%2.bmp").arg(mode).arg(language == 1 ? "EG" : "CH"));
    }
    // An upload of another mode shows that mode's picture.
    for (uint16_t uploaded : {2, 0}) {
      // Nine words starting at 0x0200 put the last one at 0x0208, the register that carries the
      // mode. The values 2 and then 0 each differ from the mode shown before, 4 and then 2.
      drive_.SetRegisters(0x0200, {1, 2, 3, 0, 0, 0, 0, 0, uploaded});
      drive_.SetRegisters(0x0118, {1250, 150, 300});
      // The spy exists before the click, so a signal sent during the click is recorded. Waiting is
      // done only while a transfer still runs, because after its end no further signal would come
      // and the wait would time out.
      QSignalSpy ended(form.get(), &pagesui::SettingForm::transferEnded);
      form::Click(*form, 1681);
      if (form->transferring()) {
        ASSERT_TRUE(ended.wait(60000));
      }
      EXPECT_EQ(form->page().Selection(kModeList), static_cast<int>(uploaded));
      EXPECT_TRUE(Shown(*form, kWiring) == Wiring(uploaded)) << "uploaded mode " << uploaded;
    }
  }
}

}  // namespace
