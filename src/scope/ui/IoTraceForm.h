#pragma once
// The IO trace page (form class CIOSCIOFormView) and its auto-save dialog
// (COPSaveDlg): controls built with the form kit, each named by its id,
// over the page model IoTracePage. The view passes the user's input to the
// model and redraws the display when the model's trace changed.

#include "scope/model/IoTracePage.h"

#include "controls/base/FormKit.h"

#include <QDateTime>
#include <QWidget>

#include <array>
#include <functional>

class CButtonST;
class CColourPicker;
class CDrawEdit;
class QCheckBox;
class QLabel;
class QPagedPaintDevice;
class QRadioButton;
class QScrollBar;

namespace scope {

class CIOSCOPE;

// The auto-save settings: how often (radios 1192..1195) and which file; OK
// only once the file could be created.
class COPSaveDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  COPSaveDlg(IoTracePage& page, QWidget* parent = nullptr);

  void accept() override;

 private:
  IoTracePage& page_;
  std::array<QRadioButton*, 4> radios_{};
};

class CIOSCIOFormView : public QWidget {
  Q_OBJECT
 public:
  // `reader`, `idCheck`, `now`, `pollTimer`: as IoTracePage takes them
  // (empty: the program's).
  explicit CIOSCIOFormView(uint16_t model, QWidget* parent = nullptr, IoTerminalReader reader = {},
                           std::function<bool()> idCheck = {}, std::function<int64_t()> now = {},
                           bool pollTimer = true);
  ~CIOSCIOFormView() override;

  IoTracePage& page() { return page_; }
  CIOSCOPE* display() const { return display_; }

  // Re-reads every control's state from the model.
  void Refresh();
  // The commands of buttons 1177, 1182, 1888, 1051, 1894 and 1890.
  void StartStop();
  void Save();
  void Import();
  void AutoSaveOn();
  void AutoSaveOff();
  void Print();
  // The printed page on `device` (print dialogs aside), at `when`.
  bool PrintTo(QPagedPaintDevice& device, const QDateTime& when);

  // The profile the file dialogs remember their folder in; the program
  // gives its own (tests a file of theirs).
  static void SetProfileSource(std::function<platform::Profile*()> source);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Build();
  void Redraw();
  // Start/Stop: Start greyed while the program's greying state says busy.
  bool StartStopEnabled() const;

  IoTracePage page_;
  CIOSCOPE* display_ = nullptr;
  std::array<QCheckBox*, kIoChannels> checks_{};
  std::array<CColourPicker*, kIoChannels> pickers_{};
  CButtonST* save_ = nullptr;
  CButtonST* import_ = nullptr;
  CButtonST* print_ = nullptr;
  CButtonST* autoOn_ = nullptr;
  CButtonST* autoOff_ = nullptr;
  CButtonST* startStop_ = nullptr;
  CDrawEdit* period_ = nullptr;
  CDrawEdit* startTime_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  bool refreshing_ = false;
  int sequenceListener_ = 0;
};

// Registers CIOSCIOFormView with the shell's form registry.
void RegisterIoTraceForms();

}  // namespace scope
