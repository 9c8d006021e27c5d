#pragma once
// Ties a form's controls to its page model by objectName (the control id):
//  - caption labels "1114", "1115", ... get the page key's rows (the row a
//    page assigns to each label), drawn in the forms' label colour;
//  - each edit of the model's fields shows its text and its unit and range
//    tooltip; leaving it (focus loss) runs the guarded validation, and a
//    refused text returns the focus to that edit;
//  - Enter in the form does nothing (no default button, no commit);
//  - a click on the form's background moves the focus to label "1114",
//    which commits the edit being typed in;
//  - the form's background is white.

#include "app/page/PageModel.h"

#include <QObject>
#include <QString>

#include <vector>

class QLineEdit;
class QWidget;

namespace pageview {

class PageBinder : public QObject {
 public:
  // The binder lives as long as the form (it is the form's child).
  PageBinder(QWidget* form, page::PageModel& model);

  // Sets label objectName -> caption row ("1114" -> 0 ...). Labels without
  // an entry take rows in id order from 1114.
  void BindCaption(const QString& labelId, int row);
  // Initial update: captions, field texts, tooltips.
  void Initialise();
  // Writes the model's texts into the edits.
  void WriteTexts();
  // Reads the edits' texts into the model.
  void ReadTexts();

  QLineEdit* Edit(int field) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Commit();

  QWidget* form_;
  page::PageModel& model_;
  std::vector<std::pair<QString, int>> captions_;
  std::vector<QLineEdit*> edits_;
};

}  // namespace pageview
