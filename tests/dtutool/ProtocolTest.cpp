// Frames, reply rules, the read reply's fields and the write payload.
#include "dtutool/core/DtuProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dtu;
using Bytes = std::vector<uint8_t>;

namespace {

// A read reply as the DTU builds it: 38 fixed bytes, the WiFi texts for
// model 1, the check.
Bytes ReadReply(uint8_t model, const std::string& account = "ap", const std::string& password = "pw",
                uint8_t baudIndex = 3) {
  // These 19 bytes cover offsets 0 to 18: the header and model, the version pair at 3 and 4, the
  // two modes, then IP, mask and gateway from offset 7. The id adds 8 and the password 6, so
  // baudIndex lands at 33 and the fixed part ends at 37. Decoding relies on these offsets, so an
  // inserted byte shifts the fields after it.
  Bytes c = {0x55, 0xBB, model, 2, 7, 1, 2, 10, 0, 0, 9, 255, 255, 0, 0, 10, 0, 0, 1};
  for (char ch : std::string("ABCD1234")) c.push_back(static_cast<uint8_t>(ch));
  for (char ch : std::string("654321")) c.push_back(static_cast<uint8_t>(ch));
  c.insert(c.end(), {baudIndex, 2, 1, 3, 7});
  // Each text follows its own length byte, so the second length has no fixed offset: with the
  // default "ap" the account length is at 38 and the password length at 41.
  if (model == 1) {
    c.push_back(static_cast<uint8_t>(account.size()));
    c.insert(c.end(), account.begin(), account.end());
    c.push_back(static_cast<uint8_t>(password.size()));
    c.insert(c.end(), password.begin(), password.end());
  }
  // BuildFrame appends two check bytes, which is why the tests below drop two bytes from a frame's
  // end to get its content back.
  return BuildFrame(c);
}

}  // namespace

// The expected frames are typed out with their check bytes instead of being built, so a change in
// the check calculation or its byte order shows here. Tests that use BuildFrame on both sides
// would still agree with each other.
TEST(DtuFrames, RequestsAreByteForByte) {
  struct Case {
    const char* name;
    Bytes frame;
    Bytes expected;
  } cases[] = {
      {"handshake", HandshakeFrame(), {0xAA, 0x55, 0xBF, 0x2F}},
      {"read model 1", ReadParametersFrame(1), {0x55, 0xBB, 0x01, 0xD2, 0xE0}},
      {"read model 3", ReadParametersFrame(3), {0x55, 0xBB, 0x03, 0x53, 0x21}},
      {"reboot", RebootFrame(), {0x55, 0xDD, 0x01, 0xF9, 0x40}},
      {"reboot reply", BuildFrame(Bytes{0x55, 0xDD, 0x02}), {0x55, 0xDD, 0x02, 0xB9, 0x41}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.frame, c.expected) << c.name;
}

// The size of 11 is three header bytes, six characters and two check bytes. Five or seven
// characters give an empty result rather than a padded or cut password.
TEST(DtuFrames, PasswordFrameCarriesSixCharacterBytes) {
  const Bytes pw = {'1', '2', '3', '4', '5', '6'};
  const auto f = SetPasswordFrame(pw);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->size(), 11u);
  EXPECT_EQ(Bytes(f->begin(), f->begin() + 9), (Bytes{0x55, 0xEE, 0x01, '1', '2', '3', '4', '5', '6'}));
  EXPECT_TRUE(FrameChecks(*f));
  EXPECT_FALSE(SetPasswordFrame(Bytes{'1', '2', '3', '4', '5'}));
  EXPECT_FALSE(SetPasswordFrame(Bytes{'1', '2', '3', '4', '5', '6', '7'}));
}

TEST(DtuFrames, WriteFrameLengthsAndArea) {
  DtuWriteFields f;
  // Models 2 and 3: 19 payload bytes, 22 content bytes; the WiFi texts are
  // not sent.
  f.wifiAccount = {'x', 'y'};
  // The account set above would lengthen the payload if these models used it, so the exact size of
  // 19 shows that it is left out. The frame adds three header bytes and two check bytes, 24 in
  // all.
  for (uint8_t model : {2, 3}) {
    const auto p = BuildWritePayload(model, f);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size(), 19u);
    const auto frame = WriteParametersFrame(model, *p);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), 24u);
    EXPECT_EQ((*frame)[2], model);
  }
  // Model 1 with empty texts: 21 bytes ending in the two zero lengths.
  f.wifiAccount.clear();
  // Empty texts still cost their two length bytes, hence 19 + 2 = 21.
  const auto p1 = BuildWritePayload(1, f);
  ASSERT_TRUE(p1);
  ASSERT_EQ(p1->size(), 21u);
  EXPECT_EQ((*p1)[19], 0);
  EXPECT_EQ((*p1)[20], 0);
  EXPECT_EQ(WriteParametersFrame(1, *p1)->size(), 26u);  // 24 + n + k content bytes, check
  // Model 1 with texts: 21 + n + k, n and k before their texts.
  f.wifiAccount = {'n', 'e', 't'};
  f.wifiPassword = {'k', 'e', 'y', '1'};
  const auto p2 = BuildWritePayload(1, f);
  ASSERT_TRUE(p2);
  EXPECT_EQ(Bytes(p2->begin() + 19, p2->end()), (Bytes{3, 'n', 'e', 't', 4, 'k', 'e', 'y', '1'}));
}

// Almost every field has its own value, so two swapped fields change the bytes. The order matches
// the read reply from its work mode on, except that the reply puts the id and password between the
// gateway and the baud index.
TEST(DtuFrames, WritePayloadFieldOrder) {
  DtuWriteFields f;
  f.workMode = 2;
  f.ipMode = 1;
  f.ip = {192, 168, 1, 100};
  f.mask = {255, 255, 255, 0};
  f.gateway = {192, 168, 1, 1};
  f.baudIndex = 4;
  f.stopBits = 2;
  f.parity = 1;
  f.transferMode = 3;
  f.dataBits = 7;
  EXPECT_EQ(*BuildWritePayload(2, f),
            (Bytes{2, 1, 192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1, 4, 2, 1, 3, 7}));
}

TEST(DtuFrames, WifiTextsBeyondTheAreaAreRefused) {
  DtuWriteFields f;
  f.wifiAccount.assign(20, 'a');
  // The payload is 19 fixed bytes, two lengths and 39 text bytes, which makes 60, the size of the
  // area. One more character makes 61 and is refused as a whole; nothing is truncated.
  f.wifiPassword.assign(19, 'b');  // 39: fits exactly
  const auto p = BuildWritePayload(1, f);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->size(), kPayloadArea);
  ASSERT_TRUE(WriteParametersFrame(1, *p));
  f.wifiPassword.push_back('b');  // 40
  EXPECT_FALSE(BuildWritePayload(1, f));
  // Models without WiFi ignore the texts whatever their length.
  EXPECT_TRUE(BuildWritePayload(3, f));
  // The frame builder refuses what does not fit the area.
  EXPECT_FALSE(WriteParametersFrame(1, Bytes(kPayloadArea + 1, 0)));
  // The lower bound: 18 bytes is one short of the 19 fixed payload bytes.
  EXPECT_FALSE(WriteParametersFrame(1, Bytes(18, 0)));
}

// A handshake reply is judged by its check and its length, not by its leading bytes, and the model
// is the third content byte. The request is passed along so that its echo can be told from an
// answer.
TEST(DtuReplies, HandshakeNeedsModelByteAndIgnoresEcho) {
  const Bytes request = HandshakeFrame();
  const Bytes good = BuildFrame(Bytes{0xAA, 0x55, 0x02});
  EXPECT_EQ(CheckHandshakeReply(good, request), kOk);
  EXPECT_EQ(HandshakeModel(good, request), 2);
  // Any content with a valid check is accepted; an unknown model stays as it is.
  const Bytes odd = BuildFrame(Bytes{0x01, 0x02, 0x07, 0x09});
  EXPECT_EQ(CheckHandshakeReply(odd, request), kOk);
  EXPECT_EQ(HandshakeModel(odd, request), 7);
  // The echo of the request checks but is not a reply.
  EXPECT_EQ(CheckHandshakeReply(request, request), kSendFailed);
  EXPECT_FALSE(IsHandshakeComplete(request, request));
  // An echo followed by the reply: the reply counts.
  Bytes both = request;
  // The echo has to be skipped before the model is read: byte 2 of the joined buffer is 0xBF, a
  // check byte of the request, while byte 2 after the four echoed bytes is the model, 2.
  both.insert(both.end(), good.begin(), good.end());
  EXPECT_TRUE(IsHandshakeComplete(both, request));
  EXPECT_EQ(HandshakeModel(both, request), 2);
  // Bad check, too short.
  Bytes bad = good;
  // Flipping one bit of the last check byte leaves content and length intact. The handshake
  // reports this as kSendFailed, whereas the command and read replies use kBadCheck.
  bad.back() ^= 1;
  EXPECT_EQ(CheckHandshakeReply(bad, request), kSendFailed);
  EXPECT_EQ(CheckHandshakeReply(Bytes{}, request), kSendFailed);
}

// Length and check are judged before the echo, so kWrongEcho means an intact reply with other
// leading bytes. A reply of two content bytes has a valid check but still gives kBadCheck, as does
// an empty one.
TEST(DtuReplies, CommandEcho) {
  struct Case {
    Bytes reply;
    std::array<uint8_t, 3> echo;
    int code;
  } cases[] = {
      {{0x55, 0xDD, 0x02, 0xB9, 0x41}, RebootEcho(), kOk},
      {RebootFrame(), RebootEcho(), kWrongEcho},  // the request sent back
      {{0x55, 0xDD, 0x02, 0xB9, 0x40}, RebootEcho(), kBadCheck},
      {BuildFrame(Bytes{0x55, 0xEE, 0x01}), SetPasswordEcho(), kOk},
      {BuildFrame(Bytes{0x55, 0xAA, 0x03}), WriteParametersEcho(3), kOk},
      {BuildFrame(Bytes{0x55, 0xAA, 0x01}), WriteParametersEcho(3), kWrongEcho},
      {BuildFrame(Bytes{0x55, 0xAA}), WriteParametersEcho(1), kBadCheck},  // too short for the echo
      {{}, RebootEcho(), kBadCheck},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(CheckCommandReply(cases[i].reply, cases[i].echo), cases[i].code) << "case " << i;
}

TEST(DtuReplies, ReadReplyDecodes) {
  // Baud index 5 replaces the helper's default of 3, and the texts have different lengths, 5 and
  // 7, so the password is found only if the account length is honoured.
  const auto r = DecodeReadReply(ReadReply(1, "plant", "pass123", 5));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->model, 1);
  EXPECT_EQ(r->versionWhole, 2);
  EXPECT_EQ(r->versionHundredths, 7);
  EXPECT_EQ(r->workMode, 1);
  EXPECT_EQ(r->ipMode, 2);
  EXPECT_EQ(r->ip, (std::array<uint8_t, 4>{10, 0, 0, 9}));
  EXPECT_EQ(r->mask, (std::array<uint8_t, 4>{255, 255, 0, 0}));
  EXPECT_EQ(r->gateway, (std::array<uint8_t, 4>{10, 0, 0, 1}));
  EXPECT_EQ(std::string(r->id.begin(), r->id.end()), "ABCD1234");
  EXPECT_EQ(std::string(r->password.begin(), r->password.end()), "654321");
  EXPECT_EQ(r->baudIndex, 5);
  EXPECT_EQ(r->stopBits, 2);
  EXPECT_EQ(r->parity, 1);
  EXPECT_EQ(r->transferMode, 3);
  EXPECT_EQ(r->dataBits, 7);
  ASSERT_TRUE(r->hasWifi);
  EXPECT_EQ(std::string(r->wifiAccount.begin(), r->wifiAccount.end()), "plant");
  EXPECT_EQ(std::string(r->wifiPassword.begin(), r->wifiPassword.end()), "pass123");

  const auto r3 = DecodeReadReply(ReadReply(3));
  ASSERT_TRUE(r3);
  EXPECT_FALSE(r3->hasWifi);
  EXPECT_TRUE(r3->wifiAccount.empty());
}

TEST(DtuReplies, ReadReplyIsLengthCheckedBeforeDecoding) {
  // Every shortened reply, re-checked so that only the length is wrong.
  for (uint8_t model : {1, 2}) {
    const Bytes full = ReadReply(model);
    const Bytes content(full.begin(), full.end() - 2);
    // For model 1 the content is 44 bytes, so the cuts from 38 to 43 fall inside the WiFi part;
    // for model 2 it is 38 and the cuts fall in the fixed part. The loop stops before the full
    // length, which would be valid.
    for (std::size_t n = 0; n < content.size(); ++n) {
      const Bytes shorter = BuildFrame(Bytes(content.begin(), content.begin() + static_cast<long>(n)));
      EXPECT_EQ(CheckReadReply(shorter), kBadCheck) << "model " << int(model) << " content " << n;
      EXPECT_FALSE(DecodeReadReply(shorter));
    }
  }
  // A model-1 reply whose lengths point past its end.
  Bytes c = {0x55, 0xBB, 1};
  // Padding with zeros to 38 bytes completes the fixed part, so the next byte pushed is read as
  // the account length. A length of 200 would put the password length at offset 239, but the
  // content has only 40 bytes.
  c.resize(38, 0);
  c.push_back(200);  // account length 200, nothing follows
  c.push_back(0);
  EXPECT_EQ(CheckReadReply(BuildFrame(c)), kBadCheck);
  // Extra bytes after byte 37 of another model are not examined.
  const Bytes r2 = ReadReply(2);
  Bytes c2(r2.begin(), r2.end() - 2);
  c2.insert(c2.end(), {0, 0, 0});
  EXPECT_EQ(CheckReadReply(BuildFrame(c2)), kOk);
  // A bad check.
  Bytes bad = ReadReply(1);
  // Offset 10 is the last byte of the IP address. The length stays right, so the check alone must
  // reject the reply.
  bad[10] ^= 0x40;
  EXPECT_EQ(CheckReadReply(bad), kBadCheck);
}

TEST(DtuReplies, ReadReplyCompletesOnlyWhenWhole) {
  const Bytes full = ReadReply(1, "abc", "defgh");
  // The content is 38 + 1 + 3 + 1 + 5 = 48 bytes and the frame 50. The prefixes run up to 49
  // bytes, so a reply that lacks just its final check byte still counts as incomplete.
  for (std::size_t n = 0; n < full.size(); ++n)
    EXPECT_FALSE(IsReadReplyComplete(std::span<const uint8_t>(full.data(), n))) << n;
  EXPECT_TRUE(IsReadReplyComplete(full));
  EXPECT_EQ(ReadReplyContentLength(full), full.size() - 2);
}

// The times do not fall steadily with the baud rate: the read wait is 600 at 4800, 200 at 9600 and
// 300 at 19200. Each rate therefore needs its own row and cannot be derived from its neighbours.
TEST(DtuTiming, TablesByBaudRate) {
  struct Case {
    uint32_t baud;
    Timing handshake, read, command;
  } cases[] = {
      {1200, {600, 800}, {4000, 800}, {900, 800}},   {2400, {350, 400}, {700, 500}, {525, 400}},
      {4800, {250, 250}, {600, 300}, {300, 250}},    {9600, {200, 200}, {200, 150}, {300, 200}},
      {19200, {200, 200}, {300, 100}, {150, 100}},   {38400, {100, 100}, {300, 100}, {150, 66}},
      {57600, {100, 100}, {200, 66}, {150, 100}},    {115200, {200, 200}, {200, 150}, {300, 200}},
  };
  for (const Case& c : cases) {
    const Timing h = TimingFor(Transaction::Handshake, c.baud);
    const Timing r = TimingFor(Transaction::ReadParameters, c.baud);
    const Timing s = TimingFor(Transaction::SendCommand, c.baud);
    // Comparing pairs makes a failure print both the wait and the settle time.
    EXPECT_EQ(std::pair(h.waitMs, h.settleMs), std::pair(c.handshake.waitMs, c.handshake.settleMs)) << c.baud;
    EXPECT_EQ(std::pair(r.waitMs, r.settleMs), std::pair(c.read.waitMs, c.read.settleMs)) << c.baud;
    EXPECT_EQ(std::pair(s.waitMs, s.settleMs), std::pair(c.command.waitMs, c.command.settleMs)) << c.baud;
  }
}

TEST(DtuTiming, BaudIndex) {
  // The round trip also shows that the seven indexes stand for seven different rates.
  for (uint8_t i = 0; i < 7; ++i) EXPECT_EQ(IndexOfBaud(BaudOfIndex(i)), i);
  // The first index past the table and the largest value a byte can hold both fall back to 9600,
  // so an unexpected index still yields a usable rate.
  EXPECT_EQ(BaudOfIndex(7), 9600u);
  EXPECT_EQ(BaudOfIndex(255), 9600u);
  EXPECT_EQ(IndexOfBaud(115200), 3);
}
