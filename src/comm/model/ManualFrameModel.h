#pragma once
// The manual frame dialog's behaviour, free of widgets: the stored values
// of its fields, the range checks when a field loses the focus and before a
// send or scan, the station of each frame of a sequence or custom scan, the
// data text in either radix, and the log line of one frame.

#include "comm/RegisterOps.h"
#include "controls/input/InputFilter.h"
#include "platform/MessageService.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace comm {

inline constexpr int kMaxCustomStations = 300;

class ManualFrameModel {
 public:
  // The field texts as typed.
  struct Fields {
    QString address, data, start, end, period, list;
  };
  enum class Field { None, Address, Data, Start, End, Period, List };
  struct Check {
    bool ok = true;
    Field field = Field::None;  // the refused field
    msg::Bilingual message;
    // Validation of a field left empty: that field's stored text was put back.
    bool restored = false;
  };

  // The edits: address and data take hexadecimal digits (in either radix),
  // the station list digits and commas, the others digits.
  static constexpr kit::EditField kAddressField{2294, kit::Only(kit::Chars::HexDigits)};
  static constexpr kit::EditField kDataField{2301, kit::Only(kit::Chars::HexDigits)};
  static constexpr kit::EditField kStartField{2302, kit::Only(kit::Chars::Digits)};
  static constexpr kit::EditField kEndField{2303, kit::Only(kit::Chars::Digits)};
  static constexpr kit::EditField kListField{2304, kit::Only(kit::Chars::DigitList)};
  static constexpr kit::EditField kPeriodField{2306, kit::Only(kit::Chars::Digits)};

  // Stored values (the dialog's defaults).
  uint8_t station = 1;       // the station list's selection
  uint8_t function = 0;      // 0 read (3), 1 write (6)
  uint16_t address = 0x1000;
  uint16_t data = 1;         // count of a read, value of a write
  uint16_t startStation = 1, endStation = 1;
  int radix = 0;             // 0 hexadecimal, 1 decimal
  bool sequenceScan = true, customScan = false;
  int scanPeriod = 2000;     // ms
  uint8_t curStation = 1;

  // The texts the fields show for the stored values.
  QString AddressText() const;
  QString DataText() const;  // "%X" or "%d" by the radix
  Fields StoredTexts() const;

  // When a field loses the focus: an empty field (address, data, start,
  // end, period, in that order) gets its stored text back; otherwise every
  // field is checked in that order and stored, up to the first refused one.
  Check Validate(Fields& fields);
  // Before a send or a scan: the same checks without storing; empty
  // address, data or station texts count as 0, an empty period is refused.
  Check CheckFields(const Fields& fields) const;

  // Radix change: the data text in the new radix (lower-case hexadecimal
  // when the radix changed, "%X" / "%d" when it is the same).
  QString ChangeRadix(int newRadix);
  int prevRadix = 0;

  // Scan start: arms the sequence or parses the custom list (tokens
  // separated by ","; each a station 0-255; no empty token; at most 300).
  Check StartScan(const QString& listText);
  // The station of the next frame.
  uint8_t NextStation(bool scanning);
  const std::vector<uint8_t>& customStations() const { return custom_; }

  // "[%04d-%02d-%02d %02d:%02d:%02d:%3d] Send  >   " of the local time.
  static QString TimeStamp(const QDateTime& t);
  // The head of a frame's log line: the time stamp of its send with the
  // ASCII request the frame carries, or through TCP the server's text.
  static QString LogHead(const QString& stamp, const OpResult& r) {
    return r.serverLine ? r.serverMsg : stamp + r.frameText;
  }
  // The options the dialog's frames go with: an ASCII reply is kept with
  // its LRC digits, which the log line shows.
  static OpOptions SendOptions() {
    OpOptions o;
    o.keepAsciiLrc = true;
    return o;
  }

  // The reply bytes a log line shows: 8 for a write, 2 x count + 5 for a read.
  std::size_t ReplyLength() const { return function == 1 ? 8u : 2u * data + 5u; }

 private:
  Check CheckValues(const Fields& f, bool store, bool emptyIsZero);
  bool scanFirst_ = true;
  std::vector<uint8_t> custom_;
  std::size_t customIndex_ = 0;
};

// The log line of one frame: `head` is the manual frame text after the send
// (the time stamp, with the ASCII request the send appended, or the
// server's text through TCP); then by protocol the request bytes (RTU),
// "  ----->  " and the reply bytes, or "  ----->  No response!"; then "\r\n".
QString ManualLogLine(const QString& head, uint8_t protocol, int result, const std::vector<uint8_t>& requestBytes,
                      const std::vector<uint8_t>& replyBytes);

}  // namespace comm
