/*
 * Asks which rows to export and turns the chosen radio button into a mode number. ChooseExportRows
 * builds the dialog on the stack and runs it; OK goes through the overridden accept(), which
 * stores the mode before the base class ends the dialog. Cancel never reaches accept(), so the
 * stored mode stays 0.
 */
#include "params/list/ui/CSParaSel.h"

#include "controls/base/CButtonST.h"
#include "controls/base/FormStyle.h"
#include "core/AppGlobals.h"
#include "platform/ui/DialogRunner.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace paramsui {

namespace {
// English in English; every other language keeps the dialog's own
// (Chinese) texts.
QString T(const char* zh, const char* en) {
  return QString::fromUtf8(g_LanguageType.load() == 1 ? en : zh);
}
}  // namespace

CSParaSel::CSParaSel(QWidget* parent) : kit::FormDialog(parent) {
  setObjectName(QStringLiteral("CSParaSel"));
  setWindowTitle(T("导出设置", "Export Settings"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  setFixedSize(250, 176);
  // A caption without system menu: the dialog ends through its buttons,
  // Enter (OK) and Escape (Cancel).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* group = new QButtonGroup(this);
  struct Choice {
    int id;
    const char *zh, *en;
    int y;
  } choices[] = {{2464, "导出全部", "Export all", 24},
                 {2466, "导出已勾选", "Export has been checked", 56},
                 {2465, "导出已修改", "Export has been modified", 88}};
  for (const Choice& c : choices) {
    QRadioButton* r = kit::Place(kit::MakeRadio(this, c.id, T(c.zh, c.en)), QRect(40, c.y, 200, 22));
    group->addButton(r, c.id);
  }
  // The group is exclusive, so with one button checked from the start exactly one stays checked,
  // and accept() never meets an empty choice.
  group->button(2464)->setChecked(true);
  auto* ok = kit::Place(kit::MakeButton(this, 1, T("确定", "OK")), QRect(30, 128, 80, 30));
  auto* cancel = kit::Place(kit::MakeButton(this, 2, T("取消", "Cancel")), QRect(140, 128, 80, 30));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSParaSel::accept() {
  auto* all = ControlAs<QRadioButton>(2464);
  auto* checked = ControlAs<QRadioButton>(2466);
  // The modes follow neither the ids nor the order on screen: 2464 gives 2, 2466 gives 3, and 2465
  // is what remains, 1.
  result_ = all->isChecked() ? 2 : checked->isChecked() ? 3 : 1;
  kit::FormDialog::accept();
}

uint8_t ChooseExportRows(QWidget* parent) {
  CSParaSel dialog(parent);
  if (dlg::Exec(dialog) != QDialog::Accepted) return 0;
  // This is the class's own result(), which hides QDialog::result(); it gives the mode and not the
  // Accepted code.
  return dialog.result();
}

}  // namespace paramsui
