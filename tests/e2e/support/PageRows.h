#pragma once
// Page tests of the real Velmora as rows of data. One program run per
// (model, language): the project of that model opened in that language, the
// drive behind a port of the demo DTU connected through the cloud stand-in;
// then each row as a user does it, in order (a row sees what the rows
// before it left on the page and in the drive):
//
//   1. a step no part says (Before), the drive's registers set (Drive);
//   2. the page opened from the project tree (On) unless it is the page
//      shown, the requests of its opening checked (OpeningSends), then its
//      tab chosen;
//   3. the entries typed, chosen or clicked (Enter), then the press (a
//      transfer arrow, a command or picture button, a list choice, a key);
//   4. the message boxes the press brings up checked and answered (Says), the
//      requests the stand-in received since the press checked line by line
//      (Sends), the texts the controls show (Shows), the controls hidden
//      (Hides), the drive's registers (DriveHolds), the tree's entries
//      (InTree, NotInTree); a step after (After);
//   5. what stands beside what on the page shown: each shown value on the
//      row of the caption naming its parameter code, to its right, and no
//      label, value or unit cut.
//
// A row is written as its parts:
//
//   const PageAt kSpeedLoop{{kSettings, {"速度环配置", "Speed loop"}}, {}, "CIMSSRFormView"};
//   Row("speed loop: upload")
//       .On(kSpeedLoop)
//       .Drive({{0x080D, {40}}})
//       .Press(Clicked("1512"))
//       .Says({"参数上载成功！", "Upload successfully!"})
//       .Sends({Read("80D")})
//       .Shows({{"1510", "40"}});
//
// Each is checked with gtest expectations under a trace naming the row; a
// step whose effect never comes (a control, a message box) is a Failure.

#include "e2e/support/ProgramTest.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pages {
struct PageDescriptor;
}

namespace e2e {

// A text as the program shows it in Chinese and in English (one text for
// both where the program shows the same).
struct Said {
  std::string zh, en;
  Said() = default;
  Said(const char* both) : zh(both), en(both) {}  // NOLINT: a text alike in both languages
  Said(std::string chinese, std::string english) : zh(std::move(chinese)), en(std::move(english)) {}
  bool empty() const { return zh.empty() && en.empty(); }
  bool operator==(const Said&) const = default;
};

// Texts of many pages: the tree's folder of the setting pages, the
// messages of a transfer done and of a "-" left in an entry.
inline const Said kSettings{"参数设置", "Parameter settings"};
inline const Said kUploaded{"参数上载成功！", "Upload successfully!"};
inline const Said kDownloaded{"参数下载成功！", "Download successfully!"};
inline const Said kNoDash{"输入值不能为-!", "Input values cannot be -!"};

// A request the program makes of the drive behind the launch's port, as the
// cloud stand-in logs it (addresses and values in upper-case hexadecimal).
struct Request {
  enum class Kind : uint8_t { Read, Write, Codes };
  Kind kind = Kind::Read;
  std::string address;
  std::string value;      // count of a read, word of a write, words of a block
  bool anyValue = false;  // the value is not compared
  std::string Line(int port) const;
};
using Requests = std::vector<Request>;
// A read of `count` registers ("80D"), a single write ("203", "4"), a block
// write ("0417", "0002,0096").
Request Read(std::string address, int count = 1);
Request Write(std::string address, std::string value);
Request Codes(std::string address, std::string words);
// The same, whatever the values written (a new project's defaults).
Request AnyWrite(std::string address);
Request AnyCodes(std::string address);

// What the user does to a control: its name (a control id, a tool bar
// command's number), or on a page the parameter code its caption names
// ("F812"), which the page's descriptor turns into the control.
struct Act {
  enum class Kind : uint8_t { Type, Choose, Click, Keys };
  Kind kind = Kind::Click;
  std::string control;  // the keys of Keys ("Tab", "alt+p")
  Said text;            // typed, or the list entry chosen
};
Act Typed(std::string control, Said text);
Act Chosen(std::string list, Said entry);
Act Clicked(std::string control);
Act Keys(std::string keys);

// A page as the user opens it: the path of its node in the project tree
// (from the top folder), the tab chosen on it (none: a page without tabs or
// the tab shown), and its page key (form class) naming its descriptor for
// the layout checks (empty: none).
struct PageAt {
  std::vector<Said> tree;
  Said tab;
  std::string form;
  bool empty() const { return tree.empty(); }
  bool operator==(const PageAt&) const = default;
};

struct Showing {
  std::string control;
  Said text;
};
struct Words {
  uint16_t address = 0;
  std::vector<uint16_t> values;
};
struct RegisterValue {
  uint16_t address = 0;
  uint16_t value = 0;
};

class PageDriver;

// One row; each setter fills a part and returns the row.
struct Row {
  explicit Row(std::string what) : what(std::move(what)) {}
  // The page (else the page shown stays).
  Row& On(PageAt p) {
    page = std::move(p);
    return *this;
  }
  // A step before anything else, such as a tree folder closed.
  Row& Before(std::function<void(PageDriver&)> f) {
    before = std::move(f);
    return *this;
  }
  // Registers of the drive set first, each block from its address.
  Row& Drive(std::vector<Words> w) {
    drive = std::move(w);
    return *this;
  }
  // The requests the page's opening makes (checked only when the row opens it).
  Row& OpeningSends(Requests r) {
    onOpen = std::move(r);
    return *this;
  }
  Row& Enter(std::vector<Act> a) {
    entries = std::move(a);
    return *this;
  }
  Row& Press(Act a) {
    press = std::move(a);
    return *this;
  }
  // A message box the press brings up, answered with `button` (empty: its
  // default button); each further one comes up after the one before is
  // answered (a question, then the result).
  Row& Says(Said text, std::string button = {}) {
    messages.push_back({std::move(text), std::move(button)});
    return *this;
  }
  // Every request since the press, in order.
  Row& Sends(Requests r) {
    requests = std::move(r);
    return *this;
  }
  Row& Shows(std::vector<Showing> s) {
    shows = std::move(s);
    return *this;
  }
  Row& Hides(std::vector<std::string> h) {
    hidden = std::move(h);
    return *this;
  }
  // The drive's registers afterwards.
  Row& DriveHolds(std::vector<RegisterValue> r) {
    registers = std::move(r);
    return *this;
  }
  Row& InTree(std::vector<Said> e) {
    inTree = std::move(e);
    return *this;
  }
  Row& NotInTree(std::vector<Said> e) {
    notInTree = std::move(e);
    return *this;
  }
  // The press closes every page (a project opened again).
  Row& ClosesPages() {
    closesPages = true;
    return *this;
  }
  Row& After(std::function<void(PageDriver&)> f) {
    after = std::move(f);
    return *this;
  }

  std::string what;  // the trace of its failures
  PageAt page;
  std::function<void(PageDriver&)> before;
  std::vector<Words> drive;
  std::optional<Requests> onOpen;
  std::vector<Act> entries;
  std::optional<Act> press;
  struct Box {
    Said text;
    std::string button;
  };
  std::vector<Box> messages;
  std::optional<Requests> requests;  // not checked when unset
  std::vector<Showing> shows;
  std::vector<std::string> hidden;
  std::vector<RegisterValue> registers;
  std::vector<Said> inTree, notInTree;
  bool closesPages = false;
  std::function<void(PageDriver&)> after;
};

// The program run rows share: a new project of `model` in `language`, the
// drive behind port `port` of the demo DTU. `portType` set: the port is
// added as the port editor adds it, named `device` (a name naming a model
// puts that model's drive behind it); else it is a port of the demo DTU,
// listed as `listed`.
struct Launch {
  uint16_t model = 100;
  int language = kChinese;
  int port = 1;
  std::string device;
  std::string portType;
  Said listed;
};

// The rows that take a project away and bring it back: the project saved
// with the tool bar's Save button; the project opened again from the
// Project menu's first recent file (the project itself), the question
// whether to save answered "No", every page closed.
Row SavedFromToolBar(std::string what);
Row OpenedAgainFromRecentFiles(std::string what);

// The launches of the demo DTU's drives: the QX71 (model 100) on port 1;
// the servos VT31 (model 0) on port 2, VT31-E (model 1) on port 10 and
// VN26 (model 2) on port 32.
Launch DemoInverter(int language);
Launch DemoVt31(int language);
Launch DemoVt31E(int language);
Launch DemoVn26(int language);
// A launch on a port named after the model (added as a user adds it: the
// editor's inverter label, the drive's name).
Launch NamedPort(uint16_t model, int language, int port, const char* name);

// A page of the tree with its tabs for the layout sweep: a tab without a
// caption is a page without tabs.
struct SweepTab {
  Said caption;
  std::string form;
};
struct SweepPage {
  Said title;
  std::vector<SweepTab> tabs;
};

class PageDriver {
 public:
  using Finder = const pages::PageDescriptor* (*)(std::string_view form);
  PageDriver(User& user, CloudSim& cloud, const Launch& launch, Finder find);

  void Run(const std::vector<Row>& rows);
  void Run(const Row& row);
  // Opens every page of `pages` below the tree folder `folder` that the
  // model's tree holds, each tab the model has, checks what stands beside
  // what and saves a picture of it to the screenshots folder, and closes
  // the page again; at least `atLeast` tabs are checked.
  void CheckEveryPage(const Said& folder, const std::vector<SweepPage>& pages, int atLeast);
  // A picture of the screen in the screenshots folder:
  // velmora-<name>-<model>-<zh|en>.png.
  void SaveScreen(const QString& name);
  // What is wrong on the page `form` shown: a shown value not on the row
  // of the caption naming its code (to its left), a text its control cuts.
  QStringList LayoutFaults(const std::string& form);

  QString Pick(const Said& text) const;
  User& user() { return user_; }
  CloudSim& cloud() { return cloud_; }
  const Launch& launch() const { return launch_; }

 private:
  void Open(const Row& row);
  void Do(const Act& act);
  QString ControlOf(const std::string& name) const;
  std::vector<std::string> Lines(const Requests& requests) const;
  void CheckRequests(std::size_t mark, const Requests& expected, const char* when);

  User& user_;
  CloudSim& cloud_;
  Launch launch_;
  Finder find_;
  PageAt shown_;  // the page the rows last opened; empty: none
};

// The fixture of row tests: Start runs the program of a launch and connects
// the drive; its driver runs the rows.
class PageRowsTest : public ProgramTest {
 protected:
  PageDriver& Start(const Launch& launch, PageDriver::Finder find);

 private:
  std::unique_ptr<PageDriver> driver_;
};

}  // namespace e2e
