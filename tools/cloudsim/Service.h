#pragma once
// The cloud endpoints: each request's fields in, its JSON answer out. The
// HTTP side (CloudServer) only parses the query or body and writes the
// answer; everything the answer says is decided here.

#include "cloudsim/DriveRelay.h"
#include "cloudsim/FormCodec.h"
#include "cloudsim/RequestLog.h"
#include "cloudsim/Store.h"

#include <json/value.h>

#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace cloudsim {

// The seeded demo account (--demo).
inline constexpr const char* kDemoUser = "13800138000";
inline constexpr const char* kDemoPassword = "velmora";
inline constexpr const char* kDemoDtu = "20240001";
inline constexpr const char* kDemoDtuPassword = "123456";
inline constexpr const char* kSpareDtu = "20240002";  // not bound: for trying bindDTU
inline constexpr const char* kSpareDtuPassword = "654321";

class Service {
 public:
  // `fixedSmsCode` empty: every code is drawn at random (and logged).
  Service(Store& store, DriveRelay& relay, RequestLog& log, std::string fixedSmsCode);

  // The answer to `method` `path` ("/users/login") with the request's fields;
  // nullopt when no endpoint has that method and path. Never throws.
  std::optional<Json::Value> Handle(const std::string& method, const std::string& path, const FormFields& fields);
  // Whether an endpoint has that method and path.
  bool HasEndpoint(const std::string& method, const std::string& path) const;

  // Adds the demo user, DTUs and ports (kept when they exist already).
  // `showcase`: also the ports of the program's --demo (5 "RV90", model
  // 106; 6 "DVP", model 500).
  void SeedDemo(bool showcase = false);

  // A command for the drive behind a DTU port, "port [DTU] PORT COMMAND
  // [ARGS...]" (DTU omitted: the demo DTU), where COMMAND is one of the
  // simulated drive's text commands (drivesim/Commands.h), e.g.
  // "port 1 set 0x100B 5". Returns the answer line, "ok [value]" or
  // "error ..."; the command is noted in the request log.
  std::string DriveCommand(const std::string& line);
  // Stores `count` backups of the demo VT31 (port 2) for the demo user,
  // "demo-backup-001" ...; false when the drive gave no image.
  bool SeedDemoBackups(int count);
  // backupConf answers (and stores) this image text instead of reading the
  // drive; empty: the drive's image.
  void UseBackupFixture(std::string imageText) { backupFixture_ = std::move(imageText); }

 private:
  using Handler = Json::Value (Service::*)(const FormFields&);
  struct Route {
    const char* method;
    const char* path;
    Handler handler;
  };
  static const Route kRoutes[];

  Json::Value Login(const FormFields& f);
  Json::Value SendSmsRegister(const FormFields& f);
  Json::Value SendSmsRecall(const FormFields& f);
  Json::Value RegisterUser(const FormFields& f);
  Json::Value ResetPassword(const FormFields& f);
  Json::Value ModifyUser(const FormFields& f);
  Json::Value ReadDtu(const FormFields& f);
  Json::Value BindDtu(const FormFields& f);
  Json::Value UnbindDtu(const FormFields& f);
  Json::Value RestartDtu(const FormFields& f);
  Json::Value VerifyDtuPassword(const FormFields& f);
  Json::Value GetDtuParams(const FormFields& f);
  Json::Value SetDtuParams(const FormFields& f);
  Json::Value GetPortList(const FormFields& f);
  Json::Value SetPortInfo(const FormFields& f);
  Json::Value DelPortInfo(const FormFields& f);
  Json::Value ListConfigFiles(const FormFields& f);
  Json::Value DelConfigFile(const FormFields& f);
  Json::Value SetConfigInfo(const FormFields& f);
  Json::Value GetConfigInfo(const FormFields& f);
  Json::Value ListBackupFiles(const FormFields& f);
  Json::Value DelBackupFile(const FormFields& f);
  Json::Value ScanPort(const FormFields& f);
  Json::Value PlcData(const FormFields& f);
  Json::Value WriteCodes(const FormFields& f);
  Json::Value BackupConf(const FormFields& f);
  Json::Value Restore1(const FormFields& f);
  Json::Value Restore2(const FormFields& f);

  Json::Value DtuList(const std::string& user);
  Json::Value PortList(const std::string& dtuId);
  // The drive slot of (dtuId, port text); a "result" false answer in `fail`
  // when the DTU, the port or its model is not there.
  std::optional<DriveSlot> Slot(const std::string& dtuId, const std::string& portText, Json::Value& fail);
  Json::Value RelayFrame(const DriveSlot& slot, const std::vector<uint8_t>& payload, drivesim::Framing framing);
  Json::Value RestoreImage(const DriveSlot& slot, const std::string& text);
  std::string NewSmsCode();

  Store& store_;
  DriveRelay& relay_;
  RequestLog& log_;
  std::string fixedSmsCode_;
  std::mutex rngMutex_;
  std::mt19937 rng_;
  std::string backupFixture_;
};

}  // namespace cloudsim
