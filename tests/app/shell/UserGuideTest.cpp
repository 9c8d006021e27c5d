// The user guide Help > Using Help opens, as the build leaves it beside the
// program: in each language a PDF with pages, its fonts embedded (so that
// the Chinese reads the same on a machine without them), holding the guide's
// parts: the demo, both ways to connect, the stop rules.
#include "app/model/Startup.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Text as a comparison needs it: the forms a CJK font's glyphs come back as
// made plain, and no blanks (a line of the page may end anywhere).
QString Comparable(const QString& text) {
  return testsupport::ReadableText(text).remove(QRegularExpression(QStringLiteral("\\s")));
}

struct GuideCase {
  int language;
  const char* title;
  std::vector<const char*> phrases;
  const char* font;  // a font the PDF must hold
};

}  // namespace

TEST(UserGuide, TheGuideTheHelpMenuNamesIsBuiltBesideTheProgramInEachLanguage) {
  QString pdfinfo, pdftotext, pdffonts;
  ASSERT_TRUE(testsupport::FindTool("pdfinfo", "poppler-utils", &pdfinfo));
  ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
  ASSERT_TRUE(testsupport::FindTool("pdffonts", "poppler-utils", &pdffonts));
  const QString bin = qEnvironmentVariable("VELMORA_BIN_DIR");
  ASSERT_FALSE(bin.isEmpty());

  const GuideCase cases[] = {
      {1,
       "Velmora User Guide",
       {"What Velmora is for", "password velmora", "DTU 20240001, operation password 123456",
        "double-click the DTU and give its operation password", "Device connect on the system toolbar",
        "Setting > Communication Setting", "One sequence of exchanges with the drive runs at a time",
        "Stop buttons are never greyed", "first sends the safety writes of each page it closes", "The transfer dialogs",
        "Help > Using Help opens this guide"},
       "DejaVuSans"},
      {0,
       "Velmora 用户指南",
       {"Velmora 的用途", "密码 velmora", "DTU 20240001，操作密码 123456", "双击 DTU，输入它的操作密码",
        "系统工具栏上的“设备连接”", "设置 > 通信设置", "同一时间只运行一个与驱动器的通讯序列", "停止类按钮从不变灰",
        "都先发送所关闭页面的安全写入", "传输对话框", "帮助 > 使用帮助打开本指南"},
       "NotoSansCJK"},
  };
  for (const GuideCase& c : cases) {
    const QString path = shell::HelpDocumentPath(bin, c.language);
    SCOPED_TRACE(path.toStdString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(5), QByteArray("%PDF-"));

    const testsupport::ToolRun info = testsupport::RunTool(pdfinfo, {path}, 1min);
    ASSERT_TRUE(info.finished && info.exitCode == 0) << info.error.toStdString();
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(info.output);
    ASSERT_TRUE(pages.hasMatch()) << info.output.toStdString();
    EXPECT_GE(pages.captured(1).toInt(), 1);
    const QRegularExpressionMatch title =
        QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption).match(info.output);
    EXPECT_EQ(title.captured(1).toStdString(), c.title);

    const testsupport::ToolRun text = testsupport::RunTool(pdftotext, {path, QStringLiteral("-")}, 1min);
    ASSERT_TRUE(text.finished && text.exitCode == 0) << text.error.toStdString();
    const QString shown = Comparable(text.output);
    for (const char* phrase : c.phrases) {
      EXPECT_TRUE(shown.contains(Comparable(QString::fromUtf8(phrase)))) << phrase;
    }

    // name, type (may hold blanks), encoding, then emb sub uni object generation.
    const testsupport::ToolRun fonts = testsupport::RunTool(pdffonts, {path}, 1min);
    ASSERT_TRUE(fonts.finished && fonts.exitCode == 0) << fonts.error.toStdString();
    const QStringList rows = fonts.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.output.toStdString();
    bool found = false;
    for (const QString& row : rows) {
      const QStringList cells = row.simplified().split(u' ');
      ASSERT_GE(cells.size(), 7) << row.toStdString();
      EXPECT_EQ(cells[cells.size() - 5], QStringLiteral("yes")) << "not embedded: " << row.toStdString();
      found = found || cells[0].contains(QString::fromUtf8(c.font));
    }
    EXPECT_TRUE(found) << c.font << " missing:\n" << fonts.output.toStdString();
  }
}
