// Query/form decoding and the parameter image text.

#include "cloudsim/Faults.h"
#include "cloudsim/FormCodec.h"
#include "cloudsim/ParamImage.h"

#include <gtest/gtest.h>

using namespace cloudsim;

// The empty piece between "&&" gives no field, while the second "name" is kept, which makes seven.
// Find returns an empty text for "empty" and "bare" but nullptr for a name that never came.
TEST(FormCodec, DecodesFieldsInOrder) {
  FormFields f;
  std::string error;
  ASSERT_TRUE(ParseForm("name=a%20b&x=%E4%B8%AD&plus=1+2&esc=%26%3D%25&empty=&bare&&name=second", f, &error)) << error;
  ASSERT_EQ(f.items().size(), 7u);
  EXPECT_EQ(*f.Find("name"), "a b");  // the first of two wins
  EXPECT_EQ(*f.Find("x"), "中");
  EXPECT_EQ(*f.Find("plus"), "1 2");
  EXPECT_EQ(*f.Find("esc"), "&=%");
  EXPECT_EQ(*f.Find("empty"), "");
  EXPECT_EQ(*f.Find("bare"), "");
  EXPECT_EQ(f.Find("missing"), nullptr);
}

TEST(FormCodec, RefusesBadEscapesAndBadUtf8WithoutTouchingTheOutput) {
  // After the malformed escapes come bytes that are not UTF-8: 0xFF, sequences cut short, the
  // overlong form C0 80 and the surrogate ED A0 80. In "a=b&c=%zz" the first field is good and
  // still must not reach the output, and the last text has its fault in the field name.
  const char* bad[] = {"a=%", "a=%4", "a=%G1", "a=b&c=%zz", "a=%FF", "a=%C3", "a=%E4%B8", "a=%C0%80", "a=%ED%A0%80", "%FF=1"};
  for (const char* text : bad) {
    FormFields f;
    f.Add("keep", "me");
    std::string error;
    EXPECT_FALSE(ParseForm(text, f, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    ASSERT_EQ(f.items().size(), 1u) << text;
    EXPECT_EQ(*f.Find("keep"), "me");
  }
}

TEST(FormCodec, NumbersAndHex) {
  EXPECT_EQ(ParseHex("627", 4), 0x627u);
  EXPECT_EQ(ParseHex("ffFF", 4), 0xFFFFu);
  // Four digits already reach 0xFFFF; a fifth is refused rather than cut off.
  EXPECT_EQ(ParseHex("10000", 4), std::nullopt);
  EXPECT_EQ(ParseHex("", 4), std::nullopt);
  EXPECT_EQ(ParseHex("1G", 4), std::nullopt);
  EXPECT_EQ(ParseHex("-1", 4), std::nullopt);
  EXPECT_EQ(ParseDecimal("247", 247), 247u);
  // The second argument is the highest value accepted, so 247 passes and 248 does not.
  EXPECT_EQ(ParseDecimal("248", 247), std::nullopt);
  EXPECT_EQ(ParseDecimal(" 1", 247), std::nullopt);
  EXPECT_EQ(ParseDecimal("+1", 247), std::nullopt);
  // Wrapped to 32 bits this would be 1410065407, which is below the limit, so the overflow has to
  // be noticed while reading.
  EXPECT_EQ(ParseDecimal("9999999999", 0xFFFFFFFF), std::nullopt);
  const uint8_t bytes[] = {0x01, 0xAB, 0x0F};
  EXPECT_EQ(HexUpper(bytes, 3), "01AB0F");
}

TEST(ParamImage, WritesBlocksOf150PairsAndReadsThemBack) {
  ParamImage image;
  image.header = {7, 2500, 0, 0, 0, 0, 0, 0, 0, 0x1234};
  // 302 pairs split into blocks of 150, 150 and 2, which covers full blocks as well as a short
  // last one.
  for (int i = 0; i < 302; ++i) image.pairs.push_back({static_cast<uint16_t>(0x0100 + i), static_cast<uint16_t>(i * 3)});
  const std::string text = FormatParamImage(image);

  // Header line: 60 characters and "\n"; two full blocks, then 2 pairs.
  ASSERT_GE(text.size(), 61u);
  EXPECT_EQ(text.substr(0, 12), "00 07 09 C4 ");
  EXPECT_EQ(text[60], '\n');
  // Each byte takes three characters, two digits and a space. A full block has 150 * 4 = 600 data
  // bytes, then 7 more characters for the two count bytes and the line end: 1807 in all. The count
  // "02 58" is 600 in hex.
  const std::size_t block = 3 * 600 + 7;
  EXPECT_EQ(text.substr(61, 6), "02 58 ");
  EXPECT_EQ(text.substr(61 + block, 6), "02 58 ");
  EXPECT_EQ(text.substr(61 + 2 * block, 6), "00 08 ");
  // The last block holds 2 pairs, so 8 bytes and 3 * 8 + 7 = 31 characters; the whole text has 61
  // + 3614 + 31 = 3706.
  EXPECT_EQ(text.size(), 61 + 2 * block + (3 * 8 + 7));

  std::string error;
  const auto back = ParseParamImage(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->header, image.header);
  EXPECT_EQ(back->pairs, image.pairs);
}

// The client works out the number of blocks as (w0 + 2) / 3, so the size word has to agree with
// the pairs rounded up to blocks. 151 pairs need 2 blocks, which any word from 4 to 6 gives.
TEST(ParamImage, SizeWordGivesTheBlockCountTheClientReads) {
  for (std::size_t pairs : {1u, 49u, 50u, 51u, 150u, 151u, 300u, 301u, 1700u}) {
    const std::size_t blocks = (pairs + 149) / 150;
    const unsigned w0 = ImageSizeWord(pairs);
    EXPECT_EQ((w0 + 2) / 3, blocks) << pairs;
  }
}

TEST(ParamImage, ReadsLowerCaseAndCrLfButRefusesBrokenTexts) {
  ParamImage image;
  image.header[1] = 0xABCD;
  image.pairs = {{0x0105, 0x00FF}, {0x4305, 0x0001}};
  std::string text = FormatParamImage(image);
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string error;
  auto back = ParseParamImage(lower, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->pairs, image.pairs);
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  back = ParseParamImage(crlf, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->header[1], 0xABCD);

  // A good header, line end included, so each refusal below comes from the block after it.
  const std::string header = text.substr(0, 61);
  const char* brokenBlocks[] = {
      "00 08 01 05 00 FF\n",                    // shorter than its count
      "00 06 01 05 00 FF 00\n",                 // count not a multiple of 4
      "00 04 01 05 0G FF \n",                   // not hex
      "00 04 01 05 00 FF 00 00 \n",             // longer than its count
      "zz\n",
  };
  for (const char* b : brokenBlocks) {
    EXPECT_FALSE(ParseParamImage(header + b, &error)) << b;
  }
  EXPECT_FALSE(ParseParamImage(text.substr(0, 50), &error));
  // As long as a good header line, but the 61st character is not a line end.
  EXPECT_FALSE(ParseParamImage(text.substr(0, 60) + "X", &error));  // no line end after the header
}

TEST(Faults, ParsesTheCommandLineForm) {
  std::string error;
  auto f = ParseFault("slow,ms=1500,path=orvan/scanPort,count=2", &error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->kind, FaultKind::Slow);
  EXPECT_EQ(f->ms, 1500);
  EXPECT_EQ(f->count, 2);
  // The path in the fault has no leading slash, yet it must match the request path that has one.
  EXPECT_TRUE(FaultMatches(*f, "/orvan/scanPort"));
  EXPECT_FALSE(FaultMatches(*f, "/orvan/plcData"));
  f = ParseFault("refuse,msg=busy", &error);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->message, "busy");
  // A fault without a path applies to whichever request comes.
  EXPECT_TRUE(FaultMatches(*f, "/users/login"));
  // In order: no kind, an unknown kind, a value that is not a number, a key without a value and an
  // unknown key.
  for (const char* bad : {"", "explode", "slow,ms=x", "hang,count", "http500,colour=red"})
    EXPECT_FALSE(ParseFault(bad, &error)) << bad;
}
