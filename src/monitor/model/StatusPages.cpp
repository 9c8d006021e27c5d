// The two system-status pages as data for the status engine.
#include "monitor/model/StatusEngine.h"

namespace monitor {

namespace {

using L = Lamp;

// Base of the field helpers. What it does not set keeps the StatusField defaults: 16 bits,
// unsigned, shown as a plain integer. The unit is decoded as UTF-8 because of texts such as the
// degree sign.
StatusField U16(int block, int word, int edit, int caption, int row, const char* unit) {
  StatusField f;
  f.block = block;
  f.word = word;
  f.editId = edit;
  f.captionId = caption;
  f.captionRow = row;
  f.unit = QString::fromUtf8(unit);
  return f;
}

// Signed and two registers wide, so `word` and `word + 1` must both lie inside the block.
StatusField S32(int block, int word, WordOrder order, int edit, int caption, int row, const char* unit) {
  StatusField f = U16(block, word, edit, caption, row, unit);
  f.bits = 32;
  f.order = order;
  f.isSigned = true;
  return f;
}

// Takes and returns the field by value, so the helpers can be nested around one another. It
// changes the text and not the decoding: a raw 5000 with scale 0.01 and two decimals shows
// "50.00".
StatusField Scaled(StatusField f, double scale, int decimals) {
  f.format = ValueFormat::Scaled;
  f.scale = scale;
  f.decimals = decimals;
  return f;
}

// For unit labels that have a control id of their own and can therefore be named in a model's
// hidden list.
StatusField Unit(StatusField f, int unitId) {
  f.unitId = unitId;
  return f;
}

StatusField Analog(StatusField f) {
  f.format = ValueFormat::Analog;
  return f;
}

// Both ends are included and the rows rise with the ids: Run(1117, 1127, 2) pairs 1117 with row 2
// and 1127 with row 12. A gap in the ids needs a new call, as between 1127 and 1129.
std::vector<CaptionRef> Run(int firstControl, int lastControl, int firstRow) {
  std::vector<CaptionRef> v;
  for (int c = firstControl; c <= lastControl; ++c) v.push_back({c, firstRow + (c - firstControl)});
  return v;
}

void Append(std::vector<CaptionRef>& to, const std::vector<CaptionRef>& from) { to.insert(to.end(), from.begin(), from.end()); }

StatusPageSpec MakeInverterPage() {
  StatusPageSpec s;
  s.pageKey = QStringLiteral("ISS");
  s.captionRows = 21;
  // Field and lamp words are offsets into these blocks. The first covers 0x1000 to 0x1017, so
  // offset 0x17 is its last word; a field beyond that would show 0.
  s.blocks = {{0x1000, 24}, {0x1310, 4}};
  constexpr int A = 0, B = 1;
  s.fields = {
      Scaled(U16(A, 0x00, 2462, 1117, 2, "Hz"), 0.01, 2),
      U16(A, 0x17, 2450, 1118, 3, "RPM"),
      U16(A, 0x01, 2451, 1119, 4, "V"),
      U16(A, 0x02, 2452, 1120, 5, "A"),
      U16(A, 0x04, 2453, 1121, 6, "V"),
      U16(A, 0x07, 2454, 1122, 7, "℃"),
      U16(B, 0x00, 2455, 1123, 8, "℃"),
      Analog(U16(A, 0x0D, 2456, 1124, 9, "N/A")),
      Analog(U16(A, 0x0E, 2457, 1125, 10, "N/A")),
      Analog(U16(A, 0x0F, 2458, 1126, 11, "N/A")),
      U16(B, 0x01, 2459, 1127, 12, "N/A"),
      U16(B, 0x02, 2460, 1129, 13, "Km/h"),
      U16(B, 0x03, 2461, 1130, 14, "Km"),
  };
  // Columns: run, stop, forward, reverse, fault, communication fault.
  s.runStates.rows = {
      {L::Off, L::Stopped, L::Off, L::Off, L::Off, L::Off},    // 0 stopped
      {L::On, L::Off, L::On, L::Off, L::Off, L::Off},          // 1 running forward
      {L::On, L::Off, L::Off, L::On, L::Off, L::Off},          // 2 running reverse
      {L::Off, L::Stopped, L::Off, L::Off, L::Alarm, L::Off},  // any other: fault
  };
  // These three arrays run parallel to the columns of the run-state table. Reordering one means
  // reordering the others and the columns.
  const int lampIds[] = {1828, 1829, 1830, 1831, 1833, 1834};
  const int captionIds[] = {1131, 1132, 1561, 1562, 1563, 1564};
  // When the scan stops, the stop lamp goes dark grey and the communication fault lamp red. The
  // last column is Off in each row of the table, so the next shown refresh clears that red lamp.
  const L stopped[] = {L::Off, L::Stopped, L::Off, L::Off, L::Off, L::Alarm};
  for (int i = 0; i < 6; ++i) {
    StatusLamp l;
    l.lampId = lampIds[i];
    l.captionId = captionIds[i];
    // Must agree with the caption list below, where 1131 and 1132 take rows 15 and 16 and 1561 to
    // 1564 take rows 17 to 20.
    l.captionRow = 15 + i;
    l.source = LampSource::RunState;
    l.block = A;
    l.word = 0x05;  // 0x1005, low byte
    l.runStateColumn = i;
    l.whenStopped = stopped[i];
    s.lamps.push_back(l);
  }
  s.captions = {{1114, 0}, {1115, 0}, {1116, 1}};
  Append(s.captions, Run(1117, 1127, 2));
  Append(s.captions, Run(1129, 1132, 13));
  Append(s.captions, Run(1561, 1564, 17));
  // One failed read stops the scan, both blocks are shown together or not at all, and the
  // connection is tested once per refresh.
  s.policy = FailurePolicy{1, true, false};
  return s;
}

StatusPageSpec MakeServoPage() {
  StatusPageSpec s;
  s.pageKey = QStringLiteral("SSS");
  s.captionRows = 39;
  // The blocks end at 0x039D and 0x03BB, the last registers used below, so a shorter count would
  // turn those values into 0.
  s.blocks = {{0x0384, 26}, {0x03A8, 20}};
  constexpr int B1 = 0, B2 = 1;
  constexpr WordOrder ByModel = WordOrder::HighFirstOnModel2;
  // Set up by hand because the helpers stop at 32 bits. It takes words 16 to 19, lowest first,
  // which are the last four of the block.
  StatusField actual = U16(B2, 16, 2162, 1572, 29, "N/A");  // 0x03B8-0x03BB
  actual.bits = 64;
  actual.order = WordOrder::LowFirst;
  actual.isSigned = true;
  s.fields = {
      Scaled(S32(B1, 0, ByModel, 2155, 1565, 22, "A"), 0.1, 1),    // 0x0384
      S32(B1, 2, ByModel, 2156, 1566, 23, "V"),                    // 0x0386
      Scaled(S32(B1, 4, ByModel, 2157, 1567, 24, "RPM"), 0.1, 1),  // 0x0388
      S32(B1, 6, ByModel, 2469, 1577, 33, "N/A"),                  // 0x038A
      S32(B1, 8, ByModel, 2468, 1578, 34, "N/A"),                  // 0x038C
      S32(B1, 10, ByModel, 2158, 1568, 25, "N/A"),                 // 0x038E
      S32(B1, 12, ByModel, 2159, 1569, 26, "N/A"),                 // 0x0390
      Unit(S32(B1, 18, WordOrder::LowFirst, 2160, 1570, 27, "RPM"), 1575),                // 0x0396
      Unit(S32(B1, 20, WordOrder::LowFirst, 2161, 1571, 28, "0.1% Rated torque"), 1574),  // 0x0398
      Unit(S32(B2, 0, WordOrder::HighFirst, 2467, 1579, 35, "N/A"), 1582),                // 0x03A8
      Unit(S32(B2, 2, WordOrder::HighFirst, 2470, 1580, 36, "N/A"), 1583),                // 0x03AA
      Unit(actual, 1581),
  };
  // State lamps: bits 0-6 of the status word 0x03B0; bit 6 is the alarm.
  for (int bit = 0; bit <= 6; ++bit) {
    StatusLamp l;
    l.lampId = 2177 + bit;
    l.captionId = 1116 + bit;
    l.captionRow = 2 + bit;
    l.block = B2;
    l.word = 8;
    l.bit = bit;
    // Bit 6 differs twice: it lights red instead of green, and it feeds the drive-fault flag that
    // the page checks after its first refresh.
    l.whenSet = bit == 6 ? L::Alarm : L::On;
    l.whenStopped = L::Off;
    l.setsDriveFault = bit == 6;
    s.lamps.push_back(l);
  }
  // Has no bit to follow. A shown refresh sets it to grey, and a stopped scan turns it red.
  StatusLamp comm;
  comm.lampId = 2184;
  comm.captionId = 1123;
  comm.captionRow = 9;
  comm.source = LampSource::CommFault;
  comm.whenClear = L::Off;
  comm.whenStopped = L::Alarm;
  s.lamps.push_back(comm);
  // Terminal lamps: DI1-DI8 from the low byte of 0x039B, DO1-DO4 and ALM
  // from the low byte of 0x039D.
  const int diLamps[] = {2164, 2165, 2166, 2167, 2168, 2170, 2169, 2171};
  const int doLamps[] = {2172, 2173, 2174, 2175, 2176};
  for (int bit = 0; bit < 8; ++bit) {
    StatusLamp l;
    // The lamp ids come from a table because they do not follow the bits: bit 5 lights 2170 and
    // bit 6 lights 2169.
    l.lampId = diLamps[bit];
    l.block = B1;
    l.word = 23;
    l.bit = bit;
    l.whenSet = L::BarOn;
    // No stop picture is set for the terminal lamps, so they keep their last state when the scan
    // stops. The grey bar also makes Reset start them as bars.
    l.whenClear = L::BarOff;
    s.lamps.push_back(l);
  }
  for (int bit = 0; bit < 5; ++bit) {
    StatusLamp l;
    l.lampId = doLamps[bit];
    l.block = B1;
    l.word = 25;
    l.bit = bit;
    l.whenSet = L::BarOn;
    l.whenClear = L::BarOff;
    s.lamps.push_back(l);
  }
  s.captions = {{1114, 0}, {1115, 1}};
  Append(s.captions, Run(1116, 1127, 2));  // lamps 2-9, groups 10-11, versions 12-13
  Append(s.captions, Run(1129, 1132, 14));
  Append(s.captions, Run(1561, 1573, 18));  // groups, states, live values 22-29, C28 30
  Append(s.captions, {{1574, 31}, {1576, 32}});
  Append(s.captions, Run(1577, 1580, 33));
  Append(s.captions, {{1589, 37}});
  // Hiding concerns the controls alone; the refresher still reads and decodes the fields behind
  // them. An edit is listed together with its caption and unit label, so that no label is left
  // without its value.
  s.hidden = {
      {0, {1576, 2463}},
      {1, {1570, 1571, 1574, 1575, 2160, 2161}},
      {2, {1127, 1729, 1573, 2197, 1576, 2463, 1570, 1571, 1574, 1575, 2160, 2161, 1572, 2162, 1581,
           1579, 1580, 2467, 2470, 1582, 1583, 1584, 1585, 1587, 1588, 2170, 2169, 2171, 2176}},
  };
  // Tolerates failures: blocks are shown as they arrive, and the sixth failed read in a row stops
  // the scan. If both blocks keep failing, that is the second block of the third refresh.
  s.policy = FailurePolicy{6, false, true};
  return s;
}

}  // namespace

// Built on the first call and kept for the life of the program. Returning a reference to this one
// object matters, because a refresher stores the reference and not a copy.
const StatusPageSpec& InverterStatusPage() {
  static const StatusPageSpec spec = MakeInverterPage();
  return spec;
}

const StatusPageSpec& ServoStatusPage() {
  static const StatusPageSpec spec = MakeServoPage();
  return spec;
}

}  // namespace monitor
