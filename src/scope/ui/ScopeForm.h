#pragma once
// The oscilloscope page (form class CIOSCFormView): the plot and its
// controls built with the form kit, every control named by its id, bound
// to the page model (OscPage). The view passes the user's input to the
// model and redraws the plot as the model says; while a run samples, a
// timer draws the new samples every 40 ms. Held buttons repeat their view
// action every 300 ms. Closing the page stops a run as the page close does
// and waits for its end.

#include "scope/model/OscPage.h"

#include "platform/WorkerRunner.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class CButtonST;
class CDrawEdit;
class CWEComboBox;
class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QScrollBar;
class QSlider;

namespace pagesui {
class FormBinder;
}

namespace scope {

class ScopePlot;

class CIOSCFormView : public QWidget {
  Q_OBJECT
 public:
  // `ops`, `stream`, `clock`: as OscPage takes them (nullptr: the
  // program's).
  explicit CIOSCFormView(uint16_t model, QWidget* parent = nullptr, comm::IRegisterLink* ops = nullptr,
                         comm::IRegisterLink* stream = nullptr, PollClock* clock = nullptr);
  ~CIOSCFormView() override;

  OscPage& page() { return page_; }
  ScopePlot* plot() const { return plot_; }

  // Re-reads every control's state from the model.
  void Refresh();
  // The file commands (buttons 1048, 1049, 1050, 1895).
  void SaveWaveform();
  void ImportWaveform();
  void ExportData();
  void Screenshot();
  // Button 1045: the trigger settings dialog. An inverter's F153 is read
  // first, on a worker, the page taking its input and the button disabled
  // meanwhile; the dialog opens once the read ended.
  void TriggerSettings();
  // Returns once a read for the trigger settings dialog ended and the
  // dialog it opens was through.
  void WaitForTriggerRead();
  // Whether the trigger read ended and its dialog waits to open.
  bool TriggerDialogPending() const { return dialogPending_; }
  // Buttons 1022 (single) and 1021 (continuous): a capture started, or the
  // running one stopped.
  void CapturePressed(CaptureKind kind);
  // The cursor context menu (items 33029, 33030) while the cursors are on;
  // nullptr otherwise.
  std::unique_ptr<QMenu> MakeCursorMenu();
  // Returns once a running run ended and the page took its end.
  void WaitForRun();

  // The profile the file dialogs remember their folder in; the program
  // gives its own (tests a file of theirs).
  static void SetProfileSource(std::function<platform::Profile*()> source);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Build();
  void Apply(Repaint r);
  void RunPressed();
  void RunEnded();
  void CaptureChanged(CaptureStatus s);
  void HeldDown(int button);
  void HeldUp();
  QString ChosenPath(FileKind kind, bool save);

  OscPage page_;
  pagesui::FormBinder* binder_ = nullptr;
  ScopePlot* plot_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::array<CWEComboBox*, kChannels> objectCombos_{};
  std::array<QCheckBox*, kChannels> checks_{};
  CWEComboBox* speedCombo_ = nullptr;
  QLabel* speedLabel_ = nullptr;
  QRadioButton* captureRadio_ = nullptr;
  QRadioButton* realTimeRadio_ = nullptr;
  CDrawEdit* periodEdit_ = nullptr;
  CDrawEdit* startEdit_ = nullptr;
  CButtonST* runButton_ = nullptr;
  CButtonST* triggerButton_ = nullptr;
  CButtonST* singleButton_ = nullptr;
  CButtonST* continuousButton_ = nullptr;
  QLabel* statusLine_ = nullptr;
  comm::IRegisterLink* ops_ = nullptr;
  QSlider* gain_ = nullptr;
  QScrollBar* sweeps_ = nullptr;
  QTimer live_;
  QTimer held_;
  int heldButton_ = 0;
  bool refreshing_ = false;
  bool closing_ = false;  // the page closes: a read's dialog never opens
  bool dialogPending_ = false;  // the read ended, its dialog waits to open
  // Reads what the trigger settings dialog needs before it opens.
  platform::WorkerRunner triggerRead_;
};

// Registers CIOSCFormView with the shell's form registry.
void RegisterScopeForms();

}  // namespace scope
