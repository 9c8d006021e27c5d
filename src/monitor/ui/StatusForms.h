#pragma once
// The two system-status pages: CISSFormView (inverter, page key "ISS") and
// CSSSFormView (servo, "SSS"), built with the form kit over the page model
// monitor::SystemStatusPage. Every control is named by its control id;
// captions come from the page key's rows, lamps are pictures swapped by the
// model's lamp states, the Scan button shows the Scan or Stop picture of
// the language.
//
// The scan runs on the model's scan worker; the view only re-reads the
// model whenever it reports a change. The servo period edit is the user's:
// a refresh never rewrites it (only set-up, Apply and a Scan start put the
// saved text back). Closing the page stops the scan; a read in flight is
// waited for. The servo Update runs off the UI thread with the page
// disabled; the page's close cuts it (leavePage).

#include "monitor/model/SystemStatusPage.h"

#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>

class CButtonST;
class CDrawEdit;
class QGridLayout;
class QLabel;

namespace monitorui {

class StatusFormBase : public QWidget {
  Q_OBJECT
 public:
  ~StatusFormBase() override;

  monitor::SystemStatusPage& page() { return *page_; }
  // Re-reads the texts, lamps and button pictures from the model.
  void ShowPage();
  // The Scan button.
  void ClickScan();
  // The page's leaving (pageview::LeavePage): a running Update is cut, and
  // nothing of it shows.
  Q_INVOKABLE void leavePage();

 signals:
  // The view showed a change the model reported (a refresh, the scan's
  // end, an Update's end).
  void pageChanged();

 protected:
  // `reader` nullptr: the process's active register link; `clock` nullptr:
  // the steady clock.
  StatusFormBase(monitor::StatusPageKind kind, uint16_t model, QWidget* parent, monitor::IRegisterReader* reader,
                 monitor::ScanClock* clock);

  // Builders. The caption of a control id from the page key's rows.
  QString CaptionText(int id) const;
  QLabel* MakeCaption(QWidget* parent, int id);
  // A field row into `grid` at `row`, from column `col`: caption, read-only
  // edit, unit label.
  void AddFieldRow(QGridLayout* grid, int row, int col, int editId);
  // A lamp with its caption below it: the caption row of `captionId`, or
  // a fixed text (the terminal captions keep their template texts).
  QWidget* MakeLamp(QWidget* parent, int lampId, int captionId, const QString& fixedCaption = {});
  CDrawEdit* MakeReadOnlyEdit(QWidget* parent, int id, int width);
  QWidget* MakeTitle();
  // Visibility by model, the background-click focus, and the first show.
  void FinishBuild();

  virtual QString PeriodText() const { return {}; }
  virtual void AfterScan(monitor::SystemStatusPage::ScanOutcome) {}
  virtual void ShowExtras() {}

  void mouseReleaseEvent(QMouseEvent* e) override;

  const uint8_t lang_;
  QStringList rows_;
  std::unique_ptr<monitor::IRegisterReader> ownReader_;
  std::unique_ptr<monitor::SystemStatusPage> page_;
  std::map<int, CDrawEdit*> edits_;  // value edits shown from the model
  std::map<int, QLabel*> lamps_;
  CButtonST* scan_ = nullptr;
  QWidget* sink_ = nullptr;
  bool scanPicture_ = false;
  bool pictured_ = false;
};

class CISSFormView : public StatusFormBase {
  Q_OBJECT
 public:
  explicit CISSFormView(uint16_t model, QWidget* parent = nullptr, monitor::IRegisterReader* reader = nullptr,
                        monitor::ScanClock* clock = nullptr);
};

class CSSSFormView : public StatusFormBase {
  Q_OBJECT
 public:
  explicit CSSSFormView(uint16_t model, QWidget* parent = nullptr, monitor::IRegisterReader* reader = nullptr,
                        monitor::ScanClock* clock = nullptr);
  ~CSSSFormView() override;

  // The Update and Apply buttons.
  void ClickUpdate();
  void ClickApply();

 protected:
  QString PeriodText() const override;
  void AfterScan(monitor::SystemStatusPage::ScanOutcome outcome) override;
  void ShowExtras() override;

 private:
  void ShowPeriod(bool focus);

  CDrawEdit* period_ = nullptr;
};

}  // namespace monitorui
