/*
 * Builds the IO trace page and its auto-save dialog and connects both to the page model. Control
 * signals call the view's methods, which change page_; the model answers through traceChanged and
 * stateChanged, which repaint the display and copy its state back into the controls. During that
 * copy refreshing_ is set, so that the controls' own signals do not write to the model again. The
 * profile source has to be set before a view is built, because the constructor asks for it once.
 */
#include "scope/ui/IoTraceForm.h"

#include "app/pageview/ui/FormRegistry.h"
#include "controls/CColourPicker.h"
#include "controls/DriveStarters.h"
#include "controls/base/ArtKit.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/FormStyle.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/ui/DialogRunner.h"
#include "scope/ui/IoScope.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>

namespace scope {

namespace {

// The function object is created on the first call, so it does not depend on the initialisation
// order of other statics. It stays empty until SetProfileSource fills it, which is why the view's
// constructor tests it before calling it.
std::function<platform::Profile*()>& IoProfileSource() {
  static std::function<platform::Profile*()> source;
  return source;
}

using langtext::Pick;

// The check boxes and colour pickers of the channels, OP1 .. RLY.
constexpr int kCheckIds[kIoChannels] = {1178, 1179, 1180, 1185, 1186, 1187, 1188, 1189, 1190, 1921, 1923};
// Parallel to kCheckIds and kCheckTexts: one index names the same channel in all three. The ids
// have gaps, so they cannot be computed from the channel number.
constexpr int kPickerIds[kIoChannels] = {1181, 1925, 1927, 1199, 1200, 1201, 1202, 1203, 1204, 1205, 1206};
constexpr const char* kCheckTexts[kIoChannels] = {"OP1", "OP2", "OP3", "OP4", "OP5", "OP6",
                                                  "OP7", "OP8", "D01", "D02", "RLY"};

// The toolbar buttons start at y 4 and are 30 high, so they end at 33 and leave a small gap above
// the display.
constexpr int kDisplayY = 40;

enum class IoArt { Save, Import, Print, AutoOn, AutoOff };

// The toolbar's pictures, drawn here (pure green is the transparent colour
// of the button pictures).
QImage ButtonArt(IoArt a) {
  art::Canvas canvas(QSize(22, 22), art::Ground::Key);
  QPainter& p = canvas.painter();
  const QColor ink(kit::kToolInk);
  p.setPen(QPen(ink, 1.5));
  switch (a) {
    case IoArt::Save:
      p.setBrush(QColor(120, 150, 210));
      p.drawRect(QRectF(3, 3, 16, 16));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6, 3, 10, 6));
      p.drawRect(QRectF(6, 12, 10, 7));
      break;
    case IoArt::Import: {
      p.setBrush(QColor(240, 220, 140));
      p.drawRect(QRectF(3, 10, 16, 9));
      QPainterPath arrow(QPointF(11, 2));
      arrow.lineTo(QPointF(11, 12));
      p.drawPath(arrow);
      p.drawLine(QPointF(7, 8), QPointF(11, 12));
      p.drawLine(QPointF(15, 8), QPointF(11, 12));
      break;
    }
    case IoArt::Print:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6, 2, 10, 7));
      p.setBrush(QColor(150, 150, 160));
      p.drawRect(QRectF(2, 9, 18, 8));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6, 14, 10, 6));
      break;
    // Both states share the clock face; the branch below adds a red stroke for off or a green tick
    // for on.
    case IoArt::AutoOn:
    case IoArt::AutoOff:
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(2, 2, 18, 18));
      p.drawLine(QPointF(11, 11), QPointF(11, 5));
      p.drawLine(QPointF(11, 11), QPointF(15, 13));
      if (a == IoArt::AutoOff) {
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(4, 4), QPointF(18, 18));
      } else {
        p.setPen(QPen(QColor(30, 150, 40), 2));
        p.drawLine(QPointF(13, 17), QPointF(16, 20));
        p.drawLine(QPointF(16, 20), QPointF(21, 13));
      }
      break;
  }
  return canvas.Take();
}

// Packs red into the lowest byte, then green, then blue, the form the colour pickers take; alpha
// is dropped. QColor(255, 128, 0) gives 0x0080FF.
uint32_t ColourRef(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

// Undoes ColourRef. The shift binds tighter than the mask, so 0x0080FF yields 255, 128 and 0, and
// bits above the third byte are ignored.
QColor FromColourRef(uint32_t c) { return QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF); }

}  // namespace

// ---- COPSaveDlg ----

COPSaveDlg::COPSaveDlg(IoTracePage& page, QWidget* parent) : kit::FormDialog(parent), page_(page) {
  setObjectName(QStringLiteral("COPSaveDlg"));
  setWindowTitle(Pick("保存时间设置", "Save time settings"));
  setFont(kit::FormFont());
  resize(370, 140);
  const char* texts[4] = {"10Min", "20Min", "40Min", "60Min"};
  for (int k = 0; k < 4; ++k) {
    radios_[static_cast<std::size_t>(k)] = kit::MakeRadio(this, 1192 + k, QString::fromLatin1(texts[k]));
    kit::Place(radios_[static_cast<std::size_t>(k)], QRect(20 + 85 * k, 30, 80, 24));
    // A click takes the interval at once, also when the dialog ends with Cancel.
    connect(radios_[static_cast<std::size_t>(k)], &QRadioButton::clicked, this,
            [this, k] { page_.SetAutoSaveInterval(static_cast<uint8_t>(k + 1)); });
  }
  // The radio id must lie in 1192..1195, since it becomes an array index unchecked: 1194 gives
  // index 2, the "40Min" button. setChecked emits toggled but not clicked, so preselecting does
  // not run the handler above.
  const int checked = AutoSaveRadioOf(page_.AutoSaveInterval());
  radios_[static_cast<std::size_t>(checked - 1192)]->setChecked(true);
  CButtonST* ok = kit::MakeButton(this, 1, Pick("确定", "OK"));
  CButtonST* cancel = kit::MakeButton(this, 2, Pick("取消", "Cancel"));
  kit::Place(ok, QRect(110, 90, 80, 30));
  kit::Place(cancel, QRect(210, 90, 80, 30));
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Replaces the plain OK: it stores the interval, asks for the file and tries to create it. The
// dialog ends as accepted after a successful creation, and AutoSaveOn arms the model on that
// result.
void COPSaveDlg::accept() {
  for (int k = 0; k < 4; ++k)
    if (radios_[static_cast<std::size_t>(k)]->isChecked()) page_.SetAutoSaveInterval(AutoSaveIntervalOfRadio(1192 + k));
  const QString folder = page_.StartFolder();
  // The folder goes to the model as well as into the path, so the proposed name can depend on
  // where the file will be placed.
  const QString start = QDir(folder).filePath(page_.AutoSaveName(folder));
  const QString path =
      dlg::GetSaveFileName(this, Pick("图片保存", "Picture saves as"), start, QStringLiteral("(*.iovog)"));
  // Leaving the file chooser without a name ends this whole dialog as cancelled, so auto-save is
  // not armed. The interval stored above remains.
  if (path.isEmpty()) {
    reject();
    return;
  }
  // The path and folder are set before the creation test and stay set when it fails; the next
  // attempt then replaces them.
  IoTraceAutoSavePath() = path;
  page_.RememberFolder(path);
  const IoSaveStatus s = TestCreateIoTraceFile(path);
  if (s != IoSaveStatus::Ok) {
    msg::Say(g_LanguageType.load(), IoTestCreateFailureText(s));
    return;  // the dialog stays open
  }
  QDialog::accept();
}

// ---- CIOSCIOFormView ----

void CIOSCIOFormView::SetProfileSource(std::function<platform::Profile*()> source) {
  // Affects views built after this call; earlier ones are not updated with the new source.
  IoProfileSource() = std::move(source);
}

CIOSCIOFormView::CIOSCIOFormView(uint16_t model, QWidget* parent, IoTerminalReader reader,
                                 std::function<bool()> idCheck, std::function<int64_t()> now, bool pollTimer)
    : QWidget(parent), page_(model, std::move(reader), std::move(idCheck), std::move(now), pollTimer) {
  setObjectName(QStringLiteral("CIOSCIOFormView"));
  setFont(kit::FormFont());
  if (IoProfileSource()) page_.SetProfile(IoProfileSource()());
  Build();
  // The callbacks are attached after Build because Refresh and Redraw use the control pointers
  // that Build fills in.
  page_.traceChanged = [this] { Redraw(); };
  page_.stateChanged = [this] { Refresh(); };
  // Start waits while a sequence of exchanges with the drive runs elsewhere
  // or a transfer dialog is open.
  sequenceListener_ = controls::ListenToDriveBusy([view = QPointer<CIOSCIOFormView>(this)] {
    // The listener holds a QPointer, which becomes null once the view is gone, so a call arriving
    // then does nothing.
    if (view) view->startStop_->setEnabled(view->StartStopEnabled());
  });
  Refresh();
  // The plot's buffers start out black, so the first frame has to be composed here for the empty
  // grid to show.
  display_->Present();
}

// Detaches the listener and both callbacks before closing the model, so that Close cannot call
// back into a view that is being destroyed.
CIOSCIOFormView::~CIOSCIOFormView() {
  controls::UnlistenToDriveBusy(sequenceListener_);
  page_.traceChanged = nullptr;
  page_.stateChanged = nullptr;
  page_.Close();
}

void CIOSCIOFormView::Build() {
  // Its controls stand where it places them: it scrolls in a smaller window.
  setMinimumSize(1100, 570);
  resize(1100, 570);
  // One toolbar button: member is the view's pointer to fill, tipRow the index passed to
  // page_.Caption for its tip.
  struct Tool {
    int id;
    IoArt art;
    CButtonST** member;
    int tipRow;
  };
  // The array order is the order from left to right. The tip rows follow a different order, so
  // Print stands third but takes row 4.
  const Tool tools[] = {{1182, IoArt::Save, &save_, 0},
                        {1888, IoArt::Import, &import_, 1},
                        {1890, IoArt::Print, &print_, 4},
                        {1051, IoArt::AutoOn, &autoOn_, 2},
                        {1894, IoArt::AutoOff, &autoOff_, 3}};
  // Buttons are 30 wide at a pitch of 34: x runs 4, 38, 72, 106, 140. Refresh recomputes the
  // fourth as 4 + 3 * 34, so a change of order or pitch must be made there too.
  int x = 4;
  for (const Tool& t : tools) {
    const QImage art = ButtonArt(t.art);
    // The auto-save button shows its state as a caption beside the picture.
    const kit::ImagePlace place = t.id == 1051 ? kit::ImagePlace::Left : kit::ImagePlace::Above;
    CButtonST* b = kit::MakeButton(this, t.id, QString(), art, art, place);
    kit::Place(b, QRect(x, 4, 30, 30));
    b->AttachTipText(page_.Caption(t.tipRow));
    *t.member = b;
    x += 34;
  }
  connect(save_, &QAbstractButton::clicked, this, [this] { Save(); });
  connect(import_, &QAbstractButton::clicked, this, [this] { Import(); });
  connect(print_, &QAbstractButton::clicked, this, [this] { Print(); });
  connect(autoOn_, &QAbstractButton::clicked, this, [this] { AutoSaveOn(); });
  connect(autoOff_, &QAbstractButton::clicked, this, [this] { AutoSaveOff(); });

  display_ = new CIOSCOPE(page_, this);
  display_->move(4, kDisplayY);

  // 40 + 348 + 6 puts the scroll bar at y 394, and the channel rows then start at 422.
  const int below = kDisplayY + CIOSCOPE::kSize.height() + 6;
  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName(kit::IdName(1183));
  kit::Place(scroll_, QRect(40, below, 826, 18));
  // valueChanged also fires when Refresh sets the range or value; the flag keeps those changes
  // from going back to the model as a user's scroll.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!refreshing_) page_.SetScrollPage(v);
  });

  // Channels in four columns: OP1-OP3, OP4-OP6, OP7-OP8, D01-RLY.
  const int columnOf[kIoChannels] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 3};
  const int rowOf[kIoChannels] = {0, 1, 2, 0, 1, 2, 0, 1, 0, 1, 2};
  const int top = below + 28;
  for (int c = 0; c < kIoChannels; ++c) {
    // Channel 4 (OP5) has column 1 and row 1, so its check box stands at x 140, y 452, with its
    // colour picker 62 pixels further right.
    const int cx = 10 + columnOf[c] * 130;
    const int cy = top + rowOf[c] * 30;
    QCheckBox* box = kit::MakeCheck(this, kCheckIds[c], QString::fromLatin1(kCheckTexts[c]));
    kit::Place(box, QRect(cx, cy, 60, 24));
    checks_[static_cast<std::size_t>(c)] = box;
    // toggled is emitted for changes made by code too, so the same guard is needed when Refresh
    // ticks the boxes.
    connect(box, &QCheckBox::toggled, this, [this, c](bool on) {
      if (!refreshing_) page_.SetChannelChecked(c, on);
    });
    auto* picker = new CColourPicker(this);
    picker->setObjectName(kit::IdName(kPickerIds[c]));
    kit::Place(picker, QRect(cx + 62, cy, 50, 24));
    const auto& rgb = kIoDefaultColours[static_cast<std::size_t>(c)];
    // Starts with the colours CIOSCOPE gives its traces. No signal is connected: a picked colour
    // is read from the picker at the next Start.
    picker->ApplyColour(ColourRef(QColor(rgb[0], rgb[1], rgb[2])));
    pickers_[static_cast<std::size_t>(c)] = picker;
  }

  const int fx = 560;
  QLabel* startLabel = kit::MakeLabel(this, 1114, page_.Caption(5));
  kit::Place(startLabel, QRect(fx, top + 2, 100, 22));
  kit::FitCaption(startLabel);
  startTime_ = kit::MakeEdit(this, 1184);
  startTime_->setReadOnly(true);
  kit::Place(startTime_, QRect(fx + 110, top, 110, 24));
  QLabel* periodLabel = kit::MakeLabel(this, 1115, page_.Caption(6));
  kit::Place(periodLabel, QRect(fx, top + 34, 100, 22));
  kit::FitCaption(periodLabel);
  period_ = kit::MakeEdit(this, 1191, kit::Only(kit::Chars::Digits), 4);
  kit::Place(period_, QRect(fx + 110, top + 32, 70, 24));
  // Leaving the field commits the period through eventFilter; pressing Enter commits it through
  // the connection below.
  period_->installEventFilter(this);
  QLabel* range = kit::MakeLabel(this, 1116, page_.Caption(7));
  kit::Place(range, QRect(fx + 186, top + 34, 100, 22));
  kit::FitCaption(range);
  connect(period_, &QLineEdit::returnPressed, this, [this] { page_.CommitPeriod(period_->text()); });

  // Created without a caption, since Refresh sets Start or Stop according to the model.
  startStop_ = kit::MakeButton(this, 1177, QString());
  kit::Place(startStop_, QRect(fx + 330, top + 6, 122, 44));
  connect(startStop_, &QAbstractButton::clicked, this, [this] { StartStop(); });
}

bool CIOSCIOFormView::eventFilter(QObject* watched, QEvent* e) {
  // Disabling a focused field in Refresh makes it lose the focus. The two last conditions keep
  // that from committing a period in the middle of a refresh or while the field is locked.
  if (watched == period_ && e->type() == QEvent::FocusOut && !refreshing_ && period_->isEnabled())
    page_.CommitPeriod(period_->text());
  // The event is passed on in each case, so the edit still does its own focus handling.
  return QWidget::eventFilter(watched, e);
}

// Sets the controls from the model with refreshing_ held from the first line to the last. A return
// added in between would leave the flag set, and the check boxes, scroll bar and period field
// would stop reaching the model.
void CIOSCIOFormView::Refresh() {
  refreshing_ = true;
  const bool running = page_.running();
  for (int c = 0; c < kIoChannels; ++c) {
    checks_[static_cast<std::size_t>(c)]->setChecked(page_.channelChecked(c));
    checks_[static_cast<std::size_t>(c)]->setEnabled(page_.settingsEnabled());
  }
  period_->setEnabled(page_.settingsEnabled());
  // Text being typed is kept while the field has the focus and no run is on; a running trace shows
  // the model's period regardless.
  if (!period_->hasFocus() || running) period_->setText(page_.periodText());
  startTime_->setText(page_.startTimeText());
  save_->setEnabled(page_.saveEnabled());
  for (CButtonST* b : {import_, print_, autoOn_, autoOff_}) b->setEnabled(page_.fileButtonsEnabled());
  // The caption needs both an armed auto-save and a run; otherwise it is cleared and the button
  // shrinks back to its picture.
  autoOn_->setText(page_.autoSaveArmed() && running ? page_.autoSaveButtonText() : QString());
  // A caption widens the auto-save button to hold it; the disarm button
  // follows.
  autoOn_->setGeometry(QRect(4 + 3 * 34, 4, 30, 30));
  kit::FitCaption(autoOn_);
  // right() is the last pixel inside the button, so + 5 leaves a gap of 4. At the plain width of
  // 30 that is 106 + 29 + 5 = 140, the place Build gave the disarm button.
  autoOff_->move(autoOn_->geometry().right() + 5, 4);
  startStop_->setText(running ? Pick("停止", "Stop") : Pick("开始", "Start"));
  startStop_->setEnabled(StartStopEnabled());
  const IoScrollRange r = page_.scrollRange();
  // The range comes before the value because a scroll bar cuts a value to its current range; a
  // page beyond the old maximum would otherwise be lost.
  scroll_->setRange(0, r.maximum);
  scroll_->setPageStep(1);
  scroll_->setValue(page_.scrollPage());
  // During a run the display follows the newest samples, so scrolling is locked even if the model
  // reports pages.
  scroll_->setEnabled(r.enabled && !running);
  refreshing_ = false;
}

// The click, the refresh and the busy listener share this test, so the button's look and its
// effect agree.
bool CIOSCIOFormView::StartStopEnabled() const { return page_.startStopEnabled(controls::DriveBusy(this)); }

// Runs on each trace change of the model. While a trace is running the picture alone is renewed
// and the other controls are left as they are.
void CIOSCIOFormView::Redraw() {
  display_->Present();
  // An import's scroll bar follows the new trace.
  if (!page_.running()) Refresh();
}

void CIOSCIOFormView::StartStop() {
  // The method is public, so the condition is tested here as well as through the greyed button.
  if (!StartStopEnabled()) return;
  if (page_.running()) {
    page_.Stop();
    return;
  }
  // A period the model refuses ends the start before channels, colours or the live view have been
  // touched. Stopping returns earlier and does not depend on the field's text.
  if (!page_.CommitPeriod(period_->text())) return;
  for (int c = 0; c < kIoChannels; ++c)
    page_.SetChannelChecked(c, checks_[static_cast<std::size_t>(c)]->isChecked());
  // The colours picked now are the traces' colours of this run.
  for (int c = 0; c < kIoChannels; ++c)
    display_->SetColour(c, FromColourRef(pickers_[static_cast<std::size_t>(c)]->m_crBack));
  // The order matters: Reset takes the store's count after Start as the beginning of the live
  // view, and Present then shows that state at once instead of the previous trace.
  page_.Start();
  display_->Reset();
  display_->Present();
}

void CIOSCIOFormView::Save() {
  if (!page_.saveEnabled()) return;
  const QString folder = page_.StartFolder();
  const QString start = QDir(folder).filePath(page_.SaveName(folder));
  const QString path =
      dlg::GetSaveFileName(this, Pick("图片保存", "Picture saves as"), start, QStringLiteral("(*.iovog)"));
  if (path.isEmpty()) return;
  // The folder is remembered before writing, so the next file dialog opens there whatever the
  // outcome of the save.
  page_.RememberFolder(path);
  page_.Save(path);
}

void CIOSCIOFormView::Import() {
  if (!page_.fileButtonsEnabled()) return;
  const QString path = dlg::GetOpenFileName(this, Pick("导入IO示波器图片文件", "Inport the IO trace picture file"),
                                            page_.StartFolder(),
                                            Pick("IO示波器图片文件 (*.iovog)", "IO tracepicture (*.iovog)"));
  if (path.isEmpty()) return;
  page_.RememberFolder(path);
  // The display is presented here after a successful import; a failed one does not cause a repaint
  // at this point.
  if (page_.Import(path)) display_->Present();
}

void CIOSCIOFormView::AutoSaveOn() {
  if (!page_.fileButtonsEnabled()) return;
  COPSaveDlg dialog(page_, this);
  // On acceptance the dialog has already stored the interval and the file path, so arming needs no
  // arguments. A cancelled dialog leaves the armed state as it was.
  if (dlg::Exec(dialog) == QDialog::Accepted) page_.ArmAutoSave();
}

void CIOSCIOFormView::AutoSaveOff() {
  if (!page_.fileButtonsEnabled()) return;
  page_.DisarmAutoSave();
}

bool CIOSCIOFormView::PrintTo(QPagedPaintDevice& device, const QDateTime& when) {
  return display_->PrintTo(device, when);
}

void CIOSCIOFormView::Print() {
  if (!page_.fileButtonsEnabled()) return;
  // High resolution makes the page far finer than the screen; PrintTitledFrame shrinks the layout
  // where it would not fit.
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("IO示波器"));
  QPrintDialog dialog(&printer, this);
  // The printout is a single page, so choosing a selection or a page range would have no meaning.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  // Where the system has no printer, "Print to File (PDF)" is the one way
  // to print.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dlg::Exec(dialog) != QDialog::Accepted) return;
  // The date is taken after the dialog has closed, so the stamp shows when printing began and not
  // when the dialog was opened.
  PrintTo(printer, QDateTime::currentDateTime());
}

void RegisterIoTraceForms() {
  pageview::RegisterForm(QStringLiteral("CIOSCIOFormView"), [](QWidget* parent) -> QWidget* {
    // Read when a form is created, not at registration, so the form follows the model selected at
    // that time.
    const uint16_t model = g_DeviceModelCode.load();
    // Servo drives have no such terminals: the shell's empty form.
    if (devmodel::ProductLineOf(model) != 1) return nullptr;
    return new CIOSCIOFormView(model, parent);
  });
}

}  // namespace scope
