#pragma once
// The cloud stand-in as its own process on a loopback port chosen at run
// time, with its demo account and simulated drives behind the demo DTU's
// ports; its request log in a file; the drives' registers reached through
// the stand-in's own endpoints (requests the test makes itself are left out
// of what LinesSince returns).

#include "e2e/support/Child.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class HttpClient;
}
namespace cloudsim {
class CloudServer;
}
namespace drivesim {
class Drive;
}

namespace e2e {

class CloudSim {
 public:
  CloudSim();
  ~CloudSim();

  // Starts `cloudsim --port 0 --demo --log <workDir>/requests.log`, with
  // `--serial N` for each port asked for by ServeOnSerial.
  bool Start(const QString& workDir, QString* error);
  // The same server in the test's own process (as the program's --demo:
  // the showcase ports, drives with live values), so that the test reaches
  // the simulated drives' own calls (alarms, records) through Drive().
  bool StartInProcess(const QString& workDir, QString* error);
  void Stop();
  // The drive behind a demo-DTU port (in-process only; nullptr otherwise).
  std::shared_ptr<drivesim::Drive> Drive(int port, int model);
  // Before Start: the drives of these demo ports are served on
  // pseudo-terminals too (RTU, 57600 baud, station = port number).
  void ServeOnSerial(std::vector<int> ports) { serialPorts_ = std::move(ports); }
  // Before Start: that many backups of the demo VT31 for the demo user
  // (cloudsim --demo-backups).
  void DemoBackups(int count) { demoBackups_ = count; }
  // The pseudo-terminal of a port served on one; empty for another port.
  QString SerialPath(int port) const;
  // "http://127.0.0.1:PORT".
  const QString& url() const { return url_; }

  // The request log: one line per request ("GET /orvan/scanPort dtuId=...");
  // notices are left out.
  std::vector<std::string> Lines() const;
  // A position in the log, for LinesSince.
  std::size_t Mark() const { return Lines().size(); }
  // The requests after `mark` that the program made.
  std::vector<std::string> LinesSince(std::size_t mark) const;
  // Waits until the program made `count` requests after `mark`; then returns
  // them (all of them, also when more came).
  std::vector<std::string> WaitForLines(std::size_t mark, std::size_t count) const;

  // Adds (or replaces) a port of the demo DTU, RTU, as the program's port
  // editor does: `type` is one of the editor's labels ("QX71" for any
  // inverter); a `name` that names a model ("VT17-Z") puts that model's
  // simulated drive behind the port (tools/cloudsim/README.md).
  void AddPort(int number, const std::string& name, const std::string& type);
  // Registers of the drive behind a port, read and written with function 3
  // and 6 (and 6 register by register for SetRegisters). A drive that does
  // not answer as asked is a Failure.
  uint16_t Register(int port, uint16_t address);
  void SetRegister(int port, uint16_t address, uint16_t value);
  void SetRegisters(int port, uint16_t first, const std::vector<uint16_t>& values);
  // One of the simulated drive's own commands for the drive behind a port
  // of the demo DTU ("set 0x100B 5", "input 0x1010 3", "alarm 7"; see
  // tools/cloudsim/README.md), given on the stand-in's stdin: reaches what
  // requests cannot (status registers, faults). Returns the answer after
  // "ok"; an "error" answer is a Failure.
  std::string DriveCommand(int port, const std::string& command);
  // In-process only: the next request to `path` ("orvan/scanPort") is held
  // `ms` before it is served, as a server waiting on a drive that does not
  // answer; ReleaseHeld serves the held requests at once. With `query`,
  // only the next one whose query holds that text ("address=2000&length=1").
  void HoldNext(const std::string& path, int ms, const std::string& query = {});
  void ReleaseHeld();

 private:
  std::string Get(const std::string& pathAndQuery);

  Child process_{QStringLiteral("cloudsim")};
  std::unique_ptr<cloudsim::CloudServer> server_;  // in-process
  QString url_;
  QString logPath_;
  std::unique_ptr<platform::HttpClient> http_;
  std::set<std::size_t> own_;  // log lines of the test's own requests
  std::vector<int> serialPorts_;
  int demoBackups_ = 0;
  std::map<int, QString> serialPaths_;
};

}  // namespace e2e
