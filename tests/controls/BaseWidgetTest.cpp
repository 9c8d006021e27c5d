/*
 * Drives the real combo, button and menu classes in shown windows and checks what a user would
 * see: grabbed pixels, hover and pressed states, focus, popup position and sizes. Two fixtures
 * supply a window with controls of fixed size, and the expected coordinates are worked out from
 * those sizes. The language the controls follow is process-wide state, so a test that sets it also
 * clears it before it ends. Several states are settled only while painting or by queued layout
 * events, so tests grab the widget or process events before they look.
 */
#include "controls/base/BCMenu.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/ControlLanguage.h"
#include "controls/base/FontMap.h"

#include "support/WidgetTestUtil.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets the language for the controls while the object lives. The destructor clears the source
// rather than putting back an earlier one, so after an inner guard ends, an outer guard no longer
// has any effect.
struct LanguageGuard {
  explicit LanguageGuard(int lang) { SetControlLanguageSource([lang] { return lang; }); }
  ~LanguageGuard() { SetControlLanguageSource(nullptr); }
};

// The window is the combo's parent and deletes it, so the raw pointer is valid as long as the
// fixture. The 200 x 24 face is what the character limits, row heights and arrow strip below are
// computed for.
struct ComboFixture {
  QWidget window;
  CWEComboBox* combo;
  ComboFixture() {
    window.resize(260, 80);
    combo = new CWEComboBox(&window);
    combo->setObjectName("1021");
    combo->setGeometry(10, 10, 200, 24);
    window.show();
  }
};

// The face cuts by character count, not by measured width: at 200 pixels the 20 Chinese characters
// are cut to 14 and the 36 letters and digits to 26, the limits FaceCharLimit gives.
TEST(CWEComboBoxWidget, FaceShowsWhatFits) {
  ComboFixture f;
  f.combo->addItem(QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
  f.combo->addItem(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
  {
    LanguageGuard zh(0);
    f.combo->setCurrentIndex(0);
    EXPECT_EQ(f.combo->FaceText(), QStringLiteral("一二三四五六七八九十一二三四"));
  }
  {
    LanguageGuard en(1);
    f.combo->setCurrentIndex(1);
    EXPECT_EQ(f.combo->FaceText().size(), 26);
  }
  // Face fill and frame colours.
  EXPECT_EQ(wtest::PixelAt(f.combo, QPoint(0, 0)), wtest::Rgb(0xDCD7C3));
  EXPECT_EQ(wtest::PixelAt(f.combo, QPoint(2, 22)), wtest::Rgb(0xFFFAF0));
}

TEST(CWEComboBoxWidget, ItemHeightsGrowWithTheText) {
  ComboFixture f;
  LanguageGuard zh(0);
  const QString longText(QStringLiteral("很长的选项文字").repeated(20));
  f.combo->addItem(QString());
  f.combo->addItem(longText);
  auto* delegate = f.combo->itemDelegate();
  QStyleOptionViewItem opt;
  const auto* model = f.combo->model();
  EXPECT_EQ(delegate->sizeHint(opt, model->index(0, 0)).height(), 32);
  // Measured with the combo's own font, so the expected height holds whichever font the machine
  // supplies.
  const int w = f.combo->fontMetrics().horizontalAdvance(longText);
  EXPECT_EQ(delegate->sizeHint(opt, model->index(1, 0)).height(), wecombo::ItemHeight(w, 200, 0));
  // Makes sure the text really wraps; were it too short, the comparison above would hold at the
  // minimum height and prove nothing.
  EXPECT_GT(delegate->sizeHint(opt, model->index(1, 0)).height(), 32);
  // Replaces the source of the guard above, which is still alive; an empty entry now measures two
  // lines of 20.
  LanguageGuard en(1);
  EXPECT_EQ(f.combo->MeasureItemHeight(QString()), 40);
}

// A list of numbers gives each a row of a plain list's height with the
// number centred in it, in both languages, where the wrapped rows would be
// two lines high with the text at their top.
TEST(CWEComboBoxWidget, OneLineRowsCentreTheirText) {
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language);
    ComboFixture f;
    LanguageGuard guard(language);
    f.combo->addItems({QStringLiteral("0"), QStringLiteral("255")});
    f.combo->SetOneLineRows(true);
    QStyleOptionViewItem opt;
    opt.font = f.combo->font();
    const QModelIndex item = f.combo->model()->index(1, 0);
    const int height = f.combo->itemDelegate()->sizeHint(opt, item).height();
    // Below the height of a wrapped row's two-line minimum, yet high enough for the font.
    EXPECT_LT(height, 2 * wecombo::BaseItemHeight(language));
    EXPECT_GE(height, f.combo->fontMetrics().height());

    // The rows of ink of the drawn text: as far from the row's top as from
    // its bottom (within a pixel).
    QImage row(200, height, QImage::Format_RGB32);
    row.fill(Qt::white);
    {
      // The inner scope ends the painter before the image's pixels are read.
      QPainter p(&row);
      p.setFont(f.combo->font());
      opt.rect = row.rect();
      f.combo->itemDelegate()->paint(&p, opt, item);
    }
    // -1 means no ink found yet; the first dark row sets the top once, and each later one moves
    // the bottom down.
    int top = -1, bottom = -1;
    for (int y = 0; y < row.height(); ++y) {
      for (int x = 0; x < row.width(); ++x) {
        if (qGray(row.pixel(x, y)) < 128) {
          if (top < 0) top = y;
          bottom = y;
          // One dark pixel is enough to count the row.
          break;
        }
      }
    }
    ASSERT_GE(top, 0) << "no text drawn";
    // The ink of digits sits between the baseline and the cap height; the
    // line's box (ascent to descent) is what is centred.
    const QFontMetrics fm(f.combo->font());
    // Works back from the ink to the line's box: with an ascent of 12 and a cap height of 9, ink
    // starting at row 6 puts the top of the box at row 3.
    const int lineTop = top - (fm.ascent() - fm.capHeight());
    const int lineBottom = bottom + fm.descent();
    // Compares the free rows above the box with those below: in a row 20 high, a box ending at row
    // 16 leaves 19 - 16 = 3.
    EXPECT_NEAR(lineTop, height - 1 - lineBottom, 2) << "ink " << top << ".." << bottom << " of " << height;
  }
}

// A combo in a layout is given the width of its longest entry in the
// language of the moment, also when a longer entry comes later: the face
// shows it whole and the drop-down (as wide as the combo) gives every entry
// one line. The grid is a value dialog's: a caption left of the list, whose
// column takes what the short title leaves.
TEST(CWEComboBoxWidget, ALaidOutComboShowsEveryEntryWhole) {
  struct Case {
    int language;
    QString first, longer;
  };
  const Case cases[] = {
      {0, QStringLiteral("1:使能"), QStringLiteral("35:SD-S0 内部速度选择0")},
      {1, QStringLiteral("1:Enabled"), QStringLiteral("35:SD-S0 Internal speed select 0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageGuard language(c.language);
    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->addWidget(new QLabel(QStringLiteral("Po407"), &window), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Input"), &window), 1, 0);
    auto* combo = new CWEComboBox(&window);
    combo->addItem(c.first);
    grid->addWidget(combo, 1, 1);
    grid->setColumnStretch(1, 1);
    // Smaller than the contents need, so the layout holds the window at its minimum size. The
    // combo's width then comes from what it asks for, not from spare room that would hide too
    // small a request.
    window.resize(40, 40);
    window.show();
    QApplication::processEvents();
    const int before = combo->width();
    EXPECT_GE(before, combo->WholeEntryWidth());

    combo->addItem(c.longer);
    combo->setCurrentIndex(1);
    // The longer entry changes the size hint, but the layout answers through a posted event;
    // without this the old width would be read.
    QApplication::processEvents();
    EXPECT_GT(combo->width(), before);
    EXPECT_GE(combo->width(), combo->WholeEntryWidth());
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(combo->FaceText().toStdString(), c.longer.toStdString());
    // The shortest row is two base heights, which is also what an entry without wrapping gets; a
    // taller row would mean the text wrapped.
    const int oneLine = 2 * wecombo::BaseItemHeight(c.language);
    QStyleOptionViewItem opt;
    for (int i = 0; i < combo->count(); ++i) {
      EXPECT_EQ(combo->itemDelegate()->sizeHint(opt, combo->model()->index(i, 0)).height(), oneLine) << i;
    }
  }
}

// The arrow's state is settled in the paint, so every move is followed by a grab before the state
// is read. An open list shows the pressed frame wherever the mouse is.
TEST(CWEComboBoxWidget, ArrowFramesFollowTheMouse) {
  ComboFixture f;
  f.combo->addItems({"A", "B"});
  const QPoint arrow = f.combo->ArrowButtonRect().center();
  wtest::Move(f.combo, arrow);
  f.combo->grab();
  EXPECT_EQ(f.combo->arrowState(), wecombo::kArrowHot);
  wtest::Move(f.combo, QPoint(20, 12));
  f.combo->grab();
  EXPECT_EQ(f.combo->arrowState(), wecombo::kArrowNormal);
  f.combo->showPopup();
  EXPECT_TRUE(f.combo->isListOpen());
  f.combo->grab();
  EXPECT_EQ(f.combo->arrowState(), wecombo::kArrowPressed);
  f.combo->hidePopup();
  // Sent by hand, as no real pointer leaves the widget here.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.combo, &leave);
  f.combo->grab();
  EXPECT_EQ(f.combo->arrowState(), wecombo::kArrowNormal);
  // The arrow strip: four frames of 16 x 24.
  EXPECT_EQ(f.combo->arrowStrip().size(), QSize(64, 24));
}

TEST(CWEComboBoxWidget, KeyboardChangesTheSelection) {
  ComboFixture f;
  f.combo->addItems({"9600", "19200", "38400"});
  f.combo->setFocus();
  // Attached after the entries, since adding the first one already makes index 0 current; only the
  // key's change is counted.
  QSignalSpy changed(f.combo, &QComboBox::currentIndexChanged);
  QTest::keyClick(f.combo, Qt::Key_Down);
  EXPECT_EQ(f.combo->currentIndex(), 1);
  EXPECT_EQ(changed.size(), 1);
}

// A long list (the 247 station numbers) drops below its face, as high as
// its usual number of rows with a scroll bar, not over the whole screen;
// where the screen ends below the face it opens above it.
TEST(CWEComboBoxWidget, ALongListDropsItsUsualRowsWithAScrollBar) {
  ComboFixture f;
  for (int station = 1; station <= 247; ++station) f.combo->addItem(QString::number(station));
  // An entry from the middle, which would pull a list that lines its current row up with the face
  // far above and below it.
  f.combo->setCurrentIndex(120);
  const QRect screen = f.combo->screen()->availableGeometry();
  // The first position leaves room below the face; the second leaves 60 - 24 = 36 pixels, too few
  // for the list.
  for (const int top : {10, screen.height() - 60}) {
    SCOPED_TRACE(top);
    f.window.move(screen.left(), screen.top());
    f.window.resize(260, std::min(screen.height(), top + 50));
    f.combo->move(10, top);
    // Lets the moves take effect before the popup works out its place from the face.
    QApplication::processEvents();
    f.combo->showPopup();
    // The view sits in the popup's container, which is what has the position and height on the
    // screen.
    QWidget* list = f.combo->view()->parentWidget();
    ASSERT_TRUE(list->isVisible());
    int rows = 0;
    for (int i = 0; i < f.combo->maxVisibleItems(); ++i) rows += f.combo->view()->sizeHintForRow(i);
    EXPECT_LE(list->height(), rows + 12);  // the rows and the list's frame
    EXPECT_LT(list->height(), screen.height() / 2);
    EXPECT_TRUE(f.combo->view()->verticalScrollBar()->isVisible());
    const QRect face(f.combo->mapToGlobal(QPoint(0, 0)), f.combo->size());
    if (top == 10) {
      EXPECT_GE(list->mapToGlobal(QPoint(0, 0)).y(), face.bottom());
    } else {
      // The list's end is exclusive, so the + 1 lets its frame overlap the face by one row, as the
      // other branch does through bottom(), the face's last row.
      EXPECT_LE(list->mapToGlobal(QPoint(0, list->height())).y(), face.top() + 1);
    }
    // Closed so that the next round opens the list afresh at the new position.
    f.combo->hidePopup();
  }
}

QImage Picture(QRgb fill, int w = 16, int h = 16) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(fill);
  return img;
}

// The second button is there to take the focus and to be a plain push button beside the first.
// Both belong to the window. At 80 x 40 with a 16 x 16 picture, the positions match the placement
// table of the logic tests.
struct ButtonFixture {
  QWidget window;
  CButtonST* button;
  CButtonST* next;
  ButtonFixture() {
    window.resize(300, 100);
    button = new CButtonST(QStringLiteral("上载"), &window);
    button->setObjectName("1012");
    button->setGeometry(10, 10, 80, 40);
    next = new CButtonST(QStringLiteral("下载"), &window);
    next->setGeometry(100, 10, 80, 40);
    window.show();
    // A widget has the focus only in the active window; without this the focus checks would fail.
    QApplication::setActiveWindow(&window);
  }
};

TEST(CButtonSTWidget, GreenPixelsAreTransparent) {
  ButtonFixture f;
  QImage hot = Picture(qRgb(0, 254, 0));
  // The left half gets the key colour, the right half stays one step of green away from it.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) hot.setPixel(x, y, qRgb(0, 255, 0));
  f.button->setText(QString());
  // With no normal picture the hot one is shown even though the mouse is elsewhere.
  EXPECT_EQ(f.button->AttachStateBitmaps(hot, QImage()), CButtonST::BTNST_OK);
  // No caption: the picture is centred at (32, 12).
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(34, 20)), qRgb(240, 240, 240));  // the face shows through
  // The picture covers x 32 to 47, so 44 is its column 12, in the opaque half, while 34 above is
  // column 2, in the key half.
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(44, 20)), qRgb(0, 254, 0));
}

TEST(CButtonSTWidget, ImageAboveTheCaption) {
  ButtonFixture f;
  // The first picture is the hot one, the second the normal one.
  f.button->AttachStateBitmaps(Picture(qRgb(200, 0, 0)), Picture(qRgb(0, 0, 200)));
  f.button->AlignImageAboveText();
  EXPECT_EQ(f.button->imageAlignment(), 1);
  // Image at x = (80 - 16) / 2 = 32, y = 3; the normal picture while not hovered.
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(32, 3)), qRgb(0, 0, 200));
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(32, 2)), qRgb(240, 240, 240));
  // The picture's last pixel: 32 + 15 and 3 + 15.
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(47, 18)), qRgb(0, 0, 200));
  wtest::Move(f.button, QPoint(40, 20));
  EXPECT_TRUE(f.button->isHovered());
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(32, 3)), qRgb(200, 0, 0));  // hot picture
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(0, 0)), qRgb(255, 255, 255));  // raised frame
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(79, 39)), qRgb(160, 160, 160));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.button, &leave);
  EXPECT_FALSE(f.button->isHovered());
}

TEST(CButtonSTWidget, CheckButtonStaysPressedAndTogglesBeforeTheClickHandler) {
  ButtonFixture f;
  // The button type is taken from the low bits, here 3; the high ones are window style flags and
  // must not disturb it.
  f.button->ApplyTemplateStyle(0x50010003);  // BS_AUTOCHECKBOX
  EXPECT_TRUE(f.button->isCheckButton());
  f.button->AttachStateBitmaps(Picture(qRgb(200, 0, 0)), Picture(qRgb(0, 0, 200)));
  // -1 shows that the handler has not run; 0 would mean that it ran before the toggle.
  int seen = -1;
  QObject::connect(f.button, &QPushButton::clicked, [&] { seen = f.button->GetCheck(); });
  QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(40, 20));
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(f.button->isDrawnPressed());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.button, &leave);
  // Compares addresses, so it tells which stored picture is chosen, even if the two looked alike.
  EXPECT_EQ(&f.button->currentImage(), &f.button->hotImage());  // checked: hot picture, mouse or not
  EXPECT_EQ(wtest::PixelAt(f.button, QPoint(0, 0)), qRgb(160, 160, 160));  // sunken frame
  f.button->SetCheck(0);
  EXPECT_EQ(f.button->GetCheck(), 0);
  // Any state but checked or unchecked has no place here: the third state, 2, is read back as 1.
  f.button->SetCheck(2);
  EXPECT_EQ(f.button->GetCheck(), 1);
  // A push button ignores the check messages.
  f.next->SetCheck(1);
  EXPECT_EQ(f.next->GetCheck(), 0);
}

// In these cases a check button is one with the bit of value 2 set: 0xB = 8 + 2 + 1 is one, 0x9 =
// 8 + 1 is not. Default is type 1 alone, not every type with the lowest bit.
TEST(CButtonSTWidget, TemplateTypes) {
  struct Case {
    uint32_t style;
    bool check, def;
  } cases[] = {{0x0, false, false}, {0x1, false, true}, {0x2, true, false}, {0x3, true, false},
               {0x6, true, false},  {0x7, true, false}, {0x9, false, false}, {0xB, true, false}};
  for (const auto& c : cases) {
    CButtonST b;
    b.ApplyTemplateStyle(c.style);
    EXPECT_EQ(b.isCheckButton(), c.check) << c.style;
    EXPECT_EQ(b.isDefaultButton(), c.def) << c.style;
  }
  CButtonST b;
  b.ApplyTemplateStyle(1);
  // A later type replaces the template's, so the default mark goes.
  b.SetButtonType(0);
  EXPECT_FALSE(b.isDefaultButton());
}

// The second press must count as a click of its own, or fast clicking would lose every other one.
TEST(CButtonSTWidget, DoubleClickIsTwoClicks) {
  ButtonFixture f;
  QSignalSpy clicks(f.button, &QPushButton::clicked);
  wtest::DoubleClick(f.button, QPoint(40, 20));
  EXPECT_EQ(clicks.size(), 2);
}

TEST(CButtonSTWidget, DisablingHandsTheFocusOnAndEmbosses) {
  ButtonFixture f;
  // A black picture, so that the search for black pixels below also fails if the picture is drawn
  // without embossing.
  f.button->AttachStateBitmaps(Picture(qRgb(0, 0, 0)), CButtonST::NormalFrom::Grey);
  f.button->setFocus();
  ASSERT_TRUE(f.button->hasFocus());
  f.button->setEnabled(false);
  EXPECT_TRUE(f.next->hasFocus());
  const QImage img = f.button->grab().toImage();
  EXPECT_FALSE(img.isNull());
  // The caption is drawn embossed: some shadow-grey pixels, none black.
  bool shadow = false, black = false;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Forces the alpha to opaque, as qRgb gives it, so that only the colours are compared.
      const QRgb p = img.pixel(x, y) | 0xFF000000;
      shadow |= p == qRgb(160, 160, 160);
      black |= p == qRgb(0, 0, 0);
    }
  EXPECT_TRUE(shadow);
  EXPECT_FALSE(black);
}

TEST(CButtonSTWidget, AttachingPictures) {
  ButtonFixture f;
  // The normal picture is derived from the hot one: darker turns 255 into 191, grey into 0.299 *
  // 255 = 76. Each call replaces the pair before it.
  EXPECT_EQ(f.button->AttachStateBitmaps(Picture(qRgb(255, 0, 0)), CButtonST::NormalFrom::Darker), 0);
  EXPECT_EQ(f.button->normalImage().pixel(0, 0), qRgb(191, 0, 0));
  EXPECT_EQ(f.button->AttachStateBitmaps(Picture(qRgb(255, 0, 0)), CButtonST::NormalFrom::Grey), 0);
  EXPECT_EQ(f.button->normalImage().pixel(0, 0), qRgb(76, 76, 76));
  // Two null pictures are no error; they remove what was attached.
  EXPECT_EQ(f.button->AttachStateBitmaps(QImage(), QImage()), 0);
  EXPECT_FALSE(f.button->hasHotImage());
  EXPECT_FALSE(f.button->hasNormalImage());
  QTemporaryDir dir;
  const QString hot = dir.filePath("hot.bmp");
  ASSERT_TRUE(Picture(qRgb(1, 2, 3)).save(hot));
  EXPECT_EQ(f.button->AttachStateBitmaps(hot, QString()), 0);
  EXPECT_TRUE(f.button->hasHotImage());
  // All or nothing: when the second file cannot be loaded, the hot picture goes too, though its
  // own file is good.
  EXPECT_EQ(f.button->AttachStateBitmaps(hot, dir.filePath("missing.bmp")), CButtonST::BTNST_INVALIDRESOURCE);
  EXPECT_FALSE(f.button->hasHotImage());
  EXPECT_FALSE(f.button->grab().isNull());  // face, frame and caption only
}

TEST(CButtonSTWidget, TooltipText) {
  ButtonFixture f;
  f.button->AttachTipText(QString());
  EXPECT_TRUE(f.button->toolTip().isEmpty());
  f.button->AttachTipText(QStringLiteral("上载参数"));
  // A later text replaces the earlier one.
  f.button->AttachTipText(QStringLiteral("Upload"));
  EXPECT_EQ(f.button->toolTip(), QStringLiteral("Upload"));
}

TEST(BCMenuHolder, EmptyUntilAMenuIsMadeAndForgottenAfter) {
  // The count covers the whole process, so the checks compare with its value at the start, not
  // with zero.
  const auto before = BCMenu::MenuCount();
  {
    CButtonST b;
    EXPECT_TRUE(b.dropDownMenu().IsEmpty());
    // The button's own holder is not counted as long as it has no menu.
    EXPECT_EQ(BCMenu::MenuCount(), before);
    EXPECT_FALSE(BCMenu::IsMenu(nullptr));
    BCMenu m;
    m.AppendMenu(101, "&Open");
    m.AppendMenu(102, "E&xit");
    EXPECT_TRUE(BCMenu::IsMenu(m.menu()));
    EXPECT_EQ(BCMenu::MenuCount(), before + 1);
    EXPECT_EQ(BCMenu::FindMenuChar(u'x', m.ItemTexts()), 0x20001);
    EXPECT_EQ(m.ItemCommand(1), 102);
    QMenu foreign;
    // Only menus made through BCMenu are known; an ordinary QMenu is turned down.
    EXPECT_FALSE(BCMenu::IsMenu(&foreign));
  }
  EXPECT_EQ(BCMenu::MenuCount(), before);
}

TEST(FontMapping, ChineseAndArialFaces) {
  EXPECT_EQ(MapFontFamily(QStringLiteral("宋体")), QStringLiteral("Noto Sans CJK SC"));
  const QString arial = MapFontFamily(QStringLiteral("Arial"));
  EXPECT_TRUE(arial == QStringLiteral("Liberation Sans") || arial == QStringLiteral("DejaVu Sans")) << arial.toStdString();
  // A family without a replacement passes through unchanged.
  EXPECT_EQ(MapFontFamily(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
  // The size is in tenths of a point, so 110 is 11 points.
  const QFont f = PointFont(110, QStringLiteral("宋体"));
  EXPECT_DOUBLE_EQ(f.pointSizeF(), 11.0);
  // Asks which font is really used, not which was requested, so the test needs the Noto CJK font
  // installed.
  EXPECT_TRUE(QFontInfo(f).family().contains(QStringLiteral("Noto Sans CJK"))) << QFontInfo(f).family().toStdString();
}

}  // namespace

#include "core/AppGlobals.h"
#include "controls/ControlSetup.h"

namespace {
// The installed hook reads the global at each query, so the same combo measures 40 and then 32
// without being made again.
TEST(ControlSetup, CombosFollowTheProgramLanguage) {
  InstallVelmoraControlHooks();
  g_LanguageType = 1;
  EXPECT_EQ(ControlLanguage(), 1);
  CWEComboBox c;
  c.resize(200, 24);
  EXPECT_EQ(c.MeasureItemHeight(QString()), 40);
  g_LanguageType = 0;
  EXPECT_EQ(c.MeasureItemHeight(QString()), 32);
  // Clears the process-wide source so that the program's language does not reach later tests.
  SetControlLanguageSource(nullptr);
}
}  // namespace
