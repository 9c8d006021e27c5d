/*
 * Builds the oscilloscope page from widgets and ties them to the page model page_, which holds the
 * state of the runs, channels and cursors. A command from a button, the mouse or a list goes to
 * page_, the Repaint value it answers goes through Apply to the plot, and Refresh copies the
 * model's state back into the controls. During a run or a capture the live_ timer draws new
 * samples; at the end the last sweep is drawn again from the sample store. The trigger dialog
 * opens in stages, after a register read and outside any wait in place. The page is registered by
 * name, so the shell can create it on demand.
 */
#include "scope/ui/ScopeForm.h"

#include "comm/core/CommTexts.h"
#include "app/pageview/ui/FormRegistry.h"
#include "pages/engine/ui/FormBinder.h"
#include "controls/base/ArtKit.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "platform/MessageService.h"
#include "platform/UiWait.h"
#include "platform/ui/DialogRunner.h"
#include "scope/core/ScopeTexts.h"
#include "scope/ui/CSOSCSetDlg.h"
#include "scope/ui/ScopePlot.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <memory>

namespace scope {

namespace {

// The function-local static is built on the first call, so the source can be set from any start-up
// code regardless of the order in which globals are initialised. All pages share this one source.
std::function<platform::Profile*()>& OscProfileSource() {
  static std::function<platform::Profile*()> source;
  return source;
}

// The page is laid out in fixed pixels from these origins; the channel panel starts 12 pixels
// right of the plot, so a change here moves everything below and beside it.
constexpr int kPlotX = 10, kPlotY = 40;
constexpr int kPanelX = kPlotX + kPlotWidth + 12;

// The held buttons and the three of the channel, scale and cursor commands.
constexpr int kHeldButtons[] = {1892, 1893, 1900, 1897, 1912, 1913};

// Names the pictures ToolArt can draw; the tools table in Build pairs each with a control id.
enum class OscArt { Save, Import, Export, Picture, ZoomIn, ZoomOut, Up, Down, Left, Right, Switch, Plus, Minus, Cursor };

// The toolbar's pictures, drawn here (pure green is the transparent colour
// of the button pictures).
QImage ToolArt(OscArt a) {
  art::Canvas canvas(QSize(24, 24), art::Ground::Key);
  QPainter& p = canvas.painter();
  const QColor ink(kit::kToolInk);
  p.setPen(QPen(ink, 2));
  // Fills a solid triangle in the ink colour; the arrow pictures and the arrowheads of Import,
  // Export and Switch use it.
  auto triangle = [&p, &ink](QPointF a1, QPointF a2, QPointF a3) { p.fillPath(art::Outline({a1, a2, a3}), ink); };
  // The magnifier of both zoom pictures: circle, handle and the minus bar, with the upright stroke
  // added only for plus.
  auto lens = [&p](bool plus) {
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(14, 14), QPointF(21, 21));
    p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
    if (plus) p.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
  };
  switch (a) {
    case OscArt::Save:
      p.drawRect(QRectF(4, 4, 16, 16));
      p.fillRect(QRectF(8, 4, 8, 6), ink);
      break;
    case OscArt::Import:
      p.drawRect(QRectF(4, 12, 16, 8));
      p.drawLine(QPointF(12, 2), QPointF(12, 12));
      triangle({8, 9}, {16, 9}, {12, 14});
      break;
    case OscArt::Export:
      p.drawRect(QRectF(4, 12, 16, 8));
      p.drawLine(QPointF(12, 14), QPointF(12, 5));
      triangle({8, 7}, {16, 7}, {12, 2});
      break;
    case OscArt::Picture:
      p.drawRect(QRectF(3, 7, 18, 13));
      p.drawEllipse(QRectF(8, 9, 8, 8));
      p.fillRect(QRectF(7, 4, 6, 3), ink);
      break;
    case OscArt::ZoomIn: lens(true); break;
    case OscArt::ZoomOut: lens(false); break;
    case OscArt::Up: triangle({12, 4}, {20, 18}, {4, 18}); break;
    case OscArt::Down: triangle({4, 6}, {20, 6}, {12, 20}); break;
    case OscArt::Left: triangle({4, 12}, {18, 4}, {18, 20}); break;
    case OscArt::Right: triangle({20, 12}, {6, 4}, {6, 20}); break;
    case OscArt::Switch:
      p.drawEllipse(QRectF(4, 4, 16, 16));
      triangle({15, 2}, {21, 6}, {15, 9});
      break;
    case OscArt::Plus:
      p.drawLine(QPointF(12, 4), QPointF(12, 20));
      p.drawLine(QPointF(4, 12), QPointF(20, 12));
      break;
    case OscArt::Minus: p.drawLine(QPointF(4, 12), QPointF(20, 12)); break;
    case OscArt::Cursor:
      // The thin dotted pen replaces the two-pixel one for this picture only, since each call
      // paints on a canvas of its own.
      p.setPen(QPen(ink, 1, Qt::DotLine));
      p.drawLine(QPointF(8, 2), QPointF(8, 22));
      p.drawLine(QPointF(2, 15), QPointF(22, 15));
      break;
  }
  return canvas.Take();
}

using langtext::Pick;

}  // namespace

// The constructor asks the source once, so a source set later reaches only pages created after it.
void CIOSCFormView::SetProfileSource(std::function<platform::Profile*()> source) { OscProfileSource() = std::move(source); }

// The order matters: the profile is handed over before Open, Build asks the opened model for
// captions and objects, and Refresh and the first drawing need the widgets Build makes. ops is
// kept here as well as in the model because the trigger read uses it directly.
CIOSCFormView::CIOSCFormView(uint16_t model, QWidget* parent, comm::IRegisterLink* ops, comm::IRegisterLink* stream,
                             PollClock* clock)
    : QWidget(parent), page_(model, TheSampleStore(), ops, stream, clock), ops_(ops) {
  setObjectName(QStringLiteral("CIOSCFormView"));
  setFont(kit::FormFont());
  // Calling an empty std::function throws, so without a source the model is left without this
  // call.
  if (OscProfileSource()) page_.SetProfile(OscProfileSource()());
  page_.Open();
  Build();
  // 40 ms gives up to 25 drawings a second. The timer is only set up here; RunPressed and
  // CapturePressed start it.
  live_.setInterval(40);
  connect(&live_, &QTimer::timeout, this, [this] {
    plot_->SetDisplay(page_.Display());
    plot_->DrawNew();
  });
  // While a button stays down its command repeats about three times a second. The first step has
  // already been made by HeldDown, so a short click gives just that one.
  held_.setInterval(300);
  connect(&held_, &QTimer::timeout, this, [this] {
    if (heldButton_ != 0) Apply(page_.HeldRepeat(heldButton_));
  });
  Refresh();
  plot_->SetDisplay(page_.Display());
  plot_->Redraw();
}

CIOSCFormView::~CIOSCFormView() {
  // Set first, so that a trigger read or a pending dialog event that completes from here on
  // returns without touching the page. The timers stop before the model is closed because their
  // handlers use it.
  closing_ = true;
  triggerRead_.Abandon();
  live_.stop();
  held_.stop();
  page_.Close();
}

// Called once by the constructor. It creates the controls, wires them and places them; texts,
// visibility and enabled states that depend on the model are settled afterwards by Refresh.
void CIOSCFormView::Build() {
  // A first size only; it is replaced below once the width of the channel lists is known.
  resize(kPanelX + 300, kPlotY + kPlotHeight + 110);
  plot_ = new ScopePlot(this);
  plot_->move(kPlotX, kPlotY);
  plot_->SetStore(&TheSampleStore());

  // The toolbar above the plot.
  struct Tool {
    // The control id, also the key under which the button is kept in controls_.
    int id;
    OscArt art;
  };
  // The table's order is the order on screen from left to right.
  const Tool tools[] = {{1048, OscArt::Save},    {1049, OscArt::Import}, {1050, OscArt::Export}, {1895, OscArt::Picture},
                        {1892, OscArt::ZoomIn},  {1893, OscArt::ZoomOut}, {1900, OscArt::Up},    {1897, OscArt::Down},
                        {1912, OscArt::Left},    {1913, OscArt::Right},  {2308, OscArt::Switch}, {1908, OscArt::Plus},
                        {1909, OscArt::Minus},   {1889, OscArt::Cursor}};
  int x = kPlotX;
  for (const Tool& t : tools) {
    const QImage art = ToolArt(t.art);
    CButtonST* b = kit::MakeButton(this, t.id, QString(), art, art, kit::ImagePlace::Above);
    kit::Place(b, QRect(x, 6, 32, 30));
    controls_[t.id] = b;
    // Buttons are 32 wide, so a step of 34 leaves 2 pixels between them and 44 leaves 12, which
    // sets off a group. The first four stand at x = 10, 44, 78 and 112, and the fifth at 156.
    x += t.id == 1895 || t.id == 1913 ? 44 : 34;
  }
  // Tooltips: rows 0..9, and four fixed texts.
  const int tipIds[] = {1048, 1049, 1892, 1893, 1900, 1897, 1889, 1895, 1908, 1909};
  // Row i belongs to the i-th id of tipIds, so the two orders must stay in step. The casts here
  // and below hold because the loop above stored a CButtonST under each of these ids.
  for (int i = 0; i < 10; ++i) static_cast<CButtonST*>(controls_[tipIds[i]])->AttachTipText(page_.CaptionRow(i));
  static_cast<CButtonST*>(controls_[1912])->AttachTipText(Pick("左移", "Shift Left"));
  static_cast<CButtonST*>(controls_[1913])->AttachTipText(Pick("右移", "Shift Right"));
  static_cast<CButtonST*>(controls_[2308])->AttachTipText(Pick("通道选中切换", "Channel select switch"));
  static_cast<CButtonST*>(controls_[1050])->AttachTipText(Pick("波形数据导出", "Waveform data export"));

  connect(static_cast<CButtonST*>(controls_[1048]), &QAbstractButton::clicked, this, [this] { SaveWaveform(); });
  connect(static_cast<CButtonST*>(controls_[1049]), &QAbstractButton::clicked, this, [this] { ImportWaveform(); });
  connect(static_cast<CButtonST*>(controls_[1050]), &QAbstractButton::clicked, this, [this] { ExportData(); });
  connect(static_cast<CButtonST*>(controls_[1895]), &QAbstractButton::clicked, this, [this] { Screenshot(); });
  connect(static_cast<CButtonST*>(controls_[2308]), &QAbstractButton::clicked, this, [this] { Apply(page_.ChannelSwitch()); });
  connect(static_cast<CButtonST*>(controls_[1908]), &QAbstractButton::clicked, this, [this] { Apply(page_.ScaleStep(1)); });
  connect(static_cast<CButtonST*>(controls_[1909]), &QAbstractButton::clicked, this, [this] { Apply(page_.ScaleStep(-1)); });
  connect(static_cast<CButtonST*>(controls_[1889]), &QAbstractButton::clicked, this, [this] { Apply(page_.ToggleCursors()); });
  // These buttons act on pressed and released instead of clicked, because their command starts at
  // the press and repeats until the release.
  for (int id : kHeldButtons) {
    auto* b = static_cast<CButtonST*>(controls_[id]);
    connect(b, &QAbstractButton::pressed, this, [this, id] { HeldDown(id); });
    connect(b, &QAbstractButton::released, this, [this] { HeldUp(); });
  }

  // The plot's mouse.
  connect(plot_, &RasterPlot::pressed, this, [this](QPoint at, Qt::MouseButton b) {
    if (b == Qt::LeftButton) Apply(page_.LeftPress(at.x(), at.y()));
    if (b == Qt::MiddleButton) page_.MiddlePress();
  });
  // Moves are passed on whether or not a button is held; the model knows from the press and
  // release calls what a move means, and answers None when nothing has to be painted.
  connect(plot_, &RasterPlot::moved, this, [this](QPoint at, Qt::MouseButtons) { Apply(page_.MouseMove(at.x(), at.y())); });
  connect(plot_, &RasterPlot::released, this, [this](QPoint, Qt::MouseButton b) {
    if (b == Qt::LeftButton) page_.LeftRelease();
    if (b == Qt::MiddleButton) page_.MiddleRelease();
    if (runButton_) runButton_->setFocus(Qt::OtherFocusReason);
  });
  connect(plot_, &RasterPlot::wheeled, this, [this](QPoint, int delta) {
    // Wheel reports the repaint through its reference argument, so r starts as None and Apply does
    // nothing unless the model sets it.
    Repaint r = Repaint::None;
    page_.Wheel(delta, r);
    Apply(r);
  });

  // Below the plot: the sweep bar, the time gain and the start time.
  const int below = kPlotY + kPlotHeight;
  sweeps_ = new QScrollBar(Qt::Horizontal, this);
  sweeps_->setObjectName(kit::IdName(1173));
  kit::Place(sweeps_, QRect(kPlotX, below + 4, kPlotWidth, 16));
  // actionTriggered tells a line step from a page step or a drag, which a plain change of value
  // would not.
  connect(sweeps_, &QScrollBar::actionTriggered, this, [this](int action) {
    if (refreshing_) return;
    SweepBarAction a = SweepBarAction::End;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: a = SweepBarAction::LineRight; break;
      case QAbstractSlider::SliderSingleStepSub: a = SweepBarAction::LineLeft; break;
      case QAbstractSlider::SliderPageStepAdd: a = SweepBarAction::PageRight; break;
      case QAbstractSlider::SliderPageStepSub: a = SweepBarAction::PageLeft; break;
      case QAbstractSlider::SliderToMinimum: a = SweepBarAction::Left; break;
      case QAbstractSlider::SliderToMaximum: a = SweepBarAction::Right; break;
      case QAbstractSlider::SliderMove: a = SweepBarAction::Thumb; break;
      default: return;
    }
    // Qt has already moved sliderPosition when this signal comes, but has not yet taken it over as
    // the value, so the position is read now and carried along.
    const int thumb = sweeps_->sliderPosition();
    // Deferred to the next event so that the scroll bar finishes its own step first; Refresh then
    // sets the bar to the page the model really chose. With this as context the call is dropped if
    // the form is gone by then.
    QTimer::singleShot(0, this, [this, a, thumb] {
      Apply(page_.SweepBar(a, thumb));
      Refresh();
    });
  });

  QLabel* gainLabel = kit::MakeLabel(this, 1119, QString());
  kit::Place(gainLabel, QRect(kPlotX, below + 30, 70, 20));
  gain_ = new QSlider(Qt::Horizontal, this);
  gain_->setObjectName(kit::IdName(1174));
  // The slider's value is an index into the time gains, not the gain itself: position 2 stands for
  // the text "50".
  gain_->setRange(0, kTimeGainCount - 1);
  gain_->setTickPosition(QSlider::TicksBelow);
  gain_->setTickInterval(1);
  gain_->setPageStep(1);
  gain_->installEventFilter(this);  // the slider never moves by the wheel
  kit::Place(gain_, QRect(kPlotX + 90, below + 26, 240, 26));
  // One text for each slider position; kTimeGainCount must not exceed the number of texts, or the
  // loop reads past the table.
  const char* gainTexts[] = {"10", "25", "50", "100", "250", "500", "1000"};
  for (int i = 0; i < kTimeGainCount; ++i) {
    QLabel* t = kit::MakeLabel(this, 0, QString::fromLatin1(gainTexts[i]));
    t->setAlignment(Qt::AlignHCenter);
    // Label i is 32 wide and starts at 92 + 37·i, so its centre is at 108 + 37·i: 108 under the
    // first stop and 330 under the seventh, within the slider's span of 100 to 340.
    kit::Place(t, QRect(kPlotX + 90 + 4 + i * 37 - 12, below + 50, 32, 20));
  }
  connect(gain_, &QSlider::valueChanged, this, [this](int v) {
    // Refresh sets the slider too, and valueChanged does not tell that from the user; the flag
    // keeps it from becoming a command.
    if (refreshing_) return;
    Apply(page_.SetTimeGain(v));
    Refresh();
  });
  QLabel* startLabel = kit::MakeLabel(this, 1120, QString());
  kit::Place(startLabel, QRect(kPlotX + 370, below + 30, 70, 20));
  startEdit_ = kit::MakeEdit(this, 1172);
  startEdit_->setReadOnly(true);
  kit::Place(startEdit_, QRect(kPlotX + 450, below + 28, 180, 22));

  // The channel panel at the right.
  const QColor channelColours[] = {QColor(255, 0, 0), QColor(237, 193, 18), QColor(0, 0, 255), QColor(255, 0, 255)};
  // Like the colours, indexed by channel − 1; both tables need an entry for each of the kChannels
  // channels.
  const int checkIds[] = {1907, 1911, 1915, 1917};
  // The channel lists as wide as their longest object, 200 pixels at least;
  // the panel's right edge follows them.
  const QStringList objects = page_.ObjectItems();
  // The width is the largest any channel's list asks for, so that the four lists line up.
  int listWidth = 200;
  for (int k = 1; k <= kChannels; ++k) {
    // A throwaway list is filled just to be measured; it is deleted at the end of each pass, which
    // also takes it off the form.
    const std::unique_ptr<CWEComboBox> probe(kit::MakeCombo(this, 0, objects, page_.Object(k)));
    listWidth = std::max(listWidth, probe->WholeEntryWidth());
  }
  const int panelRight = kPanelX + 86 + listWidth;
  // Its controls stand where it places them: it scrolls in a smaller window.
  setMinimumSize(panelRight + 14, kPlotY + kPlotHeight + 110);
  // With the smallest list width of 200 this gives kPanelX + 86 + 200 + 14, the same kPanelX + 300
  // as the first size; longer objects widen the page.
  resize(minimumSize());
  for (int k = 1; k <= kChannels; ++k) {
    // Channels count from 1 in the model and from 0 in the arrays here. Rows are 34 pixels apart:
    // channel 3 stands at 40 + 4 + 68 = 112.
    const int y = kPlotY + 4 + 34 * (k - 1);
    QCheckBox* c = kit::MakeCheck(this, checkIds[k - 1]);
    kit::Place(c, QRect(kPanelX, y + 2, 18, 18));
    checks_[static_cast<std::size_t>(k - 1)] = c;
    connect(c, &QCheckBox::toggled, this, [this, k](bool on) {
      if (!refreshing_) Apply(page_.ShowChannel(k, on));
    });
    QLabel* name = kit::MakeLabel(this, 1114 + k - 1, QString(), channelColours[k - 1]);
    kit::Place(name, QRect(kPanelX + 22, y + 2, 60, 20));
    CWEComboBox* combo = kit::MakeCombo(this, 1162 + k - 1);
    kit::Place(combo, QRect(kPanelX + 86, y, listWidth, 24));
    objectCombos_[static_cast<std::size_t>(k - 1)] = combo;
    // Qt sends activated only for a choice by the user, not when the index is set in code, so no
    // check of refreshing_ is needed here.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, k](int i) {
      Apply(page_.ChannelObject(k, i));
      Refresh();
      if (runButton_) runButton_->setFocus(Qt::OtherFocusReason);
    });
  }
  // The fifth row of the panel, right under the four channels.
  const int speedY = kPlotY + 4 + 34 * 4;
  speedLabel_ = kit::MakeLabel(this, 1129, page_.SpeedUnitLabel());
  speedCombo_ = kit::MakeCombo(this, 1170, page_.SpeedUnitItems(), 0);
  // As wide as its longest unit ("0: 0.1rpm"), its right edge with the
  // channel lists'.
  const int speedWidth = std::max(100, speedCombo_->WholeEntryWidth());
  kit::Place(speedCombo_, QRect(panelRight - speedWidth, speedY, speedWidth, 24));
  kit::Place(speedLabel_, QRect(kPanelX, speedY + 2, panelRight - kPanelX - speedWidth - 6, 20));
  connect(speedCombo_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { page_.SetSpeedUnit(i); });

  const int modeY = speedY + 36;
  captureRadio_ = kit::MakeRadio(this, 1085, page_.ModeText(true));
  kit::Place(captureRadio_, QRect(kPanelX, modeY, 140, 22));
  realTimeRadio_ = kit::MakeRadio(this, 1086, page_.ModeText(false));
  kit::Place(realTimeRadio_, QRect(kPanelX + 146, modeY, 140, 22));
  // A change of mode toggles both radio buttons, one off and one on. Only the one going on acts,
  // so the mode is set once; changes made by Refresh are skipped.
  connect(captureRadio_, &QRadioButton::toggled, this, [this](bool on) {
    if (refreshing_ || !on) return;
    page_.SetCaptureMode(true);
    // The mode decides which controls show, so they are brought up to date before the plot is
    // drawn in the new mode.
    Refresh();
    Apply(Repaint::Redraw);
  });
  connect(realTimeRadio_, &QRadioButton::toggled, this, [this](bool on) {
    if (refreshing_ || !on) return;
    page_.SetCaptureMode(false);
    Refresh();
    Apply(Repaint::Redraw);
  });

  const int periodY = modeY + 36;
  QLabel* periodLabel = kit::MakeLabel(this, 1118, QString());
  kit::Place(periodLabel, QRect(kPanelX, periodY + 2, 100, 20));
  periodEdit_ = kit::MakeEdit(this, 1169, kit::WithShortcuts(kit::Chars::Digits), 3);
  kit::Place(periodEdit_, QRect(kPanelX + 106, periodY, 60, 24));
  QLabel* ms = kit::MakeLabel(this, 1130, QStringLiteral("ms"));
  kit::Place(ms, QRect(kPanelX + 172, periodY + 2, 30, 20));

  runButton_ = kit::MakeButton(this, 1171, Pick("运行", "Run"));
  kit::Place(runButton_, QRect(kPanelX, periodY + 40, 100, 34));
  connect(runButton_, &QAbstractButton::clicked, this, [this] { RunPressed(); });

  // Capture mode: the trigger settings, the two capture commands and the
  // status line.
  triggerButton_ = kit::MakeButton(this, 1045, Pick("触发设置", "Trigger Setting"));
  // The capture buttons stand in the same place as the period edit and the run button. Refresh
  // shows only one of the two sets at a time, and that must stay so or they overlap.
  kit::Place(triggerButton_, QRect(kPanelX, periodY, 120, 34));
  connect(triggerButton_, &QAbstractButton::clicked, this, [this] { TriggerSettings(); });
  singleButton_ = kit::MakeButton(this, 1022, Pick("单次采样", "Unitary Sampl."));
  kit::Place(singleButton_, QRect(kPanelX, periodY + 40, 120, 34));
  connect(singleButton_, &QAbstractButton::clicked, this, [this] { CapturePressed(CaptureKind::Single); });
  continuousButton_ = kit::MakeButton(this, 1021, Pick("连续采样", "Contin. Sampl."));
  kit::Place(continuousButton_, QRect(kPanelX + 130, periodY + 40, 120, 34));
  connect(continuousButton_, &QAbstractButton::clicked, this, [this] { CapturePressed(CaptureKind::Continuous); });
  statusLine_ = kit::MakeLabel(this, 1891, QString());
  kit::Place(statusLine_, QRect(kPanelX, periodY + 84, 290, 20));

  // Captions and the period edit come from the page model's form part.
  binder_ = new pagesui::FormBinder(this, page_.form());
  // Bound only now because the binder can find just the controls that already exist; a control
  // with a caption of the model has to be created above this point.
  binder_->BindFound();
  binder_->Refresh();
  for (int k = 0; k < kChannels; ++k)
    kit::SetTextColour(static_cast<QLabel*>(kit::FindControl(this, 1114 + k)), channelColours[k]);
  periodEdit_->setToolTip(page_.CaptionRow(15));
  for (int id : {1114, 1115, 1116, 1117, 1118, 1119, 1120, 1129, 1130})
    if (auto* l = kit::FindAs<QLabel>(this, id)) kit::FitCaption(l);
  // Fitted last, when the buttons have their texts and places.
  for (QWidget* w : {static_cast<QWidget*>(captureRadio_), static_cast<QWidget*>(realTimeRadio_),
                     static_cast<QWidget*>(runButton_), static_cast<QWidget*>(singleButton_),
                     static_cast<QWidget*>(continuousButton_)})
    kit::FitCaption(w);
}

// Copies the model's state into the controls and never the other way. refreshing_ is set for the
// whole pass because setChecked and setValue send the same signals as the user. It is a plain flag
// cleared at the end: an early return would leave the page deaf to those controls.
void CIOSCFormView::Refresh() {
  refreshing_ = true;
  const bool running = page_.running();
  const bool capture = page_.captureMode();
  const QStringList items = page_.ObjectItems();
  for (int k = 1; k <= kChannels; ++k) {
    CWEComboBox* c = objectCombos_[static_cast<std::size_t>(k - 1)];
    kit::FillCombo(c, items, page_.Object(k));
    c->setEnabled(!running);
    QCheckBox* check = checks_[static_cast<std::size_t>(k - 1)];
    check->setChecked(page_.Shown(k));
    check->setVisible(!running);
  }
  // Capture mode hides channel 4 and the real-time controls.
  for (QWidget* w : {kit::FindControl(this, 1117), static_cast<QWidget*>(objectCombos_[3]),
                     static_cast<QWidget*>(checks_[3])})
    if (w) w->setVisible(!capture && (w != checks_[3] || !running));
  for (int id : {1118, 1169, 1130, 1171})
    if (QWidget* w = kit::FindControl(this, id)) w->setVisible(!capture);
  // A model without a mode choice shows no capture buttons even if it reports capture mode.
  const bool captureControls = capture && page_.hasModeChoice();
  triggerButton_->setVisible(captureControls);
  // The same three conditions as the guard in TriggerSettings; keep the two alike.
  triggerButton_->setEnabled(!running && !triggerRead_.Running() && !dialogPending_);
  // While a capture runs its button reads Stop and the other is greyed; a
  // stopped capture that still writes its end takes a new start (which
  // waits for it).
  const bool capturing = page_.capturing();
  const std::pair<CButtonST*, CaptureKind> captureButtons[] = {{singleButton_, CaptureKind::Single},
                                                               {continuousButton_, CaptureKind::Continuous}};
  for (const auto& [button, kind] : captureButtons) {
    button->setVisible(captureControls);
    const bool own = capturing && page_.captureKind() == kind;
    button->setText(own ? Pick("停止", "Stop")
                        : kind == CaptureKind::Single ? Pick("单次采样", "Unitary Sampl.")
                                                      : Pick("连续采样", "Contin. Sampl."));
    button->setEnabled(!capturing || own);
  }
  statusLine_->setVisible(captureControls);
  statusLine_->setText(page_.StatusText());
  speedLabel_->setVisible(page_.SpeedUnitVisible() && !running);
  speedCombo_->setVisible(page_.SpeedUnitVisible() && !running);
  speedCombo_->setCurrentIndex(page_.speedUnit());
  captureRadio_->setVisible(page_.hasModeChoice());
  realTimeRadio_->setVisible(page_.hasModeChoice());
  captureRadio_->setChecked(capture);
  realTimeRadio_->setChecked(!capture);
  captureRadio_->setEnabled(!running);
  realTimeRadio_->setEnabled(!running);
  // Family 200 streams at a fixed period.
  periodEdit_->setEnabled(!running && page_.family() != Family::Drive200);
  periodEdit_->setText(page_.PeriodText());
  startEdit_->setText(page_.StartTimeText());
  runButton_->setText(running ? Pick("停止", "Stop") : Pick("运行", "Run"));
  runButton_->setEnabled(page_.CanRun());
  kit::FitCaption(runButton_);
  // Zoom and left/right go away during a run, while up and down, also held buttons, remain.
  for (int id : {1892, 1893, 1912, 1913})
    if (QWidget* w = kit::FindControl(this, id)) w->setVisible(!running);
  gain_->setValue(page_.timeGainIndex());
  gain_->setEnabled(!running);
  // The range is set before the value, because Qt clamps a value to the current range. Without
  // sweeps to page through, the bar gets a plain 0 to 100 with the thumb at 0 and is disabled.
  sweeps_->setRange(0, page_.sweepBarEnabled() ? page_.lastSweep() : 100);
  sweeps_->setPageStep(1);
  sweeps_->setValue(page_.sweepBarEnabled() ? page_.page() : 0);
  sweeps_->setEnabled(page_.sweepBarEnabled() && !running);
  // Save, import and export wait for the end of the run; the screenshot button stays usable.
  for (int id : {1048, 1049, 1050})
    if (QWidget* w = kit::FindControl(this, id)) w->setEnabled(!running);
  refreshing_ = false;
}

// The one way from a model command to the screen. The new display settings go to the plot first,
// then a full redraw is made only when nothing runs; during a run a Redraw request becomes a
// Present, and the samples themselves are left to the live drawing.
void CIOSCFormView::Apply(Repaint r) {
  if (r == Repaint::None) return;
  plot_->SetDisplay(page_.Display());
  if (r == Repaint::Redraw && !page_.running()) plot_->Redraw();
  else plot_->Present();
}

void CIOSCFormView::RunPressed() {
  // The edit's text goes to the model first (the start checks it).
  binder_->ReadTexts();
  // Taken before RunButton, which changes the state: it tells a start from a stop.
  const bool wasRunning = page_.running();
  if (!page_.RunButton([this] { RunEnded(); })) return;
  // Only a start prepares the live drawing, with BeginLive before the first frame and the timer.
  // After a stop the timer goes on until RunEnded, so samples that still arrive are drawn.
  if (!wasRunning) {
    plot_->SetDisplay(page_.Display());
    plot_->BeginLive();
    plot_->Present();
    live_.start();
  }
  Refresh();
}

// The model's callback for the end of a run. The timer stops first, so no live drawing mixes with
// the redraw, and Refresh releases the controls.
void CIOSCFormView::RunEnded() {
  live_.stop();
  Refresh();
  // The last sweep from the store.
  plot_->SetDisplay(page_.Display());
  plot_->Redraw();
}

// Blocks until both the run and the capture have finished; joining does not ask either of them to
// stop.
void CIOSCFormView::WaitForRun() {
  page_.run().Join();
  page_.capture().Join();
}

// One handler for start and stop of both kinds: the model decides by its state what the press
// means. A refused command still refreshes, so the buttons show the model's state again.
void CIOSCFormView::CapturePressed(CaptureKind kind) {
  const bool wasCapturing = page_.capturing();
  if (!page_.CaptureCommand(kind, [this](CaptureStatus s) { CaptureChanged(s); })) {
    Refresh();
    return;
  }
  // As with a run, only a press made while nothing was being captured sets up the live drawing.
  if (!wasCapturing) {
    plot_->SetDisplay(page_.Display());
    plot_->BeginLive();
    plot_->Present();
    live_.start();
  }
  Refresh();
}

// Called by the model at each change of the capture. Whether it has really ended is read from
// page_.running() and not from the status, since a stopped capture can still be running while it
// writes its end.
void CIOSCFormView::CaptureChanged(CaptureStatus s) {
  if (!page_.running()) {
    // The capture ended: its last sweep from the store.
    live_.stop();
    Refresh();
    plot_->SetDisplay(page_.Display());
    plot_->Redraw();
    return;
  }
  // A capture reached the store: on screen at once.
  if (s == CaptureStatus::Drawn) {
    // Drawn here instead of waiting up to 40 ms for the next timer tick.
    plot_->SetDisplay(page_.Display());
    plot_->DrawNew();
  }
  if (statusLine_) statusLine_->setText(page_.StatusText());
  // Stopped but still running: the buttons have to change now, so that a new start can be given
  // before the end is written.
  if (s == CaptureStatus::Stopped) Refresh();
}

// Returns null when the model allows no cursor menu; otherwise the caller owns the menu. The
// actions carry their command numbers as object names, by which they can be looked up.
std::unique_ptr<QMenu> CIOSCFormView::MakeCursorMenu() {
  if (!page_.ContextMenuAllowed()) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  QAction* amplitude = menu->addAction(Pick("幅值光标", "Amplitude Cursor"));
  amplitude->setObjectName(QStringLiteral("33029"));
  connect(amplitude, &QAction::triggered, this, [this] { Apply(page_.AmplitudeCursorCommand()); });
  QAction* time = menu->addAction(Pick("时间光标", "Time Cursor"));
  time->setObjectName(QStringLiteral("33030"));
  connect(time, &QAction::triggered, this, [this] { Apply(page_.TimeCursorCommand()); });
  return menu;
}

void CIOSCFormView::contextMenuEvent(QContextMenuEvent* e) {
  // exec returns after the choice was made and its command carried out, so the menu may be deleted
  // right afterwards.
  if (auto menu = MakeCursorMenu()) menu->exec(e->globalPos());
}

// Makes the first step at once through HeldPress and starts the repeat only if the model accepted
// the press, so a refused button never gets into heldButton_.
void CIOSCFormView::HeldDown(int button) {
  Repaint r = Repaint::None;
  if (!page_.HeldPress(button, r)) {
    // The message box took the press: the button is not held any more.
    if (auto* b = qobject_cast<QAbstractButton*>(kit::FindControl(this, button))) b->setDown(false);
    return;
  }
  Apply(r);
  heldButton_ = button;
  held_.start();
}

// Zero means no button is held; the timer's handler checks it as well, so nothing repeats after
// the release.
void CIOSCFormView::HeldUp() {
  held_.stop();
  heldButton_ = 0;
}

bool CIOSCFormView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == gain_ && e->type() == QEvent::Wheel) return true;
  return QWidget::eventFilter(watched, e);
}

// Asks for a file and returns its path, or an empty string when the user cancels, which callers
// must check. For saving, the dialog starts at a proposed name in the remembered folder, for
// opening at the folder alone. The folder is remembered only for a path that was chosen.
QString CIOSCFormView::ChosenPath(FileKind kind, bool save) {
  const QString folder = page_.StartFolder();
  const QString start = save ? QDir(folder).filePath(page_.DefaultFileName(kind, folder)) : folder;
  const QString title = page_.FileTitle(kind, save);
  const QString filter = page_.FileFilter(kind, save);
  QString path = save ? dlg::GetSaveFileName(this, title, start, filter) : dlg::GetOpenFileName(this, title, start, filter);
  if (path.isEmpty()) return path;
  page_.RememberFolder(path);
  return path;
}

// Waits for both stages of TriggerSettings: the read, then the opening that is still pending.
// Events must be processed meanwhile, since the opening is itself an event. If the dialog opens
// from this loop, the call returns after it has closed.
void CIOSCFormView::WaitForTriggerRead() {
  triggerRead_.Join();
  // Not a wait in place: the dialog opens only outside one.
  while (dialogPending_) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void CIOSCFormView::TriggerSettings() {
  // A second call is ignored at any stage: during a run, during the read, and between the read and
  // the opening.
  if (page_.running() || triggerRead_.Running() || dialogPending_) return;
  // An inverter reads its F153 in the dialog: it needs the drive.
  if (g_ProductLine.load() == 1 && g_DriveConnected.load() == 0) {
    msg::Say(g_LanguageType.load(), ScopeText(commtext::kConnectDrive));
    return;
  }
  // The read runs while the page stays usable, and the rest follows in the completion. f153 is
  // optional and is handed to the dialog as it came, with or without a value.
  CSOSCSetDlg::ReadBeforeOpening(triggerRead_, ops_, [this](std::optional<uint16_t> f153) {
    if (closing_) return;
    Refresh();
    // The dialog opens as an event of its own, never inside a wait in
    // place (another page's closing join may be serving this completion).
    dialogPending_ = true;
    platform::WhenNotServing(this, [this, f153] {
      // Cleared before the check below, so that WaitForTriggerRead comes to an end even when no
      // dialog opens.
      dialogPending_ = false;
      // The page or the program is ending: its read was abandoned, no
      // dialog opens.
      if (closing_ || drive::DriveSequence::Instance().LeaveRequested()) return;
      CSOSCSetDlg dialog(this, f153);
      dlg::Exec(dialog);
      // The capture commands act once the dialog has been through.
      page_.TriggerDialogClosed();
      Refresh();
    });
  });
  // Runs right after the read was started and greys the trigger button for its duration.
  Refresh();
}

void CIOSCFormView::SaveWaveform() {
  if (!page_.saveAllowed()) return;
  const QString path = ChosenPath(FileKind::Waveform, true);
  if (path.isEmpty()) return;
  page_.SaveWaveform(path);
}

// Importing replaces what the plot shows, so it is refused during a run. Only a successful import
// reaches the controls and the plot; a cancelled dialog or a failed import leaves both as they
// are.
void CIOSCFormView::ImportWaveform() {
  if (page_.running()) return;
  const QString path = ChosenPath(FileKind::Waveform, false);
  if (path.isEmpty() || !page_.ImportWaveform(path)) return;
  Refresh();
  plot_->SetDisplay(page_.Display());
  plot_->Redraw();
}

void CIOSCFormView::ExportData() {
  if (!page_.saveAllowed()) return;
  const QString path = ChosenPath(FileKind::Sheet, true);
  if (path.isEmpty()) return;
  page_.ExportSheet(path);
}

// Saves the last frame presented, so unlike the other file commands it needs no stored waveform
// and also works during a run.
void CIOSCFormView::Screenshot() {
  const QString path = ChosenPath(FileKind::Picture, true);
  if (path.isEmpty()) return;
  const bool existed = QFileInfo::exists(path);
  // An old file is removed first; if that fails, for example because another program holds it
  // open, the user is told and nothing is written.
  if (existed && !QFile::remove(path)) {
    msg::Say(g_LanguageType.load(), commtext::kFileNotReplaced.Zh(), commtext::kFileNotReplaced.En());
    return;
  }
  if (plot_->SaveBitmap(path))
    msg::Say(g_LanguageType.load(), commtext::kSaveDoneForm.Zh(), commtext::kSaveDoneForm.En());
}

// Has to be called before the shell asks for this form. The model code is read when a page is
// created, not here, so a device chosen later still counts.
void RegisterScopeForms() {
  pageview::RegisterForm(QStringLiteral("CIOSCFormView"), [](QWidget* parent) -> QWidget* {
    const uint16_t model = g_DeviceModelCode.load();
    // A model without oscilloscope gets the shell's empty form.
    if (FamilyOfModel(model) == Family::None) return nullptr;
    return new CIOSCFormView(model, parent);
  });
}

}  // namespace scope
