// Lists shown as radio buttons: one button per entry beside the list's
// caption (in a row or a column), the checked one following the value, a
// click choosing like a list selection, none checked for a value no entry has.
#include "pages/PageTestSupport.h"

#include "controls/base/FormKit.h"
#include "pages/engine/ui/RadioRow.h"
#include "pages/engine/ui/SettingForm.h"
#include "project/ProjectStore.h"

#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace pages;
using project::FieldId;

constexpr int kRowId = 501, kColumnId = 502, kRowCaption = 1114, kColumnCaption = 1115, kUpButton = 1;
constexpr ListEntry kOffOn[] = {Fixed(Same("Off"), 0), Fixed(Same("On"), 1)};
constexpr ListEntry kThree[] = {Fixed(Same("Low"), 0), Fixed(Same("Middle"), 1), Fixed(Same("High"), 2)};
constexpr LabelSpec kRadioLabels[] = {FixedLabel(kRowCaption, Same("Mode (Po302)")),
                                      FixedLabel(kColumnCaption, Same("Level (Po303)"))};
constexpr ValueSpec kRadioValues[] = {
    List(kRowId, "Po302", FieldId::S7, {kOffOn, 9, 0}).At(0x0072).ShownAs(ListView::RadioRow).Captioned(kRowCaption),
    List(kColumnId, "Po303", FieldId::S8, {kThree, 0, 0})
        .At(0x0073)
        .ShownAs(ListView::RadioColumn)
        .Captioned(kColumnCaption),
};
constexpr CellSpec kRadioCells[] = {FieldAt(kRowId, 0, 0), FieldAt(kColumnId, 0, 1)};
constexpr Step kRadioUpload[] = {pages::Read(0x0072, 2), Do(Op::Done)};
constexpr Plan kRadioUploads[] = {{kUpButton, kRadioUpload}};
const PageDescriptor kRadioSpec{.formClass = "CRadioListFormView",
                                .labels = kRadioLabels,
                                .values = kRadioValues,
                                .uploads = kRadioUploads,
                                .cells = kRadioCells};

class RadioListFormTest : public pagetest::PageTest {
 protected:
  static QRect In(const QWidget* w, const QWidget* root) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }
  static QStringList Captions(const pagesui::RadioRow& row) {
    QStringList out;
    for (int k = 0; k < row.count(); ++k) out << row.button(k)->text();
    return out;
  }
};

TEST_F(RadioListFormTest, RadioButtonsStandBesideTheirCaptionAndChooseTheValue) {
  project::SetInteger(FieldId::S7, 0);
  project::SetInteger(FieldId::S8, 2);
  pagesui::SettingForm form(kRadioSpec, g_DeviceModelCode.load(), nullptr, &link_);
  form.resize(800, 400);
  form.show();
  QApplication::processEvents();

  auto* row = qobject_cast<pagesui::RadioRow*>(kit::FindControl(&form, kRowId));
  auto* column = qobject_cast<pagesui::RadioRow*>(kit::FindControl(&form, kColumnId));
  ASSERT_TRUE(row && column);
  EXPECT_EQ(Captions(*row), (QStringList{"Off", "On"}));
  EXPECT_EQ(Captions(*column), (QStringList{"Low", "Middle", "High"}));
  EXPECT_EQ(row->selection(), 0);
  EXPECT_EQ(column->selection(), 2);

  // Each beside its caption, on the caption's row; a row side by side, a
  // column one under the other.
  for (auto [radios, captionId] : {std::pair{row, kRowCaption}, std::pair{column, kColumnCaption}}) {
    const QWidget* caption = kit::FindControl(&form, captionId);
    ASSERT_NE(caption, nullptr);
    const QRect c = In(caption, &form), r = In(radios, &form);
    EXPECT_LT(c.right(), r.left()) << captionId;
    EXPECT_TRUE(r.contains(QPoint(r.center().x(), c.center().y()))) << captionId;
  }
  EXPECT_GT(In(row->button(1), &form).left(), In(row->button(0), &form).right());
  EXPECT_GT(In(column->button(1), &form).top(), In(column->button(0), &form).bottom());

  // A click chooses the entry as a list selection does.
  g_ProjectModified = 0;
  QTest::mouseClick(row->button(1), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(project::GetInteger(FieldId::S7), 1u);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(row->selection(), 1);

  // A value that no entry has (read from the drive), on a list without a
  // fallback to show: no button checked.
  drive_.SetRegisters(0x0072, {7, 1});
  QSignalSpy ended(&form, &pagesui::SettingForm::transferEnded);
  ASSERT_TRUE(form.StartTransfer(kUpButton));
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_EQ(project::GetInteger(FieldId::S7), 7u);
  EXPECT_EQ(row->selection(), -1);
  EXPECT_FALSE(row->button(0)->isChecked() || row->button(1)->isChecked());
  EXPECT_EQ(column->selection(), 1);
}

}  // namespace
