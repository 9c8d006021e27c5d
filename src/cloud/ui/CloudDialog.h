#pragma once
// What the cloud dialogs share: the background picture stretched over the
// client area, controls made with their control id as objectName, labels in
// the dialogs' colours, bitmap buttons from the cloud pictures, the report
// lists filled from row texts, the Enter key rule of each dialog, the focus
// label that a click on the background moves the focus to, and the runner of
// the dialog's requests.

#include "cloud/DtuModels.h"
#include "cloud/ui/RequestRunner.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class CButtonST;
class CDrawEdit;
class CReportCtrl;
class CWEComboBox;
class QLabel;

namespace cloudui {

// Label colours (COLORREF).
inline constexpr uint32_t kBlueText = 0xD27244;  // RGB(0x44, 0x72, 0xD2)
inline constexpr uint32_t kDarkText = 0x674D3B;  // RGB(0x3B, 0x4D, 0x67)

// The Chinese or the English bitmap by g_LanguageType (0 for another value:
// no picture).
int ByLanguage(int chinese, int english);

class CloudDialog : public QDialog {
 public:
  CloudDialog(QWidget* parent, QSize size);

  // The control with that id (objectName) among the dialog's children.
  QWidget* Control(int id) const;
  template <class T>
  T* ControlAs(int id) const {
    return qobject_cast<T*>(Control(id));
  }

 protected:
  enum class EnterKey {
    Nothing,        // Enter does nothing
    Close,          // Enter closes the dialog (its hidden OK button)
    DefaultButton,  // the dialog's default button takes it
  };
  void SetEnterKey(EnterKey k) { enter_ = k; }

  template <class T>
  T* Make(int id, QRect r) {
    T* w = new T(this);
    w->setObjectName(QString::number(id));
    w->setGeometry(r);
    return w;
  }
  QLabel* MakeLabel(int id, QRect r, const QString& text, uint32_t colorRef = 0xFFFFFFFF);
  // A bitmap button with the hot and normal pictures (0: none) and, for the
  // captioned pictures, their caption below the image.
  CButtonST* MakeButton(int id, QRect r, int hotBitmap, int normalBitmap, bool imageAbove = true);
  CDrawEdit* MakeEdit(int id, QRect r, int limit);
  CWEComboBox* MakeCombo(int id, QRect r);
  CReportCtrl* MakeList(int id, QRect r, uint32_t extraStyle);
  // A thin frame behind a group of controls.
  void MakeFrame(QRect r);
  // The label that a click on the background gives the focus (1114).
  void SetFocusLabel(QLabel* label);
  void FocusLabel();

  static void SetColour(QWidget* w, uint32_t colorRef);
  static void FillCombo(CWEComboBox* box, const QStringList& items, int selection);
  static void FillList(CReportCtrl* list, const cloud::ListTexts& rows);
  // The list's selection mark (-1 = none).
  static int SelectedRow(CReportCtrl* list);
  // Calls `onRow` with the row under a double-click (-1 = none), after the
  // list has handled the click itself.
  void OnDoubleClick(CReportCtrl* list, std::function<void(int row)> onRow);
  // Connects a button so that its handler does not run while a request is
  // under way.
  void OnClick(QWidget* button, std::function<void()> handler);

  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

  RequestRunner runner_;

 private:
  QLabel* background_ = nullptr;
  QLabel* focusLabel_ = nullptr;
  EnterKey enter_ = EnterKey::Nothing;
};

}  // namespace cloudui
