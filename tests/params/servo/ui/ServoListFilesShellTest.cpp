// The servo list's files, printing and preview in the real main window over
// the built parameter database, in both languages: the list is saved,
// exported to .xls and .par and imported back unchanged through the
// buttons, the sheet opens in LibreOffice (when installed), the list prints
// to PDF (read back with poppler-utils) and its preview shows.
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "core/AppGlobals.h"
#include "params/core/ParamTableLoad.h"
#include "core/RuntimeFlags.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/servo/ui/CSParaFormView.h"
#include "params/servo/ui/CSParaPrePrintDlg.h"
#include "platform/ui/DialogRunner.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"
#include "support/ToolRun.h"
#include "params/servo/ui/ServoListPrinting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include "support/Utf8.h"

namespace {

// Gives the tool's output, or a null string when the run did not finish. The text checks on a null
// string then fail in the caller, and the LibreOffice step ignores the result and looks for the
// csv file instead.
QString RunTool(const QString& program, const QStringList& args) {
  const testsupport::ToolRun run = testsupport::RunTool(program, args, std::chrono::minutes(5));
  return run.finished ? run.output : QString();
}

// The tests run both languages inside one fixture. OpenList starts a new window on each pass, so a
// pass has to end by closing the documents and the frame and resetting app before the next Start.
class ServoListFilesShell : public testsupport::MainWindowTest {
 protected:
  // Returns null as soon as a step fails, so callers must check the form before using it. The type
  // name set here is also the text that both tests later look for in the printout.
  paramsui::CSParaFormView* OpenList(int language) {
    if (!MainWindowTest::Start(language, [](CDbInterface* db, const QString&) { paramsui::RegisterParamPages(db); }))
      return nullptr;
    frame().resize(1400, 900);
    frame().show();
    runtime::ClearPageOpenFlags();
    g_ProductLine.store(0);
    g_DeviceModelCode.store(0);
    g_DriveSoftwareVersion.store(120);
    g_DeviceTypeName = QStringLiteral("VT31-G");
    if (!app->db() || paramimage::LoadParameterTable(*app->db()).status != paramimage::LoadStatus::Loaded) return nullptr;
    frame().BuildProjectTree();
    // Exactly one tree item of this kind is accepted. With none, or with two, the form is reported
    // as missing rather than some arbitrary page being opened.
    const QList<QTreeWidgetItem*> items = ItemsOfKind(19);
    if (items.size() != 1) return nullptr;
    frame().tree()->OpenItemPage(items.front());
    ui::CChildFrame* page = frame().ActivePage();
    if (!page) return nullptr;
    page->resize(1200, 720);
    // Handles the events still queued after the resize before the form is handed out.
    QApplication::processEvents();
    // The cast gives null when the active page holds another kind of form, so opening the wrong
    // page also fails in the caller.
    return qobject_cast<paramsui::CSParaFormView*>(page->activeForm());
  }
  // The texts of column 3, in row order with one entry per row, so comparing two snapshots also
  // notices a lost or an added row.
  static QStringList Values(paramsui::CSParaFormView& v) {
    QStringList out;
    for (int r = 0; r < v.page().list().RowCount(); ++r) out << v.page().list().Cell(r, 3);
    return out;
  }
  // A plain number row's text changed to another number.
  static void ChangeOneValue(paramsui::CSParaFormView& v) {
    auto& l = v.page().list();
    for (int r = 0; r < l.RowCount(); ++r) {
      bool digits = false;
      // The whole text must be an unsigned decimal number: "37" passes, while an empty cell, "-5"
      // and "12.5" leave digits false and the row is skipped.
      l.Cell(r, 3).toUInt(&digits);
      if (!digits) continue;
      // The new text differs from the old one whatever it was: "1" becomes "0", "0" becomes "1"
      // and "37" becomes "1".
      l.SetValueText(r, l.Cell(r, 3) == u"1" ? QStringLiteral("0") : QStringLiteral("1"));
      return;
    }
    ADD_FAILURE() << "no numeric row";
  }
  void Export(paramsui::CSParaFormView& v, dlg::ScriptedDialogs& dialogs, const QString& path) {
    // Both answers are queued before the click, because the row choice and the file chooser run
    // inside it. The choice is accepted as it opens, with no radio button touched.
    dialogs.OnNextDialog([](QDialog& d) {
      form::Click(d, 1);
      return d.result();
    });
    dialogs.AnswerFile(path);
    form::Click(v, 1074);
  }
};

TEST_F(ServoListFilesShell, SaveExportImportPrintAndPreview) {
  const QString screens = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
  QDir().mkpath(screens);
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    dlg::ScriptedDialogs dialogs;
    paramsui::CSParaFormView* v = OpenList(language);
    ASSERT_NE(v, nullptr);
    ASSERT_GT(v->page().list().RowCount(), 0);
    const auto said = [&](const char* zh, const char* en) { return language == 0 ? U(zh) : U(en); };

    // Export both files, change a value, import each back.
    const QStringList before = Values(*v);
    const QString xls = QString::fromStdString(dir.file(language == 0 ? "lists/zh.xls" : "lists/en.xls"));
    const QString par = QString::fromStdString(dir.file(language == 0 ? "lists/zh.par" : "lists/en.par"));
    for (const QString& path : {xls, par}) {
      // The recorder is emptied first, so the comparison below demands this one message and no
      // other.
      rec.Clear();
      Export(*v, dialogs, path);
      EXPECT_EQ(rec.texts(), QStringList{said("导出成功！", "Export success!")}) << path.toStdString();
    }
    // Each import has to undo a fresh change. The first one restores the original values, so the
    // second starts from the same state.
    for (const QString& path : {par, xls}) {
      ChangeOneValue(*v);
      // Proves that the change took hold. Otherwise an import that did nothing would pass the
      // comparison with before.
      ASSERT_NE(Values(*v), before);
      rec.Clear();
      dialogs.AnswerFile(path);
      form::Click(*v, 1084);
      EXPECT_EQ(rec.texts(), QStringList{said("导入成功！", "Import success!")}) << path.toStdString();
      EXPECT_EQ(Values(*v), before) << path.toStdString();
    }
    const QString soffice = testsupport::FindOptionalTool("soffice", "the exported sheet opened in LibreOffice");
    if (!soffice.isEmpty()) {
      const QString out = QString::fromStdString(dir.file("csv"));
      RunTool(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                    QStringLiteral("--outdir"), out, xls});
      // LibreOffice names the converted file after the sheet's base name, so lists/zh.xls arrives
      // as zh.csv in the output folder.
      QFile csv(out + (language == 0 ? QStringLiteral("/zh.csv") : QStringLiteral("/en.csv")));
      ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
      EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains(v->page().list().Code(0)));
    }

    // Save.
    g_pProject->m_strPath = QString::fromStdString(dir.file(language == 0 ? "zh.vpj" : "en.vpj"));
    rec.Clear();
    form::Click(*v, 1082);
    EXPECT_EQ(rec.texts(), QStringList{said("数据保存成功！", "Data save successfully!")});
    EXPECT_TRUE(QFile::exists(g_pProject->m_strPath));

    // Print to PDF.
    const QString pdf = QString::fromStdString(dir.file(language == 0 ? "zh.pdf" : "en.pdf"));
    // Turns the printer to a PDF file before accepting. Any other dialog is rejected, no file
    // appears, and the check for the PDF below stops the test.
    dialogs.OnNextDialog([pdf](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      if (!pd) return int(QDialog::Rejected);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    });
    rec.Clear();
    form::Click(*v, 1076);
    // A successful print is silent, so any message recorded here is a failure and its text is
    // shown.
    EXPECT_EQ(rec.count(), 0u) << rec.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    QString pdfinfo, pdftotext;
    ASSERT_TRUE(testsupport::FindTool("pdfinfo", "poppler-utils", &pdfinfo));
    ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
    const QString info = RunTool(pdfinfo, {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+所有参数")))) << info.toStdString();
    // The number is captured for the comparison below: a line "Pages:   12" yields 12, and a list
    // of this size must take more than one page.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_GT(pages.captured(1).toInt(), 1);
    const QString text = testsupport::ReadableText(RunTool(pdftotext, {pdf, QStringLiteral("-")}));
    const auto& l = v->page().list();
    // Finding the first and the last code shows that the print reached the end of the list. The
    // title and the department label are expected in Chinese in both languages.
    for (const QString& t : {U("所有参数"), U("VT31-G"), l.Code(0), l.Code(l.RowCount() - 1), U("部门：")})
      EXPECT_TRUE(text.contains(testsupport::ReadableText(t))) << t.toStdString() << "\n" << text.toStdString();

    // The preview.
    int previews = 0;
    dialogs.OnNextDialog([&](QDialog& d) {
      // Counted because the checks in this callback would be skipped unnoticed if no dialog
      // opened.
      ++previews;
      auto& pre = static_cast<paramsui::CSParaPrePrintDlg&>(d);
      // The header alone accounts for 20 operations, two for each of ten columns, so more than 20
      // means that rows were drawn too.
      EXPECT_GT(pre.Operations().size(), 20u);
      d.show();
      EXPECT_GT(pre.scrollBar()->maximum(), 0);
      EXPECT_TRUE(d.grab().save(screens + QStringLiteral("/velmora-dialog-CSParaPrePrintDlg-shell-%1.png")
                                              .arg(language == 0 ? QStringLiteral("zh") : QStringLiteral("en"))));
      d.hide();
      return int(QDialog::Accepted);
    });
    form::Click(*v, 1077);
    EXPECT_EQ(previews, 1);

    rec.Clear();
    frame().CloseAllDocuments();
    // Any question raised while the frame closes is answered No. The form pointer must not be used
    // once the documents are closed.
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

// A Chinese desktop gives the whole program a CJK font, whose own average
// glyph is an ideograph's width: the list still prints every column, each
// heading and code whole, in either language and any font a desktop gives.
TEST_F(ServoListFilesShell, TheListPrintsWholeInEveryFont) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    paramsui::CSParaFormView* v = OpenList(language);
    ASSERT_NE(v, nullptr);
    const auto& l = v->page().list();
    ASSERT_GT(l.RowCount(), 1);
    const QAbstractItemModel* model = v->listView()->model();
    // This printer serves only to measure and lay out the list, and no file name is set because
    // nothing is printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(paramsui::kPrintResolution);
    for (const char* family : {"Noto Sans CJK SC", "Liberation Sans", "DejaVu Sans"}) {
      SCOPED_TRACE(family);
      const QFont font(QString::fromUtf8(family), 9);
      // Qt quietly substitutes another font for a missing family. QFontInfo tells which one was
      // really matched, so the test stops here instead of passing on a substitute.
      ASSERT_EQ(QFontInfo(font).family(), QString::fromUtf8(family));
      const params::servo::PrintLayout layout = paramsui::LayOutList(printer, paramsui::PrintInputOf(*v->listView()), font);
      ASSERT_EQ(layout.status, params::servo::PrintStatus::Ok);
      QStringList texts;
      // Texts are gathered from all pages, since the last code may stand on a later one.
      for (const auto& page : layout.pages) {
        for (const params::servo::PrintOp& op : page) {
          if (op.kind == params::servo::PrintOp::Kind::Text) texts << op.text;
        }
      }
      // The list is searched for entire strings, so a code or heading that was cut short or split
      // over two operations is not found.
      QStringList want{l.Code(0), l.Code(l.RowCount() - 1), QStringLiteral("VT31-G")};
      for (int c = 0; c < 3; ++c) want << model->headerData(c, Qt::Horizontal).toString();
      for (const QString& t : want) EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.mid(0, 40).join(u'|').toStdString();
    }
    frame().CloseAllDocuments();
    frame().close();
    app.reset();
  }
}

}  // namespace
