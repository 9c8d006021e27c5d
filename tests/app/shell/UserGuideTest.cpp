// The user guide Help > Using Help opens, as the build leaves it beside the
// program: in each language a PDF with pages, its fonts embedded (so that
// the Chinese reads the same on a machine without them), holding the guide's
// parts: the demo, both ways to connect, the stop rules; and its text layer,
// which gives the characters the page shows, so that searching and copying
// find the guide's words. The guide's text is read page by page without the
// page numbers, and the pages joined, so a phrase is found wherever the
// pages break.
#include "app/model/Startup.h"
#include "support/PrintedPages.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QMap>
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

// How often each CJK ideograph, Kangxi radical and radical of the supplement
// (U+2E80-U+2FDF, U+3400-U+9FFF, U+F900-U+FAFF) stands in `text`.
QMap<char16_t, int> Ideographs(const QString& text) {
  QMap<char16_t, int> count;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)) ++count[u];
  }
  return count;
}

QString Listed(const QMap<char16_t, int>& count) {
  QString out;
  for (auto it = count.begin(); it != count.end(); ++it)
    out +=
        QString(QChar(it.key())) + QStringLiteral("(U+%1)x%2 ").arg(int(it.key()), 4, 16, QChar(u'0')).arg(it.value());
  return out;
}

struct GuideCase {
  int language;
  const char* title;
  std::vector<const char*> phrases;
  const char* font;  // a font the PDF must hold
};

}  // namespace

TEST(UserGuide, TheGuideTheHelpMenuNamesIsBuiltBesideTheProgramInEachLanguage) {
  QString pdfinfo, pdffonts;
  ASSERT_TRUE(testsupport::FindTool("pdfinfo", "poppler-utils", &pdfinfo));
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

    QString text;
    ASSERT_TRUE(testsupport::ReadPrintedText(path, &text));
    const QString shown = Comparable(text);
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

// The text a reader copies from the guide is the text it was set from: every
// ideograph as often as the source has it (no look-alike radical in its
// place, as a CJK face that maps a radical and an ideograph to one glyph
// would give), and the guide's words found as they are typed, without the
// radicals made plain first.
TEST(UserGuide, ItsTextLayerGivesTheCharactersThePageShows) {
  const QString bin = qEnvironmentVariable("VELMORA_BIN_DIR");
  const QString sourceDir = qEnvironmentVariable("VELMORA_SOURCE_DIR");
  ASSERT_FALSE(bin.isEmpty());
  ASSERT_FALSE(sourceDir.isEmpty());

  struct TextCase {
    int language;
    const char* source;
    std::vector<const char*> words;
  };
  const TextCase cases[] = {
      {0,
       "guide.zh.md",
       {"工程 > 新建工程", "本机串口", "设置页面", "用户指南", "停止类按钮从不变灰", "拷贝棒和云端备份", "鼠标",
        "出厂配置", "广播写入", "手动组帧", "输入名称", "示波器", "自定义列表", "文件", "方式", "会立即放弃", "1 至 3",
        "停止本身的结果", "比较"}},
      {1,
       "guide.en.md",
       {"Project > New Project", "What Velmora is for", "the copy stick and the cloud backups", "broadcast writes",
        "Stop buttons are never greyed"}},
  };
  for (const TextCase& c : cases) {
    const QString path = shell::HelpDocumentPath(bin, c.language);
    SCOPED_TRACE(path.toStdString());
    QFile sourceFile(sourceDir + QStringLiteral("/docs/guide/") + QString::fromUtf8(c.source));
    ASSERT_TRUE(sourceFile.open(QIODevice::ReadOnly)) << sourceFile.fileName().toStdString();
    const QString source = QString::fromUtf8(sourceFile.readAll());

    QString text;
    ASSERT_TRUE(testsupport::ReadPrintedText(path, &text));
    const QMap<char16_t, int> shown = Ideographs(text);
    const QMap<char16_t, int> typed = Ideographs(source);
    EXPECT_TRUE(shown == typed) << "the PDF gives " << Listed(shown).toStdString() << "\nthe source has "
                                << Listed(typed).toStdString();
    for (auto it = shown.begin(); it != shown.end(); ++it) {
      const bool radical = it.key() >= 0x2E80 && it.key() <= 0x2FDF;
      EXPECT_FALSE(radical && !typed.contains(it.key()))
          << "a radical the source does not hold: " << QString(QChar(it.key())).toStdString() << " x" << it.value();
    }

    const QString plain = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* word : c.words) {
      const QString typedWord = QString::fromUtf8(word).remove(QRegularExpression(QStringLiteral("\\s")));
      ASSERT_TRUE(source.contains(QString::fromUtf8(word))) << "not a word of the guide: " << word;
      EXPECT_TRUE(plain.contains(typedWord)) << word;
    }
  }
}
