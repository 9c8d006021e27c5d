#pragma once
// The waiting dialog of a page's watch (pages::PageWatch, Plan::watch): a
// caption and three waiting texts from a language key (rows 0-3), shown one
// at a time, the next each second on a UI timer, and a Cancel button. It
// has no close box; Esc is Cancel. It closes when the watch tells the end:
// accepted only when the operation completed. The watch may outlive it (its
// page keeps it until it goes, PageWatch::Close).

#include "pages/engine/model/PageWatch.h"

#include <QDialog>

#include <memory>
#include <optional>

class CButtonST;
class QLabel;
class QTimer;

namespace pagesui {

class WatchDialog : public QDialog {
  Q_OBJECT
 public:
  // Rows 0-3 of `textKey`: the caption and the three waiting texts (missing
  // rows read as empty texts; the dialog works all the same).
  WatchDialog(QWidget* parent, const char* textKey, std::shared_ptr<pages::PageWatch> watch);
  ~WatchDialog() override;

  // How the watch ended (nullopt while it runs).
  std::optional<pages::PageWatch::End> end() const { return end_; }
  // The waiting text shown now (0-2).
  int shownText() const { return shown_; }
  // The watch it shows.
  const std::shared_ptr<pages::PageWatch>& watch() const { return watch_; }
  // The user's Cancel (the button, Esc).
  void CancelWatch();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Esc and every close without the watch's end
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowText(int k);

  std::shared_ptr<pages::PageWatch> watch_;
  QLabel* texts_[3] = {};
  CButtonST* cancel_ = nullptr;
  QTimer* cycle_ = nullptr;
  int shown_ = 0;
  bool started_ = false;
  bool cancelling_ = false;
  std::optional<pages::PageWatch::End> end_;
};

}  // namespace pagesui
