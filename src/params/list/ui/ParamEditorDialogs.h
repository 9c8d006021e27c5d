#pragma once
// The one-parameter editors of the inverter list as dialogs: CIParaSet1
// (a number), CIParaSet2 (an option list), CIParaSet3-5 (bit masks) and
// CIParaSet6 (two digits). Each shows what its model (params/inverter/
// ParamEditors.h) gives and hands back the model's outcome of OK; the caller
// applies it. Cancel (and Escape) changes nothing.
//
// CIParaSet1 also edits the value of a PLC data point, as the PLC monitor
// asks: made with the point it writes the accepted text into the point's
// current value.

#include "controls/base/FormKit.h"
#include "params/inverter/model/ParamEditors.h"

#include <QStringList>

#include <vector>

class CDrawEdit;
class CWEComboBox;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QShowEvent;

namespace paramsui {

class ParamEditorDialog : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit ParamEditorDialog(QWidget* parent = nullptr);
  int DoModal();  // through the dialog runner
  // What OK decided (a cancelled dialog: not closed by OK, nothing accepted).
  const params::inverter::EditOutcome& outcome() const { return outcome_; }

 protected:
  // The OK and Cancel buttons (ids 1 and 2) in a row at the bottom.
  void AddButtons(QBoxLayout* into);
  void Finish(const params::inverter::EditOutcome& o);
  virtual void OnOk() = 0;
  void showEvent(QShowEvent* e) override;

  params::inverter::EditOutcome outcome_;

 private:
  QWidget* ok_ = nullptr;
};

// The PLC data point whose value CIParaSet1 edits, as the PLC monitor's
// row shows it.
struct PlcValueEdit {
  int row = -1;      // the element of g_PlcItems
  QString value;     // the value shown
  QString minimum;   // the point's limits
  QString maximum;
};

class CIParaSet1 : public ParamEditorDialog {
  Q_OBJECT
 public:
  // The inverter list's row.
  explicit CIParaSet1(const params::inverter::EditInput& input, QWidget* parent = nullptr);
  // A PLC data point: its field takes digits, "." and "-".
  explicit CIParaSet1(const PlcValueEdit& point, QWidget* parent = nullptr);
  ~CIParaSet1() override;
  bool plcBranch() const { return plc_; }

 protected:
  void OnOk() override;

 private:
  void Build(const QString& heading, const QString& hint, const QString& value);

  params::inverter::NumberEditor editor_;
  bool plc_ = false;
  int plcIndex_ = -1;
  PlcValueEdit point_;
  CDrawEdit* edit_ = nullptr;
};

class CIParaSet2 : public ParamEditorDialog {
  Q_OBJECT
 public:
  explicit CIParaSet2(const params::inverter::EditInput& input, QWidget* parent = nullptr);

 protected:
  void OnOk() override;

 private:
  params::inverter::OptionEditor editor_;
  CWEComboBox* combo_ = nullptr;
};

// The three bit-mask editors share one design.
class BitMaskDialog : public ParamEditorDialog {
  Q_OBJECT
 public:
  BitMaskDialog(int kind, const params::inverter::EditInput& input, QWidget* parent = nullptr);
  const params::inverter::BitEditor& editor() const { return editor_; }

 protected:
  void OnOk() override;

 private:
  params::inverter::BitEditor editor_;
  std::vector<QCheckBox*> boxes_;
};

class CIParaSet3 : public BitMaskDialog {
  Q_OBJECT
 public:
  explicit CIParaSet3(const params::inverter::EditInput& input, QWidget* parent = nullptr)
      : BitMaskDialog(3, input, parent) {}
};
class CIParaSet4 : public BitMaskDialog {
  Q_OBJECT
 public:
  explicit CIParaSet4(const params::inverter::EditInput& input, QWidget* parent = nullptr)
      : BitMaskDialog(4, input, parent) {}
};
class CIParaSet5 : public BitMaskDialog {
  Q_OBJECT
 public:
  explicit CIParaSet5(const params::inverter::EditInput& input, QWidget* parent = nullptr)
      : BitMaskDialog(5, input, parent) {}
};

class CIParaSet6 : public ParamEditorDialog {
  Q_OBJECT
 public:
  explicit CIParaSet6(const params::inverter::EditInput& input, QWidget* parent = nullptr);

 protected:
  void OnOk() override;

 private:
  params::inverter::DigitEditor editor_;
  CWEComboBox* x_ = nullptr;
  CWEComboBox* y_ = nullptr;
};

// Runs the editor of `kind` (1..6) modally on the input; nullopt for a kind
// without editor. The outcome of a cancelled dialog closes nothing.
std::optional<params::inverter::EditOutcome> RunParamEditor(int kind, const params::inverter::EditInput& input,
                                                            QWidget* parent);

}  // namespace paramsui
