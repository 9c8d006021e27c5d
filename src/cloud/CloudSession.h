#pragma once
// Process-wide state of the cloud account and the chosen DTU port: the login
// (user, password, role), the DTU selection that every cloud register
// operation sends, and the environment the cloud dialogs work in (server
// address, time-outs, the parameter database, config.ini).
//
// Texts that worker threads read (the DTU selection, the user name) are
// SharedText; numbers are atomics.

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CDbInterface;

// ---------------------------------------------------------------------------
// Values that the drive communication declares as well (comm/CommSettings.h):
// same names and types, defined here until both meet in one build.
// ---------------------------------------------------------------------------

// A text that several threads read and write; every access copies.
class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(QString initial) : text_(std::move(initial)) {}
  SharedText(const SharedText&) = delete;
  SharedText& operator=(const SharedText&) = delete;

  QString get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  void set(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
  }
  void append(const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ += text;
  }
  bool isEmpty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_.isEmpty();
  }

 private:
  mutable std::mutex mutex_;
  QString text_;
};

extern SharedText g_DtuId;                       // empty: no DTU chosen
extern SharedText g_DtuName;
extern SharedText g_DtuPortId;                   // "1" after start
extern SharedText g_DtuPortProtocolText;         // "false" ASCII, "true" RTU, "tcp"
extern SharedText g_ModelRegisterText;           // "627", "296", "E00"; empty until a port was chosen
extern std::atomic<int> g_LoggedIn;              // 1 while a user is logged in
extern std::atomic<int> g_DriveConnected;        // 1 after a port selection or Device Connect found the drive
extern std::atomic<uint16_t> g_ConnectedModelCode;  // 1000 (no model) until then
extern std::atomic<uint8_t> g_ProtocolMode;      // 0 ASCII, 1 RTU, 2 TCP

// Declared by the shell as well (app/shell/ShellGlobals.h): "KeepPWD" of
// config.ini section "System", read at start and by the login dialog.
extern std::atomic<int> g_KeepPassword;

// ---------------------------------------------------------------------------
// The login: set only by the login dialog.
// ---------------------------------------------------------------------------
extern SharedText g_UserName;       // the name as typed at the login; sent with user requests
extern SharedText g_UserPassword;   // the password as typed at the login
extern std::atomic<uint8_t> g_UserRole;  // 0 USER, 1 ENGINEER, 2 ADMIN, 3 none

namespace cloud {

inline constexpr uint16_t kNoModelCode = 1000;
inline constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8080";

// Start values of the login and the DTU selection (the main frame's
// construction): empty texts, port "1", not logged in, role 3, not
// connected, model 1000.
void ResetCloudSession();

// Makes `id` the chosen DTU. When it differs from the DTU chosen before,
// the port of that DTU is no longer chosen: the port becomes "1", the
// protocol and model-register texts empty, and the drive counts as not
// connected (model 1000), so no register operation goes to a port of the
// DTU that was left.
void ChooseDtu(const QString& id, const QString& name);

// What a successful port selection sets, all together.
struct PortSelection {
  QString dtuId, dtuName, portId;
  QString protocolText;       // "false", "true", "tcp"
  QString modelRegisterText;  // "627", "296", "E00"
  uint8_t protocolMode = 1;   // 0 ASCII, 1 RTU, 2 TCP
  uint16_t modelCode = kNoModelCode;
};
void ApplyPortSelection(const PortSelection& s);

// Where the cloud dialogs find the server, the user table and config.ini.
struct CloudEnvironment {
  CDbInterface* db = nullptr;  // the parameter database (user table); not owned
  QString configPath;          // config.ini ("System": "KeepPWD", "LogOn")
  QString serverUrl = QString::fromLatin1(kDefaultServerUrl);
  long connectTimeoutMs = 3000;  // connectivity check and connection set-up
  long totalTimeoutMs = 15000;   // one whole request
};

// The server URL given the "Cloud"/"Server" value of config.ini: the
// environment variable VELMORA_CLOUD wins, then the ini value, then the
// default. Trailing "/" are removed.
QString ResolveServerUrl(const QString& iniValue);

// The environment for the program: the server from config.ini and
// VELMORA_CLOUD, the given database and config path.
CloudEnvironment EnvironmentFromConfig(CDbInterface* db, const QString& configPath);

// Installs the environment (UI thread, before the dialogs run).
void SetEnvironment(const CloudEnvironment& env);
const CloudEnvironment& Environment();

}  // namespace cloud
