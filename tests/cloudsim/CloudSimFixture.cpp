/*
 * Runs a cloud server inside the test process, sends it HTTP requests and gives tests a direct
 * view of the fake drives behind it. StartServer supplies MakeFake as the drive factory unless the
 * options bring their own; a frame for such a drive goes through Answer, which removes the RTU or
 * ASCII framing, lets AnswerPayload work on the register map and frames the reply again. The
 * register map, the refused addresses and the request list share one mutex, so tests can read and
 * change them while the server is using the drive. DriveOf needs a running server, and the
 * references it returns last until the next StartServer or TearDown clears held_.
 */
#include "CloudSimFixture.h"

#include "cloudsim/Models.h"
#include "comm/core/ModbusFrame.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace cloudsimtest {

// An empty result means that the drive stays silent, which is the outcome for a damaged frame as
// well as for an empty reply from AnswerPayload.
std::vector<uint8_t> FakeDrive::Answer(const uint8_t* frame, std::size_t len, drivesim::Framing framing) {
  if (framing == drivesim::Framing::Rtu) {
    // Must come before the payload is cut out: len - 2 drops the two CRC bytes and would wrap
    // around for a shorter frame.
    if (!RtuFrameChecks(frame, len)) return {};
    const auto reply = AnswerPayload(std::vector<uint8_t>(frame, frame + len - 2));
    // An empty reply is passed on as it is, since adding a CRC would turn silence into bytes on
    // the line.
    return reply.empty() ? reply : AppendRtuCrc(reply.data(), reply.size());
  }
  std::vector<uint8_t> payload;
  if (DecodeAsciiFrame(reinterpret_cast<const char*>(frame), len, payload) != AsciiDecode::Ok) return {};
  const auto reply = AnswerPayload(payload);
  if (reply.empty()) return reply;
  const auto chars = EncodeAsciiFrame(reply.data(), reply.size());
  return std::vector<uint8_t>(chars.begin(), chars.end());
}

std::vector<uint8_t> FakeDrive::AnswerPayload(const std::vector<uint8_t>& q) {
  std::lock_guard lock(mutex_);
  // Recorded before any check, so requests that are refused, meant for another station or met with
  // silence still show up in Requests() and WriteCount().
  requests_.push_back(q);
  // Six bytes are station, function and two 16-bit words, which the code below reads without
  // further length checks.
  if (silent_ || q.size() < 6 || q[0] != station_) return {};
  const uint8_t st = q[0], fn = q[1];
  // Words arrive high byte first: 0x06 and 0x27 give 0x0627.
  const auto address = static_cast<uint16_t>(q[2] << 8 | q[3]);
  const auto word = static_cast<uint16_t>(q[4] << 8 | q[5]);
  // A Modbus exception repeats the function with its top bit set, so a refused 0x03 answers 0x83
  // and then the code.
  auto exception = [&](uint8_t code) { return std::vector<uint8_t>{st, static_cast<uint8_t>(fn | 0x80), code}; };
  switch (fn) {
    case 0x03:
    case 0x04: {
      // 125 registers make 250 data bytes, which still fits the single count byte of the reply.
      if (word == 0 || word > 125) return exception(3);
      std::vector<uint8_t> r = {st, fn, static_cast<uint8_t>(2 * word)};
      // The counter is wider than an address so that it can pass 0xFFFF: a 16-bit one would wrap
      // to 0 and never reach the end for address 0xFFFF and 2 words. The cast then makes the
      // second lookup register 0.
      for (uint32_t a = address; a < address + word; ++a) {
        auto it = regs_.find(static_cast<uint16_t>(a));
        // One missing register fails the whole read; the values gathered so far are dropped.
        if (it == regs_.end()) return exception(2);
        r.push_back(static_cast<uint8_t>(it->second >> 8));
        r.push_back(static_cast<uint8_t>(it->second & 0xFF));
      }
      return r;
    }
    case 0x01:
    case 0x02: {
      if (word == 0 || word > 2000) return exception(3);
      // Rounds up to whole bytes: 10 bits need (10 + 7) / 8 = 2.
      std::vector<uint8_t> r = {st, fn, static_cast<uint8_t>((word + 7) / 8)};
      r.resize(3 + r[2], 0);
      for (uint32_t k = 0; k < word; ++k) {
        auto it = regs_.find(static_cast<uint16_t>(address + k));
        // Bits fill each byte from the lowest up, so k = 9 sets bit 1 of r[4]. A missing address
        // reads as 0 here instead of answering an exception as register reads do.
        if (it != regs_.end() && (it->second & 1)) r[3 + k / 8] |= static_cast<uint8_t>(1 << (k % 8));
      }
      return r;
    }
    case 0x05:
      // Coils live in the same map as registers: this write replaces the whole register with 1 or
      // 0.
      regs_[address] = word == 0xFF00 ? 1 : 0;
      return q;
    case 0x06:
      if (std::find(refused_.begin(), refused_.end(), address) != refused_.end()) return exception(4);
      regs_[address] = word;
      return q;
    case 0x0F:
      // Acknowledges the start address and count only; the bits sent are not stored.
      return {st, fn, q[2], q[3], q[4], q[5]};
    default:
      return exception(1);
  }
}

uint16_t FakeDrive::Register(uint16_t address) const {
  std::lock_guard lock(mutex_);
  auto it = regs_.find(address);
  // A missing register reads as 0 too; Has() tells the two apart.
  return it == regs_.end() ? 0 : it->second;
}

void FakeDrive::SetRegister(uint16_t address, uint16_t value) {
  std::lock_guard lock(mutex_);
  regs_[address] = value;
}

bool FakeDrive::Has(uint16_t address) const {
  std::lock_guard lock(mutex_);
  return regs_.count(address) != 0;
}

void FakeDrive::RefuseWrites(uint16_t address) {
  std::lock_guard lock(mutex_);
  refused_.push_back(address);
}

std::vector<std::vector<uint8_t>> FakeDrive::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FakeDrive::WriteCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(requests_.begin(), requests_.end(), [](const auto& q) { return q.size() > 1 && q[1] == 0x06; }));
}

namespace {
// Fills the registers by drive family. Many values follow from their address, such as 101 in servo
// register 1 or 5 in 0x1005, so a value read from the wrong place stands out.
std::unique_ptr<drivesim::Drive> MakeFake(int model, uint8_t station) {
  auto d = std::make_unique<FakeDrive>(model, station);
  switch (cloudsim::FamilyOf(model)) {
    case cloudsim::DriveFamily::Inverter:
      d->SetRegister(0x0627, kInverterType);
      d->SetRegister(0x0105, 532);  // version: left out of backups
      for (uint16_t a = 0x0100; a < 0x0114; ++a) d->SetRegister(a, static_cast<uint16_t>(a & 0xFF));
      d->SetRegister(0x0A22, 1234);  // FA34
      d->SetRegister(0x4305, 7);     // H005
      d->SetRegister(0x2000, 0);     // control word: outside the parameter ranges
      break;
    case cloudsim::DriveFamily::Servo:
      d->SetRegister(0x0296, kServoType);
      d->SetRegister(0x0063, 0);  // command register: left out of backups
      for (uint16_t a = 1; a <= 12; ++a) d->SetRegister(a, static_cast<uint16_t>(100 + a));
      d->SetRegister(0x0259, 1);    // Ho001
      d->SetRegister(0x0322, 2);    // So-02
      d->SetRegister(0x044C, 300);  // PL100
      break;
    default:
      d->SetRegister(0x0E00, 0);
      for (uint16_t a = 0; a < 0x100; ++a) d->SetRegister(static_cast<uint16_t>(0x1000 + a), a);
      break;
  }
  return d;
}
}  // namespace

void CloudSimTest::SetUp() {
  cloudsim::ServerOptions options;
  options.demo = true;
  options.smsCode = "1234";
  StartServer(options);
}

void CloudSimTest::TearDown() {
  if (server_) server_->Stop();
  server_.reset();
  held_.clear();
}

// Ends the previous server and lets go of its drives first, so references from DriveAt or DriveOf
// must be fetched again afterwards.
void CloudSimTest::StartServer(cloudsim::ServerOptions options) {
  if (server_) server_->Stop();
  server_.reset();
  held_.clear();
  if (!options.driveFactory) options.driveFactory = MakeFake;
  server_ = std::make_unique<cloudsim::CloudServer>(std::move(options));
  std::string error;
  // Port 0 lets the system pick a free port, which port() then reports. ASSERT leaves only this
  // function, not the test that called it.
  ASSERT_TRUE(server_->Start(0, &error)) << error;
  ASSERT_GT(server_->port(), 0);
}

namespace {
// Without an HTTP answer the defaults stay: status 0 and parsed false. A body that is valid JSON
// but no object also counts as not parsed.
JsonAnswer ToAnswer(const httplib::Result& r) {
  JsonAnswer a;
  if (!r) return a;
  a.status = r->status;
  a.body = r->body;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  a.parsed = reader->parse(a.body.data(), a.body.data() + a.body.size(), &a.json, &errs) && a.json.isObject();
  return a;
}
}  // namespace

// Adds the leading slash, so callers pass the path without one and encode the values themselves.
JsonAnswer CloudSimTest::Get(const std::string& pathAndQuery) {
  httplib::Client cli("127.0.0.1", server_->port());
  cli.set_read_timeout(60, 0);
  return ToAnswer(cli.Get(("/" + pathAndQuery).c_str()));
}

JsonAnswer CloudSimTest::Post(const std::string& path, const std::string& body) {
  httplib::Client cli("127.0.0.1", server_->port());
  cli.set_read_timeout(60, 0);
  return ToAnswer(cli.Post(("/" + path).c_str(), body, "application/x-www-form-urlencoded"));
}

FakeDrive& CloudSimTest::DriveOf(const std::string& dtuId, int port, int model) {
  auto d = server_->relay().DriveOf({dtuId, port, model});
  auto* fake = dynamic_cast<FakeDrive*>(d.get());
  // Reached when the options brought a factory that makes another kind of drive.
  if (!fake) throw std::logic_error("not a fake drive");
  // Shares ownership with the fixture; the returned reference would otherwise depend on the relay
  // keeping the drive.
  held_.push_back(d);
  return *fake;
}

FakeDrive& CloudSimTest::DriveAt(int port) {
  // Indexed by port, with entry 0 as a filler, so port must be 1 to 3.
  static const int kModels[] = {0, 100, 0, 301};
  return DriveOf(cloudsim::kDemoDtu, port, kModels[port]);
}

std::string Enc(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // A plain char may be negative for UTF-8 bytes, which isalnum does not allow and which would
    // spoil the digit index. As unsigned, 0xE4 becomes "%E4".
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 0x0F]);
    }
  }
  return out;
}

std::vector<uint8_t> FrameAfterRecv(const std::string& msg) {
  // The client's rule: from 6 characters after the first "Recv>", pairs of
  // hex digits to the end.
  const std::size_t p = msg.find("Recv>");
  // Without "Recv>" the start is 5, the sum of a search result of -1 and 6.
  const std::size_t from = p == std::string::npos ? 5 : p + 6;
  std::vector<uint8_t> bytes;
  // A single character left over at the end is ignored, but one that is not a hex digit within a
  // pair discards the whole frame.
  for (std::size_t i = from; i + 1 < msg.size(); i += 2) {
    const auto h = HexDigit(msg[i]), l = HexDigit(msg[i + 1]);
    if (!h || !l) return {};
    bytes.push_back(static_cast<uint8_t>(*h << 4 | *l));
  }
  return bytes;
}

}  // namespace cloudsimtest
