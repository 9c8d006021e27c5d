// PLC memory by area, at the addresses and with the function codes the PLC
// item transfers use.
#include "DriveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

using namespace dstest;

// Octal bit numbering of the PLC item transfers.
int OctalBit(int n, int cap) { return 8 * (n / 10) + (n % 10) - 16 * std::min(n / 100, cap); }

std::vector<uint8_t> Req(uint8_t fn, int address, int value) {
  return Bytes({1, fn, (address >> 8) & 0xFF, address & 0xFF, (value >> 8) & 0xFF, value & 0xFF});
}

// A PLC read reply's BOOL: bit 0 of byte 3.
int BoolOf(const std::vector<uint8_t>& reply) { return reply.size() > 3 ? reply[3] & 1 : -1; }

TEST(Plc, OrvanBitAreasReadBackWhatWasWritten) {
  struct Case {
    const char* area;
    int n;
    int writeAddress;  // coil write (function 5)
    uint8_t readFn;
    int readAddress;
  };
  // Q: coils at the octal bit; M: written as coils, read as discrete inputs
  // at 0x140 + octal bit; V: written as a coil, read as the holding register.
  const Case cases[] = {
      {"Q7", 7, OctalBit(7, 8), 1, OctalBit(7, 8)},
      {"Q107", 107, OctalBit(107, 8), 1, OctalBit(107, 8)},
      {"M17", 17, 0x140 + OctalBit(17, 16), 2, 0x140 + OctalBit(17, 16)},
      {"V10", 10, 100 + 10, 3, 100 + 10},
  };
  for (const auto& c : cases) {
    auto d = Make(301);
    EXPECT_EQ(BoolOf(d->AnswerPayload(Req(c.readFn, c.readAddress, 1))), 0) << c.area;
    EXPECT_EQ(d->AnswerPayload(Req(5, c.writeAddress, 0xFF00)), Req(5, c.writeAddress, 0xFF00)) << c.area;
    EXPECT_EQ(BoolOf(d->AnswerPayload(Req(c.readFn, c.readAddress, 1))), 1) << c.area;
    d->AnswerPayload(Req(5, c.writeAddress, 0));
    EXPECT_EQ(BoolOf(d->AnswerPayload(Req(c.readFn, c.readAddress, 1))), 0) << c.area;
  }
  EXPECT_EQ(OctalBit(17, 16), 15);
  auto d = Make(301);
  d->AnswerPayload(Req(5, 0x14F, 0xFF00));
  EXPECT_TRUE(d->Bit(0x14F));
}

TEST(Plc, OrvanWordsIncludingTwoRegisterValues) {
  auto d = Make(301);
  // V10 as a 32-bit value 70000: low word at 110, high word at 111.
  EXPECT_EQ(Write(*d, 0x6E, 4464), 0);
  EXPECT_EQ(Write(*d, 0x6F, 1), 0);
  const auto v = ReadMany(*d, 0x6E, 2);
  EXPECT_EQ(static_cast<uint32_t>(v[1]) << 16 | v[0], 70000u);
  EXPECT_EQ(Write(*d, 0x140 + 5, 0x1234), 0) << "M word";
  EXPECT_EQ(Read(*d, 0x145), 0x1234);
  // Q and M words go out as function 15: a PLC answers it with function 15.
  const auto r = d->AnswerPayload(Bytes({1, 0x0F, 0x00, 0x00, 0x00, 0x10, 0x02, 0x34, 0x12}));
  EXPECT_EQ(Hex(r), "01 0F 00 00 00 10");
  EXPECT_TRUE(d->Bit(2));
  EXPECT_TRUE(d->Bit(0x0C));
  EXPECT_FALSE(d->Bit(0));
}

TEST(Plc, AnalogInputsOfThePk40AreInputRegisters) {
  auto d = Make(303);
  d->SetInputRegister(3, 1234);
  EXPECT_EQ(Hex(d->AnswerPayload(Req(4, 3, 1))), "01 04 02 04 D2");
  EXPECT_EQ(Hex(d->AnswerPayload(Req(4, 32, 1))), "01 84 02") << "AI 0-31";
  EXPECT_EQ(Hex(d->AnswerPayload(Req(6, 100 + 5119, 7))), Hex(Req(6, 100 + 5119, 7))) << "V5119";
  auto small = Make(300);
  EXPECT_EQ(Hex(small->AnswerPayload(Req(6, 100 + 5119, 7))), "01 86 02") << "V ends at 3071 on the PK21";
}

TEST(Plc, DeltaAreasAtTheirAddresses) {
  auto d = Make(500);
  struct Word {
    const char* name;
    int address;
  };
  for (const Word& w : {Word{"D100", 0x1064}, Word{"D4096", 0xA000}, Word{"D11999", 0x9000 + 11999}, Word{"T5", 0x605},
                        Word{"C200", 0xE00 + 200}}) {
    EXPECT_EQ(Write(*d, static_cast<uint16_t>(w.address), 0xFFFF), 0) << w.name;
    EXPECT_EQ(Read(*d, static_cast<uint16_t>(w.address)), 0xFFFF) << w.name;
  }
  struct BitCase {
    const char* name;
    int address;
  };
  for (const BitCase& b : {BitCase{"X17", 0x400 + OctalBit(17, 3)}, BitCase{"Y377", 0x500 + OctalBit(377, 3)},
                           BitCase{"M1535", 0x800 + 1535}, BitCase{"M1536", 0xAA00 + 1536}, BitCase{"S1023", 1023}}) {
    EXPECT_EQ(d->AnswerPayload(Req(5, b.address, 0xFF00)).size(), 6u) << b.name;
    EXPECT_EQ(BoolOf(d->AnswerPayload(Req(2, b.address, 1))), 1) << b.name;
  }
  EXPECT_EQ(0x400 + OctalBit(17, 3), 0x40F);
  EXPECT_EQ(Hex(d->AnswerPayload(Req(3, 0x2000, 1))), "01 83 02");
  EXPECT_EQ(Hex(d->AnswerPayload(Req(3, 0xBEE0, 1))), "01 83 02") << "past D11999";
}

TEST(Plc, BitReadsPackLowBitFirst) {
  auto d = Make(500);
  for (int a : {0x500, 0x502, 0x509}) d->SetBit(static_cast<uint16_t>(a), true);
  EXPECT_EQ(Hex(d->AnswerPayload(Req(1, 0x500, 10))), "01 01 02 05 02");
}

}  // namespace

// The demo memory of a PLC with live values: a counter, a float pair (low
// word first) and a bit, each changing on every read of it.
TEST(PlcDemoMemory, CountsSwingsAndTogglesPerRead) {
  struct Case {
    int model;
    uint16_t counter, floatLow, bit;
  };
  for (const Case& c : {Case{301, 300, 310, 0x0148}, Case{300, 300, 310, 0x0148}, Case{500, 0x10C8, 0x10D2, 0x08C8}}) {
    SCOPED_TRACE(c.model);
    auto d = Make(c.model);
    d->SetLiveValues(true);
    const uint16_t n0 = Read(*d, c.counter);
    EXPECT_EQ(Read(*d, c.counter), static_cast<uint16_t>(n0 + 1));
    EXPECT_EQ(ReadMany(*d, c.counter, 2)[0], static_cast<uint16_t>(n0 + 2));
    std::set<uint32_t> patterns;
    for (int i = 0; i < 5; ++i) {
      const auto w = ReadMany(*d, c.floatLow, 2);
      const uint32_t u = uint32_t(w[1]) << 16 | w[0];
      float f;
      std::memcpy(&f, &u, sizeof f);
      EXPECT_TRUE(std::isfinite(f));
      EXPECT_LE(std::fabs(f), 100.0f);
      patterns.insert(u);
    }
    EXPECT_EQ(patterns.size(), 5u);
    const auto bit = [&] {
      const auto r = Exchange(*d, Bytes({1, 1, c.bit >> 8, c.bit & 0xFF, 0, 1}));
      EXPECT_TRUE(r && r->size() == 4);
      return r && r->size() == 4 ? (*r)[3] & 1 : -1;
    };
    const int b0 = bit();
    EXPECT_EQ(bit(), 1 - b0);
    EXPECT_EQ(bit(), b0);
    // Another word stays as written.
    ASSERT_EQ(Write(*d, static_cast<uint16_t>(c.counter + 1), 77), 0);
    EXPECT_EQ(Read(*d, static_cast<uint16_t>(c.counter + 1)), 77);
  }
}
