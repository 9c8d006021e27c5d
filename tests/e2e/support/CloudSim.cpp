#include "e2e/support/CloudSim.h"

#include "cloudsim/CloudServer.h"
#include "cloudsim/Service.h"
#include "drivesim/Drive.h"
#include "platform/HttpClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace e2e {

namespace {

// The HTTP helpers send this id while Drive() uses cloudsim::kDemoDtu, so both have to name the
// same DTU to reach the same drives.
constexpr const char* kDtu = "20240001";

// Upper case without prefix or leading zeros: 0x080D becomes "80D". SetRegisters needs four digits
// and formats its words itself.
std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// The drive's reply frame of a relayed request: the bytes after "Recv> ".
std::vector<uint8_t> ReplyBytes(const QString& msg) {
  std::vector<uint8_t> bytes;
  const qsizetype at = msg.indexOf(QStringLiteral("Recv>"));
  // An empty result is how a missing or unreadable reply is reported; the callers' size checks
  // turn it into a Failure.
  if (at < 0) return bytes;
  // Skips the five characters of "Recv>" and joins the rest: "Recv> 01 03 02 00 28" leaves
  // "0103020028", which makes five bytes.
  const QString hex = msg.mid(at + 5).remove(u' ');
  for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
    bool ok = false;
    const uint v = hex.mid(i, 2).toUInt(&ok, 16);
    if (!ok) return {};
    bytes.push_back(static_cast<uint8_t>(v));
  }
  return bytes;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the classes
// held by unique_ptr, and deleting them needs the complete types.
CloudSim::CloudSim() = default;
CloudSim::~CloudSim() = default;

bool CloudSim::Start(const QString& workDir, QString* error) {
  logPath_ = workDir + QStringLiteral("/requests.log");
  const QString program = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/cloudsim");
  // Port 0 leaves the choice to the system, so the real port is known only from the first line the
  // child prints.
  QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--demo"), QStringLiteral("--log"),
                   logPath_};
  for (int port : serialPorts_) args << QStringLiteral("--serial") << QString::number(port);
  if (demoBackups_ > 0) args << QStringLiteral("--demo-backups") << QString::number(demoBackups_);
  if (!process_.Start(program, args, LoopbackEnvironment({}), workDir + QStringLiteral("/cloudsim.err"), SIGKILL,
                      error)) {
    return false;
  }
  const std::optional<QString> line = process_.ReadLine(kLongWait);
  const QString prefix = QStringLiteral("listening ");
  if (!line || !line->startsWith(prefix) || !line->contains(QStringLiteral("://127.0.0.1:"))) {
    if (error) *error = QStringLiteral("cloudsim did not say where it listens: ") + process_.ErrorTail();
    process_.Stop();
    return false;
  }
  url_ = line->mid(prefix.size()).trimmed();
  // "serial PORT PATH" for each port served on a line.
  for (std::size_t i = 0; i < serialPorts_.size(); ++i) {
    const std::optional<QString> serial = process_.ReadLine(kLongWait);
    const QStringList words = serial ? serial->split(u' ') : QStringList();
    if (words.size() != 3 || words[0] != QStringLiteral("serial")) {
      if (error) *error = QStringLiteral("cloudsim did not name its serial lines: ") + process_.ErrorTail();
      process_.Stop();
      return false;
    }
    serialPaths_[words[1].toInt()] = words[2];
  }
  http_ = std::make_unique<platform::HttpClient>(url_.toStdString());
  return true;
}

bool CloudSim::StartInProcess(const QString& workDir, QString* error) {
  logPath_ = workDir + QStringLiteral("/requests.log");
  cloudsim::ServerOptions o;
  o.demo = true;
  o.showcasePorts = true;
  o.liveDrives = true;
  o.logPath = logPath_.toStdString();
  std::string why;
  try {
    server_ = std::make_unique<cloudsim::CloudServer>(o);
  } catch (const std::exception& e) {
    why = e.what();
  }
  // A constructor that threw leaves server_ null with its text in why, and a failed Start fills
  // the same string, so one branch reports both.
  if (!server_ || !server_->Start(0, &why)) {
    if (error) *error = QStringLiteral("the in-process cloud stand-in did not start: ") + QString::fromStdString(why);
    // A null server_ is what Drive, HoldNext and ReleaseHeld take as "not in this process", so a
    // failed start must not leave the object behind.
    server_.reset();
    return false;
  }
  url_ = QString::fromStdString(server_->url());
  http_ = std::make_unique<platform::HttpClient>(url_.toStdString());
  return true;
}

void CloudSim::Stop() {
  process_.Stop();
  if (server_) server_->Stop();
}

std::shared_ptr<drivesim::Drive> CloudSim::Drive(int port, int model) {
  if (!server_) return nullptr;
  return server_->relay().DriveOf({cloudsim::kDemoDtu, port, model});
}

QString CloudSim::SerialPath(int port) const {
  const auto it = serialPaths_.find(port);
  return it == serialPaths_.end() ? QString() : it->second;
}

std::vector<std::string> CloudSim::Lines() const {
  std::vector<std::string> lines;
  QFile f(logPath_);
  // A log that cannot be opened counts as empty, so a mark taken before the file exists is 0.
  if (!f.open(QIODevice::ReadOnly)) return lines;
  const QList<QByteArray> all = f.readAll().split('\n');
  for (const QByteArray& l : all) {
    // Marks and own_ are positions in this filtered list. Changing which lines are dropped shifts
    // them all, so every reader of the log has to go through Lines().
    if (!l.isEmpty() && !l.startsWith("# ")) lines.push_back(l.toStdString());
  }
  return lines;
}

std::vector<std::string> CloudSim::LinesSince(std::size_t mark) const {
  const std::vector<std::string> all = Lines();
  std::vector<std::string> out;
  for (std::size_t i = mark; i < all.size(); ++i) {
    if (!own_.count(i)) out.push_back(all[i]);
  }
  return out;
}

std::vector<std::string> CloudSim::WaitForLines(std::size_t mark, std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + kLongWait;
  Poll poll;
  for (;;) {
    std::vector<std::string> lines = LinesSince(mark);
    // Running out of time is not an error here: the caller gets what has arrived and its
    // comparison shows what is missing. A count of 0 returns at once.
    if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) return lines;
    poll.Pause();
  }
}

std::string CloudSim::Get(const std::string& pathAndQuery) {
  if (!http_) throw Failure("cloudsim is not running");
  // Taken before the request goes out, so that the search below cannot claim an older line with
  // the same text.
  const std::size_t before = Lines().size();
  platform::HttpOptions o;
  o.totalTimeoutMs = std::chrono::milliseconds(kLongWait).count();
  const platform::HttpResult r = http_->Get(pathAndQuery, o);
  if (!r.Ok()) throw Failure("cloudsim " + pathAndQuery + ": " + r.errorText);
  // The stand-in logs a request before it answers: the line is there now.
  std::string logged = "GET /" + pathAndQuery;
  // The log separates path and query with a space: "users/x?a=1" is looked for as "GET /users/x
  // a=1".
  const std::size_t q = logged.find('?');
  if (q != std::string::npos) logged[q] = ' ';
  const std::vector<std::string> all = Lines();
  // Searches from the newest line back and skips lines already claimed, so repeated identical
  // requests each get an index of their own.
  for (std::size_t i = all.size(); i > before; --i) {
    if (all[i - 1] == logged && !own_.count(i - 1)) {
      own_.insert(i - 1);
      break;
    }
  }
  const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
  // A body that is not a JSON object parses to an empty one, so it lacks "result" and ends up here
  // as a refusal too.
  if (!answer.value(QStringLiteral("result")).toBool()) {
    throw Failure("cloudsim refused " + pathAndQuery + ": " + r.body);
  }
  return answer.value(QStringLiteral("msg")).toString().toStdString();
}

void CloudSim::AddPort(int number, const std::string& name, const std::string& type) {
  Get(platform::BuildQuery(
      "users/setPortInfo",
      {{"dtu", kDtu}, {"portNum", std::to_string(number)}, {"portName", name}, {"portType", type}, {"isRTU", "true"}}));
}

uint16_t CloudSim::Register(int port, uint16_t address) {
  const std::string msg = Get(platform::BuildQuery("orvan/scanPort", {{"dtuId", kDtu},
                                                                      {"portId", std::to_string(port)},
                                                                      {"isRead", "true"},
                                                                      {"dataType", "10"},
                                                                      {"isRtu", "true"},
                                                                      {"address", Hex(address)},
                                                                      {"length", "1"}}));
  const std::vector<uint8_t> b = ReplyBytes(QString::fromStdString(msg));
  // The reply is station, function, byte count, then the word with its high byte first. 01 03 02
  // 00 28 gives 0x0028, which is 40. An exception reply carries 0x83 as its function and fails
  // here.
  if (b.size() < 5 || b[1] != 0x03 || b[2] != 2) throw Failure("register " + Hex(address) + " not read: " + msg);
  return static_cast<uint16_t>(b[3] << 8 | b[4]);
}

// For a write the "length" parameter carries the value, in hexadecimal: 40 is sent as "28".
void CloudSim::SetRegister(int port, uint16_t address, uint16_t value) {
  const std::string msg = Get(platform::BuildQuery("orvan/scanPort", {{"dtuId", kDtu},
                                                                      {"portId", std::to_string(port)},
                                                                      {"isRead", "false"},
                                                                      {"dataType", "16"},
                                                                      {"isRtu", "true"},
                                                                      {"address", Hex(address)},
                                                                      {"length", Hex(value)}}));
  const std::vector<uint8_t> b = ReplyBytes(QString::fromStdString(msg));
  if (b.size() < 2 || b[1] != 0x06) throw Failure("register " + Hex(address) + " not written: " + msg);
}

// Sends all words in one request as a comma list of four-digit numbers: {2, 150} becomes
// "0002,0096". The reply's bytes are not parsed; a refusal shows through Get.
void CloudSim::SetRegisters(int port, uint16_t first, const std::vector<uint16_t>& values) {
  std::string list;
  for (uint16_t v : values) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    list += (list.empty() ? "" : ",") + std::string(buf);
  }
  char start[8];
  std::snprintf(start, sizeof start, "%04X", first);
  Get(platform::BuildQuery("orvan/writeCodes",
                           {{"dtu", kDtu}, {"port", std::to_string(port)}, {"address", start}, {"value", list}}));
}

void CloudSim::HoldNext(const std::string& path, int ms, const std::string& query) {
  if (!server_) throw Failure("the cloud stand-in does not run in the test's process");
  cloudsim::Fault hold;
  hold.kind = cloudsim::FaultKind::Slow;
  hold.ms = ms;
  hold.path = path;
  hold.query = query;
  // One request uses the hold up. Register and SetRegister request orvan/scanPort themselves, so
  // calling them after a hold on that path can consume it before the program's request comes.
  hold.count = 1;
  server_->AddFault(hold);
}

void CloudSim::ReleaseHeld() {
  if (!server_) throw Failure("the cloud stand-in does not run in the test's process");
  server_->ReleaseHeld();
}

// Works with the child process only, one line out and one line back. The answer is the next unread
// line of the child's output, so commands must not overlap.
std::string CloudSim::DriveCommand(int port, const std::string& command) {
  const std::string line = "port " + std::to_string(port) + " " + command;
  if (!process_.Write(QByteArray::fromStdString(line + "\n"))) throw Failure("cloudsim took no command: " + line);
  const std::optional<QString> answer = process_.ReadLine(kLongWait);
  if (!answer) throw Failure("cloudsim did not answer " + line + ": " + process_.ErrorTail().toStdString());
  if (*answer == QStringLiteral("ok")) return {};
  if (!answer->startsWith(QStringLiteral("ok "))) throw Failure("cloudsim refused " + line + ": " + answer->toStdString());
  // Drops "ok " from the front: "ok 12" returns "12", while a bare "ok" has already returned an
  // empty string.
  return answer->mid(3).toStdString();
}

}  // namespace e2e
