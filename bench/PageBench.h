#pragma once
// What the setting-page benchmarks share besides the cloud stand-in
// (CloudBench.h): a page's transfers run once per iteration, and the
// controls of a built form made again with plain Qt as the baseline of
// opening it.

#include "pages/engine/model/SettingPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace pagebench {

// The lock facts of a connected drive.
inline pages::LockFacts Connected() {
  pages::LockFacts f;
  f.driveConnected = true;
  return f;
}

// An upload (or a download) of the opened `page` in each iteration; the run
// is skipped at the first one that does not end done.
inline void TransferEach(benchmark::State& state, pages::SettingPage& page, bool upload) {
  for (auto _ : state) {
    const pages::Outcome o = upload ? page.Upload(Connected()) : page.Download(Connected());
    if (o != pages::Outcome::Done) {
      const std::string why = "the transfer failed (ending " + std::to_string(static_cast<int>(page.ending())) + ")";
      state.SkipWithError(why.c_str());
      break;
    }
  }
}

// The shown controls of a built form, to make the same with plain Qt.
struct Control {
  enum Kind { Label, Edit, List, Button } kind;
  QString text;
  QStringList items;
};

// The labels, edits and lists of `form` (and its buttons when `buttons`).
inline std::vector<Control> ControlsOf(const QWidget& form, bool buttons = true) {
  std::vector<Control> out;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QComboBox*>(w->parentWidget())) continue;  // an editable list's own edit
      out.push_back({Control::Edit, e->text(), {}});
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
      out.push_back({Control::List, c->currentText(), items});
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      out.push_back({Control::Label, l->text(), {}});
    } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && buttons) {
      out.push_back({Control::Button, b->text(), {}});
    }
  }
  return out;
}

// The baseline: the same controls made directly, two to a row of a grid.
inline std::unique_ptr<QWidget> PlainForm(const std::vector<Control>& controls) {
  auto form = std::make_unique<QWidget>();
  auto* grid = new QGridLayout(form.get());
  int n = 0;
  for (const Control& c : controls) {
    QWidget* w = nullptr;
    switch (c.kind) {
      case Control::Label: w = new QLabel(c.text); break;
      case Control::Edit: w = new QLineEdit(c.text); break;
      case Control::Button: w = new QPushButton(c.text); break;
      case Control::List: {
        auto* box = new QComboBox;
        box->addItems(c.items);
        box->setCurrentText(c.text);
        w = box;
        break;
      }
    }
    grid->addWidget(w, n / 2, n % 2);
    ++n;
  }
  return form;
}

}  // namespace pagebench
