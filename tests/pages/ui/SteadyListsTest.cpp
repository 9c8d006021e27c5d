// A page that scrolls is laid out at its minimum size, where its lists are
// as wide as their longest entry; nothing widens them afterwards on a timer
// of their own, past the page's layout. So the page looks the same however
// long after its opening it is drawn, whichever pages were opened before it
// and however busy the machine is: the servo IO terminal page (its lists of
// logic levels, one pixel narrower than Qt's own size for them), opened
// again and again in shuffled orders among the other servo pages while other
// threads keep the processors busy, draws one picture a language.
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "controls/ControlSetup.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/ControlLanguage.h"
#include "controls/base/FormStyle.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/PageDescriptor.h"
#include "pages/engine/ui/SettingPagesRegistry.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/servo/model/ServoPages.h"
#include "support/MainWindowTest.h"
#include "support/TestSeed.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kIoTerminalKind = 65;

class SteadyLists : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    pagesui::RegisterSettingPages(pages::AllPages());
    // The program's font and its controls, as its main sets them.
    font_ = QApplication::font();
    QApplication::setFont(kit::UiFont());
    InstallVelmoraControlHooks();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SetControlLanguageSource(nullptr);
    QApplication::setFont(font_);
  }

  // The page frame as the user sees it now.
  static QImage Drawn(ui::CChildFrame& page) {
    QImage image(page.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    page.render(&image);
    return image;
  }
  // Whether a list of the page has a size adjustment of its own still to
  // come: the timer on which Qt resizes a list to its size hint after its
  // entries changed (under a policy that adjusts to the contents), kept by
  // the list's popup container.
  static bool ListResizePending(QWidget& page) {
    const QAbstractEventDispatcher* timers = QAbstractEventDispatcher::instance();
    for (const QComboBox* box : page.findChildren<QComboBox*>()) {
      for (QObject* child : box->children()) {
        if (child->inherits("QComboBoxPrivateContainer") && !timers->registeredTimers(child).isEmpty()) return true;
      }
    }
    return false;
  }
  // Each list's place and width, for the message.
  static std::string Lists(QWidget& page) {
    std::string out;
    for (const CWEComboBox* b : page.findChildren<CWEComboBox*>())
      out += b->objectName().toStdString() + "@" + std::to_string(b->x()) + "+" + std::to_string(b->width()) + " ";
    return out;
  }

 private:
  QFont font_;
};

TEST_F(SteadyLists, ScrollingPageDrawsOnePictureWhateverItsTimingAndOrder) {
  // Other threads keep the processors busy meanwhile.
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int k = 0; k < 2; ++k)
    busy.emplace_back([&stop] {
      volatile unsigned x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });
  const uint32_t seed = testsupport::TestSeed();
  SCOPED_TRACE(testsupport::SeedTrace(seed));
  std::mt19937 random(seed);
  for (int language : {0, 1}) {
    SCOPED_TRACE("language " + std::to_string(language));
    ASSERT_TRUE(Start(language));
    frame().setGeometry(QRect(0, 0, 1280, 800));
    frame().show();
    QApplication::processEvents();
    std::vector<int> others;
    for (const pages::PageDescriptor* spec : pages::servo::Pages()) {
      if (spec->models.Has(0) && spec->openFlagKind != 0 && spec->openFlagKind != kIoTerminalKind)
        others.push_back(spec->openFlagKind);
    }
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    ASSERT_GE(others.size(), 4u);
    QImage first;
    std::string firstLists;
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      // Up to four other pages opened and closed first, in an order of the
      // round's own.
      std::shuffle(others.begin(), others.end(), random);
      const int before = static_cast<int>(random() % 5);
      for (int k = 0; k < before; ++k) {
        runtime::ClearPageOpenFlags();
        if (ui::CChildFrame* other = OpenPageOfKind(0, 0, others[static_cast<std::size_t>(k)])) {
          QApplication::processEvents();
          other->close();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
      }
      runtime::ClearPageOpenFlags();
      ui::CChildFrame* page = OpenPageOfKind(0, 0, kIoTerminalKind);
      ASSERT_NE(page, nullptr);
      QApplication::processEvents();
      const QImage opened = Drawn(*page);
      const std::string openedLists = Lists(*page);
      // Until every list's own size adjustment came, where one was to come.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !ListResizePending(*page); }, 60000));
      QApplication::processEvents();
      EXPECT_EQ(Lists(*page), openedLists) << "after a while";
      EXPECT_TRUE(Drawn(*page) == opened) << "after a while";
      if (first.isNull()) {
        first = opened;
        firstLists = openedLists;
      } else {
        EXPECT_EQ(openedLists, firstLists);
        EXPECT_TRUE(opened == first) << "the page drew another picture than at its first opening";
      }
      page->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
    }
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  stop = true;
  for (std::thread& t : busy) t.join();
}

}  // namespace
