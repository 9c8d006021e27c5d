// The servo list page's file and print commands offscreen, in both
// languages: Save, Export (row choice, its messages before any chooser, the
// proposed name in the remembered folder) and Import of .par and .xls
// through the buttons, printing to PDF through the print dialog (read back
// with pdfinfo and pdftotext when installed) and the print preview with its
// scroll bar, with screenshots.
#include "params/servo/ServoTestSupport.h"

#include "core/LanguageTexts.h"
#include "params/list/model/ParFile.h"
#include "params/servo/model/ServoFiles.h"
#include "params/servo/ui/CSParaFormView.h"
#include "params/servo/ui/CSParaPrePrintDlg.h"
#include "params/list/ui/CSParaSel.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"
#include "support/FormDriver.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include "support/Utf8.h"

namespace {

using namespace servotest;
using paramsui::CSParaFormView;

// Builds on the servo list fixture by giving the language list real headings, keeping settings in
// a temporary folder and scripting the dialogs. Tests set the language, make a form with View,
// queue the dialog answers and then click a command by its number.
class ServoListFilesViewTest : public ServoListTest {
 protected:
  void SetUp() override {
    ServoListTest::SetUp();
    // The list's headings as the parameter database holds them.
    const char* const names[] = {"索引", "功能码", "功能定义", "数值", "单位", "控制模式", "最小值", "最大值", "默认值", "生效方式"};
    // The rows are copied, changed and handed back as a whole through Set below.
    std::vector<LCINFO> rows = langtext::AppLanguageList().rows();
    for (LCINFO& r : rows)
      if (r.key == u"SPARA" && r.text.startsWith(u"SPARA:")) {
        // The number follows the six characters of "SPARA:", so "SPARA:14" gives 14 and takes
        // names[3], the value heading. A suffix that is no number gives 0, which lies outside 11
        // to 20 and leaves the row alone.
        const int i = r.text.mid(6).toInt();
        if (i >= 11 && i <= 20) r.text = U(names[i - 11]);
      }
    LCINFO pp;
    // The preview test expects this text as the dialog's window title.
    pp.key = QStringLiteral("SPARAPP");
    pp.text = QStringLiteral("SPARAPP:0");
    rows.push_back(pp);
    langtext::AppLanguageList().Set(rows);
    // The old value is kept so that TearDown can put it back for whatever runs later in the same
    // process.
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.file("config")));
    dialogs_ = std::make_unique<dlg::ScriptedDialogs>();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: first the dialog script, then the environment, then
    // the base fixture.
    dialogs_.reset();
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    ServoListTest::TearDown();
  }
  // Opens a form over the given records, with 7 in the first one and 0 in the others. An empty
  // table is allowed and gets no values.
  std::unique_ptr<CSParaFormView> View(std::vector<SPARA> table = Table()) {
    std::vector<std::optional<uint32_t>> values(table.size(), uint32_t{0});
    if (!values.empty()) values[0] = 7;
    // Has to come before Open, because the table is moved into the form there and must not be read
    // afterwards.
    SetImage(table, values);
    // The form has no parent, so the returned pointer is its sole owner. It holds the address of
    // the fixture's drive and must be gone before the fixture is.
    auto v = std::make_unique<CSParaFormView>(nullptr, &drive_);
    v->Open(std::move(table));
    v->resize(1180, 520);
    return v;
  }
  static QStringList Values(CSParaFormView& v) {
    QStringList out;
    for (int r = 0; r < v.page().list().RowCount(); ++r) out << v.page().list().Cell(r, 3);
    return out;
  }
  // The next export choice: the radio button given (0: none), then OK.
  void Choose(int radio) {
    // The radio number is captured by value because the callback runs during a later click, after
    // Choose has returned.
    dialogs_->OnNextDialog([radio](QDialog& d) {
      EXPECT_EQ(d.objectName(), QStringLiteral("CSParaSel"));
      if (radio) form::Click(d, radio);
      form::Click(d, 1);
      return d.result();
    });
  }
  QString Path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
  static QString Screens() {
    const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(out);
    return out;
  }

  testsupport::TempDir dir_;
  QByteArray oldConfig_;
  std::unique_ptr<dlg::ScriptedDialogs> dialogs_;
};

TEST_F(ServoListFilesViewTest, EveryCommandButtonIsThereAndEnabled) {
  auto v = View();
  for (int id : {1078, 1083, 1082, 1084, 1074, 1905, 1081, 1080, 1075, 1076, 1077}) {
    auto* b = form::Find<QPushButton>(*v, id);
    // The button must exist before it is asked whether it is enabled. The id in the message tells
    // which one failed.
    ASSERT_NE(b, nullptr) << id;
    EXPECT_TRUE(b->isEnabled()) << id;
  }
}

TEST_F(ServoListFilesViewTest, TheExportChoiceAnswersAndKeepsItsOwnTexts) {
  // OK with no radio touched gives 2, the same as choosing 2464, so that is the preselected
  // button. Cancel gives 0 even after 2466 was clicked.
  struct Case {
    int radio;  // 0: none
    int button; // 1 OK, 2 Cancel
    uint8_t result;
  } cases[] = {{0, 1, 2}, {2466, 1, 3}, {2465, 1, 1}, {2464, 1, 2}, {2466, 2, 0}, {0, 2, 0}};
  // Language 2 is neither of the two translated ones and shows what an unknown language falls back
  // to.
  for (uint8_t lang : {0, 1, 2}) {
    g_LanguageType = lang;
    for (const Case& c : cases) {
      dialogs_->OnNextDialog([c](QDialog& d) {
        if (c.radio) form::Click(d, c.radio);
        form::Click(d, c.button);
        return d.result();
      });
      EXPECT_EQ(paramsui::ChooseExportRows(nullptr), c.result) << c.radio << " " << c.button;
    }
    // A new dialog that is not run: it must start at 2464 again although the cases above ended on
    // other choices.
    paramsui::CSParaSel sel;
    EXPECT_FALSE(sel.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(form::Find<QRadioButton>(sel, 2464)->isChecked());
    // Any language but English keeps the dialog's own texts.
    EXPECT_EQ(sel.windowTitle(), lang == 1 ? U("Export Settings") : U("导出设置"));
    EXPECT_EQ(form::Find<QRadioButton>(sel, 2466)->text(), lang == 1 ? U("Export has been checked") : U("导出已勾选"));
  }
}

TEST_F(ServoListFilesViewTest, ModeMessagesComeBeforeAnyChooser) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    // A fresh form has no modified and no checked rows, so both choices below find nothing to
    // export.
    auto v = View();
    struct Case {
      int radio;
      const char* zh;
      const char* en;
    } cases[] = {
        {2465, "未发现已修改参数！注：已修改参数底色为绿色",
         "No modified parameters found! Note: the green background parameter has been modified"},
        {2466, "请选中需导出参数！", "Please select the required export parameters!"},
    };
    for (const Case& c : cases) {
      Choose(c.radio);
      // Emptied for each case, so the count of one below belongs to this click.
      recorder_->Clear();
      form::Click(*v, 1074);
      ASSERT_EQ(recorder_->count(), 1u);
      EXPECT_EQ(recorder_->last().text, lang == 0 ? U(c.zh) : U(c.en));
    }
    // A cancelled choice: nothing at all.
    recorder_->Clear();
    // No choice is queued for this click, which stands for the user cancelling the dialog.
    form::Click(*v, 1074);
    EXPECT_EQ(recorder_->count(), 0u);
    // The captions have been collected since the test began, so this also proves that the two
    // message cases opened no file chooser.
    EXPECT_TRUE(dialogs_->fileCaptions().isEmpty());
  }
}

TEST_F(ServoListFilesViewTest, ExportAndImportThroughTheButtons) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto v = View();
    // Makes the exported values differ from those of a fresh form: 7, 1, 0 and so on against 7, 0,
    // 0. Without it an import that did nothing would go unnoticed.
    v->page().list().SetValueText(1, QStringLiteral("1"));
    const QStringList exported = Values(*v);
    for (const char* ext : {"par", "xls"}) {
      // All rows ("all" is chosen when the dialog opens): the proposed name
      // in the remembered folder, without extension.
      const QString folder = Path(lang == 0 ? "zh" : "en");
      platform::Profile profile;
      // The folder is stored before the export and read back after the import, where it must still
      // be the same since the chosen file lies in it.
      profile.WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("PARA_ProjectPath"), folder);
      const QString path = folder + QStringLiteral("/list.") + QString::fromLatin1(ext);
      Choose(0);
      dialogs_->AnswerFile(path);
      recorder_->Clear();
      // The captions add up over the whole test, so the number before the click is kept to show
      // that exactly one more chooser opened.
      const qsizetype shown = dialogs_->fileCaptions().size();
      form::Click(*v, 1074);
      ASSERT_EQ(dialogs_->fileCaptions().size(), shown + 1);
      EXPECT_EQ(dialogs_->fileCaptions().last(), lang == 0 ? U("参数表保存") : U("Parameter List saves as"));
      EXPECT_EQ(dialogs_->fileFilters().last(), lang == 0 ? U("参数文件 (*.xls);;参数文件 (*.par)")
                                                          : U("Parameter File (*.xls);;Parameter File (*.par)"));
      EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导出成功！") : U("Export success!")) << ext;
      ASSERT_TRUE(QFile::exists(path));

      // Making a second form also resets the parameter image, so the values found after the import
      // can come only from the file.
      auto other = View();
      dialogs_->AnswerFile(path);
      recorder_->Clear();
      form::Click(*other, 1084);
      EXPECT_EQ(dialogs_->fileCaptions().last(), lang == 0 ? U("打开文件") : U("Open File"));
      EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导入成功！") : U("Import success!")) << ext;
      EXPECT_EQ(Values(*other), exported) << ext;
      // Row 1 is kept at position 3 of the image, as row 0 is at position 1 in the save test. The
      // import must therefore reach the image as well as the visible list.
      EXPECT_EQ(ImageValue(3), 1u);
      EXPECT_EQ(platform::Profile().GetProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("PARA_ProjectPath")),
                folder);
    }
    // The checked rows offer sheets only.
    v->page().list().SetChecked(0, true);
    Choose(2466);
    // An empty path is what a cancelled chooser returns, so no file is written and only the
    // offered filter is looked at.
    dialogs_->AnswerFile(QString());
    form::Click(*v, 1074);
    EXPECT_EQ(dialogs_->fileFilters().last(), lang == 0 ? U("参数文件 (*.xls)") : U("Parameter File (*.xls)"));
  }
}

TEST_F(ServoListFilesViewTest, SaveWritesTheProject) {
  g_LanguageType = 1;
  auto v = View();
  v->page().list().SetValueText(0, QStringLiteral("9"));
  // The path is set before the click, as the project file is expected there afterwards.
  g_pProject->m_strPath = Path("p.vpj");
  recorder_->Clear();
  form::Click(*v, 1082);
  EXPECT_EQ(recorder_->last().text, U("Data save successfully!"));
  // View put 7 at this position, so 9 shows that the edited value reached the image.
  EXPECT_EQ(ImageValue(1), 9u);
  EXPECT_TRUE(QFile::exists(Path("p.vpj")));
}

// Gives a null string when the tool did not finish, which the checks for expected text then report
// as a failure.
QString ServoListFilesViewRunTool(const QString& program, const QStringList& args) {
  const testsupport::ToolRun run = testsupport::RunTool(program, args, std::chrono::minutes(2));
  return run.finished ? run.output : QString();
}

TEST_F(ServoListFilesViewTest, TheListPrintsToPdf) {
  QString pdftotext, pdfinfo;
  ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
  ASSERT_TRUE(testsupport::FindTool("pdfinfo", "poppler-utils", &pdfinfo));
  g_LanguageType = 0;
  g_DeviceTypeName = QStringLiteral("VT31-G");
  // The three texts are expected in the printout after the labels for name, company and
  // department, in this order.
  g_ProjectBlock.m_strPrintTexts = {QStringLiteral("Zhang"), QStringLiteral("Velmora Works"), QStringLiteral("Test")};
  auto v = View();
  const QString pdf = Path("list.pdf");
  dialogs_->OnNextDialog([pdf](QDialog& d) {
    auto* pd = qobject_cast<QPrintDialog*>(&d);
    // The callback returns a value, so a fatal ASSERT cannot be used in it. The failure is noted
    // here and the next line leaves.
    EXPECT_NE(pd, nullptr);
    if (!pd) return int(QDialog::Rejected);
    // Read before anything is changed, so this is the resolution the program itself gave the
    // printer.
    EXPECT_EQ(pd->printer()->resolution(), 600);
    pd->printer()->setOutputFormat(QPrinter::PdfFormat);
    pd->printer()->setOutputFileName(pdf);
    return int(QDialog::Accepted);
  });
  recorder_->Clear();
  form::Click(*v, 1076);
  EXPECT_EQ(recorder_->count(), 0u);
  ASSERT_TRUE(QFile::exists(pdf));
  const QString info = ServoListFilesViewRunTool(pdfinfo, {pdf});
  // The line end in the pattern matters: without it "Pages: 1" would also match 10 or 12 pages.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+所有参数")))) << info.toStdString();
  // The text as a reader means it, whatever forms the printing font's
  // glyphs map back to.
  const QString text =
      testsupport::ReadableText(ServoListFilesViewRunTool(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
  // These finds also prove that text was really extracted. The checks for absent columns below
  // would pass on an empty string.
  for (const char* t : {"所有参数", "打印日期：", "VT31-G", "索引", "功能码", "功能定义", "数值", "单位", "Po001", "名称Po900",
                        "姓名：Zhang", "公司：Velmora Works", "部门：Test"})
    EXPECT_TRUE(text.contains(testsupport::ReadableText(U(t)))) << t << "\n" << text.toStdString();
  // Five columns only.
  for (const char* t : {"控制模式", "最小值", "最大值", "默认值", "生效方式", "随时修改"})
    EXPECT_FALSE(text.contains(testsupport::ReadableText(U(t)))) << t;
  // Cancelled: nothing printed.
  QFile::remove(pdf);
  // No answer is queued this time, so the print dialog counts as cancelled. The earlier file was
  // removed first, so one found now would come from this click.
  form::Click(*v, 1076);
  EXPECT_FALSE(QFile::exists(pdf));
}

// A word of a printed page as pdftotext places it, in points.
struct PdfWord {
  QString text;
  // The bottom edge is not kept, because the comparison of resolutions uses the left, top and
  // right edges.
  double xMin = 0, yMin = 0, xMax = 0;
};

// Reads the word elements that pdftotext writes with -bbox, in the order of its output. A failed
// run gives no matches and so an empty result, which the caller must check.
std::vector<PdfWord> PdfWords(const QString& pdftotext, const QString& pdf) {
  const QString xml = ServoListFilesViewRunTool(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
  std::vector<PdfWord> out;
  for (auto it = word.globalMatch(xml); it.hasNext();) {
    const auto m = it.next();
    out.push_back({testsupport::ReadableText(m.captured(4)), m.captured(1).toDouble(),
                   m.captured(2).toDouble(), m.captured(3).toDouble()});
  }
  return out;
}

// The printout at 300, 600 and 1200 dpi is the same page: the same words
// at the same places. A unit too long for the page is cut at the printable
// area's right edge, and no word reaches past it.
TEST_F(ServoListFilesViewTest, ThePrintoutIsTheSamePageAtEveryResolution) {
  QString pdftotext;
  ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
  g_LanguageType = 1;
  g_DeviceTypeName = QStringLiteral("VT31-G");
  // The department text has 131 characters, so the page's other texts are tested against the right
  // edge as well as the unit column.
  g_ProjectBlock.m_strPrintTexts = {QStringLiteral("Zhang"), QStringLiteral("Velmora Works"),
                                    QStringLiteral("Department-") + QString(120, u'd')};
  std::vector<SPARA> table = Table();
  const QString longUnit = QStringLiteral("UNIT") + QString(200, u'u');
  // Needs at least three records in the table. The unit is 204 characters long, far more than a
  // page can hold.
  table[2].unit = longUnit;
  auto v = View(table);
  std::vector<std::vector<PdfWord>> pages;
  for (int dpi : {300, 600, 1200}) {
    SCOPED_TRACE(dpi);
    const QString pdf = Path(("print-" + std::to_string(dpi) + ".pdf").c_str());
    double right = 0;
    // The right edge is captured by reference and filled in while the dialog runs inside the
    // click, so it is ready for the checks after it.
    dialogs_->OnNextDialog([pdf, dpi, &right](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      if (!pd) return int(QDialog::Rejected);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(pdf);
      // A fixed page size keeps the result independent of the default paper of the machine, which
      // may differ.
      pd->printer()->setPageSize(QPageSize(QPageSize::A4));
      pd->printer()->setResolution(dpi);
      // Taken in points, the unit pdftotext reports, and after the page size is set. QRect counts
      // right() as left + width - 1, so the limit lies one point inside the full width.
      right = pd->printer()->pageLayout().paintRectPoints().right();
      return int(QDialog::Accepted);
    });
    form::Click(*v, 1076);
    ASSERT_TRUE(QFile::exists(pdf));
    std::vector<PdfWord> words = PdfWords(pdftotext, pdf);
    ASSERT_FALSE(words.empty());
    bool cutUnit = false;
    for (const PdfWord& w : words) {
      EXPECT_LE(w.xMax, right + 0.5) << w.text.toStdString();
      // More than four characters means that part of the run of u was printed, and fewer than 204
      // means that the unit was cut.
      if (w.text.startsWith(u"UNIT")) cutUnit = w.text.size() > 4 && w.text.size() < longUnit.size();
    }
    EXPECT_TRUE(cutUnit);
    // The print date's words change with the time.
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    // Removes the date by its year sign and a time such as 14:05:09. Otherwise the three
    // printouts, made at different moments, could differ in these words.
    std::erase_if(words, [](const PdfWord& w) { return w.text.contains(u'年') || time.match(w.text).hasMatch(); });
    pages.push_back(std::move(words));
  }
  for (std::size_t k = 1; k < pages.size(); ++k) {
    // The counts must agree before the words are paired by index, or the loop below could read
    // past the end of a page.
    ASSERT_EQ(pages[k].size(), pages[0].size());
    for (std::size_t i = 0; i < pages[0].size(); ++i) {
      const PdfWord &a = pages[0][i], &b = pages[k][i];
      EXPECT_EQ(b.text, a.text);
      // One point of tolerance allows for rounding to whole dots: at 300 dpi a dot is 72 / 300 =
      // 0.24 points, so about four dots.
      EXPECT_NEAR(b.xMin, a.xMin, 1.0) << a.text.toStdString();
      EXPECT_NEAR(b.yMin, a.yMin, 1.0) << a.text.toStdString();
      EXPECT_NEAR(b.xMax, a.xMax, 1.0) << a.text.toStdString();
    }
  }
}

TEST_F(ServoListFilesViewTest, ThePreviewDrawsTheListAndScrolls) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    std::vector<SPARA> many;
    // Forty records named Po100 to Po139, with the third argument running 1, 3, 5 up to 79 so that
    // no two share it. That is enough rows to need scrolling.
    for (int i = 0; i < 40; ++i) many.push_back(Record(("Po" + std::to_string(100 + i)).c_str(), "FC", 1 + 2 * i, i, "0", "10"));
    auto v = View(many);
    v->show();
    int ran = 0;
    dialogs_->OnNextDialog([&](QDialog& d) {
      ++ran;
      auto& pre = static_cast<paramsui::CSParaPrePrintDlg&>(d);
      EXPECT_EQ(d.objectName(), QStringLiteral("CSParaPrePrintDlg"));
      EXPECT_EQ(d.windowTitle(), QStringLiteral("SPARAPP:0"));
      EXPECT_EQ(pre.m_nPenWidth, 1);
      // Header (2 per column) and rows (1 + 2 per column each).
      EXPECT_EQ(pre.Operations().size(), 20u + 40 * 21);
      d.show();
      QScrollBar* bar = pre.scrollBar();
      EXPECT_GT(bar->maximum(), 0);
      // Grabbed before the bar is moved. Comparing it with the picture at the end of the range
      // shows that scrolling really changes what is drawn.
      const QImage top = d.grab().toImage();
      top.save(Screens() + QStringLiteral("/velmora-dialog-CSParaPrePrintDlg-%1.png").arg(lang == 0 ? "zh" : "en"));
      bar->setValue(bar->maximum());
      const QImage bottom = d.grab().toImage();
      EXPECT_NE(top, bottom);
      // The callback showed the dialog itself, so it hides it again before reporting it as
      // accepted.
      d.hide();
      return int(QDialog::Accepted);
    });
    form::Click(*v, 1077);
    // Confirms that the callback ran once, since its checks count for nothing if the preview did
    // not open.
    EXPECT_EQ(ran, 1);
  }
}

TEST_F(ServoListFilesViewTest, ThePreviewOfAnEmptyListDrawsOnlyTheHeader) {
  // The empty table is passed explicitly, because View without an argument uses the sample
  // records.
  auto v = View(std::vector<SPARA>{});
  auto& pre = v->previewDialog();
  const auto ops = pre.Operations();
  ASSERT_EQ(ops.size(), 20u);
  // No operation may reach below the header, with one unit allowed for its bottom line.
  for (const auto& op : ops) EXPECT_LE(op.bottom, v->listView()->horizontalHeader()->sizeHint().height() + 1);
  // Even in a window this small there is nothing to scroll, since the list has no rows.
  pre.resize(370, 180);
  pre.show();
  EXPECT_EQ(pre.scrollBar()->maximum(), 0);
  pre.hide();
}

}  // namespace
