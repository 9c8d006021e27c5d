// Readers of the cloud answers: every form of "result" and "msg", answers
// that are not objects, and the lists of DTUs, ports and files.

#include "cloud/CloudReply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cloud::ParseReply;
using cloud::ReplyStatus;

// The expected values also fix what an unreadable body leaves behind: result false and an empty
// msg, so code that looks only at result takes such an answer as a refusal.
struct ReplyCase {
  const char* name;
  std::string body;
  ReplyStatus status;
  bool result;
  QString msg;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReplyCase. Without it a failure would show the case as raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyForms : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyForms, ReadResultAndMessage) {
  const ReplyCase& c = GetParam();
  const cloud::CloudReply r = ParseReply(c.body);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.result, c.result);
  EXPECT_EQ(r.msg, c.msg);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ReplyForms,
    ::testing::Values(
        ReplyCase{"true", R"({"result":true,"msg":"ok"})", ReplyStatus::Answered, true, "ok"},
        ReplyCase{"false_with_chinese", R"({"result":false,"msg":"用户名或密码错误"})", ReplyStatus::Answered, false,
                  QStringLiteral("用户名或密码错误")},
        ReplyCase{"missing_result_is_refusal", R"({"msg":"x"})", ReplyStatus::Answered, false, "x"},
        ReplyCase{"missing_msg_is_empty", R"({"result":false})", ReplyStatus::Answered, false, ""},
        ReplyCase{"number_result", R"({"result":1})", ReplyStatus::Answered, true, ""},
        ReplyCase{"zero_result", R"({"result":0})", ReplyStatus::Answered, false, ""},
        ReplyCase{"text_result_is_refusal", R"({"result":"true"})", ReplyStatus::Answered, false, ""},
        ReplyCase{"array_result_is_refusal", R"({"result":[true]})", ReplyStatus::Answered, false, ""},
        ReplyCase{"number_msg", R"({"result":false,"msg":42})", ReplyStatus::Answered, false, "42"},
        ReplyCase{"object_msg_reads_empty", R"({"result":false,"msg":{"a":1}})", ReplyStatus::Answered, false, ""},
        ReplyCase{"msg_cut_at_nul", std::string("{\"result\":false,\"msg\":\"ab\\u0000cd\"}"), ReplyStatus::Answered,
                  false, "ab"},
        ReplyCase{"invalid_utf8_msg_reads_empty", std::string("{\"result\":false,\"msg\":\"\xC3\x28\"}"),
                  ReplyStatus::Answered, false, ""},
        ReplyCase{"empty", "", ReplyStatus::Unreadable, false, ""},
        ReplyCase{"html_page", "<html><body>500</body></html>", ReplyStatus::Unreadable, false, ""},
        ReplyCase{"array_root", "[1,2]", ReplyStatus::Unreadable, false, ""},
        ReplyCase{"bare_value", "true", ReplyStatus::Unreadable, false, ""},
        ReplyCase{"cut_short", R"({"result":true,"msg":"o)", ReplyStatus::Unreadable, false, ""},
        ReplyCase{"deep_nesting", std::string(5000, '[') + std::string(5000, ']'), ReplyStatus::Unreadable, false,
                  ""}));

TEST(ReplyForms, LongAnswerIsReadWhole) {
  // Far beyond the 1024 bytes one read of the old request routine took.
  std::string body = R"({"result":true,"msg":")" + std::string(5000, 'x') + R"("})";
  const cloud::CloudReply r = ParseReply(body);
  ASSERT_EQ(r.status, ReplyStatus::Answered);
  // QString counts UTF-16 units, one for each ASCII letter, so 5000 letters give exactly 5000.
  EXPECT_EQ(r.msg.size(), 5000);
}

// Rows keep the positions of the array elements: the bare 3 is no object but still gives a row
// with empty fields, so the element after it stays at index 3. A number as id reads as its text, 5
// as "5", while an array as name reads empty.
TEST(DtuList, ElementsOfAnyFormGiveRows) {
  const cloud::CloudReply r =
      ParseReply(R"({"result":true,"dtu":[{"name":"演示DTU","id":"20240001"},{"id":"7"},3,{"name":["x"],"id":5}]})");
  const auto list = cloud::ReadDtuList(r.root);
  // Has to stop the test on a wrong size, since the lines below index up to list[3].
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].name, QStringLiteral("演示DTU"));
  EXPECT_EQ(list[0].id, "20240001");
  EXPECT_EQ(list[1].name, "");
  EXPECT_EQ(list[1].id, "7");
  EXPECT_EQ(list[2].name, "");
  EXPECT_EQ(list[2].id, "");
  EXPECT_EQ(list[3].name, "");
  EXPECT_EQ(list[3].id, "5");
  // An object in place of the array is not taken as a single DTU; it gives no rows, just as an
  // absent "dtu" does.
  EXPECT_TRUE(cloud::ReadDtuList(ParseReply(R"({"result":true,"dtu":{"name":"a"}})").root).empty());
  EXPECT_TRUE(cloud::ReadDtuList(ParseReply(R"({"result":true})").root).empty());
}

// Holds the comma-separated codes and the protocol expected for each of the three ports in the
// test's body, in the order of the ports.
struct PortCodesCase {
  const char* codes;
  std::vector<QString> protocols;
};

class PortCodes : public ::testing::TestWithParam<PortCodesCase> {};

// Codes go to ports by position: with "1,2,0," port a takes 1 (RTU), b takes 2 (TCP) and c takes 0
// (ASCII).
TEST_P(PortCodes, EachPortTakesItsOwnCode) {
  const cloud::CloudReply r = ParseReply(
      R"({"result":true,"datas":[{"name":"a","type":"QX71","id":"1"},{"name":"b","type":"VT31","id":"2"},)"
      R"({"name":"c","type":"PK23","id":"3"}]})");
  const auto ports = cloud::ReadPortList(r.root, QString::fromLatin1(GetParam().codes));
  ASSERT_EQ(ports.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ports[i].protocol, GetParam().protocols[i]) << i;
  EXPECT_EQ(ports[2].name, "c");
  EXPECT_EQ(ports[2].type, "PK23");
  EXPECT_EQ(ports[2].id, "3");
}

// Ports beyond the end of the codes and codes that are not known both fall back to ASCII. An
// unknown code still uses up its place: in "9,x,1" the 1 reaches the third port and not the first.
INSTANTIATE_TEST_SUITE_P(
    Codes, PortCodes,
    ::testing::Values(PortCodesCase{"1,2,0,", {"RTU", "TCP", "ASCII"}},
                      // The last code without a comma after it keeps its protocol.
                      PortCodesCase{"1,0,2", {"RTU", "ASCII", "TCP"}}, PortCodesCase{"2,2", {"TCP", "TCP", "ASCII"}},
                      PortCodesCase{"", {"ASCII", "ASCII", "ASCII"}},
                      PortCodesCase{"9,x,1", {"ASCII", "ASCII", "RTU"}}));

// The number of ports comes from "datas" alone; a code without a port, as in the first case, makes
// no row.
TEST(PortList, MissingOrEmptyDatasGiveNoPorts) {
  EXPECT_TRUE(cloud::ReadPortList(ParseReply(R"({"result":true,"msg":"1,"})").root, "1,").empty());
  EXPECT_TRUE(cloud::ReadPortList(ParseReply(R"({"result":true,"datas":[]})").root, "").empty());
  EXPECT_TRUE(cloud::ReadPortList(ParseReply(R"({"result":true,"datas":"x"})").root, "").empty());
}

TEST(FileNames, TextsInOrderAndOthersEmpty) {
  // The parsed reply is a temporary that is gone after this statement, so the returned names may
  // not depend on it. The number and the null keep their places as empty texts.
  const auto names = cloud::ReadFileNames(ParseReply(R"({"result":true,"data":["b.csv","线体1.csv",7,null]})").root);
  EXPECT_EQ(names, (QStringList{"b.csv", QStringLiteral("线体1.csv"), "", ""}));
  EXPECT_TRUE(cloud::ReadFileNames(ParseReply(R"({"result":true,"data":[]})").root).isEmpty());
}

}  // namespace
