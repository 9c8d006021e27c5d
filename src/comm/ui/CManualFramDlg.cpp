/*
 * Sends single read or write frames to a drive station, repeats them over stations on a timer, and
 * logs the exchanges in colour. The boxes' texts are checked through m_model; SendNext takes the
 * frame's values from it, runs the exchange on worker_, and Logged brings the line back to the
 * dialog. One exchange runs at a time: a timer tick that finds the worker busy is kept in tickDue_
 * and served when that exchange ends. m_strLog holds the raw text of what log2307_ shows, so the
 * two are filled and cleared together.
 */
#include "comm/ui/CManualFramDlg.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/LegacyBuffers.h"
#include "comm/RegisterOps.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FontMap.h"
#include "core/LanguageTexts.h"
#include "platform/WorkMark.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

using langtext::Pick;
using Field = comm::ManualFrameModel::Field;

// --- the log ------------------------------------------------------------------

CMenuRichEdit::CMenuRichEdit(CManualFramDlg* owner, QWidget* parent) : QTextEdit(parent), owner_(owner) {
  // Read-only blocks typing by the user; AppendLog still inserts, as it writes through a cursor on
  // the document.
  setReadOnly(true);
}

void CMenuRichEdit::SelectAllText() { selectAll(); }

// Clears the owner's text as well as the view: BuildMenu enables Clear and Copy by m_strLog, so
// emptying the view alone would leave both enabled over an empty log.
void CMenuRichEdit::ClearLog() {
  owner_->m_strLog.clear();
  clear();
}

void CMenuRichEdit::CopySelection() { copy(); }

// Returns a new menu that the caller must dispose of, or null when the language is neither 0 nor
// 1.
QMenu* CMenuRichEdit::BuildMenu() {
  const uint8_t lang = g_LanguageType.load();
  if (lang != 0 && lang != 1) return nullptr;
  auto* menu = new QMenu(this);
  QAction* all = menu->addAction(Pick("&全选 ", "&Select All "));
  all->setData(0x7400);
  all->setEnabled(!toPlainText().isEmpty());
  QAction* clearAct = menu->addAction(Pick("&清空", "&Clear"));
  clearAct->setData(0x0303);
  QAction* copyAct = menu->addAction(Pick("&复制", "&Copy"));
  copyAct->setData(0x0301);
  // Copy depends on there being a log, not on a selection; with nothing selected, copy() leaves
  // the clipboard as it was.
  const bool hasLog = !owner_->m_strLog.isEmpty();
  clearAct->setEnabled(hasLog);
  copyAct->setEnabled(hasLog);
  connect(all, &QAction::triggered, this, &CMenuRichEdit::SelectAllText);
  connect(clearAct, &QAction::triggered, this, &CMenuRichEdit::ClearLog);
  connect(copyAct, &QAction::triggered, this, &CMenuRichEdit::CopySelection);
  return menu;
}

void CMenuRichEdit::contextMenuEvent(QContextMenuEvent* e) {
  setFocus(Qt::MouseFocusReason);
  QMenu* menu = BuildMenu();
  if (!menu) return;
  menu->exec(e->globalPos());
  // The menu is a child of the log, so without this each right click would leave one more menu
  // alive until the log itself goes.
  menu->deleteLater();
}

// --- the dialog ------------------------------------------------------------------

namespace {

// The log's font: Arial 9.8 points.
QFont LogFont() { return PointFont(98, QStringLiteral("Arial")); }

}  // namespace

CManualFramDlg::CManualFramDlg(QWidget* parent) : kit::FormDialog(parent) {
  setObjectName(QStringLiteral("CManualFramDlg"));
  kit::PaintWhite(this);
  kit::MakeLabel(this, 2292, QString())->lower();  // the picture
  // 1 means a validation may start, 0 that one is under way; ValidateFields uses it against
  // re-entry.
  m_bValidating = 1;

  // Texts: 0 caption, 1-14 labels 1114-1127, 15-16 function items, 17-18
  // radix items, 19 the hint of the tooltips.
  const QStringList t = langtext::PageTexts(QStringLiteral("MANUAL"), 20);
  setWindowTitle(t[0]);
  // Index, control id and text are shifted against each other: labels_[4] is control 1118 and
  // shows t[5].
  for (int i = 0; i < 14; ++i) labels_[i] = kit::MakeLabel(this, 1114 + i, t[i + 1]);
  SetFocusSink(labels_[0]);
  SetEnterKey(EnterKey::Nothing);  // Enter neither sends nor closes
  hint_ = t[19];

  QStringList stations;
  // One item for each station from 0 up, so an item's index is the station number and needs no
  // conversion later.
  for (int s = 0; s <= 255; ++s) stations << QString::number(s);
  station2293_ = kit::MakeCombo(this, 2293, stations, m_model.station);
  function2299_ = kit::MakeCombo(this, 2299, {t[15], t[16]}, m_model.function);
  radix2300_ = kit::MakeCombo(this, 2300, {t[17], t[18]}, m_model.radix);
  using Model = comm::ManualFrameModel;
  address2294_ = kit::MakeEdit(this, Model::kAddressField);
  data2301_ = kit::MakeEdit(this, Model::kDataField);
  start2302_ = kit::MakeEdit(this, Model::kStartField);
  end2303_ = kit::MakeEdit(this, Model::kEndField);
  list2304_ = kit::MakeEdit(this, Model::kListField);
  period2306_ = kit::MakeEdit(this, Model::kPeriodField);
  send2295_ = kit::MakeButton(this, 2295, Pick("发送", "Send"));
  scan2305_ = kit::MakeButton(this, 2305, Pick("扫描", "Scan"));
  // The check boxes' words are the labels beside them (1125, 1126).
  sequence2296_ = kit::MakeCheck(this, 2296);
  custom2297_ = kit::MakeCheck(this, 2297);
  log2307_ = new CMenuRichEdit(this, this);
  log2307_->setObjectName(kit::IdName(2307));
  log2307_->setFont(LogFont());
  auto* ok = kit::MakeButton(this, 1, Pick("确定", "OK"));
  auto* cancel = kit::MakeButton(this, 2, Pick("取消", "Cancel"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  connect(send2295_, &QPushButton::clicked, this, &CManualFramDlg::SendFrame);
  connect(scan2305_, &QPushButton::clicked, this, &CManualFramDlg::OnScanStartStop);
  // clicked and activated come from the user's actions, not from setChecked or setCurrentIndex, so
  // these handlers can change the other controls without setting each other off.
  connect(sequence2296_, &QCheckBox::clicked, this, &CManualFramDlg::OnSequenceScanClicked);
  connect(custom2297_, &QCheckBox::clicked, this, &CManualFramDlg::OnCustomScanClicked);
  connect(station2293_, &QComboBox::activated, this, &CManualFramDlg::OnStationChanged);
  connect(function2299_, &QComboBox::activated, this, &CManualFramDlg::OnFunctionChanged);
  connect(radix2300_, &QComboBox::activated, this, &CManualFramDlg::OnRadixChanged);
  // A field that loses the focus is validated.
  for (CDrawEdit* e : {address2294_, data2301_, start2302_, end2303_, list2304_, period2306_})
    connect(e, &CDrawEdit::focusOut, this, [this] { ValidateFields(); });
  // A coarse timer may be about 5% off, some 50 ms on a period of 1000 ms, which a station scan
  // tolerates.
  timer1_.setTimerType(Qt::CoarseTimer);
  connect(&timer1_, &QTimer::timeout, this, &CManualFramDlg::OnScanTick);

  auto* root = new QVBoxLayout(this);
  root->addWidget(labels_[0]);
  auto* frame = new QGridLayout;
  frame->addWidget(labels_[1], 0, 0);
  frame->addWidget(station2293_, 0, 1);
  frame->addWidget(labels_[2], 0, 2);
  frame->addWidget(function2299_, 0, 3);
  frame->addWidget(labels_[3], 1, 0);
  frame->addWidget(address2294_, 1, 1);
  frame->addWidget(labels_[4], 1, 2);
  frame->addWidget(data2301_, 1, 3);
  frame->addWidget(labels_[6], 1, 4);
  frame->addWidget(labels_[5], 2, 0);
  frame->addWidget(radix2300_, 2, 1);
  frame->addWidget(send2295_, 2, 3);
  root->addLayout(frame);
  root->addWidget(labels_[7]);
  auto* scan = new QGridLayout;
  auto checked = [](QCheckBox* box, QLabel* label) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(box);
    row->addWidget(label, 1);
    return row;
  };
  scan->addLayout(checked(sequence2296_, labels_[11]), 0, 0);
  scan->addWidget(labels_[8], 0, 1);
  scan->addWidget(start2302_, 0, 2);
  scan->addWidget(labels_[9], 0, 3);
  scan->addWidget(end2303_, 0, 4);
  scan->addLayout(checked(custom2297_, labels_[12]), 1, 0);
  scan->addWidget(list2304_, 1, 1, 1, 4);
  scan->addWidget(labels_[10], 2, 0);
  scan->addWidget(period2306_, 2, 1);
  scan->addWidget(scan2305_, 2, 4);
  root->addLayout(scan);
  root->addWidget(labels_[13]);
  root->addWidget(log2307_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  root->addLayout(buttons);

  ShowFields(m_model.StoredTexts());
  sequence2296_->setChecked(m_model.sequenceScan);
  custom2297_->setChecked(m_model.customScan);
  address2294_->AttachTipText(hint_ + QStringLiteral("（0000～FFFF）"));
  data2301_->AttachTipText(hint_ + QStringLiteral("（0000～FFFF）"));
  start2302_->AttachTipText(hint_ + QStringLiteral("（0～255）"));
  end2303_->AttachTipText(hint_ + QStringLiteral("（0～255）"));
  period2306_->AttachTipText(hint_ + QStringLiteral("（1000～360000）"));
  list2304_->AttachTipText(Pick("设备站号以逗号分隔,譬如：1,2,3", "Device station numbers are separated by ',' for example: 1,2,3"));
  m_model.prevRadix = m_model.radix;
}

// The timer and the pending tick go first, so that nothing asks for another frame while the worker
// is being given up.
CManualFramDlg::~CManualFramDlg() {
  timer1_.stop();
  tickDue_ = false;
  worker_.Abandon();
}

void CManualFramDlg::done(int r) {
  // A running scan ends with the window; the frame under way is logged
  // before it closes.
  timer1_.stop();
  // Both flags must be cleared before Join: the last exchange still reaches Logged, which would
  // otherwise send the next frame of the scan.
  m_bScanning = 0;
  tickDue_ = false;
  worker_.Join();
  QDialog::done(r);
}

// The texts fill Fields by position, with the period ahead of the list; a change of the member
// order there must be followed here.
comm::ManualFrameModel::Fields CManualFramDlg::ReadFields() const {
  return {address2294_->text(), data2301_->text(), start2302_->text(),
          end2303_->text(),     period2306_->text(), list2304_->text()};
}

void CManualFramDlg::ShowFields(const comm::ManualFrameModel::Fields& f) {
  address2294_->setText(f.address);
  data2301_->setText(f.data);
  start2302_->setText(f.start);
  end2303_->setText(f.end);
  period2306_->setText(f.period);
  list2304_->setText(f.list);
}

void CManualFramDlg::Say(const msg::Bilingual& b) { msg::Say(g_LanguageType.load(), b); }

void CManualFramDlg::FocusField(Field f) {
  switch (f) {
    case Field::Address: address2294_->setFocus(Qt::OtherFocusReason); break;
    case Field::Data: data2301_->setFocus(Qt::OtherFocusReason); break;
    case Field::Start: start2302_->setFocus(Qt::OtherFocusReason); break;
    case Field::End: end2303_->setFocus(Qt::OtherFocusReason); break;
    case Field::Period: period2306_->setFocus(Qt::OtherFocusReason); break;
    // A field without a case of its own leaves the focus where it is.
    default: break;
  }
}

// Checks the boxes when one loses the focus. Moving the focus to the faulty box can fire focusOut
// and call this again; the nested call then returns true without checking anything.
bool CManualFramDlg::ValidateFields() {
  if (m_bValidating != 1) return true;
  m_bValidating = 0;
  m_bHexFieldInvalid = 0;
  m_model.sequenceScan = sequence2296_->isChecked();
  m_model.customScan = custom2297_->isChecked();
  comm::ManualFrameModel::Fields f = ReadFields();
  const auto c = m_model.Validate(f);
  if (c.ok) {
    // Empty fields get their stored text back; stations are shown rounded.
    const QString list = list2304_->text();
    // The station list is put back as typed, whatever Validate left in f.list.
    f.list = list;
    ShowFields(f);
  } else {
    FocusField(c.field);
    Say(c.message);
    // Set for a bad address or data text alone; each new validation clears it at its start.
    if (c.field == Field::Address || c.field == Field::Data) m_bHexFieldInvalid = 1;
    // A bad end station also resets the start box to the start station the model holds.
    if (c.field == Field::End) start2302_->setText(QString::number(m_model.startStation));
  }
  // Reopened last, after the focus has moved and the message has been given.
  m_bValidating = 1;
  return c.ok;
}

// Unlike ValidateFields, this reports the error but neither moves the focus nor rewrites a box; it
// is the gate before a single send and before a scan.
bool CManualFramDlg::CheckFields() {
  const auto c = m_model.CheckFields(ReadFields());
  if (!c.ok) Say(c.message);
  return c.ok;
}

// The clamp keeps the cast within a byte; an index of -1, no selection, becomes station 0.
void CManualFramDlg::OnStationChanged(int index) { m_model.station = static_cast<uint8_t>(std::clamp(index, 0, 255)); }

// 0 reads and 1 writes, so the same box holds a length for a read and the data word for a write,
// and its label follows.
void CManualFramDlg::OnFunctionChanged(int index) {
  m_model.function = index == 1 ? 1 : 0;
  labels_[4]->setText(m_model.function == 0 ? Pick("长度", "Length") : Pick("数据", "Data"));
}

void CManualFramDlg::OnRadixChanged(int index) {
  data2301_->setText(m_model.ChangeRadix(index));
  // Read after ChangeRadix, so that the suffix and the tip follow the radix the model now holds: 1
  // gives D with 0 to 65535, 0 gives H with 0000 to FFFF.
  const bool decimal = m_model.radix == 1;
  labels_[6]->setText(decimal ? QStringLiteral("D") : QStringLiteral("H"));
  data2301_->AttachTipText(hint_ + (decimal ? QStringLiteral("（0～65535）") : QStringLiteral("（0000～FFFF）")));
}

// Keeps exactly one of the two boxes checked: clicking the checked one clears it and checks the
// other.
void CManualFramDlg::OnSequenceScanClicked() {
  custom2297_->setChecked(!sequence2296_->isChecked());
  m_model.sequenceScan = sequence2296_->isChecked();
  m_model.customScan = custom2297_->isChecked();
}

void CManualFramDlg::OnCustomScanClicked() {
  sequence2296_->setChecked(!custom2297_->isChecked());
  m_model.sequenceScan = sequence2296_->isChecked();
  m_model.customScan = custom2297_->isChecked();
}

// Ticks that arrive during one exchange merge: three of them on a slow line lead to one further
// frame, not three.
void CManualFramDlg::OnScanTick() {
  if (worker_.Running()) {
    tickDue_ = true;
    return;
  }
  SendNext(true);
}

void CManualFramDlg::SendFrame() { SendNext(false); }

// Prepares a frame on the dialog's thread and starts the worker with it. `tick` marks a frame of
// the scan, which may be skipped; a frame from the Send button may not.
void CManualFramDlg::SendNext(bool tick) {
  if (worker_.Running()) return;  // Send is disabled meanwhile
  if (g_ScopeRunning.load() || g_AuxScopeRunning.load()) {
    Say(commtext::StopScopeFirst());
    return;
  }
  // A scan's fields were checked when it started and are not checked again for each frame.
  if (!m_bScanning && !CheckFields()) return;
  m_model.function = function2299_->currentIndex() == 1 ? 1 : 0;
  m_model.station = static_cast<uint8_t>(std::max(0, station2293_->currentIndex()));
  // The box's station is stored first; NextStation is then told whether a scan runs and gives the
  // station to address.
  const uint8_t station = m_model.NextStation(m_bScanning != 0);
  m_model.radix = radix2300_->currentIndex() == 1 ? 1 : 0;
  // Taken before the worker starts, so the log shows when the frame was asked for, not when the
  // reply came.
  const QString stamp = comm::ManualFrameModel::TimeStamp(QDateTime::currentDateTime());
  // The frame carries each word as two bytes: address 0x1234 gives regHi 0x12 and regLo 0x34.
  const int regHi = m_model.address >> 8, regLo = m_model.address & 0xFF;
  const int dataHi = m_model.data >> 8, dataLo = m_model.data & 0xFF;
  const bool write = m_model.function == 1;
  const std::size_t replyLength = std::min<std::size_t>(m_model.ReplyLength(), 4096);
  // Read once, so that the log line and both buffer snapshots use one protocol even if the setting
  // changes during the exchange.
  const uint8_t protocol = g_ProtocolMode.load();
  // The exchange and the frames it left in the buffers are taken on the
  // worker; the line is logged here.
  // A scan's tick is a poll: when a stop cut its read on the line, it is
  // skipped as a periodic worker's tick is, and nothing is logged for it.
  auto line = std::make_shared<QString>();
  // Shared by the job, which writes the results, and its end callback, which reads them; both
  // outlive this call, so locals would not do.
  auto ok = std::make_shared<bool>(false);
  auto skipped = std::make_shared<bool>(false);
  // The job copies the frame's values, so edits made in the boxes meanwhile do not alter the frame
  // being sent.
  const bool started = worker_.Start(
      [=] {
        const auto send = [&] {
          const comm::OpOptions options = comm::ManualFrameModel::SendOptions();
          const comm::OpResult r = write ? SendManualWriteFrame(regHi, regLo, dataHi, dataLo, station, options)
                                         : SendManualReadFrame(regHi, regLo, dataHi, dataLo, station, options);
          *line = comm::ManualLogLine(comm::ManualFrameModel::LogHead(stamp, r), protocol, r.code,
                                      comm::TxBufferSnapshot(protocol, 8), comm::RxBufferSnapshot(protocol, replyLength));
          *ok = r.code == 0;
        };
        // A skipped tick reaches Logged as an empty line, so nothing is written but the Send
        // button and a pending tick are still dealt with.
        if (tick) *skipped = !platform::RunPollTick(send);
        else send();
      },
      [this, line, ok, skipped] { Logged(*skipped ? QString() : *line, *ok); });
  // Disabled only when the job did start, since it is Logged, at the job's end, that enables it
  // again.
  if (started) send2295_->setEnabled(false);
}

void CManualFramDlg::Logged(const QString& line, bool ok) {
  if (!line.isEmpty()) AppendLog(line, ok);
  // Enabled before the pending tick is served: SendNext disables it again if it starts another
  // frame, and the reverse order would undo that.
  send2295_->setEnabled(true);
  if (tickDue_) {
    tickDue_ = false;
    if (m_bScanning) SendNext(true);
  }
}

// Adds a line to the raw log and to the view, black when the result code was 0 and red otherwise.
void CManualFramDlg::AppendLog(const QString& line, bool ok) {
  m_strLog += line;
  // A cursor of its own, so the user's selection does not decide where the text goes.
  QTextCursor c(log2307_->document());
  c.movePosition(QTextCursor::End);
  QTextCharFormat fmt;
  fmt.setFont(LogFont());
  fmt.setForeground(ok ? QColor(0, 0, 0) : QColor(255, 0, 0));
  // The log shows line ends as paragraph breaks.
  QString shown = line;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  c.insertText(shown, fmt);
  // Scrolls to the newest line, even if the user had scrolled up.
  log2307_->verticalScrollBar()->setValue(log2307_->verticalScrollBar()->maximum());
}

// Toggles the scan. Stopping does not wait for the worker: a frame under way still ends and is
// logged, and clearing tickDue_ keeps another from following it.
void CManualFramDlg::OnScanStartStop() {
  if (m_bScanning) {
    timer1_.stop();
    m_bScanning = 0;
    tickDue_ = false;
    scan2305_->setText(Pick("扫描", "Scan"));
    log2307_->setEnabled(true);
    return;
  }
  if (g_ScopeRunning.load() || g_AuxScopeRunning.load()) {
    Say(commtext::StopScopeFirst());
    return;
  }
  if (!CheckFields()) return;
  m_model.sequenceScan = sequence2296_->isChecked();
  m_model.customScan = custom2297_->isChecked();
  // A refusal leaves the dialog as it was, since the timer, the flag and the button change only
  // after it.
  const auto c = m_model.StartScan(list2304_->text());
  if (!c.ok) {
    Say(c.message);
    return;
  }
  // The first frame goes out after one full period, not at once: with 1000 it leaves a second
  // after the click.
  timer1_.start(m_model.scanPeriod);
  m_bScanning = 1;
  scan2305_->setText(Pick("停止", "Stop"));
  // A disabled log takes no mouse or key input, so its menu cannot clear it during a scan;
  // AppendLog still adds lines.
  log2307_->setEnabled(false);
}

