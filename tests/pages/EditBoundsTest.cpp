// Every edit of every page, on every model that shows it, at the ends of its
// range: the bound itself is taken and shown as typed, one step beyond it is
// refused with the focus on the edit, and the register a download writes for
// a bound holds that bound in the register's own form (width, sign, scale).
// A bound that is another value, a project field or a rule is taken at its
// current number on a new project. Every edit and shown number uploaded at
// the ends of its register shows the number the register holds.
#include "PageTestSupport.h"

#include "pages/engine/model/ValueCodec.h"
#include "project/ProjectStore.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using pages::Bound;
using pages::Kind;
using pages::PageDescriptor;
using pages::Pass;
using pages::SettingPage;
using pages::ValueSpec;
using pagetest::Facts;
using pagetest::kInverterModels;
using pagetest::kServoModels;

class EditBoundsTest : public pagetest::PageTest {
 public:
  // The number a bound stands for on the open page.
  double BoundNumber(const SettingPage& page, const Bound& b) const {
    switch (b.from) {
      case Bound::From::Number: return b.number;
      case Bound::From::Value: return page.Value(b.valueId);
      case Bound::From::Field:
        return project::Def(b.field).type == project::FieldType::Double ? project::GetDouble(b.field)
                                                                        : project::GetInteger(b.field);
      case Bound::From::Rule: return b.rule(page.model());
      case Bound::From::MaxOfValue: return std::max(b.number, page.Value(b.valueId));
    }
    return 0;
  }

  // The value the control of `id` stands for on the open page, in its view.
  static const ValueSpec* ValueOn(const SettingPage& page, int id) {
    for (const ValueSpec& v : page.spec().values) {
      if (v.id != id || !v.models.Has(page.model())) continue;
      if (v.activeRule != nullptr && !v.activeRule(page.env())) continue;
      if (v.views != 0 && (v.views >> page.view() & 1u) == 0) continue;
      return &v;
    }
    return nullptr;
  }

  // The last word the drive got for `address` since Clear(); nullopt: none.
  std::optional<uint16_t> WordWritten(uint16_t address) const {
    std::optional<uint16_t> word;
    for (const pagetest::Request& r : Requests()) {
      if (r.kind == pagetest::Request::Kind::Write && r.address == address) word = r.countOrValue;
      if (r.kind == pagetest::Request::Kind::Block && address >= r.address &&
          static_cast<std::size_t>(address - r.address) < r.values.size())
        word = r.values[address - r.address];
    }
    return word;
  }

  // The number the register words hold by the value's register form: its
  // bits at its shift and width, less its offset, signed or not, over ten
  // to its register decimals.
  static double RegisterNumber(const ValueSpec& v, uint16_t low, uint16_t high, const pages::PageEnv& env) {
    const int width = v.reg.width;
    uint64_t raw = width == 32 ? (uint64_t{high} << 16 | low) : (uint64_t{low} >> v.reg.shift) & ((1u << width) - 1);
    raw = (raw - v.reg.offset) & (width == 32 ? 0xFFFFFFFFull : (1ull << width) - 1);
    int64_t n = static_cast<int64_t>(raw);
    if (v.reg.isSigned && raw >> (width - 1) & 1u) n -= int64_t{1} << width;
    return static_cast<double>(n) / std::pow(10.0, pages::RegisterDecimalsOf(v, env));
  }

  // Whether a bound of the value of control `id` is the value of `other`.
  static bool Follows(const SettingPage& page, int id, int other) {
    const ValueSpec* v = ValueOn(page, id);
    if (v == nullptr) return false;
    for (const Bound* b : {&v->low, &v->high}) {
      if ((b->from == Bound::From::Value || b->from == Bound::From::MaxOfValue) && b->valueId == other) return true;
    }
    return false;
  }

  // The page in `view` on a new project of the model, over a drive that
  // reads the registers it does not hold as zero.
  std::unique_ptr<SettingPage> OpenNew(const PageDescriptor& spec, uint16_t model, int view) {
    NewProject(model);
    drive_.SetUnknownReadsAsZero(true);
    auto page = Open(spec.formClass);
    if (page && view > 1) page->SetView(view);
    return page;
  }

  // The page, model, code and control of a value, for the failure messages.
  static std::string Where(const SettingPage& page, const ValueSpec& v) {
    return std::string(page.spec().formClass) + " model " + std::to_string(page.model()) + " " + v.code + " (" +
           std::to_string(v.id) + ")";
  }

  // `text` typed into the edit of `id` and the edit left.
  Pass Type(SettingPage& page, int id, const QString& text) {
    Clear();
    page.SetText(id, text);
    const std::optional<Pass> p = page.FocusLost();
    return p.value_or(Pass::Accepted);
  }

  // One edit at its bounds on a new project of the model.
  void CheckEdit(const PageDescriptor& spec, uint16_t model, int id, int view) {
    auto page = OpenNew(spec, model, view);
    ASSERT_TRUE(page);
    const ValueSpec* v = ValueOn(*page, id);
    if (v == nullptr || v->kind != Kind::Edit || !page->Visible(id) || !page->Enabled(id)) return;
    const double low = BoundNumber(*page, v->low), high = BoundNumber(*page, v->high);
    if (low > high) return;  // bounds of other values that cross on a new project
    const double step = std::pow(10.0, -v->decimals);
    const std::string where = Where(*page, *v);
    const bool validates = spec.commitsOnEdit;
    for (const double bound : {low, high}) {
      const QString typed = QString::number(bound, 'f', v->decimals);
      if (validates) {
        const Pass p = Type(*page, id, typed);
        if (p == Pass::Refused && page->focus() != id && Follows(*page, page->focus(), id)) {
          // Another value whose bound this one is no longer holds: the
          // user moves that one first.
          continue;
        }
        ++bounds_;
        EXPECT_EQ(p, Pass::Accepted) << where << " refuses its bound " << typed.toStdString() << " (focus "
                                     << page->focus() << ": " << Texts().join(u'|').toStdString() << ")";
        if (p != Pass::Accepted) continue;
        EXPECT_EQ(page->Text(id), pages::FormatValue(*v, bound)) << where << " typed " << typed.toStdString();
        EXPECT_NEAR(page->Value(id), bound, step / 1000) << where << " typed " << typed.toStdString();
      } else {
        page->SetText(id, typed);
      }
      // The download writes the bound in the register's form.
      Clear();
      const pages::Outcome o = page->Download(Facts());
      if (o != pages::Outcome::Done && o != pages::Outcome::DriveEnabled) continue;
      if (v->digit.index >= 0) continue;
      const uint16_t a = pages::AddressOf(*v);
      const std::optional<uint16_t> lowWord = WordWritten(a);
      if (!lowWord) continue;  // a value the plan does not write
      const std::optional<uint16_t> highWord = v->reg.width == 32 ? WordWritten(static_cast<uint16_t>(a + 1)) : 0;
      ASSERT_TRUE(highWord) << where << " writes the low word of its pair alone";
      ++written_;
      EXPECT_NEAR(RegisterNumber(*v, *lowWord, *highWord, page->env()), bound, step / 1000)
          << where << " typed " << typed.toStdString() << " writes " << *lowWord << " " << *highWord;
    }
    // One step beyond each bound is refused, the edit keeps its text; a page
    // that checks its edits only when it writes them writes nothing.
    const QString before = page->Text(id);
    for (const double beyond : {low - step, high + step}) {
      const QString typed = QString::number(beyond, 'f', v->decimals);
      page->SetText(id, before);
      if (validates) {
        EXPECT_EQ(Type(*page, id, typed), Pass::Refused) << where << " takes " << typed.toStdString();
        EXPECT_EQ(page->focus(), id) << where << " typed " << typed.toStdString();
        EXPECT_EQ(page->Text(id), before) << where << " typed " << typed.toStdString();
      }
      // Typed and downloaded at once (no focus loss between).
      page->SetText(id, typed);
      Clear();
      const pages::Outcome o = page->Download(Facts());
      const std::optional<uint16_t> word = WordWritten(pages::AddressOf(*v));
      if (o == pages::Outcome::Refused) {
        EXPECT_EQ(drive_.RequestCount(), 0u) << where << " typed " << typed.toStdString();
      } else if (word && v->digit.index < 0) {
        ADD_FAILURE() << where << " writes " << typed.toStdString() << " as " << *word;
      }
    }
  }

  // An upload of the register words at the ends of the value's register
  // (0, the largest positive, the most negative, all ones): the edit or the
  // number shown shows the number the words hold.
  void CheckUpload(const PageDescriptor& spec, uint16_t model, int id, int view) {
    if (spec.uploads.empty()) return;
    auto page = OpenNew(spec, model, view);
    ASSERT_TRUE(page);
    const ValueSpec* v = ValueOn(*page, id);
    if (v == nullptr || v->kind == Kind::List || v->digit.index >= 0) return;
    const uint16_t a = pages::AddressOf(*v);
    bool read = false;
    for (const pages::Step& s : spec.uploads[0].steps) {
      read = read || (s.op == pages::Op::Read && s.models.Has(model) && pages::Covers(*v, s.address, s.count));
    }
    if (a == 0 || !read) return;
    const int width = v->reg.width;
    const uint64_t mask = width == 32 ? 0xFFFFFFFFull : (1ull << width) - 1;
    const std::string where = Where(*page, *v);
    for (const uint64_t raw : {uint64_t{0}, mask >> 1, (mask >> 1) + 1, mask}) {
      const uint64_t placed = width == 32 ? raw : raw << v->reg.shift;
      drive_.SetRegister(a, static_cast<uint16_t>(placed & 0xFFFF));
      if (width == 32) drive_.SetRegister(static_cast<uint16_t>(a + 1), static_cast<uint16_t>(placed >> 16));
      Clear();
      if (page->Upload(Facts()) != pages::Outcome::Done) continue;
      const ValueSpec* shown = ValueOn(*page, id);
      if (shown != v) continue;  // the upload chose other rows (the power class)
      ++uploaded_;
      const double number =
          RegisterNumber(*v, static_cast<uint16_t>(placed & 0xFFFF), static_cast<uint16_t>(placed >> 16), page->env());
      EXPECT_EQ(page->Text(id).toStdString(), pages::FormatValue(*v, number).toStdString()) << where << " read " << raw;
    }
  }

  // One check of one control of a page in a view, on a model.
  using Check = void (EditBoundsTest::*)(const PageDescriptor&, uint16_t, int, int);

  // The check of every edit (and, for uploads, every shown number) of the
  // family's pages on each model that shows them, in each view.
  void CheckFamily(std::span<const PageDescriptor* const> family, const std::vector<uint16_t>& models,
                   Check check = &EditBoundsTest::CheckEdit) {
    for (uint16_t model : models) {
      for (const PageDescriptor* spec : family) {
        if (!spec->models.Has(model)) continue;
        const int views = spec->views == 0 ? 1 : spec->views;
        for (int view = 1; view <= views; ++view) {
          std::vector<int> ids;
          for (const ValueSpec& v : spec->values) {
            const bool number =
                v.kind == Kind::Edit || (v.kind == Kind::ReadOnly && check != &EditBoundsTest::CheckEdit);
            if (number && v.id != 0 && v.models.Has(model) && (v.views == 0 || (v.views >> view & 1u) != 0) &&
                std::find(ids.begin(), ids.end(), v.id) == ids.end())
              ids.push_back(v.id);
          }
          for (int id : ids) (this->*check)(*spec, model, id, view);
        }
      }
    }
  }

  int bounds_ = 0;    // bounds typed and taken
  int written_ = 0;   // bounds a download wrote
  int uploaded_ = 0;  // register words uploaded
};

TEST_F(EditBoundsTest, InverterEditsTakeTheirBoundsAndRefuseAStepBeyond) {
  CheckFamily(pages::inverter::Pages(), kInverterModels);
  EXPECT_GT(bounds_, 3500);
  EXPECT_GT(written_, 1200);
}

TEST_F(EditBoundsTest, ServoEditsTakeTheirBoundsAndRefuseAStepBeyond) {
  CheckFamily(pages::servo::Pages(), kServoModels);
  EXPECT_GT(bounds_, 700);
  EXPECT_GT(written_, 500);
}

TEST_F(EditBoundsTest, NumbersShowTheEndsOfTheirRegistersAsUploaded) {
  CheckFamily(pages::inverter::Pages(), kInverterModels, &EditBoundsTest::CheckUpload);
  CheckFamily(pages::servo::Pages(), kServoModels, &EditBoundsTest::CheckUpload);
  EXPECT_GT(uploaded_, 10500);
}

}  // namespace
