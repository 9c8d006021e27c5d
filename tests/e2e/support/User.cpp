#include "e2e/support/User.h"

#include "e2e/support/Program.h"
#include "e2e/support/WindowClose.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace e2e {

namespace {

QRect RectAt(const QStringList& f, int first) {
  return QRect(f.value(first).toInt(), f.value(first + 1).toInt(), f.value(first + 2).toInt(),
               f.value(first + 3).toInt());
}

}  // namespace

QString Eventually(const std::function<QString()>& get, const QString& want) {
  QString now;
  WaitFor([&] { return (now = get()) == want; });
  return now;
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray EventuallyFileBytes(const QString& path, const QByteArray& want) {
  QByteArray now;
  WaitFor([&] { return (now = FileBytes(path)) == want; });
  return now;
}

QDateTime ModifiedAt(const QString& path) { return QFileInfo(path).lastModified(); }

bool WrittenAgain(const QString& path, const QDateTime& before) {
  return WaitFor([&] {
    const QDateTime now = ModifiedAt(path);
    return now.isValid() && now != before;
  });
}

User::User(Program& program, const QString& display, const QString& workDir)
    : program_(program), env_(LoopbackEnvironment(display)), xdoErrors_(workDir + QStringLiteral("/xdotool.err")) {}

void User::Fail(const QString& what) { throw Failure(what + QStringLiteral("\n") + Describe()); }

void User::Did(const QString& step) {
  steps_ << step;
  if (steps_.size() > 8) steps_.removeFirst();
}

QString User::Describe() {
  QString out = QStringLiteral("last steps: ") + steps_.join(QStringLiteral("; ")) + u'\n';
  if (!program_.Running()) return out + QStringLiteral("Velmora has ended; it said: ") + program_.ErrorTail();
  out += QStringLiteral("windows (active first): ") + Windows().join(QStringLiteral(", "));
  const ProbeAnswer input = program_.Ask({QStringLiteral("input")});
  if (input.ok) out += QStringLiteral("\nthe last click went to: ") + input.fields.mid(4).join(QStringLiteral(" in "));
  if (const std::optional<Message> m = MessageShown()) out += QStringLiteral("\nmessage box: ") + m->text;
  return out;
}

void User::WaitUntil(const QString& what, const std::function<bool()>& done) {
  if (!WaitFor(done, what)) Fail(QStringLiteral("timed out waiting for: ") + what);
}

// --- looking ---

QRect User::Control(const QString& name) {
  QRect at;
  WaitUntil(QStringLiteral("shown, enabled control ") + name, [&] {
    const ProbeAnswer a = program_.Ask({QStringLiteral("widget"), name});
    if (!a.ok || a.Int(4) != 1 || a.Int(5) != 1) return false;
    at = RectAt(a.fields, 0);
    return true;
  });
  return at;
}

bool User::Shown(const QString& name) {
  const ProbeAnswer a = program_.Ask({QStringLiteral("widget"), name});
  return a.ok && a.Int(4) == 1;
}

std::optional<QRect> User::Where(const QString& name) {
  const ProbeAnswer a = program_.Ask({QStringLiteral("widget"), name});
  if (!a.ok || a.Int(4) != 1) return std::nullopt;
  return RectAt(a.fields, 0);
}

std::optional<QString> User::Cut(const QString& name) {
  const ProbeAnswer a = program_.Ask({QStringLiteral("fits"), name});
  if (!a.ok) return a.error;
  if (a.fields.value(0) == QStringLiteral("1")) return std::nullopt;
  return a.fields.mid(1).join(QStringLiteral(" / "));
}

QString User::Text(const QString& name) {
  WaitUntil(QStringLiteral("shown control ") + name, [&] { return Shown(name); });
  const ProbeAnswer a = program_.Ask({QStringLiteral("text"), name});
  if (!a.ok) Fail(QStringLiteral("no text of ") + name + QStringLiteral(": ") + a.error);
  return a.fields.value(0);
}

QString User::Property(const QString& name, const QString& key) {
  WaitUntil(QStringLiteral("shown control ") + name, [&] { return Shown(name); });
  const ProbeAnswer a = program_.Ask({QStringLiteral("property"), name, key});
  if (!a.ok) Fail(QStringLiteral("no property %1 of %2: %3").arg(key, name, a.error));
  return a.fields.value(0);
}

User::Cell User::CellOf(const QString& view, const QString& rowText, int column) {
  WaitUntil(QStringLiteral("shown control ") + view, [&] { return Shown(view); });
  const ProbeAnswer a = program_.Ask({QStringLiteral("cell"), view, rowText, QString::number(column)});
  if (!a.ok) Fail(QStringLiteral("no cell %1 of \"%2\" in %3: %4").arg(column).arg(rowText, view, a.error));
  return Cell{a.fields.value(0), a.fields.value(1), a.fields.value(2)};
}

RowShown User::Row(const QString& view, const QString& entry) {
  RowShown row;
  WaitUntil(QStringLiteral("row of \"") + entry + QStringLiteral("\" in ") + view, [&] {
    const ProbeAnswer a = program_.Ask({QStringLiteral("row"), view, entry});
    const int n = a.Int(0);
    if (!a.ok || n <= 0 || a.fields.size() < 2 + 2 * n) return false;
    row.texts = a.fields.mid(1, n);
    row.colours = a.fields.mid(1 + n, n);
    row.check = a.fields.value(1 + 2 * n);
    return true;
  });
  return row;
}

QString User::WaitText(const QString& name, const QString& text) {
  return Eventually([&] { return Text(name); }, text);
}

QStringList User::Windows() {
  const ProbeAnswer a = program_.Ask({QStringLiteral("windows")});
  return a.fields;
}

void User::WaitWindow(const QString& name) {
  Did(QStringLiteral("wait for window ") + name);
  WaitUntil(QStringLiteral("window ") + name, [&] { return Windows().mid(1).contains(name); });
}

void User::WaitWhileTheProgramWaits() {
  Did(QStringLiteral("wait while the program waits"));
  WaitUntil(QStringLiteral("the program's wait to end"),
            [&] { return program_.Ask({QStringLiteral("serving")}).fields.value(0) == QStringLiteral("0"); });
}

void User::WaitWindowGone(const QString& name) {
  WaitUntil(QStringLiteral("end of window ") + name, [&] { return !Windows().mid(1).contains(name); });
}

// --- acting ---

// The pointer's actions go to one xdotool that reads commands from its
// standard input and runs each line as it comes: a process per action cost
// about 15 ms of processor time, hundreds of times a test. Each action is
// followed by a question for the screen's size, whose answer comes once the
// X server has taken the events before it (not for the pointer's place: that
// would put the window under the pointer on xdotool's window stack, and a
// later click would go to that window, which may be gone by then). A command
// that fails ends that xdotool (the next action starts another). Keys and
// text to type go to an xdotool of their own: keys go where the X server
// has put the keyboard focus, which it gives a dialog a moment after the
// dialog is shown, and nothing here can tell when (with no window manager,
// a dialog left below a closed one does not get the focus back either, and
// keys reach it under the pointer); the start of an xdotool for them gives
// the server that moment.
void User::Xdo(const QStringList& args) { XdoSaying(args); }

QStringList User::XdoSaying(const QStringList& args) {
  const auto plain = [](const QString& a) {
    return !a.isEmpty() && std::none_of(a.begin(), a.end(), [](QChar c) {
      return c.isSpace() || c == u'$' || c == u'%' || c == u'"' || c == u'\'' || c == u'\\' || c == u'#';
    });
  };
  const QString& command = args.value(0);
  if (command == u"type" || command == u"key" || !std::all_of(args.begin(), args.end(), plain)) {
    QString error;
    if (!RunToEnd(QStringLiteral("xdotool"), args, env_, &error)) Fail(error);
    return {};
  }
  if (!xdo_ || !xdo_->Running()) {
    xdo_ = std::make_unique<Child>(QStringLiteral("xdotool"));
    QString error;
    if (!xdo_->Start(QStringLiteral("xdotool"), {QStringLiteral("-")}, env_, xdoErrors_, SIGKILL, &error)) Fail(error);
  }
  const QString line = args.join(u' ');
  QStringList saying;
  if (xdo_->Write((line + QStringLiteral("\ngetdisplaygeometry\n")).toUtf8())) {
    static const QRegularExpression size(QStringLiteral("^\\d+ \\d+$"));
    while (const std::optional<QString> answer = xdo_->ReadLine(kLongWait)) {
      if (size.match(*answer).hasMatch()) return saying;
      saying << *answer;
    }
  }
  const QString said = xdo_->ErrorTail(600);
  xdo_.reset();
  Fail(QStringLiteral("xdotool ") + line + QStringLiteral(" failed: ") + said);
  return {};
}

QString User::WindowAtPointer() {
  static const QRegularExpression window(QStringLiteral("\\bwindow:(\\d+)"));
  for (const QString& l : XdoSaying({QStringLiteral("getmouselocation")})) {
    const QRegularExpressionMatch m = window.match(l);
    if (m.hasMatch()) return m.captured(1);
  }
  return {};
}

void User::Pointer(const QPoint& at, int clicks, int button) {
  Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
       QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("60"),
       QString::number(button)});
}

// The presses and releases in one burst, without a pause between them: a
// pause sends the xdotool to sleep, and on a loaded machine it may wake up
// so late that the program takes the two clicks of a double click for two
// clicks.
// Then the program is asked until it has taken the presses: a window a
// modal one blocks, or one the program has hidden while the X server still
// shows it, would swallow them, and the test would only see later that
// the click did nothing.
void User::ClickHere(int clicks, int button) {
  QStringList burst;
  for (int i = 0; i < clicks; ++i) {
    burst << QStringLiteral("mousedown") << QString::number(button) << QStringLiteral("mouseup")
          << QString::number(button);
  }
  const int before = Input().Int(2);
  Xdo(burst);
  WaitUntil(QStringLiteral("the program taking the click"), [&] { return Input().Int(2) >= before + clicks; });
}

QPoint User::Aim(const QString& name, const std::function<QPoint(const QRect&)>& point,
                 const std::function<bool(const QPoint&)>& still) {
  QPoint at;
  QString under;
  const auto aimed = [&] {
    at = point(Control(name));
    Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    const ProbeAnswer a = program_.Ask({QStringLiteral("under"), name});
    under = a.ok ? a.fields.mid(6).join(QStringLiteral(" in ")) : a.error;
    if (!a.ok || a.Int(0) != 1 || a.Int(1) != 1 || QPoint(a.Int(3), a.Int(4)) != at) return false;
    if (a.Int(2) != 1) {
      // As a window manager does before the click: the window is made the
      // active one. A click into an inactive window would activate it a
      // moment after the click took effect, and the activation would move
      // the focus (and a page of its own choosing to the front).
      Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), ShownWindow(name)});
      return false;
    }
    // The X server shows the window the program has there too: a window
    // the program has just shown may not be on the screen yet (its request
    // to show it still on its way), and the click would go to the window
    // below it.
    const QString x = WindowAtPointer();
    if (x != a.fields.value(5)) {
      under = QStringLiteral("X window %1 (not yet the program's %2)").arg(x, a.fields.value(5));
      return false;
    }
    // Still in the same place once the pointer is on it.
    return point(Control(name)) == at && (!still || still(at));
  };
  if (!WaitFor(aimed, QStringLiteral("pointer on ") + name)) {
    Fail(QStringLiteral("no pointer on %1 in time (at %2,%3 the pointer is on %4)")
             .arg(name)
             .arg(at.x())
             .arg(at.y())
             .arg(under));
  }
  return at;
}

QPoint User::AimEntry(const QString& view, const QString& text) {
  return Aim(view, [&](const QRect&) { return EntryInView(view, text).rect.center(); },
             [&](const QPoint& at) {
               const std::optional<Entry> e = FindEntry(view, text);
               return e && e->rect.contains(at) && e->area.contains(at);
             });
}

void User::WaitKeysReach() {
  QString focus;
  const bool reach = WaitFor([&] {
    const ProbeAnswer a = program_.Ask({QStringLiteral("keys")});
    focus = a.ok ? QStringLiteral("%1 is open, the focus is on %2").arg(a.fields.value(1), a.fields.value(2)) : a.error;
    return a.ok && a.Int(0) == 1;
  });
  if (!reach) Fail(QStringLiteral("no keyboard focus on the modal window in time: ") + focus);
}

ProbeAnswer User::Input() {
  const ProbeAnswer a = program_.Ask({QStringLiteral("input")});
  if (!a.ok) Fail(QStringLiteral("no count of the input: ") + a.error);
  return a;
}

int User::KeysTaken() { return Input().Int(0); }

QString User::ShownWindow(const QString& name) {
  QString window;
  WaitUntil(QStringLiteral("shown window ") + name, [&] {
    const ProbeAnswer a = program_.Ask({QStringLiteral("widget"), name});
    window = a.fields.value(6);
    return a.ok && a.Int(4) == 1 && window != u"0";
  });
  return window;
}

void User::PlaceWindow(const QString& name, const QRect& place) {
  Did(QStringLiteral("place window ") + name);
  const QString window = ShownWindow(name);
  Xdo({QStringLiteral("windowmove"), window, QString::number(place.x()), QString::number(place.y()),
       QStringLiteral("windowsize"), window, QString::number(place.width()), QString::number(place.height())});
  WaitUntil(QStringLiteral("window ") + name + QStringLiteral(" in its place"), [&] {
    const ProbeAnswer a = program_.Ask({QStringLiteral("widget"), name});
    return a.ok && RectAt(a.fields, 0) == place;
  });
}

void User::CloseWindow(const QString& name) {
  Did(QStringLiteral("close window ") + name);
  const QString window = ShownWindow(name);
  QString error;
  if (!SendWindowDelete(env_.value(QStringLiteral("DISPLAY")), window.toULongLong(), &error))
    Fail(QStringLiteral("the close message did not reach window ") + name + QStringLiteral(": ") + error);
}

void User::Click(const QString& name) {
  Did(QStringLiteral("click ") + name);
  Aim(name, [](const QRect& r) { return r.center(); });
  ClickHere(1);
}

void User::ClickHeld(const QString& name) {
  Did(QStringLiteral("click and hold ") + name);
  Aim(name, [](const QRect& r) { return r.center(); });
  const int before = Input().Int(2);
  Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  WaitUntil(QStringLiteral("the program taking the press"), [&] { return Input().Int(2) > before; });
  Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void User::PressDown(const QString& name) {
  Did(QStringLiteral("press and hold ") + name);
  Aim(name, [](const QRect& r) { return r.center(); });
  Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
}

void User::ReleaseAt(const QPoint& at) {
  Did(QStringLiteral("let go at %1,%2").arg(at.x()).arg(at.y()));
  Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("mouseup"),
       QStringLiteral("1")});
}

void User::RestAt(const QString& name, const QPoint& at) {
  Did(QStringLiteral("rest on %1 at %2,%3").arg(name).arg(at.x()).arg(at.y()));
  Aim(name, [&](const QRect& r) { return r.topLeft() + at; });
}

void User::TurnWheel(const QString& name, int notches) {
  Did(QStringLiteral("turn the wheel %1 notches over %2").arg(notches).arg(name));
  Aim(name, [](const QRect& r) { return r.center(); });
  if (notches == 0) return;
  // X's buttons 4 and 5 are the wheel turned away and towards the user.
  Xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(std::abs(notches)),
       QStringLiteral("--delay"), QStringLiteral("60"), notches > 0 ? QStringLiteral("5") : QStringLiteral("4")});
}

void User::ClickAt(const QString& name, const QPoint& at) {
  Did(QStringLiteral("click %1 at %2,%3").arg(name).arg(at.x()).arg(at.y()));
  Aim(name, [&](const QRect& r) { return r.topLeft() + at; });
  ClickHere(1);
}

void User::RightClick(const QString& name) {
  Did(QStringLiteral("right-click ") + name);
  Aim(name, [](const QRect& r) { return r.center(); });
  ClickHere(1, 3);
}

void User::DoubleClick(const QString& name) {
  Did(QStringLiteral("double-click ") + name);
  DoubleClickAimed([&] { Aim(name, [](const QRect& r) { return r.center(); }); });
}

// The program takes the two clicks for a double click unless the second
// came later than its double-click time after the first (xdotool kept from
// running between them); then it is made again, as a user would.
void User::DoubleClickAimed(const std::function<void()>& aim) {
  WaitUntil(QStringLiteral("double click taken as one"), [&] {
    aim();
    const int before = Input().Int(3);
    ClickHere(2);
    if (Input().Int(3) > before) return true;
    Did(QStringLiteral("two clicks, not a double click: again"));
    return false;
  });
}

std::optional<User::Entry> User::FindEntry(const QString& view, const QString& text) {
  const ProbeAnswer a = program_.Ask({QStringLiteral("item"), view, text});
  if (!a.ok) return std::nullopt;
  Entry e;
  e.rect = RectAt(a.fields, 0);
  e.area = RectAt(a.fields, 4);
  e.open = a.Int(8) == 1;
  return e;
}

User::Entry User::WaitEntry(const QString& view, const QString& text) {
  Entry e;
  WaitUntil(QStringLiteral("entry \"") + text + QStringLiteral("\" in ") + view, [&] {
    const std::optional<Entry> found = FindEntry(view, text);
    if (found) e = *found;
    return found.has_value();
  });
  return e;
}

QRect User::EntryRect(const QString& view, const QString& text) { return WaitEntry(view, text).rect; }

User::Entry User::EntryInView(const QString& view, const QString& text) {
  Entry e;
  // Scrolled into view with the wheel, as a user would.
  WaitUntil(QStringLiteral("entry \"") + text + QStringLiteral("\" in view"), [&] {
    e = WaitEntry(view, text);
    if (!e.open) Fail(QStringLiteral("entry \"") + text + QStringLiteral("\" is in a closed folder"));
    // In view when its middle row is; a cell wider than the view is hit in
    // its shown part.
    const QRect shown = e.rect.intersected(e.area);
    const int y = e.rect.center().y();
    if (!shown.isEmpty() && y >= e.area.top() && y <= e.area.bottom()) {
      e.rect = shown;
      return true;
    }
    Pointer(e.area.center(), 1, y < e.area.top() ? 4 : 5);
    return false;
  });
  return e;
}

void User::ClickEntry(const QString& view, const QString& text) {
  Did(QStringLiteral("click \"%1\" in %2").arg(text, view));
  AimEntry(view, text);
  ClickHere(1);
}

void User::ClickEntryThatEnds(const QString& view, const QString& text) {
  Did(QStringLiteral("click \"%1\" in %2, which ends the program").arg(text, view));
  AimEntry(view, text);
  Xdo({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"), QStringLiteral("1")});
}

void User::DoubleClickEntry(const QString& view, const QString& text) {
  Did(QStringLiteral("double-click \"%1\" in %2").arg(text, view));
  DoubleClickAimed([&] { AimEntry(view, text); });
}

void User::RightClickEntry(const QString& view, const QString& text) {
  Did(QStringLiteral("right-click \"%1\" in %2").arg(text, view));
  AimEntry(view, text);
  ClickHere(1, 3);
}

void User::CloseTab(const QString& tabs, const QString& text) {
  Did(QStringLiteral("close tab \"%1\" of %2").arg(text, tabs));
  const auto button = [&] {
    QRect r;
    WaitUntil(QStringLiteral("close button of tab \"") + text + u'"', [&] {
      const ProbeAnswer a = program_.Ask({QStringLiteral("tabclose"), tabs, text});
      if (a.ok) r = RectAt(a.fields, 0);
      return a.ok;
    });
    return r;
  };
  Aim(tabs, [&](const QRect&) { return button().center(); });
  ClickHere(1);
}

void User::Type(const QString& name, const QString& text) {
  Click(name);
  Did(QStringLiteral("type \"%1\" into %2").arg(text, name));
  Press(QStringLiteral("ctrl+a"));
  Press(QStringLiteral("BackSpace"));
  if (!text.isEmpty()) {
    Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), text});
  }
  const QString shown = WaitText(name, text);
  if (shown != text) Fail(QStringLiteral("typed \"%1\" into %2, it shows \"%3\"").arg(text, name, shown));
}

void User::TypeAndReturn(const QString& name, const QString& text) {
  // The dialog's own window: a dialog of the same kind shown after it is
  // another one.
  const QString window = ShownWindow(name);
  Type(name, text);
  Did(QStringLiteral("return in ") + name);
  WaitUntil(QStringLiteral("end of the dialog of ") + name, [&] {
    const ProbeAnswer shown = program_.Ask({QStringLiteral("widget"), name});
    if (!shown.ok || shown.Int(4) != 1 || shown.fields.value(6) != window || MessageShown()) return true;
    const ProbeAnswer typed = program_.Ask({QStringLiteral("text"), name});
    if (typed.ok && typed.fields.value(0) != text) Type(name, text);
    // One Return at a time, the next only once the program has taken this
    // one and the dialog is still there.
    const int before = KeysTaken();
    Press(QStringLiteral("Return"));
    WaitUntil(QStringLiteral("the program taking the key Return"), [&] { return KeysTaken() > before; });
    return false;
  });
}

void User::TypeHere(const QString& text) {
  Did(QStringLiteral("type \"%1\"").arg(text));
  WaitKeysReach();
  Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), text});
}

void User::Press(const QString& keys) {
  Did(QStringLiteral("press ") + keys);
  WaitKeysReach();
  Xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void User::PressIn(const QString& window, const QString& keys) {
  Did(QStringLiteral("focus ") + window);
  Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), ShownWindow(window)});
  Press(keys);
}

void User::Choose(const QString& list, const QString& entry) {
  Click(list);
  Did(QStringLiteral("choose \"%1\" in %2").arg(entry, list));
  // The entry where the drop-down list shows it once the pointer is on it
  // (the list may open with an effect, a picture of it sliding open).
  AimEntry(list, entry);
  ClickHere(1);
  const QString shown = WaitText(list, entry);
  if (shown != entry) Fail(QStringLiteral("chose \"%1\" in %2, it shows \"%3\"").arg(entry, list, shown));
}

void User::WaitFolders(const QString& view, const QString& entry, bool open) {
  WaitUntil(QStringLiteral("%1 folders above \"%2\"").arg(open ? u"open" : u"closed", entry),
            [&] { return WaitEntry(view, entry).open == open; });
}

void User::OpenTreePage(const QStringList& path) {
  const QString tree = QStringLiteral("CProjTreeView");
  for (qsizetype i = 1; i < path.size(); ++i) {
    if (WaitEntry(tree, path[i]).open) continue;
    DoubleClickEntry(tree, path[i - 1]);
    WaitFolders(tree, path[i], true);
  }
  DoubleClickEntry(tree, path.last());
}

QString User::RunInDialog(const QString& command, const QString& window, const QString& start) {
  Click(command);
  WaitWindow(window);
  Click(start);
  const QString said = Answer();
  WaitWindowGone(window);
  return said;
}

// --- message boxes ---

std::optional<Message> User::MessageShown(const QString& button) {
  QStringList q{QStringLiteral("message")};
  if (!button.isEmpty()) q << button;
  const ProbeAnswer a = program_.Ask(q);
  if (!a.ok || a.fields.value(0) != u"1") return std::nullopt;
  return Message{a.Int(1), a.fields.value(2), RectAt(a.fields, 3)};
}

Message User::WaitMessage(const QString& button) {
  Message m;
  WaitUntil(QStringLiteral("message box"), [&] {
    const std::optional<Message> shown = MessageShown(button);
    if (!shown || shown->serial == answered_) return false;
    m = *shown;
    return true;
  });
  return m;
}

QString User::Answer(const QString& button) {
  Did(QStringLiteral("answer a message box"));
  const Message m = WaitMessage(button);
  Did(QStringLiteral("answer \"%1\"").arg(m.text));
  // Aimed as any click is: the box may still be on its way to the screen
  // or below another window, where the click would not reach its button.
  Aim(QStringLiteral("message:") + button, [](const QRect& r) { return r.center(); }, [&](const QPoint&) {
    const std::optional<Message> shown = MessageShown(button);
    return shown && shown->serial == m.serial;
  });
  ClickHere(1);
  WaitUntil(QStringLiteral("end of message box \"") + m.text + u'"', [&] {
    const std::optional<Message> shown = MessageShown();
    return !shown || shown->serial != m.serial;
  });
  answered_ = m.serial;
  return m.text;
}

bool User::SaveScreen(const QString& path) {
  return program_.Running() && program_.Ask({QStringLiteral("grab"), path}).ok;
}

}  // namespace e2e
