#pragma once
// The cloud stand-in as an HTTP server on 127.0.0.1: endpoints of Service,
// the request log and the fault modes. Runs its own threads; tests start it
// in-process on a run-time port, the cloudsim program wraps it.

#include "cloudsim/DriveRelay.h"
#include "cloudsim/Faults.h"
#include "drivesim/PtyServer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cloudsim {

class Store;
class Service;

struct ServerOptions {
  std::string dbPath = ":memory:";
  bool demo = false;          // seed the demo account, DTUs and ports
  std::string logPath;        // request log file (appended); empty: none
  bool logToStderr = false;   // request log on stderr
  std::string smsCode;        // fixed SMS code; empty: random, logged
  int hangBoundMs = 30000;    // how long a "hang" fault without ms holds a request
  DriveFactory driveFactory;  // empty: drivesim::MakeDrive
  bool liveDrives = false;    // drives made with live values (drivesim SetLiveValues)
  bool showcasePorts = false; // with demo: the demo DTU's ports 5 (RV90) and 6 (DVP) too
  // The words every simulated servo drive expects before factory values:
  // the unlock word at 0x0350 and the marker at 0x157C; unset: the drives'
  // own (drivesim::kFactoryUnlockWord, kFactoryMarkerWord).
  std::optional<uint16_t> factoryUnlockWord;
  std::optional<uint16_t> factoryMarkerWord;
  std::vector<Fault> faults;
  std::string backupFixture;  // image text backupConf answers; empty: the drive's
  int demoBackups = 0;        // with demo: backups of the demo VT31 for the demo user
};

class CloudServer {
 public:
  // Opens the database (throws StoreError when it cannot) and seeds the demo.
  explicit CloudServer(ServerOptions options);
  ~CloudServer();  // stops the server
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: any free port) on a thread of its own;
  // once per object.
  bool Start(int port, std::string* error);
  // Releases held requests, stops listening and joins the threads.
  void Stop();
  int port() const;
  std::string url() const;  // "http://127.0.0.1:PORT"

  // Serves the drive behind a port of a DTU on a pseudo-terminal as well:
  // the very drive object the relay hands that port's requests to, so what
  // arrives on the line and through the cloud meets one drive. Returns the
  // path of the line's end; nullopt with `error` when the port has no
  // simulated drive or the pseudo-terminal cannot be made. The line serves
  // until Stop(); a port changed later keeps this drive on the line.
  std::optional<std::string> ServeSerial(const std::string& dtuId, int port, const drivesim::LineSettings& line,
                                         std::string* error);

  void AddFault(const Fault& fault);
  void ClearFaults();
  // Ends the waits of the slow and hanging requests held now: they go on as
  // if their time had passed. A request is held from the moment its line
  // shows in RequestLines, so one seen there is let go even when its wait
  // has not begun yet.
  void ReleaseHeld();

  // One line per request so far: "METHOD /path query-or-body".
  std::vector<std::string> RequestLines() const;
  void ClearRequestLines();

  Store& store();
  DriveRelay& relay();
  Service& service();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cloudsim
