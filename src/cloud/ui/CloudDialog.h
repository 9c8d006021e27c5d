#pragma once
// What the cloud dialogs share beyond the form kit: the background picture
// stretched over the client area, bitmap buttons from the cloud pictures,
// the report lists filled from row texts, and the runner of the dialog's
// requests (a button does nothing while a request is under way).

#include "cloud/DtuModels.h"
#include "cloud/ui/WorkerRunner.h"
#include "controls/base/FormKit.h"

#include <QPixmap>
#include <QStringList>

#include <functional>

class CReportCtrl;

namespace cloudui {

// The Chinese or the English bitmap by g_LanguageType (0 for another value:
// no picture).
int ByLanguage(int chinese, int english);

class CloudDialog : public kit::FormDialog {
 public:
  CloudDialog(QWidget* parent, QSize size);

 protected:
  // A bitmap button with the hot and normal pictures (0: none) and, for the
  // captioned pictures, their caption below (or beside) the image.
  CButtonST* PictureButton(int id, int hotBitmap, int normalBitmap,
                           kit::ImagePlace place = kit::ImagePlace::Above);
  // The captioned OK and Cancel pictures of the language.
  CButtonST* OkButton(QRect r, int id = 1);
  CButtonST* CancelButton(QRect r, int id = 2);
  // OK (1) and Cancel (2) of a dialog that shows neither.
  void HiddenOkCancel();
  CReportCtrl* MakeList(int id, QRect r, uint32_t extraStyle);

  static void FillList(CReportCtrl* list, const cloud::ListTexts& rows);
  // The list's selection mark (-1 = none).
  static int SelectedRow(CReportCtrl* list);
  // Calls `onRow` with the row under a double-click (-1 = none), after the
  // list has handled the click itself.
  void OnDoubleClick(CReportCtrl* list, std::function<void(int row)> onRow);
  // Connects a button so that its handler does not run while a request is
  // under way.
  void OnClick(QWidget* button, std::function<void()> handler);

  void paintEvent(QPaintEvent* e) override;

  WorkerRunner runner_;

 private:
  QPixmap background_;
};

}  // namespace cloudui
