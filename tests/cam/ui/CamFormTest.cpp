// The electronic cam page and its two dialogs offscreen: the layout by
// fractions of the page, the headings and menus in each language, the keys
// that drive the charts while Escape and Enter do nothing, the curves in the
// chart controls, the table commands with their dialogs, every value of a
// dialog beside its own caption with nothing cut, and the Download's
// modeless long-transfer dialog.
#include "cam/ui/CEcamFormView.h"
#include "cam/ui/CamDialogs.h"
#include "comm/ui/CDlgDownLoad.h"
#include "controls/CListCtrlEx.h"
#include "controls/CTChart0.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"
#include "support/LanguageRows.h"
#include "support/WidgetTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QScrollBar>
#include <QFontMetrics>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using camui::CEcamFormView;

class CamFormTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(0); }
  void TearDown() override {
    g_LanguageType = 0;
    g_ProjectModified = 0;
  }
  void Use(uint8_t language) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('S', language);
  }
  std::unique_ptr<CEcamFormView> Form(QSize size = {888, 600}) {
    auto f = std::make_unique<CEcamFormView>(nullptr);
    f->resize(size);
    f->show();
    return f;
  }
  // The five squares: a curve without repeated masters.
  static void FiveSquares(CEcamFormView& f) {
    f.page().table().Load({{0, 0, 0}, {100, 100, 0}, {200, 400, 0}, {300, 900, 0}, {400, 1600, 0}});
  }
  // The texts of the popup the page shows now, "|" for a separator.
  static QStringList MenuTexts(const QWidget& page, const char* name) {
    QStringList out;
    const auto menus = page.findChildren<QMenu*>(QString::fromLatin1(name));
    if (menus.isEmpty()) return out;
    for (QAction* a : menus.back()->actions()) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
  }

  msg::MessageRecorder rec_;
  dlg::ScriptedDialogs dialogs_;
};

TEST_F(CamFormTest, ListAndChartsFollowThePageSize) {
  struct Case {
    QSize size;
    QRect list;
    int chartLeft;
    int tops[4];
  };
  const Case cases[] = {
      {{888, 600}, {6, 0, 287, 595}, 296, {0, 200, 400, 600}},
      {{1776, 901}, {12, 0, 574, 896}, 592, {0, 300, 600, 901}},
      {{1000, 640}, {6, 0, 323, 635}, 333, {0, 213, 426, 640}},
  };
  for (const Case& c : cases) {
    auto f = Form(c.size);
    EXPECT_EQ(f->list()->geometry(), c.list) << c.size.width();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f->chart(i)->geometry(), QRect(c.chartLeft, c.tops[i], c.size.width() - c.chartLeft,
                                               c.tops[i + 1] - c.tops[i]))
          << c.size.width() << " chart " << i;
    }
  }
}

// The three columns stand whole inside the list, with room for its vertical
// scroll bar, in their 80 : 135 : 135 shares; each heading fits its column,
// in both languages and at each page size.
TEST_F(CamFormTest, ColumnsAndTheirHeadingsShowWholeInsideTheList) {
  for (uint8_t language : {0, 1}) {
    Use(language);
    for (QSize size : {QSize(888, 600), QSize(1000, 640), QSize(1776, 901)}) {
      auto f = Form(size);
      ListCtrlEx::CListCtrlEx* list = f->list();
      const int inner = list->viewport()->width() - list->verticalScrollBar()->sizeHint().width();
      const int widths[3] = {list->GetColumnWidth(0), list->GetColumnWidth(1), list->GetColumnWidth(2)};
      EXPECT_LE(widths[0] + widths[1] + widths[2], inner) << size.width();
      EXPECT_GE(widths[0] + widths[1] + widths[2], inner - 3) << size.width();
      EXPECT_EQ(widths[1], widths[2]);
      EXPECT_NEAR(widths[0] * 135.0 / 80.0, widths[1], 2.0) << size.width();
      EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << size.width();
      const QFontMetrics fm(list->header()->font());
      for (int col = 0; col < 3; ++col) {
        const QString heading = list->Rows().Column(col).heading;
        EXPECT_LE(fm.horizontalAdvance(heading) + 8, widths[col])
            << heading.toStdString() << " at " << size.width();
      }
    }
  }
}

TEST_F(CamFormTest, ANewPageShowsTheOriginUnderTheHeadingsOfItsLanguage) {
  struct Case {
    uint8_t language;
    const char* headings[3];
  };
  const Case cases[] = {{0, {"序号", "主轴位置", "从轴位置"}}, {1, {"No.", "Master position", "Slave position"}}};
  for (const Case& c : cases) {
    Use(c.language);
    auto f = Form();
    ListCtrlEx::CListCtrlEx* list = f->list();
    ASSERT_EQ(list->Rows().ColumnCount(), 3);
    for (int col = 0; col < 3; ++col) {
      EXPECT_EQ(list->Rows().Column(col).heading, QString::fromUtf8(c.headings[col]));
    }
    // The headings can be neither clicked, moved nor sized by hand, and
    // are drawn as the headings of a list whose header is left as it is
    // (as dark: a disabled header draws them grey).
    QHeaderView* header = list->header();
    EXPECT_TRUE(header->isEnabled());
    EXPECT_FALSE(header->sectionsClickable());
    EXPECT_FALSE(header->sectionsMovable());
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Fixed);
    ListCtrlEx::CListCtrlEx plain;
    plain.resize(list->size());
    for (int col = 0; col < 3; ++col) {
      plain.InsertTypedColumn(col, list->Rows().Column(col).heading, list->GetColumnWidth(col), ListCtrlEx::CT_EDIT,
                              LVCFMT_CENTER);
    }
    plain.show();
    QApplication::processEvents();
    auto darkest = [](QWidget* w) {
      const QImage image = w->grab().toImage();
      int out = 255;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) out = std::min(out, qGray(image.pixel(x, y)));
      }
      return out;
    };
    EXPECT_EQ(darkest(header), darkest(plain.header()));
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0) + list->GetItemText(0, 1) + list->GetItemText(0, 2), QStringLiteral("100"));
    EXPECT_EQ(f->currentRow(), -1);
    // Each chart starts with its flat line and the caption of its curve.
    EXPECT_EQ(f->chart(0)->firstLine(), QStringLiteral("0.00,0.00 1000.00,0.00"));
    EXPECT_EQ(f->chart(2)->captionLabel()->text(), QStringLiteral("A\nC\nC"));
  }
}

TEST_F(CamFormTest, ARightClickOnTheListOpensTheListMenuElseTheChartMenu) {
  struct Case {
    uint8_t language;
    QStringList list;
    QStringList chart;
  };
  const Case cases[] = {
      {0,
       {"编辑", "|", "添加单行", "添加多行", "删除序号选中行", "全部序号选中", "清空序号选中", "|", "导入", "导出", "|",
        "生成曲线", "生成曲线(无标注)", "|", "下载"},
       {"放大\tPgUp", "缩小\tPgDn", "|", "左移\t←", "右移\t→", "上移\t↑", "下移\t↓", "|", "恢复", "清空"}},
      {1,
       {"Edit", "|", "Add single row", "Add multi-row", "Delete number-selected row", "All numbers selected",
        "Clear numbers selected", "|", "Import", "Export", "|", "Curve creation", "Curve creation(no label)", "|",
        "Download"},
       {"Zoom in\tPgUp", "Zoom out\tPgDn", "|", "Shift left\t←", "Shift right\t→", "Shift up\t↑", "Shift down\t↓",
        "|", "Restore", "Clear"}},
  };
  for (const Case& c : cases) {
    Use(c.language);
    auto f = Form();
    f->show();
    QWidget* viewport = f->list()->viewport();
    const QPoint at(20, f->list()->RowRect(0).center().y());
    wtest::Press(viewport, at, Qt::RightButton);
    QContextMenuEvent onList(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &onList);
    EXPECT_EQ(MenuTexts(*f, "camListMenu"), c.list);
    EXPECT_TRUE(MenuTexts(*f, "camChartMenu").isEmpty());
    // The page's free area: the chart menu.
    QContextMenuEvent onPage(QContextMenuEvent::Mouse, QPoint(2, 2), f->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f.get(), &onPage);
    EXPECT_EQ(MenuTexts(*f, "camChartMenu"), c.chart);
    for (QMenu* m : f->findChildren<QMenu*>()) m->close();
  }
}

TEST_F(CamFormTest, TheListMenuMarksTheCurrentRowOrEveryRow) {
  struct Case {
    int rows;
    int current;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {3, 2, {2}},
      {3, -1, {0, 1, 2}},
      {1, 0, {}},  // the origin alone: nothing is marked
  };
  for (const Case& c : cases) {
    auto f = Form();
    if (c.rows > 1) f->OnCommand(32821);
    if (c.rows > 2) f->OnCommand(32821);
    ASSERT_EQ(f->list()->GetItemCount(), c.rows);
    // A right click marks the list; the menu asked for then is the list's.
    wtest::Press(f->list()->viewport(), QPoint(20, f->list()->RowRect(0).center().y()), Qt::RightButton);
    f->list()->Rows().DeselectAll();
    f->list()->SetEditRow(c.current);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), f->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f.get(), &e);
    EXPECT_FALSE(f->list()->TakeRightClick());
    EXPECT_FALSE(MenuTexts(*f, "camListMenu").isEmpty());
    EXPECT_EQ(f->list()->Rows().SelectedRows(), c.selected) << c.rows << " rows, current " << c.current;
    for (QMenu* m : f->findChildren<QMenu*>()) m->close();
  }
}

// Download opens the long-transfer dialog modeless over the page: the
// command returns with it open, the list menu's Download is greyed and a
// second Download opens nothing; once it closed Download is live again. A
// sequence of exchanges running elsewhere greys it too.
TEST_F(CamFormTest, DownloadIsGreyedWhileItsDialogIsOpenOrASequenceRuns) {
  auto f = Form();
  FiveSquares(*f);
  const auto downloadLive = [&f] {
    const std::unique_ptr<QMenu> menu(f->BuildMenu(true));
    for (QAction* a : menu->actions())
      if (cam::CommandOf(a->data().toInt()) == cam::kCmdDownload) return a->isEnabled();
    ADD_FAILURE() << "the list menu has no Download";
    return false;
  };
  EXPECT_TRUE(downloadLive());
  dialogs_.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  f->OnCommand(cam::kCmdDownload);
  const QList<CDlgDownLoad*> open = f->findChildren<CDlgDownLoad*>();
  ASSERT_EQ(open.size(), 1);
  const QPointer<CDlgDownLoad> transfer = open.front();
  EXPECT_TRUE(transfer->isVisible()) << "open after the command returned";
  EXPECT_EQ(transfer->type(), 1);
  EXPECT_FALSE(downloadLive());
  f->OnCommand(cam::kCmdDownload);
  EXPECT_EQ(f->findChildren<CDlgDownLoad*>().size(), 1) << "a second Download opens nothing";
  transfer->reject();
  ASSERT_TRUE(transfer);
  EXPECT_FALSE(transfer->isVisible());
  EXPECT_TRUE(downloadLive());
  {
    const drive::Sequence other = drive::DriveSequence::Instance().TryAcquire("another page's");
    ASSERT_TRUE(other);
    EXPECT_FALSE(downloadLive());
  }
  EXPECT_TRUE(downloadLive());
}

TEST_F(CamFormTest, CurvesReachTheChartControls) {
  auto f = Form();
  f->show();
  FiveSquares(*f);
  f->OnCommand(32813);  // Curve creation (no label)
  EXPECT_EQ(f->chart(0)->seriesCount(), 1);
  EXPECT_EQ(f->chart(0)->pointCount(), 401);
  EXPECT_EQ(f->chart(0)->shownRanges(), QStringLiteral("0 400 -160 1760"));
  EXPECT_EQ(f->chart(0)->valueLabels(), QStringLiteral("0|500|1,000|1,500"));
  f->OnCommand(32866);  // Curve creation, by its second id
  EXPECT_EQ(f->chart(1)->seriesCount(), 6);
  EXPECT_EQ(f->chart(1)->shownRanges().section(u' ', 0, 1), QStringLiteral("-2 402"));
}

// The rings of a labelled curve are the charts' marks: drawn together over
// the curve, the curve the one Qt series of each chart, each ring's points
// keeping the cam point's tip.
TEST_F(CamFormTest, RingsAreDrawnAsTheChartsMarks) {
  auto f = Form();
  f->show();
  FiveSquares(*f);
  f->OnCommand(32866);  // Curve creation with labels
  QApplication::processEvents();
  for (int i = 0; i < 3; ++i) {
    CTChart0& c = *f->chart(i);
    EXPECT_EQ(c.seriesCount(), 6) << i;
    EXPECT_EQ(c.shownSeries().size(), 1u) << i;
    ASSERT_NE(c.marks(), nullptr);
    EXPECT_EQ(c.marks()->markCount(), 5u) << i;
    // The top of the third ring, over cam point (200, 400) of the position.
    if (i == 0) {
      EXPECT_EQ(c.CaptionAt(c.PointPosition(3, 0)), QStringLiteral("X:200.00000 \nY:400.00000"));
    }
  }
}

TEST_F(CamFormTest, KeysDriveTheChartsWhileEscapeAndEnterDoNothing) {
  QDialog holder;
  auto* layout = new QVBoxLayout(&holder);
  auto* f = new CEcamFormView(nullptr, &holder);
  layout->addWidget(f);
  holder.resize(888, 600);
  holder.show();
  QApplication::setActiveWindow(&holder);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&holder));
  FiveSquares(*f);
  f->OnCommand(32813);
  f->list()->setFocus();
  struct Case {
    Qt::Key key;
    const char* ranges;  // the position chart's after the key
  };
  const Case cases[] = {
      {Qt::Key_PageUp, "80 320 224 1376"},
      {Qt::Key_Left, "92 332 224 1376"},
      {Qt::Key_Right, "80 320 224 1376"},
      {Qt::Key_Up, "80 320 166.4 1318.4"},
      {Qt::Key_Down, "80 320 224 1376"},
  };
  for (const Case& c : cases) {
    QTest::keyClick(f->list(), c.key);
    EXPECT_EQ(f->chart(0)->shownRanges(), QString::fromLatin1(c.ranges)) << c.key;
  }
  QTest::keyClick(f, Qt::Key_Escape);
  QTest::keyClick(f, Qt::Key_Return);
  EXPECT_TRUE(holder.isVisible());
  EXPECT_EQ(holder.result(), 0);
}

TEST_F(CamFormTest, RowsAreAddedCheckedDeletedAndEditedThroughTheDialogs) {
  auto f = Form();
  f->show();
  // Add multi-row with a count of 3.
  dialogs_.OnNextDialog([](QDialog& d) {
    form::SetText(d, 1881, QStringLiteral("3"));
    form::Click(d, 1);
    return d.result();
  });
  f->OnCommand(32820);
  ListCtrlEx::CListCtrlEx* list = f->list();
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(list->GetItemText(3, 0), QStringLiteral("4"));
  EXPECT_EQ(f->currentRow(), 3);
  EXPECT_TRUE(list->Rows().IsSelected(3));
  EXPECT_TRUE(f->page().changed());

  // Edit row 3 (index 2) to master 500: the table is sorted again and the
  // edited point, now last, is the current row.
  list->Rows().DeselectAll();
  list->Rows().SetSelected(2, true);
  dialogs_.OnNextDialog([](QDialog& d) {
    form::SetText(d, 1879, QStringLiteral("500"));
    form::SetText(d, 1880, QStringLiteral("-7"));
    form::Click(d, 1);
    return d.result();
  });
  f->OnCommand(32801);
  EXPECT_EQ(list->GetItemText(3, 1), QStringLiteral("500"));
  EXPECT_EQ(list->GetItemText(3, 2), QStringLiteral("-7"));
  EXPECT_EQ(f->currentRow(), 3);

  // Check all, delete after Yes: the origin stays, unchecked.
  f->OnCommand(32862);
  EXPECT_TRUE(list->CellInfoAt(0, 0)->checked());
  rec_.Clear();
  rec_.Answer(msg::kIdYes);
  f->OnCommand(32819);
  EXPECT_EQ(rec_.texts(), QStringList{QStringLiteral("是否删除选中行")});
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_FALSE(list->CellInfoAt(0, 0)->checked());
  // Nothing checked now.
  rec_.Clear();
  f->OnCommand(32819);
  EXPECT_EQ(rec_.texts(), QStringList{QStringLiteral("请选中待删除行！")});

  // 450 rows at most.
  dialogs_.OnNextDialog([](QDialog& d) {
    form::SetText(d, 1881, QStringLiteral("450"));
    form::Click(d, 1);
    return d.result();
  });
  rec_.Clear();
  f->OnCommand(32820);
  EXPECT_EQ(rec_.texts(), QStringList{QStringLiteral("行数需介于1～450之间！")});
  EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(CamFormTest, ThePointDialogRefusesWithItsMessagesAndResets) {
  struct Case {
    const char* master;
    const char* slave;
    const char* message;  // nullptr: accepted
    const char* masterAfter;
    const char* slaveAfter;
  };
  const Case cases[] = {
      {"", "1", "主轴坐标不能为空，请输入数值！", "", "1"},
      {"-", "1", "主轴坐标不能为‘-’，请输入数值！", "-", "1"},
      {"1-2", "1", "主轴坐标数值输入异常，请重新输入！", "100", "1"},
      {"2147483648", "1", "主轴坐标需为小于2147483648的正整数，请重新输入！", "100", "1"},
      {"-1", "1", "主轴坐标需为正整数，请重新输入！", "100", "1"},
      {"5", "", "从轴坐标不能为空，请输入数值！", "5", ""},
      {"5", "-2147483649", "从轴坐标范围为-2147483648～2147483647，请重新输入！", "5", "-3"},
      {"2147483647", "-2147483648", nullptr, "2147483647", "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.master);
    rec_.Clear();
    camui::CBoxEditDlg d(100, -3);
    d.show();
    form::SetText(d, 1879, QString::fromUtf8(c.master));
    form::SetText(d, 1880, QString::fromUtf8(c.slave));
    form::Click(d, 1);
    if (c.message) {
      EXPECT_EQ(rec_.texts(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_EQ(d.result(), 0);
    } else {
      EXPECT_EQ(rec_.count(), 0u);
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(d.master(), 2147483647.0);
      EXPECT_EQ(d.slave(), -2147483648.0);
    }
    EXPECT_EQ(form::Text(d, 1879), QString::fromUtf8(c.masterAfter));
    EXPECT_EQ(form::Text(d, 1880), QString::fromUtf8(c.slaveAfter));
  }
}

// Each label stands left of its edit on the same line.
void ExpectBeside(const QWidget& d, int label, int edit) {
  const QWidget* l = form::Find<QWidget>(d, label);
  const QWidget* e = form::Find<QWidget>(d, edit);
  ASSERT_TRUE(l && e);
  EXPECT_LT(l->geometry().right(), e->geometry().left()) << label;
  EXPECT_LT(l->geometry().top(), e->geometry().bottom()) << label;
  EXPECT_GT(l->geometry().bottom(), e->geometry().top()) << label;
}

TEST_F(CamFormTest, DialogsShowEachValueBesideItsCaptionUncutInBothLanguages) {
  struct Case {
    uint8_t language;
    const char* addTitle;
    const char* pointTitle;
    const char* masterLabel;
  };
  const Case cases[] = {{0, "添加行设置", "凸轮点坐标设置", "主轴位置："}, {1, "Add rows", "Cam point", "Master position:"}};
  for (const Case& c : cases) {
    Use(c.language);
    camui::CAddItem add;
    add.show();
    EXPECT_EQ(add.windowTitle(), QString::fromUtf8(c.addTitle));
    EXPECT_EQ(form::Text(add, 1881), QStringLiteral("1"));
    ExpectBeside(add, 1114, 1881);
    EXPECT_TRUE(form::CutCaptions(add).empty()) << form::Describe(form::CutCaptions(add));
    camui::CBoxEditDlg point(0, 0);
    point.show();
    EXPECT_EQ(point.windowTitle(), QString::fromUtf8(c.pointTitle));
    EXPECT_EQ(form::Text(point, 1114), QString::fromUtf8(c.masterLabel));
    ExpectBeside(point, 1114, 1879);
    ExpectBeside(point, 1115, 1880);
    EXPECT_LT(form::Find<QWidget>(point, 1879)->geometry().bottom(), form::Find<QWidget>(point, 1880)->geometry().top());
    EXPECT_TRUE(form::CutCaptions(point).empty()) << form::Describe(form::CutCaptions(point));
    if (c.language == 1) {
      EXPECT_TRUE(form::ChineseCaptions(add).empty());
      EXPECT_TRUE(form::ChineseCaptions(point).empty());
    }
    form::SaveScreenshot(point, c.language == 0 ? QStringLiteral("velmora-ecam-point-zh.png")
                                                : QStringLiteral("velmora-ecam-point-en.png"));
  }
}

}  // namespace
