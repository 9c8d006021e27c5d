#pragma once
// The modeless find or replace dialog of the program editor: the text to
// find (1152), in the replace form the replacement (1153); whole word
// (1040) and match case (1041); in the find form the direction, up (1056)
// or down (1057, chosen at first); Find Next (1), in the replace form
// Replace (1024) and Replace All (1025); Cancel (2). The buttons that
// search are disabled while the text to find is empty. The dialog only
// reports the user's requests; the page carries them out.

#include "controls/base/FormKit.h"
#include "plc/core/FindReplace.h"

class CButtonST;
class CDrawEdit;
class QCheckBox;
class QRadioButton;

namespace plcui {

class FindReplaceDialog : public kit::FormDialog {
  Q_OBJECT
 public:
  FindReplaceDialog(bool replace, QWidget* parent);

  bool replaceForm() const { return replace_; }
  QString findText() const;
  QString replaceText() const;
  plc::FindOptions options() const;

 signals:
  void findNext();
  void replaceOne();
  void replaceAll();

 private:
  void UpdateButtons();

  bool replace_;
  CDrawEdit* find_ = nullptr;
  CDrawEdit* with_ = nullptr;
  QCheckBox* whole_ = nullptr;
  QCheckBox* case_ = nullptr;
  QRadioButton* up_ = nullptr;
  QRadioButton* down_ = nullptr;
  CButtonST* next_ = nullptr;
  CButtonST* one_ = nullptr;
  CButtonST* all_ = nullptr;
};

}  // namespace plcui
