// deps: app_ui
// The test probe's queries: any line gives an "ok" or an "error" answer on
// one line, over a window with the kinds of controls the probe looks into
// (a table's cells and a menu's entries among them).
// ("grab" writes a file and is left out.)
#include "app/ui/TestProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QWidget* Window() {
  static int argc = 1;
  static char name[] = "fuzz_test_probe";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Kept to the end of the process: destroyed among the exit handlers it
  // would outlive the platform's own clean-up.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  static QWidget* window = [] {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("Main"));
    auto* layout = new QVBoxLayout(w);
    auto* edit = new QLineEdit(QStringLiteral("12.50"));
    edit->setObjectName(QStringLiteral("1510"));
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("1530"));
    combo->addItems({QStringLiteral("0:a"), QStringLiteral("7:b")});
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("CProjTreeView"));
    new QTreeWidgetItem(new QTreeWidgetItem(tree, {QStringLiteral("folder")}), {QStringLiteral("page")});
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("100"));
    tabs->addTab(new QLabel(QStringLiteral("x")), QStringLiteral("tab"));
    auto* model = new QStandardItemModel(2, 3, w);
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 3; ++c) model->setItem(r, c, new QStandardItem(QStringLiteral("F10%1").arg(r * 3 + c)));
    }
    model->item(0, 0)->setCheckable(true);
    model->item(1, 2)->setBackground(QColor(0, 255, 0));
    auto* table = new QTableView;
    table->setObjectName(QStringLiteral("1922"));
    table->setModel(model);
    auto* menu = new QMenu(w);
    menu->setObjectName(QStringLiteral("menu"));
    menu->addAction(QStringLiteral("1区参数"));
    menu->addSeparator();
    for (QWidget* c : std::initializer_list<QWidget*>{edit, combo, tree, tabs, table}) layout->addWidget(c);
    w->show();
    return w;
  }();
  return window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Window();
  const QString query = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (query.startsWith(QStringLiteral("grab"))) return 0;
  const QString answer = ui::AnswerProbeQuery(query);
  if (!answer.startsWith(QStringLiteral("ok")) && !answer.startsWith(QStringLiteral("error"))) __builtin_trap();
  if (answer.contains(u'\n') || answer.contains(u'\r')) __builtin_trap();
  return 0;
}
