#include "e2e/support/PageRows.h"

#include "pages/engine/model/PageLayout.h"
#include "support/CloudRequestLines.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <ios>

namespace e2e {

namespace {

const QString kTree = QStringLiteral("CProjTreeView");
// The tab row of a page with tabs.
const QString kTabs = QStringLiteral("100");

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The parameter code a caption names in brackets ("（F704）", "(F600)"; servo
// codes "（So-37）", "(Po207)", "(PL120.A)").
QString CodeNamed(const QString& caption) {
  // Accepts full-width and ASCII brackets. The suffix has a group of its own, so "(PL120.A)"
  // yields "PL120", the part compared with a value's code.
  static const QRegularExpression code(
      QStringLiteral("[（(]\\s*([A-Z][0-9A-F]{3}|So-[0-9]{2}|P[oL][0-9]{3})(\\.[A-D])?\\s*[）)]"));
  const QRegularExpressionMatch m = code.match(caption);
  return m.hasMatch() ? m.captured(1) : QString();
}

// A request line without its value.
std::string Head(const std::string& line) {
  const bool block = line.find("writeCodes") != std::string::npos;
  // Block writes carry their words in "value", scan requests their count or word in "length". A
  // line ending in "&address=203&length=4" is cut after 203; a line with neither stays whole.
  const std::size_t cut = line.rfind(block ? "&value=" : "&length=");
  return cut == std::string::npos ? line : line.substr(0, cut);
}

}  // namespace

std::string Request::Line(int port) const {
  switch (kind) {
    // A read keeps its count as decimal text, and std::stoi throws if it is not a number. The
    // other kinds pass their text on unchanged.
    case Kind::Read: return testsupport::ScanRead(port, address.c_str(), std::stoi(value));
    case Kind::Write: return testsupport::ScanWrite(port, address.c_str(), value.c_str());
    case Kind::Codes: return testsupport::WriteCodes(port, address.c_str(), value.c_str());
  }
  return {};
}

Request Read(std::string address, int count) {
  return {Request::Kind::Read, std::move(address), std::to_string(count), false};
}
Request Write(std::string address, std::string value) {
  return {Request::Kind::Write, std::move(address), std::move(value), false};
}
Request Codes(std::string address, std::string words) {
  return {Request::Kind::Codes, std::move(address), std::move(words), false};
}
// The empty value never reaches a comparison: anyValue makes both the expected and the logged line
// go through Head first.
Request AnyWrite(std::string address) { return {Request::Kind::Write, std::move(address), {}, true}; }
Request AnyCodes(std::string address) { return {Request::Kind::Codes, std::move(address), {}, true}; }

Act Typed(std::string control, Said text) { return {Act::Kind::Type, std::move(control), std::move(text)}; }
Act Chosen(std::string list, Said entry) { return {Act::Kind::Choose, std::move(list), std::move(entry)}; }
Act Clicked(std::string control) { return {Act::Kind::Click, std::move(control), {}}; }
Act Keys(std::string keys) { return {Act::Kind::Keys, std::move(keys), {}}; }

Row SavedFromToolBar(std::string what) {
  Row row(std::move(what));
  // The name starts with a digit, so ControlOf does not take it for a parameter code and hands it
  // on as it is.
  row.Press(Clicked("32774"));
  return row;
}

Row OpenedAgainFromRecentFiles(std::string what) {
  Row row(std::move(what));
  // The menu is opened as an entry and the "1" is the press, so the question is awaited after the
  // key that brings it up. Closing the pages empties shown_, which makes the next row with a page
  // open it afresh.
  row.Enter({Keys("alt+p")})
      .Press(Keys("1"))
      .Says({"是否保存当前工程?", "Do you want to save the current project?"}, "No")
      .ClosesPages();
  return row;
}

// With portType empty, Start adds no port and connects to the one listed under the last text.
Launch DemoInverter(int language) { return {100, language, 1, "QX71", {}, "变频器 QX71"}; }
Launch DemoVt31(int language) { return {0, language, 2, "VT31", {}, "伺服 VT31"}; }
Launch DemoVt31E(int language) { return {1, language, 10, "VT31-E", {}, "伺服 VT31-E"}; }
Launch DemoVn26(int language) { return {2, language, 32, "VN26", {}, "VN26"}; }
Launch NamedPort(uint16_t model, int language, int port, const char* name) {
  // The reverse of the demo launches: a portType makes Start add the port, and the empty listed
  // text makes it connect by the device name.
  return {model, language, port, name, "QX71", {}};
}

PageDriver::PageDriver(User& user, CloudSim& cloud, const Launch& launch, Finder find)
    : user_(user), cloud_(cloud), launch_(launch), find_(find) {}

QString PageDriver::Pick(const Said& text) const {
  // Any language other than kEnglish gets the Chinese text.
  return QString::fromStdString(launch_.language == kEnglish ? text.en : text.zh);
}

void PageDriver::Run(const std::vector<Row>& rows) {
  // A failed expectation lets the following rows run, but a thrown Failure ends the whole list.
  for (const Row& row : rows) Run(row);
}

void PageDriver::Run(const Row& row) {
  SCOPED_TRACE("row: " + row.what);
  if (row.before) row.before(*this);
  for (const Words& w : row.drive) {
    // A single word goes out as a function 6 write whose reply is checked, several as one block.
    // This comes before Open so that the page's opening reads already find these values.
    if (w.values.size() == 1)
      cloud_.SetRegister(launch_.port, w.address, w.values.front());
    else
      cloud_.SetRegisters(launch_.port, w.address, w.values);
  }
  Open(row);
  for (const Act& a : row.entries) Do(a);

  // The mark stands after the entries and before the press: requests caused by typing or choosing
  // are not counted in the row's expected list.
  const std::size_t mark = cloud_.Mark();
  if (row.press) Do(*row.press);
  // Boxes are answered before the requests are compared, because a transfer that waits for an
  // answer would not have been logged yet.
  for (const Row::Box& m : row.messages) EXPECT_EQ(user_.Answer(Q(m.button)), Pick(m.text));
  if (row.requests) CheckRequests(mark, *row.requests, "since the press");
  // Without this the layout check at the end would look for a closed page, and the next row might
  // take it for still open.
  if (row.closesPages) shown_ = {};

  for (const Showing& s : row.shows) EXPECT_EQ(user_.WaitText(Q(s.control), Pick(s.text)), Pick(s.text)) << s.control;
  // A press that closes a window or hides a control has its effect once the
  // program has handled it, which a loaded machine may not have done yet.
  for (const std::string& h : row.hidden) {
    const auto state = [&] { return user_.Shown(Q(h)) ? QStringLiteral("shown") : QStringLiteral("hidden"); };
    EXPECT_EQ(Eventually(state, QStringLiteral("hidden")), QStringLiteral("hidden")) << h;
  }
  // The cloud stand-in logs a request when it arrives and hands it to the
  // drive after that: a write seen among the requests may not be in the
  // drive's registers yet.
  for (const RegisterValue& h : row.registers) {
    const QString want = QString::number(h.value);
    const auto value = [&] { return QString::number(cloud_.Register(launch_.port, h.address)); };
    EXPECT_EQ(Eventually(value, want), want) << "register " << std::hex << h.address;
  }
  for (const Said& e : row.inTree) EXPECT_TRUE(user_.HasEntry(kTree, Pick(e))) << Pick(e).toStdString();
  for (const Said& e : row.notInTree) EXPECT_FALSE(user_.HasEntry(kTree, Pick(e))) << Pick(e).toStdString();
  if (row.after) row.after(*this);

  if (!shown_.form.empty()) {
    const QStringList faults = LayoutFaults(shown_.form);
    EXPECT_TRUE(faults.isEmpty()) << shown_.form << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
  }
}

void PageDriver::Open(const Row& row) {
  // A row without a page works on the one already shown, so shown_ keeps its value.
  if (row.page.empty()) return;
  const bool samePage = shown_.tree == row.page.tree;
  if (!samePage) {
    const std::size_t mark = cloud_.Mark();
    QStringList path;
    for (const Said& s : row.page.tree) path << Pick(s);
    user_.OpenTreePage(path);
    if (row.onOpen) CheckRequests(mark, *row.onOpen, "at the page's opening");
  }
  // A freshly opened page always gets its tab clicked; on the same page only a different tab is. A
  // row that names no tab leaves the current one in place.
  if (!row.page.tab.empty() && (!samePage || shown_.tab != row.page.tab)) user_.ClickEntry(kTabs, Pick(row.page.tab));
  // Shown, its opening reads done.
  if (!row.page.form.empty()) user_.Control(Q(row.page.form));
  // Set before the entries run, since ControlOf looks up codes in the descriptor of shown_.form.
  shown_ = row.page;
}

QString PageDriver::ControlOf(const std::string& name) const {
  // Anchored at both ends, so control ids such as "1512" pass through untranslated. A page without
  // a descriptor passes codes through as well.
  static const QRegularExpression code(QStringLiteral("^([A-Z][0-9A-F]{3}|So-[0-9]{2}|P[oL][0-9]{3}|Ho[0-9]{3})$"));
  const pages::PageDescriptor* spec = shown_.form.empty() ? nullptr : find_(shown_.form);
  if (spec == nullptr || !code.match(Q(name)).hasMatch()) return Q(name);
  for (const pages::ValueSpec& v : spec->values) {
    // More than one spec can carry the same id for different models. Comparing addresses accepts
    // only the spec that is active for the launched model, so a code leads to the control in use.
    if (v.id != 0 && v.code != nullptr && name == v.code && pages::ActiveValue(*spec, launch_.model, v.id) == &v) {
      return QString::number(v.id);
    }
  }
  throw Failure("no value " + name + " on the page " + shown_.form);
}

void PageDriver::Do(const Act& act) {
  // Keys are not looked up, so a key text that has the form of a parameter code would still be
  // pressed as it stands.
  const QString control = act.kind == Act::Kind::Keys ? Q(act.control) : ControlOf(act.control);
  switch (act.kind) {
    case Act::Kind::Type: user_.Type(control, Pick(act.text)); break;
    case Act::Kind::Choose: user_.Choose(control, Pick(act.text)); break;
    case Act::Kind::Click: user_.Click(control); break;
    case Act::Kind::Keys: user_.Press(control); break;
  }
}

std::vector<std::string> PageDriver::Lines(const Requests& requests) const {
  std::vector<std::string> out;
  for (const Request& r : requests) out.push_back(r.anyValue ? Head(r.Line(launch_.port)) : r.Line(launch_.port));
  return out;
}

void PageDriver::CheckRequests(std::size_t mark, const Requests& expected, const char* when) {
  // Waits for at least the expected number of lines but gets all that came, so a surplus request
  // fails the comparison too.
  std::vector<std::string> got = cloud_.WaitForLines(mark, expected.size());
  for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i) {
    // Values are cut by position: it is the expected request at the same index that decides
    // whether the logged one loses its value.
    if (expected[i].anyValue) got[i] = Head(got[i]);
  }
  EXPECT_EQ(got, Lines(expected)) << "requests " << when;
}

QStringList PageDriver::LayoutFaults(const std::string& form) {
  const uint16_t model = launch_.model;
  const pages::PageDescriptor* spec = find_(form);
  if (spec == nullptr) return {QStringLiteral("no page ") + Q(form)};
  // A page not shown would pass unseen.
  if (!user_.Where(Q(form))) return {Q(form) + QStringLiteral(" is not shown")};
  QStringList faults;
  auto name = [](int id) { return QString::number(id); };
  // The shown labels of the page with their texts.
  struct Label {
    QString text;
    QRect rect;
  };
  std::vector<Label> labels;
  std::vector<int> seen;
  int shownValues = 0;
  for (const pages::LabelSpec& l : spec->labels) {
    // An id listed more than once is examined a single time, at its first spec that applies to the
    // model.
    if (!l.models.Has(model) || std::count(seen.begin(), seen.end(), l.id)) continue;
    seen.push_back(l.id);
    const std::optional<QRect> at = user_.Where(name(l.id));
    if (!at) continue;
    labels.push_back({user_.Text(name(l.id)), *at});
    if (const std::optional<QString> cut = user_.Cut(name(l.id)))
      faults << QStringLiteral("label %1 cut: %2").arg(l.id).arg(*cut);
  }
  for (const pages::ValueSpec& v : spec->values) {
    // Skips specs without a control and those that are not the active one for this model, so a
    // control is not judged by another model's spec.
    if (v.id == 0 || pages::ActiveValue(*spec, model, v.id) != &v) continue;
    const std::optional<QRect> at = user_.Where(name(v.id));
    if (!at) continue;
    if (const std::optional<QString> cut = user_.Cut(name(v.id)))
      faults << QStringLiteral("value %1 cut: %2").arg(v.id).arg(*cut);
    const QString unit = QStringLiteral("unit%1").arg(v.id);
    // A unit is found under the value's id, "unit1510" for control 1510. Values with no unit on
    // screen are passed over.
    if (user_.Where(unit)) {
      if (const std::optional<QString> cut = user_.Cut(unit))
        faults << QStringLiteral("unit of %1 cut: %2").arg(v.id).arg(*cut);
    }
    const QString code = QString::fromLatin1(v.code);
    bool named = false, beside = false;
    for (const Label& l : labels) {
      if (code.isEmpty() || CodeNamed(l.text) != code) continue;
      named = true;
      // The centres may differ by half the smaller height: a caption 20 high and a value 24 high
      // share a row up to 10 pixels apart.
      const bool sameRow =
          std::abs(l.rect.center().y() - at->center().y()) <= std::min(l.rect.height(), at->height()) / 2;
      // One caption in the right place is enough when several name the same code. It has to end
      // left of the value's edge, so touching or overlapping does not count.
      beside = beside || (sameRow && l.rect.right() < at->left());
    }
    // A value whose code no shown caption names is not a fault; only a caption that exists but
    // stands elsewhere is.
    if (named && !beside)
      faults << QStringLiteral("%1 (control %2) is not on the row of its caption").arg(code).arg(v.id);
    ++shownValues;
  }
  // A command board (no values) shows only its buttons.
  if (shownValues == 0 && !spec->values.empty()) faults << QStringLiteral("no value of the page is shown");
  return faults;
}

void PageDriver::SaveScreen(const QString& name) {
  const QString shots = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
  QDir().mkpath(shots);
  // Model and language are part of the file name, so runs for different launches keep separate
  // pictures.
  user_.SaveScreen(QStringLiteral("%1/velmora-%2-%3-%4.png")
                       .arg(shots, name)
                       .arg(launch_.model)
                       .arg(launch_.language == kEnglish ? QStringLiteral("en") : QStringLiteral("zh")));
}

void PageDriver::CheckEveryPage(const Said& folder, const std::vector<SweepPage>& pages, int atLeast) {
  const uint16_t model = launch_.model;
  QStringList checked;
  for (const SweepPage& page : pages) {
    // Pages the model does not have are not in its tree (or lack the tab).
    const bool any = std::any_of(page.tabs.begin(), page.tabs.end(), [&](const SweepTab& t) {
      const pages::PageDescriptor* spec = find_(t.form);
      return spec != nullptr && spec->models.Has(model);
    });
    const QString title = Pick(page.title);
    // Pages are skipped silently here, which is why the number of tabs checked is compared with
    // atLeast at the end.
    if (!any || !user_.HasEntry(kTree, title)) continue;
    SCOPED_TRACE(title.toStdString());
    user_.OpenTreePage({Pick(folder), title});
    for (const SweepTab& tab : page.tabs) {
      const pages::PageDescriptor* spec = find_(tab.form);
      if (spec == nullptr || !spec->models.Has(model)) continue;
      // The caption is clicked only if the tab row has it; either way the form itself is then
      // awaited.
      if (!tab.caption.empty() && user_.HasEntry(kTabs, Pick(tab.caption))) user_.ClickEntry(kTabs, Pick(tab.caption));
      user_.Control(Q(tab.form));  // shown, its opening reads done
      const QStringList faults = LayoutFaults(tab.form);
      EXPECT_TRUE(faults.isEmpty()) << tab.form << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
      // The picture is taken even when faults were found, since the expectation above does not
      // stop the sweep.
      SaveScreen(QStringLiteral("layout-") + Q(tab.form));
      checked << Q(tab.form);
    }
    user_.CloseTab(QStringLiteral("MdiTabs"), title);
  }
  // The sweep opened and closed pages without going through Open, so whatever shown_ held before
  // can no longer be relied on.
  shown_ = {};
  EXPECT_GE(checked.size(), atLeast) << checked.join(QLatin1Char(' ')).toStdString();
}

PageDriver& PageRowsTest::Start(const Launch& launch, PageDriver::Finder find) {
  if (!launch.portType.empty()) cloud().AddPort(launch.port, launch.device, launch.portType);
  StartProgram(launch.language, launch.model, Q(launch.device));
  // Created before connecting because Pick needs its language. The fixture owns the driver, so the
  // returned reference ends with the fixture or with another Start.
  driver_ = std::make_unique<PageDriver>(user(), cloud(), launch, find);
  ConnectThroughCloud(launch.listed.empty() ? Q(launch.device) : driver_->Pick(launch.listed));
  return *driver_;
}

}  // namespace e2e
