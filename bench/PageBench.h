#pragma once
// What the setting-page benchmarks share besides the cloud stand-in
// (CloudBench.h): the demo QX71 seeded with values its pages accept, a
// page's transfers run once per iteration, and the controls of a built form
// made again with plain Qt as the baseline of opening it.

#include "BenchRatio.h"
#include "cloudsim/CloudServer.h"
#include "cloudsim/Service.h"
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
#include <utility>
#include <vector>

namespace pagebench {

// The lock facts of a connected drive.
inline pages::LockFacts Connected() {
  pages::LockFacts f;
  f.driveConnected = true;
  return f;
}

// The demo DTU's QX71 (model 100) behind port 1 holding values every page
// accepts.
inline void SeedQx71(cloudsim::CloudServer& server) {
  auto drive = server.relay().DriveOf({cloudsim::kDemoDtu, 1, 100});
  drive->SetRegister(0x010B, 5000);  // F111 50.00 Hz
  drive->SetRegister(0x010C, 100);   // F112 1.00 Hz
  const std::pair<uint16_t, uint16_t> speed[] = {{0x080D, 40}, {0x080E, 120}, {0x080F, 22},
                                                 {0x0810, 90}, {0x0811, 600}, {0x0812, 1200}};
  for (const auto& [a, v] : speed) drive->SetRegister(a, v);
  // Motor 1: a no-load current below the rated 12.5 A, internal data in range.
  const std::pair<uint16_t, uint16_t> motor[] = {{0x0801, 150},  {0x0802, 380},  {0x0805, 1460},
                                                 {0x0806, 1234}, {0x0807, 2500}, {0x0808, 321},
                                                 {0x0809, 1505}, {0x080A, 5000}, {0x082C, 50}};
  for (const auto& [a, v] : motor) drive->SetRegister(a, v);
  // F500 1, F501 5, F502 3, F503 1, stage frequencies and times in range.
  drive->SetRegister(0x0500, 1);
  drive->SetRegister(0x0501, 5);
  drive->SetRegister(0x0502, 3);
  drive->SetRegister(0x0503, 1);
  for (uint16_t k = 0; k < 15; ++k) {
    drive->SetRegister(static_cast<uint16_t>(0x0504 + k), static_cast<uint16_t>(600 + 100 * k));
    drive->SetRegister(static_cast<uint16_t>(0x0513 + k), static_cast<uint16_t>(101 + k));
    drive->SetRegister(static_cast<uint16_t>(0x0522 + k), static_cast<uint16_t>(201 + k));
  }
  for (uint16_t k = 0; k < 8; ++k) {
    drive->SetRegister(static_cast<uint16_t>(0x0539 + k), static_cast<uint16_t>(11 + k));
    drive->SetRegister(static_cast<uint16_t>(0x0541 + k), static_cast<uint16_t>(1 + k));
  }
}

// An upload (or a download) of the opened `page` in each iteration; the run
// fails at the first one that does not end done.
inline void TransferEach(benchmark::State& state, benchratio::Failures& failures, pages::SettingPage& page,
                         bool upload) {
  for (auto _ : state) {
    const pages::Outcome o = upload ? page.Upload(Connected()) : page.Download(Connected());
    if (o != pages::Outcome::Done) {
      const std::string why = "the transfer failed (ending " + std::to_string(static_cast<int>(page.ending())) + ")";
      failures.Fail(state, why);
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
