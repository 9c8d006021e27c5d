#pragma once
// The alarm-record page, CIARFormView (page key "IIAR"): the drive's three
// latest faults and its fault-protection values in two report lists, read
// by the read button over the page model monitor::AlarmRecordPage. The
// lists' headers and row labels come from the page key's rows (servo or
// inverter layout, model 200 and 106 rows); the read runs off the UI
// thread with the page disabled, and the page's close cuts it (leavePage).

#include "monitor/model/AlarmRecordPage.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class CButtonST;
class CReportCtrl;

namespace monitorui {

class CIARFormView : public QWidget {
  Q_OBJECT
 public:
  // `reader` nullptr: the process's active register link.
  CIARFormView(uint8_t productLine, uint16_t model, QWidget* parent = nullptr,
               monitor::IRegisterReader* reader = nullptr);
  ~CIARFormView() override;

  monitor::AlarmRecordPage& page() { return *page_; }
  CReportCtrl* recentList() const { return recent_; }
  CReportCtrl* protectionList() const { return protection_; }
  // The read button.
  void ClickRead();
  // Writes the model's value texts into the lists' cells.
  void ShowRecords();
  // The page's leaving (pageview::LeavePage): a running read is cut, and
  // nothing of it shows.
  Q_INVOKABLE void leavePage();

 signals:
  // A read ended and the lists show its outcome.
  void readEnded();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QString Row(int row) const { return rows_.value(row); }

  QStringList rows_;
  std::unique_ptr<monitor::IRegisterReader> ownReader_;
  std::unique_ptr<monitor::AlarmRecordPage> page_;
  CReportCtrl* recent_ = nullptr;
  CReportCtrl* protection_ = nullptr;
  CButtonST* read_ = nullptr;
  QWidget* sink_ = nullptr;
};

}  // namespace monitorui
