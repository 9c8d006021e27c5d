#include "pages/engine/ui/WiringArt.h"

#include "controls/base/ArtKit.h"
#include "controls/base/FormStyle.h"

#include <QFont>

#include <array>

namespace pagesui {

namespace {

// What sits in a terminal's wire between the common bus and the terminal.
enum class Contact { None, Switch, PushOpen, PushClosed };

// The terminals from the top: FWD, REV, DIx, then COM.
constexpr int kRunTerminals = 3;
constexpr std::array<const char*, kRunTerminals + 1> kTerminalNames = {"FWD", "REV", "DIx", "COM"};

struct Wiring {
  std::array<Contact, kRunTerminals> contacts;
  std::array<const char*, kRunTerminals> names;  // the contact's name above it
  const char* zh[8];                             // title, then lines; a tab starts a column
  const char* en[8];
};

// Modes 0 .. 5 of the terminal run control.
const Wiring kWirings[kWiringModes] = {
    {{Contact::None, Contact::None, Contact::None}, {nullptr, nullptr, nullptr}, {nullptr}, {nullptr}},
    {{Contact::Switch, Contact::Switch, Contact::None},
     {"K1", "K2", nullptr},
     {"两线式1", "K1：正转  K2：反转", "K1\tK2\t命令", "断\t断\t停机", "合\t断\t正转", "断\t合\t反转", "合\t合\t停机"},
     {"Two-wire mode 1", "K1: forward  K2: reverse", "K1\tK2\tCommand", "OFF\tOFF\tStop", "ON\tOFF\tForward",
      "OFF\tON\tReverse", "ON\tON\tStop"}},
    {{Contact::Switch, Contact::Switch, Contact::None},
     {"K1", "K2", nullptr},
     {"两线式2", "K1：运行  K2：方向", "K1\tK2\t命令", "断\t–\t停机", "合\t断\t正转", "合\t合\t反转"},
     {"Two-wire mode 2", "K1: run  K2: direction", "K1\tK2\tCommand", "OFF\t–\tStop", "ON\tOFF\tForward",
      "ON\tON\tReverse"}},
    {{Contact::PushOpen, Contact::PushOpen, Contact::PushClosed},
     {"SB2", "SB3", "SB1"},
     {"三线式1", "SB1（常闭）：停机", "SB2（常开）：正转运行", "SB3（常开）：反转运行", "DIx：三线式运转控制端子"},
     {"Three-wire mode 1", "SB1 (NC): stop", "SB2 (NO): forward run", "SB3 (NO): reverse run",
      "DIx: three-wire terminal"}},
    {{Contact::PushOpen, Contact::Switch, Contact::PushClosed},
     {"SB2", "K", "SB1"},
     {"三线式2", "SB1（常闭）：停机", "SB2（常开）：运行", "K 断开：正转", "K 闭合：反转", "DIx：三线式运转控制端子"},
     {"Three-wire mode 2", "SB1 (NC): stop", "SB2 (NO): run", "K open: forward", "K closed: reverse",
      "DIx: three-wire terminal"}},
    {{Contact::PushOpen, Contact::PushOpen, Contact::None},
     {"SB1", "SB2", nullptr},
     {"方向脉冲控制", "SB1（常开）FWD 脉冲：", "\t正转运行或停机", "SB2（常开）REV 脉冲：", "\t反转运行或停机"},
     {"Start/stop by direction pulse", "SB1 (NO) pulse on FWD:", "\tforward run or stop",
      "SB2 (NO) pulse on REV:", "\treverse run or stop"}},
};

// Rows and columns of a wiring picture.
constexpr int kFirstRow = 60, kRowStep = 40;
constexpr int kBus = 24;                            // the common bus
constexpr int kContactLeft = 60;                    // a contact spans 60 .. 120
constexpr int kBlockLeft = 170, kBlockRight = 230;  // the terminal block
constexpr int kWordsLeft = 250;
constexpr int kColumnStep = 44;

int RowY(int terminal) { return kFirstRow + terminal * kRowStep; }

// The picture face, not the form's: the form's face draws Latin letters and
// digits from the Chinese face too, whose digits change with the locale.
QFont WordFont(bool bold, int pixels) { return art::PictureFont(pixels, bold); }

QPen WirePen() { return QPen(QColor(kit::kInk), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A contact between x0 and x0 + 60 on the wire at y, its name above it;
// the wire's ends meet it at both sides.
void DrawContact(QPainter& p, Contact contact, int x0, int y, const char* name) {
  if (contact == Contact::None) return;
  const QColor ink(kit::kInk);
  p.setPen(WirePen());
  const QPointF left(x0 + 6, y), right(x0 + 54, y);
  p.drawLine(QPointF(x0, y), left);
  p.drawLine(right, QPointF(x0 + 60, y));
  switch (contact) {
    case Contact::Switch:
      // The blade stays where it was put: open, hinged at the left contact.
      p.drawLine(left, QPointF(x0 + 50, y - 14));
      break;
    case Contact::PushOpen:
      // The bridge above the contacts, pushed down to close them.
      p.drawLine(left, left - QPointF(0, 4));
      p.drawLine(right, right - QPointF(0, 4));
      p.drawLine(QPointF(x0 + 2, y - 9), QPointF(x0 + 58, y - 9));
      p.drawLine(QPointF(x0 + 30, y - 9), QPointF(x0 + 30, y - 20));
      p.drawLine(QPointF(x0 + 24, y - 20), QPointF(x0 + 36, y - 20));
      break;
    case Contact::PushClosed:
      // The bridge under the contacts, resting on them; pushed, it opens.
      p.drawLine(left, left + QPointF(0, 5));
      p.drawLine(right, right + QPointF(0, 5));
      p.drawLine(QPointF(x0 + 2, y + 5), QPointF(x0 + 58, y + 5));
      p.drawLine(QPointF(x0 + 30, y + 5), QPointF(x0 + 30, y - 20));
      p.drawLine(QPointF(x0 + 24, y - 20), QPointF(x0 + 36, y - 20));
      break;
    case Contact::None: break;
  }
  art::Dot(p, Qt::white, ink, left, 2.5);
  art::Dot(p, Qt::white, ink, right, 2.5);
  if (name != nullptr) {
    p.setPen(QColor(kit::kInk));
    p.setFont(WordFont(false, 11));
    p.drawText(QRect(x0 + 38, y - 34, 40, 14), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(name));
  }
}

// The terminal block with its screws and names.
void DrawTerminals(QPainter& p) {
  const QColor edge = kit::LabelColour();
  p.setPen(QPen(edge, 1));
  p.setBrush(QColor(kit::kPaleFace));
  p.drawRect(QRectF(kBlockLeft, RowY(0) - 20, kBlockRight - kBlockLeft, RowY(kRunTerminals) - RowY(0) + 34));
  p.setFont(WordFont(true, 11));
  for (int t = 0; t <= kRunTerminals; ++t) {
    const int y = RowY(t);
    art::Dot(p, Qt::white, edge, QPointF(kBlockLeft, y), 4);
    p.setPen(QColor(kit::kInk));
    p.drawText(QRect(kBlockLeft + 8, y - 8, kBlockRight - kBlockLeft - 10, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(kTerminalNames[static_cast<std::size_t>(t)]));
  }
}

// The words right of the block: a line's tabs start its columns.
void DrawWords(QPainter& p, const QStringList& lines) {
  p.setPen(QColor(kit::kInk));
  p.setFont(WordFont(false, 12));
  int y = RowY(0) - 22;
  for (const QString& line : lines) {
    const QStringList cells = line.split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size(); ++c) {
      const int x = kWordsLeft + c * kColumnStep;
      const int width = c + 1 < cells.size() ? kColumnStep - 4 : kWiringSize.width() - x - 4;
      p.drawText(QRect(x, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
    }
    y += 21;
  }
}

}  // namespace

QStringList WiringWords(int mode, bool english) {
  QStringList out;
  if (mode < 0 || mode >= kWiringModes) return out;
  const Wiring& w = kWirings[mode];
  for (const char* line : english ? w.en : w.zh) {
    if (line == nullptr) break;
    out << QString::fromUtf8(line);
  }
  return out;
}

QImage WiringPicture(int mode, bool english) {
  if (mode < 0 || mode >= kWiringModes) return {};
  const Wiring& w = kWirings[mode];
  art::Canvas canvas(kWiringSize, art::Ground::White);
  QPainter& p = canvas.painter();
  const QStringList words = WiringWords(mode, english);
  if (!words.isEmpty()) {
    p.setPen(kit::LabelColour());
    p.setFont(WordFont(true, 13));
    p.drawText(QRect(8, 4, kWiringSize.width() - 16, 20), Qt::AlignLeft | Qt::AlignVCenter, words.front());
  }
  DrawTerminals(p);
  const int com = RowY(kRunTerminals);
  int top = -1;
  for (int t = 0; t < kRunTerminals; ++t) {
    const auto k = static_cast<std::size_t>(t);
    if (w.contacts[k] == Contact::None) continue;
    if (top < 0) top = t;
    const int y = RowY(t);
    p.setPen(WirePen());
    p.drawLine(QPointF(kBus, y), QPointF(kContactLeft, y));
    p.drawLine(QPointF(kContactLeft + 60, y), QPointF(kBlockLeft - 4, y));
    DrawContact(p, w.contacts[k], kContactLeft, y, w.names[k]);
    art::Dot(p, QColor(kit::kInk), QPointF(kBus, y), 2.5);
  }
  if (top >= 0) {
    // Every contact returns to the common.
    p.setPen(WirePen());
    p.drawLine(QPointF(kBus, RowY(top)), QPointF(kBus, com));
    p.drawLine(QPointF(kBus, com), QPointF(kBlockLeft - 4, com));
  } else {
    // Nothing wired: each terminal ends in an open lead.
    for (int t = 0; t <= kRunTerminals; ++t) {
      const int y = RowY(t);
      p.setPen(QPen(QColor(kit::kInk), 1.5, Qt::DashLine));
      p.drawLine(QPointF(kBlockLeft - 44, y), QPointF(kBlockLeft - 4, y));
      art::Dot(p, Qt::white, QColor(kit::kInk), QPointF(kBlockLeft - 48, y), 4);
    }
  }
  if (words.size() > 1) DrawWords(p, words.mid(1));
  return canvas.Take();
}

QImage WiringKey(bool english) {
  art::Canvas canvas(kWiringKeySize, art::Ground::White);
  QPainter& p = canvas.painter();
  const char* const zh[] = {"K：开关，保持断开或闭合", "SB：按钮，常开（NO）", "SB：按钮，常闭（NC）",
                            "COM：输入端子公共端"};
  const char* const en[] = {"K: switch, stays open or closed", "SB: push button, normally open (NO)",
                            "SB: push button, normally closed (NC)", "COM: common of the input terminals"};
  const Contact symbols[] = {Contact::Switch, Contact::PushOpen, Contact::PushClosed};
  for (int row = 0; row < 4; ++row) {
    const int y = 28 + row * 30;
    if (row < 3) {
      DrawContact(p, symbols[row], 40, y, nullptr);
    } else {
      // The common: the bus with a joint, into a terminal screw.
      p.setPen(WirePen());
      p.drawLine(QPointF(40, y - 8), QPointF(40, y));
      p.drawLine(QPointF(40, y), QPointF(96, y));
      art::Dot(p, QColor(kit::kInk), QPointF(40, y), 2.5);
      art::Dot(p, Qt::white, kit::LabelColour(), QPointF(100, y), 4);
    }
    p.setPen(QColor(kit::kInk));
    p.setFont(WordFont(false, 12));
    p.drawText(QRect(120, y - 10, kWiringKeySize.width() - 124, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(english ? en[row] : zh[row]));
  }
  return canvas.Take();
}

}  // namespace pagesui
