// The cloud configuration text of a point list: addresses, area and width
// codes per model, quoting, and the parser's refusals.

#include "cloud/PlcConfigText.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

namespace {

using namespace cloud;
using F = _Struct_PLCARRAY;

_Struct_PLCARRAY Point(const char* type, const char* area, const char* address, const char* name = "p") {
  _Struct_PLCARRAY p;
  p[F::kName] = QString::fromUtf8(name);
  p[F::kDataType] = QString::fromUtf8(type);
  p[F::kAddress] = QString::fromUtf8(address);
  p[F::kArea] = QString::fromUtf8(area);
  p[F::kAccess] = QStringLiteral("读写");
  p[F::kUnit] = "N/A";
  p[F::kMinimum] = "0";
  p[F::kMaximum] = "1";
  p[F::kDecimals] = "0";
  return p;
}

// The last three items of the one line of a one-point text.
QString Codes(const _Struct_PLCARRAY& p, uint16_t model) {
  const PlcConfigBuild b = BuildPlcConfigText({p}, model);
  EXPECT_TRUE(b.ok);
  // The text ends in a newline, which chopped(1) removes so that it does not stick to the width
  // code. A plain split on commas is enough because no field passed here holds a comma.
  const QStringList items = b.text.chopped(1).split(u',');
  return items.mid(items.size() - 3).join(u',');
}

// The codes are the register address in unpadded hexadecimal, then the area and the width. Q, I, X
// and Y addresses are read as octal: 17 is 15, hence F for Q on 300. M on 302 is octal too, on a
// base of 140 hex, which gives 14F. V is decimal on a base of 100, so V5 becomes 105, which is 69
// hex.
TEST(PlcConfigText, AddressAreaAndWidthPerModel) {
  struct Case {
    const char* type;
    const char* area;
    const char* address;
    uint16_t model;
    const char* codes;
  };
  // Some rows pin the places where a base changes. On model 500, M1535 is 800 hex plus 1535, DFF,
  // while M1536 is counted from AA00 hex and gives B000; D4096 likewise uses a base of 9000 hex
  // and gives A000. A float has width 2 on 301 but 1 on 500, and AI has area code 4 on 303 but 3
  // on 302.
  const Case cases[] = {
      {"BOOL", "Q", "17", 300, "F,1,1"},
      {"BOOL", "I", "217", 301, "8F,2,1"},
      {"BOOL", "M", "17", 302, "14F,2,1"},
      {"BOOL", "V", "5", 300, "69,3,1"},
      {"BOOL", "X", "17", 500, "40F,2,1"},
      {"BOOL", "Y", "7", 500, "507,2,1"},
      {"BOOL", "M", "1535", 500, "DFF,2,1"},
      {"BOOL", "M", "1536", 500, "B000,2,1"},
      {"BOOL", "S", "9", 500, "9,2,1"},
      {"32位有符号整数", "D", "100", 500, "1064,3,2"},
      {"32-bit unsigned integer", "D", "4096", 500, "A000,3,2"},
      {"16位有符号整数", "T", "3", 500, "603,3,1"},
      {"浮点数", "D", "0", 500, "1000,3,1"},  // one register in model 500
      {"浮点数", "V", "10", 301, "6E,3,2"},
      {"16-bit unsigned integer", "AI", "3", 303, "3,4,1"},
      {"16-bit unsigned integer", "AI", "3", 302, "3,3,1"},
      {"16-bit unsigned integer", "AQ", "3", 303, "3,3,1"},
      {"16-bit unsigned integer", "M", "3", 300, "143,3,1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Codes(Point(c.type, c.area, c.address), c.model), c.codes) << c.type << " " << c.area << c.address;
}

TEST(PlcConfigText, WholeTextOfPlainPoints) {
  _Struct_PLCARRAY a = Point("BOOL", "Q", "17", "温度");
  a[F::kRemark] = "r";
  a[F::kCurrentValue] = "1";
  const _Struct_PLCARRAY b = Point("16位无符号整数", "V", "100", "a=b&c");
  // The leading 2 is the point count and shares a line with point 0; indexes run from 0. V100
  // becomes 200, C8 hex, and the two empty items before it are the unset remark and current value.
  const PlcConfigBuild built = BuildPlcConfigText({a, b}, 300);
  ASSERT_TRUE(built.ok);
  EXPECT_EQ(built.text, QStringLiteral("2,0,温度,BOOL,17,Q,读写,N/A,0,1,0,r,1,F,1,1\n"
                                       "1,a=b&c,16位无符号整数,100,V,读写,N/A,0,1,0,,,C8,3,1\n"));
  EXPECT_EQ(BuildPlcConfigText({}, 500).text, "0,");
}

// A field is quoted when it holds a comma, a line feed or a carriage return, or when it begins
// with a quote. A quote further in does not force quoting by itself, but once a field is quoted,
// each quote inside it is doubled.
TEST(PlcConfigText, QuotesOnlyWhatWouldBreakTheText) {
  struct Case {
    QString field, written;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"5\"", "5\""},
      {"a\"b", "a\"b"},
      {"a,b", "\"a,b\""},
      {"line1\nline2", "\"line1\nline2\""},
      {"cr\r", "\"cr\r\""},
      {"\"q\"", "\"\"\"q\"\"\""},
      {"x,\"y\"", "\"x,\"\"y\"\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteConfigField(c.field), c.written) << c.field.toStdString();
}

TEST(PlcConfigText, RoundTripOfAwkwardTexts) {
  const QString alphabet = QStringLiteral("ab,\"\n\r 温&=;'");
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> len(0, 6);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
  std::vector<_Struct_PLCARRAY> points;
  for (int i = 0; i < 300; ++i) {
    // Type, area and address stay valid because the codes are computed from them. The addresses
    // repeat after 50 points, which neither the builder nor the parser minds.
    _Struct_PLCARRAY p = Point("BOOL", "V", QByteArray::number(i % 50).constData());
    for (int f : {F::kName, F::kUnit, F::kMinimum, F::kRemark, F::kCurrentValue}) {
      QString t;
      for (int k = len(rng); k > 0; --k) t += alphabet[pick(rng)];
      p[f] = t;
    }
    points.push_back(p);
  }
  const PlcConfigBuild built = BuildPlcConfigText(points, 301);
  ASSERT_TRUE(built.ok);
  const PlcConfigParse parsed = ParsePlcConfigText(built.text);
  ASSERT_EQ(parsed.status, PlcConfigStatus::Ok) << parsed.line;
  EXPECT_EQ(parsed.points, points);
}

TEST(PlcConfigText, PointsWithoutAReadRequestAreNamed) {
  const PlcConfigBuild notPlc = BuildPlcConfigText({Point("BOOL", "V", "1")}, 100);
  EXPECT_FALSE(notPlc.ok);
  EXPECT_TRUE(notPlc.notPlcModel);
  EXPECT_EQ(notPlc.Message().zh, QStringLiteral("请打开或新建PLC工程！"));
  // 0xAA00 + 30000 is beyond 16 bits (only an imported list can hold it).
  const PlcConfigBuild far =
      BuildPlcConfigText({Point("BOOL", "M", "1"), Point("BOOL", "M", "1"), Point("BOOL", "M", "30000")}, 500);
  EXPECT_FALSE(far.ok);
  EXPECT_FALSE(far.notPlcModel);
  // The row is counted from 0 here and from 1 in the message, so index 2 is reported as row 3. The
  // address would be 43520 plus 30000, which is 73520 and above 65535.
  EXPECT_EQ(far.badRow, 2);
  EXPECT_TRUE(far.text.isEmpty());
  EXPECT_TRUE(far.Message().zh.contains(u'3'));
  EXPECT_TRUE(far.Message().en.contains(QStringLiteral("row 3")));
}

TEST(PlcConfigParse, ReadsTheCountedLines) {
  // Twelve items (the layout of older uploads), extra items, "\r\n" and text
  // after the counted lines.
  const PlcConfigParse p = ParsePlcConfigText(
      QStringLiteral("2,0,a,BOOL,1,V,读写,u,0,1,0,r,9\r\n1,b,BOOL,2,M,只读,,0,1,0,,,142,2,1\n3,ignored"));
  // The first line has twelve items, an index and eleven fields, and is complete without codes.
  // The second has fifteen, and its three codes are not kept. The third lies beyond the count of
  // 2.
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p.points.size(), 2u);
  EXPECT_EQ(p.points[0][F::kName], "a");
  EXPECT_EQ(p.points[0][F::kCurrentValue], "9");
  EXPECT_EQ(p.points[1][F::kArea], "M");
  EXPECT_EQ(p.points[1][F::kAccess], QStringLiteral("只读"));
  EXPECT_EQ(p.points[1][F::kCurrentValue], "");
  // A count with white space.
  EXPECT_TRUE(ParsePlcConfigText(" 1 ,0,a,b,c,d,e,f,g,h,i,j,k\n").ok());
}

TEST(PlcConfigParse, RefusesBrokenTexts) {
  const QString line = QStringLiteral("0,a,BOOL,1,V,rw,u,0,1,0,r,v,65,3,1\n");
  struct Case {
    QString text;
    PlcConfigStatus status;
    // Counted from 1; 0 means that the count or the number of lines is refused, not one particular
    // line.
    int line;
  };
  // A count of 0 is Empty even with a line after it. 10002 is TooMany although its lines are
  // missing as well, while 10001 passes the limit and fails on the missing lines. The row with
  // eleven items is one short of the twelve a point needs.
  const Case cases[] = {
      {"", PlcConfigStatus::Empty, 0},
      {"0", PlcConfigStatus::Empty, 0},
      {"0,", PlcConfigStatus::Empty, 0},
      {"0," + line, PlcConfigStatus::Empty, 0},
      {"x," + line, PlcConfigStatus::BadCount, 0},
      {"-1," + line, PlcConfigStatus::BadCount, 0},
      {"1.5," + line, PlcConfigStatus::BadCount, 0},
      {"99999999999999999999," + line, PlcConfigStatus::BadCount, 0},
      {"10002," + line, PlcConfigStatus::TooMany, 0},
      {"10001," + line, PlcConfigStatus::MissingLines, 0},
      {"1", PlcConfigStatus::MissingLines, 0},
      {"2," + line, PlcConfigStatus::MissingLines, 0},
      {"2," + line + "1,a,b\n", PlcConfigStatus::ShortLine, 2},
      {"1,0,a,b,c,d,e,f,g,h,i,j", PlcConfigStatus::ShortLine, 1},
      {"1,0,\"open", PlcConfigStatus::BadQuote, 1},
      {"1,0,\"a\"b,c,d,e,f,g,h,i,j,k,l", PlcConfigStatus::BadQuote, 1},
  };
  for (const Case& c : cases) {
    const PlcConfigParse p = ParsePlcConfigText(c.text);
    EXPECT_EQ(p.status, c.status) << c.text.left(40).toStdString();
    EXPECT_EQ(p.line, c.line) << c.text.left(40).toStdString();
    // In the two-line ShortLine case the first line is good, yet it is not handed out: a refusal
    // comes without points.
    EXPECT_TRUE(p.points.empty());
  }
  EXPECT_EQ(ParsePlcConfigText("0,").Message().zh, QStringLiteral("下载数据为空！"));
  EXPECT_EQ(ParsePlcConfigText("0,").Message().en, QStringLiteral("Download data is empty!"));
}

TEST(PlcConfigParse, TheLargestListIsRead) {
  std::vector<_Struct_PLCARRAY> points(kMaxPlcPoints, Point("BOOL", "V", "1"));
  const PlcConfigBuild built = BuildPlcConfigText(points, 300);
  ASSERT_TRUE(built.ok);
  const PlcConfigParse parsed = ParsePlcConfigText(built.text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.points.size(), kMaxPlcPoints);
}

}  // namespace
