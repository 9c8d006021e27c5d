// The IO trace page offscreen, in both languages: its controls by id with
// the language rows, no cut caption; a run started and stopped with the
// Start/Stop button, the display's traces where the geometry puts them, the
// controls' states while running; the auto-save dialog through the scripted
// dialog runner; save, import and the stored view; the print to PDF.
#include "scope/ui/IoTraceForm.h"

#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "project/ProjectNames.h"
#include "scope/core/IoTraceView.h"
#include "scope/ui/IoScope.h"
#include "scope/support/IoTraceLabels.h"
#include "support/FormDriver.h"
#include "support/ImageDigest.h"
#include "support/LanguageRows.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

using namespace scope;

void LoadRows(uint8_t language) { testsupport::LoadLanguageRows('I', language, {"scope.tsv"}); }

struct Script {
  std::mutex mutex;
  std::deque<IoReading> readings;
  IoReading Next() {
    std::lock_guard<std::mutex> lock(mutex);
    if (readings.empty()) return {};
    IoReading r = readings.front();
    readings.pop_front();
    return r;
  }
};

// Whether the colour lies on row y or next to it (a trace pen is two
// pixels wide).
bool Near(const QImage& frame, int x, int y, const QColor& c) {
  for (int dy = -1; dy <= 1; ++dy)
    if (frame.pixelColor(x, y + dy) == c) return true;
  return false;
}

class IoTraceForm : public ::testing::TestWithParam<int> {
 protected:
  msg::MessageRecorder messages;
  dlg::ScriptedDialogs dialogs;
  testsupport::TempDir dir;
  std::shared_ptr<Script> script = std::make_shared<Script>();
  int64_t clock = 1700000000;

  uint8_t language() const { return static_cast<uint8_t>(GetParam()); }
  QString T(const char* zh, const char* en) const { return QString::fromUtf8(language() == 0 ? zh : en); }
  QString Path(const char* name) const { return QDir(QString::fromStdString(dir.path())).filePath(QString::fromUtf8(name)); }

  void SetUp() override {
    g_LanguageType = language();
    g_DeviceModelCode = 100;
    g_ProductLine = 1;
    g_ProtocolMode = 1;
    TheIoTraceStore().Reset();
    LoadRows(language());
    Form()->page().SetAutoSaveInterval(1);  // the interval outlives pages: every test starts from the first
  }

  std::unique_ptr<CIOSCIOFormView> Form() {
    auto s = script;
    return std::make_unique<CIOSCIOFormView>(
        100, nullptr, [s] { return s->Next(); }, [] { return true; }, [this] { return clock; }, false);
  }

  static void Poll(CIOSCIOFormView& form) {
    form.page().PollTick();
    form.page().WaitForPoll();
  }
};

TEST_P(IoTraceForm, ControlsAndCaptions) {
  auto form = Form();
  for (int id : {1176, 1182, 1888, 1890, 1051, 1894, 1183, 1178, 1179, 1180, 1185, 1186, 1187, 1188, 1189, 1190, 1921,
                 1923, 1181, 1925, 1927, 1199, 1200, 1201, 1202, 1203, 1204, 1205, 1206, 1114, 1115, 1116, 1184, 1191,
                 1177})
    EXPECT_NE(kit::FindControl(form.get(), id), nullptr) << id;
  EXPECT_EQ(form::Text(*form, 1114), T("开始时间：", "Start time:"));
  EXPECT_EQ(form::Text(*form, 1115), T("更新周期：", "Update period:"));
  EXPECT_EQ(form::Text(*form, 1191), QStringLiteral("100"));
  EXPECT_EQ(form::Text(*form, 1190), QStringLiteral("D01"));
  EXPECT_EQ(form::Text(*form, 1177), T("开始", "Start"));
  EXPECT_FALSE(form::Find<QAbstractButton>(*form, 1182)->isEnabled()) << "save waits for the first Stop";
  EXPECT_FALSE(form::Find<QScrollBar>(*form, 1183)->isEnabled());
  for (int id : {1178, 1923}) EXPECT_TRUE(form::Find<QCheckBox>(*form, id)->isChecked()) << id;
  form->show();
  const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
  EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
  EXPECT_TRUE(form::SaveScreenshot(*form, language() == 0 ? QStringLiteral("iotrace-zh.png")
                                                          : QStringLiteral("iotrace-en.png")));
}

// The display's picture: the eleven rows fill the plot evenly (the top row
// no taller than the others), and each channel's label stands on its own
// row, beside its trace.
TEST_P(IoTraceForm, ChannelLabelsOnTheirRows) {
  auto form = Form();
  form->show();
  const QImage& frame = form->display()->LastFrame();
  const IoTraceGeometry g({0, 0, frame.width(), frame.height()});
  EXPECT_EQ(g.RowLineY(kIoChannels), g.plot().top);
  EXPECT_EQ(iotrace_test::LabelPlacementFaults(frame, g), "");
}

// A run: the controls lock, each poll draws, Stop unlocks and enables Save;
// OP1 high lies five pixels below its row's upper line, in OP1's colour.
TEST_P(IoTraceForm, RunDrawsTheTraces) {
  auto form = Form();
  form->show();
  form::Find<QCheckBox>(*form, 1179)->setChecked(false);  // OP2 not shown
  form::Click(*form, 1177);
  form->page().WaitForStart();
  ASSERT_TRUE(form->page().running());
  EXPECT_EQ(form::Text(*form, 1177), T("停止", "Stop"));
  EXPECT_FALSE(form::Find<QCheckBox>(*form, 1178)->isEnabled());
  EXPECT_FALSE(kit::FindControl(form.get(), 1191)->isEnabled());
  EXPECT_FALSE(form::Find<QAbstractButton>(*form, 1888)->isEnabled());
  EXPECT_FALSE(form->page().store().channelOn[1]);
  for (int i = 0; i < 12; ++i) script->readings.push_back({true, static_cast<uint8_t>(i % 2 ? 0x03 : 0x01), 0});
  for (int i = 0; i < 12; ++i) {
    Poll(*form);
    ++clock;
  }
  ASSERT_EQ(form->page().store().Count(), 12u);
  const QImage& frame = form->display()->LastFrame();
  const IoTraceGeometry g({0, 0, frame.width(), frame.height()});
  // The newest sample sits at left + 100 steps; OP1 is high throughout.
  const int x = g.SampleX(11, 12) - g.stepX() / 2;
  EXPECT_TRUE(Near(frame, x, g.ChannelY(0, true), QColor(255, 0, 0)));
  EXPECT_FALSE(Near(frame, x, g.ChannelY(0, false), QColor(255, 0, 0)));
  // OP2 toggles but is not shown.
  EXPECT_FALSE(Near(frame, x, g.ChannelY(1, true), QColor(0, 255, 0)));
  EXPECT_FALSE(Near(frame, x, g.ChannelY(1, false), QColor(0, 255, 0)));
  EXPECT_EQ(form::Text(*form, 1184), IoTimeText(1700000000));

  form::Click(*form, 1177);
  EXPECT_FALSE(form->page().running());
  EXPECT_TRUE(form::Find<QAbstractButton>(*form, 1182)->isEnabled());
  EXPECT_TRUE(form::Find<QCheckBox>(*form, 1178)->isEnabled());
  EXPECT_EQ(g_IoTraceRunning.load(), 0);
}

// Save through the chooser, import it into a new page: the stored view and
// the scroll bar; the proposed name counts past existing files.
TEST_P(IoTraceForm, SaveImportAndPrint) {
  const QString name1 = T("IO示波器图片1.iovog", "IO tracepicture1.iovog");
  {
    auto form = Form();
    form::Click(*form, 1177);
    form->page().WaitForStart();
    // 148 samples as a run stores them, then two real polls.
    std::vector<IoBits> bits;
    std::vector<int64_t> times;
    for (int i = 0; i < 148; ++i) {
      bits.push_back(DecodeIoTerminals(static_cast<uint8_t>(i), 0x04, 100));
      times.push_back(clock + i / 10);
    }
    form->page().store().Assign(std::move(bits), std::move(times));
    script->readings = {{true, 0x10, 0x04}, {true, 0x11, 0x04}};
    Poll(*form);
    Poll(*form);
    ASSERT_EQ(form->page().store().Count(), 150u);
    form::Click(*form, 1177);
    dialogs.AnswerFile(Path("first"));
    form::Click(*form, 1182);
    ASSERT_EQ(dialogs.fileCaptions().size(), 1u);
    EXPECT_EQ(dialogs.fileCaptions().back(), T("图片保存", "Picture saves as"));
    EXPECT_EQ(QFileInfo(Path("first.iovog")).size(), 49 + 150 * 56);
  }
  TheIoTraceStore().Reset();
  auto form = Form();
  dialogs.AnswerFile(Path("first.iovog"));
  form::Click(*form, 1888);
  EXPECT_EQ(form->page().store().Count(), 150u);
  EXPECT_TRUE(form->page().staticView());
  auto* bar = form::Find<QScrollBar>(*form, 1183);
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_EQ(bar->maximum(), 1);
  bar->setValue(1);
  EXPECT_EQ(form->page().scrollPage(), 1);
  // The relay is high in every sample: its row's high line in its colour.
  const QImage& frame = form->display()->LastFrame();
  const IoTraceGeometry g({0, 0, frame.width(), frame.height()});
  EXPECT_TRUE(Near(frame, g.SampleX(99, 100) - g.stepX() / 2, g.ChannelY(10, true), QColor(0, 128, 255)));

  // The name offered next to an existing first file.
  EXPECT_EQ(form->page().SaveName(QString::fromStdString(dir.path())), name1);
  QFile f(Path(name1.toUtf8().constData()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(form->page().SaveName(QString::fromStdString(dir.path())),
            T("IO示波器图片2.iovog", "IO tracepicture2.iovog"));

  // Printed to PDF: one page with the title block.
  QPdfWriter pdf(Path("trace.pdf"));
  pdf.setResolution(600);
  ASSERT_TRUE(form->PrintTo(pdf, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
  QFile out(Path("trace.pdf"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray head = out.read(5);
  EXPECT_EQ(head, QByteArray("%PDF-"));
  EXPECT_GT(out.size(), 2000);
  // The display's frame is wider than the oscilloscope's: the page still
  // holds the date right of the title and the footer under the frame.
  QString pdftotext;
  ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
  const testsupport::ToolRun toText =
      testsupport::RunTool(pdftotext, {Path("trace.pdf"), QStringLiteral("-")}, std::chrono::minutes(1));
  ASSERT_TRUE(toText.finished);
  // Width forms and runs of blanks as the text extraction gives them.
  const QString text =
      testsupport::ReadableText(toText.output).simplified();
  for (const QString& want : {T("IO示波器", "Real Time Trace"), T("打印日期：2024年05月06日  07:08:09", "Data:2024.05.06 07:08:09"),
                              T("姓名：", "Name:"), T("公司：", "Company:")})
    EXPECT_TRUE(text.contains(testsupport::ReadableText(want).simplified())) << want.toStdString() << " in "
                                                                                << text.toStdString();
}

// The auto-save dialog: no cut caption, the stored interval's radio, a
// click takes its interval even on Cancel, OK arms the timer once the file
// could be made, a file in a missing folder keeps the dialog open with its
// message. A run with the auto-save armed shows "Saving..." in full.
TEST_P(IoTraceForm, AutoSaveDialog) {
  auto form = Form();
  form->page().SetAutoSaveInterval(7);  // from an imported file
  dialogs.OnNextDialog([this](QDialog& d) {
    const std::vector<form::CutCaption> cuts = form::CutCaptions(d);
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    EXPECT_TRUE(form::SaveScreenshot(d, language() == 0 ? QStringLiteral("iotrace-autosave-zh.png")
                                                        : QStringLiteral("iotrace-autosave-en.png")));
    EXPECT_TRUE(kit::FindAs<QRadioButton>(&d, 1192)->isChecked());
    kit::FindAs<QRadioButton>(&d, 1194)->click();
    return QDialog::Rejected;
  });
  form::Click(*form, 1051);
  EXPECT_EQ(form->page().AutoSaveInterval(), 3);
  EXPECT_FALSE(form->page().autoSaveArmed());

  dialogs.AnswerFile(Path("no/such/folder/a.iovog"));
  dialogs.AnswerFile(Path("auto"));
  dialogs.OnNextDialog([this](QDialog& d) {
    EXPECT_TRUE(kit::FindAs<QRadioButton>(&d, 1194)->isChecked());
    d.accept();
    EXPECT_EQ(d.result(), 0) << "the missing folder keeps the dialog open";
    EXPECT_EQ(messages.last().text, T("跟踪图片文件路径错误！", "The path of the picture file is error!"));
    d.accept();
    return d.result();
  });
  form::Click(*form, 1051);
  EXPECT_TRUE(form->page().autoSaveArmed());
  EXPECT_TRUE(form->page().autoSaveTimerActive(31));
  EXPECT_EQ(IoTraceAutoSavePath(), Path("auto.iovog"));
  EXPECT_TRUE(QFileInfo::exists(Path("auto.iovog")));
  EXPECT_EQ(dialogs.fileCaptions().back(), T("图片保存", "Picture saves as"));

  messages.Clear();
  form::Click(*form, 1894);
  EXPECT_FALSE(form->page().autoSaveArmed());
  EXPECT_EQ(messages.last().text, T("已取消自动保存功能!", "Turn Off AutoSave!"));

  // A run with the auto-save armed says so on the auto-save button, in
  // full; Stop disarms it and the caption goes.
  dialogs.AnswerFile(Path("auto"));
  dialogs.OnNextDialog([](QDialog& d) {
    d.accept();
    return d.result();
  });
  form::Click(*form, 1051);
  ASSERT_TRUE(form->page().autoSaveArmed());
  form->show();
  form::Click(*form, 1177);
  form->page().WaitForStart();
  ASSERT_TRUE(form->page().running());
  EXPECT_EQ(form::Text(*form, 1051), T("保存中..", "Saving..."));
  const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
  EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
  EXPECT_TRUE(form::SaveScreenshot(*form, language() == 0 ? QStringLiteral("iotrace-saving-zh.png")
                                                          : QStringLiteral("iotrace-saving-en.png")));
  form::Click(*form, 1177);
  EXPECT_FALSE(form->page().autoSaveArmed());
  EXPECT_EQ(form::Text(*form, 1051), QString());
  IoTraceAutoSavePath().clear();
}

// The digests of the toolbar pictures as drawn when this table was made: a
// change of any pixel shows here.
const std::vector<imagedigest::Row> kIoTraceToolPictures = {
    {"1051 hot", "2eb76ae931568be0"},
    {"1051 normal", "2eb76ae931568be0"},
    {"1182 hot", "8cbe86e130ab338b"},
    {"1182 normal", "8cbe86e130ab338b"},
    {"1888 hot", "58bdf2f8ae5aa086"},
    {"1888 normal", "58bdf2f8ae5aa086"},
    {"1890 hot", "9f0cc3b1496ca873"},
    {"1890 normal", "9f0cc3b1496ca873"},
    {"1894 hot", "6e560389b12b2d63"},
    {"1894 normal", "6e560389b12b2d63"},
};

TEST_P(IoTraceForm, ToolPicturesKeepTheirPixels) {
  auto form = Form();
  imagedigest::Drawn drawn;
  for (const CButtonST* b : form->findChildren<CButtonST*>()) {
    if (!b->hasNormalImage()) continue;
    drawn.emplace_back(b->objectName().toStdString() + " normal", imagedigest::Digest(b->normalImage()));
    drawn.emplace_back(b->objectName().toStdString() + " hot", imagedigest::Digest(b->hotImage()));
  }
  std::sort(drawn.begin(), drawn.end());
  imagedigest::ExpectTable(drawn, kIoTraceToolPictures);
}

INSTANTIATE_TEST_SUITE_P(Languages, IoTraceForm, ::testing::Values(0, 1));

}  // namespace
