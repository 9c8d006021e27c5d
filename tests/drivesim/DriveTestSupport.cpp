#include "DriveTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/DirectExchanges.h"


// The transfer and load tests run the service layer's jobs on their main
// thread themselves.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace dstest {

namespace {

// Every test starts from the built-in register values, whatever defaults
// table the source tree holds; the tests of the table load it themselves.
class BuiltInDefaults : public ::testing::Environment {
 public:
  // Runs once before the tests, not before each one, so a test that loads a table must restore the
  // defaults itself.
  void SetUp() override { drivesim::UseBuiltInDefaults(); }
};
// Registered during static initialisation, so it is in place before the tests are run. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new BuiltInDefaults);

}  // namespace

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  // Keeps the low eight bits; the list holds ints so that callers can write plain literals.
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

std::string Hex(const std::vector<uint8_t>& v) {
  std::string s;
  // Room for two hex digits, a space and the terminating null.
  char buf[4];
  for (uint8_t b : v) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  // Drops the last space, so {1, 0x83, 4} gives "01 83 04"; an empty input gives an empty string.
  if (!s.empty()) s.pop_back();
  return s;
}

std::vector<uint8_t> Rtu(const std::vector<uint8_t>& payload) { return AppendRtuCrc(payload.data(), payload.size()); }

std::vector<uint8_t> Ascii(const std::vector<uint8_t>& payload) {
  auto t = EncodeAsciiFrame(payload.data(), payload.size());
  return {t.begin(), t.end()};
}

std::optional<std::vector<uint8_t>> Exchange(drivesim::Drive& d, const std::vector<uint8_t>& payload) {
  const auto frame = Rtu(payload);
  auto reply = d.Answer(frame.data(), frame.size(), drivesim::Framing::Rtu);
  if (reply.empty()) return std::nullopt;
  // EXPECT is used because ASSERT returns without a value and so does not compile in a function
  // that returns one.
  EXPECT_TRUE(RtuFrameChecks(reply.data(), reply.size())) << Hex(reply);
  // The size test keeps a reply under two bytes from wrapping the unsigned subtraction into a huge
  // length.
  reply.resize(reply.size() >= 2 ? reply.size() - 2 : 0);
  return reply;
}

std::vector<uint16_t> ReadMany(drivesim::Drive& d, uint16_t address, uint16_t count) {
  auto p = MakeRequestPayload(d.station(), kFnReadHolding, address, count);
  auto r = Exchange(d, {p.begin(), p.end()});
  std::vector<uint16_t> out;
  if (!r) {
    ADD_FAILURE() << "no reply reading " << address;
    return out;
  }
  comm::ReplyInfo info;
  // Both tests are needed: the reply must fit the request and also have the normal shape before
  // register words are taken from it.
  if (comm::CheckAnswer(*r, p, &info) != comm::AnswerFault::None || info.shape != comm::ReplyShape::Normal) {
    ADD_FAILURE() << "reading " << address << ": " << Hex(*r);
    return out;
  }
  for (uint16_t k = 0; k < count; ++k) out.push_back(ReplyValue(r->data(), k));
  return out;
}

uint16_t Read(drivesim::Drive& d, uint16_t address) {
  auto v = ReadMany(d, address, 1);
  // By this point ReadMany has already failed the test; 0xDEAD only fills the return value.
  return v.empty() ? 0xDEAD : v[0];
}

uint8_t Write(drivesim::Drive& d, uint16_t address, uint16_t value) {
  auto p = MakeRequestPayload(d.station(), kFnWriteSingle, address, value);
  std::vector<uint8_t> req(p.begin(), p.end());
  auto r = Exchange(d, req);
  if (!r) {
    ADD_FAILURE() << "no reply writing " << address;
    return 0xFF;
  }
  // An exception reply repeats the function with the top bit set, 0x86 for function 6, and carries
  // the code in its third byte.
  if (r->size() >= 3 && (*r)[1] == (kFnWriteSingle | kExceptionFlag)) return (*r)[2];
  EXPECT_EQ(*r, req) << "a write is answered with its echo";
  return 0;
}

uint8_t WriteBlock(drivesim::Drive& d, uint16_t address, const std::vector<uint16_t>& values) {
  // The counts go out in single bytes, so at most 127 values fit: two values give count 2 and byte
  // count 4, but 128 would wrap the byte count to 0.
  std::vector<uint8_t> req{d.station(), 0x10, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
                           0, static_cast<uint8_t>(values.size()), static_cast<uint8_t>(2 * values.size())};
  for (uint16_t v : values) {
    req.push_back(static_cast<uint8_t>(v >> 8));
    req.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  auto r = Exchange(d, req);
  if (!r) {
    ADD_FAILURE() << "no reply to a block write at " << address;
    return 0xFF;
  }
  if (r->size() >= 3 && (*r)[1] == 0x90) return (*r)[2];
  // A normal reply repeats only station, function, address and count, the first six bytes of the
  // request.
  EXPECT_EQ(*r, std::vector<uint8_t>(req.begin(), req.begin() + 6));
  return 0;
}

std::unique_ptr<drivesim::Drive> Make(int model, uint8_t station) {
  auto d = drivesim::MakeDrive(model, station);
  // The null is still returned and callers dereference it directly, so pass only model codes that
  // MakeDrive knows.
  if (!d) ADD_FAILURE() << "no drive for model " << model;
  return d;
}

}  // namespace dstest
