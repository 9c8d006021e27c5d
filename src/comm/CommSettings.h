#pragma once
// Process-wide values that the drive communication reads and writes: the
// serial settings of the project, the chosen DTU and its port, the login
// flag, the connection state, and the few flags and texts the register
// operations share with pages and dialogs. Worker threads read them, so
// numbers are atomics and texts are SharedText (a mutex-guarded QString).

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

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

// --- Serial settings of the project (saved in the project file) ---
extern SharedText g_ComPortName;                // "COM1", "ttyUSB0" or a device path
extern std::atomic<uint8_t> g_StationAddress;   // byte 0 of every serial request
extern std::atomic<uint32_t> g_BaudRate;
extern std::atomic<uint8_t> g_ParityIndex;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
extern std::atomic<uint8_t> g_DataBits;
extern std::atomic<uint8_t> g_StopBits;
extern std::atomic<uint8_t> g_ProtocolMode;     // 0 ASCII, 1 RTU, 2 TCP through the DTU
extern std::atomic<uint8_t> g_BroadcastMode;    // 1: run and stop commands go to station 0

// --- Cloud account, DTU and port (set by the cloud dialogs) ---
extern SharedText g_DtuId;                      // empty: no DTU chosen
extern SharedText g_DtuName;
extern SharedText g_DtuPortId;                  // "1" after start
extern SharedText g_DtuPortProtocolText;        // "false" ASCII, "true" RTU, "tcp"
extern SharedText g_ModelRegisterText;          // "627", "296", "E00"; empty until a port was chosen
extern std::atomic<int> g_LoggedIn;             // 1 after a successful login

// --- Connection state ---
extern std::atomic<int> g_DriveConnected;
extern std::atomic<uint16_t> g_ConnectedModelCode;  // 1000 until a drive was found or a port chosen
extern std::atomic<int> g_DriveFault;

// --- Shared with pages and dialogs ---
extern SharedText g_CurParamCode;               // prefix of the write messages
extern std::atomic<int> g_ParamTransferDlgOpen; // 1 while a batch transfer dialog is open
extern std::atomic<int> g_ManualFramDlgOpen;    // 1 while the manual frame dialog is open
extern SharedText g_ManualFrameText;            // the manual frame dialog's log line

// --- Oscilloscope stream (owned by the oscilloscope page) ---
extern std::atomic<int> g_ScopeFastStream;
extern std::atomic<int> g_ScopeSampleIndex;
extern std::atomic<int> g_ScopePollFailCount;
extern std::atomic<int> g_ScopeStreamFailed;

// --- Cloud server ---
// Base URL of the cloud server, e.g. "http://127.0.0.1:8080".
extern SharedText g_CloudServerUrl;
inline constexpr const char* kDefaultCloudServerUrl = "http://127.0.0.1:8080";
// The URL to use given the "Cloud"/"Server" value of config.ini: the
// environment variable VELMORA_CLOUD wins, then the ini value, then the
// default. A trailing "/" is removed.
QString ResolveCloudServerUrl(const QString& iniValue);

// Start values of everything above (the main frame's construction).
void ResetCommSettings();
