#include "monitor/core/MonitorLocks.h"

#include "comm/CommMessages.h"

#include <span>

namespace monitor {

namespace {

using Facts = runtime::Interlocks;

struct Check {
  bool (*holds)(const Facts&);
  const char* zh;
  const char* en;
};

constexpr const char* kFaultZh = "驱动器故障！";
constexpr const char* kFaultEn = "Mechanical malfunction!";
constexpr const char* kScopeZh = "请先停止示波器！";
constexpr const char* kScopeEn = "Please stop the oscilloscope first!";
constexpr const char* kIoForceZh = "请先退出IO强制模式！";
constexpr const char* kIoForceEn = "Please exit the IO enforcement mode!";
constexpr const char* kMonitorZh = "请先停止监控扫描！";
constexpr const char* kMonitorEn = "Please stop status monitoring!";

constexpr Check kAlarmRead[] = {
    {[](const Facts& f) { return f.driveFault; }, kFaultZh, kFaultEn},
    {[](const Facts& f) { return f.statusMonitorRunning; }, "请先停止系统状态监控扫描！",
     "Please stop system status monitoring!"},
    {[](const Facts& f) { return f.ioMonitorRunning; }, kMonitorZh, kMonitorEn},
    {[](const Facts& f) { return f.ioForceMode; }, kIoForceZh, kIoForceEn},
    {[](const Facts& f) { return f.scopeRunning || f.ioTraceRunning; }, kScopeZh, kScopeEn},
    {[](const Facts& f) { return !f.driveConnected; }, "请连接驱动器！", "Please Connect With drive!"},
};

constexpr Check kInverterScan[] = {
    {[](const Facts& f) { return f.scopeRunning || f.ioTraceRunning; }, kScopeZh, kScopeEn},
};

constexpr Check kServoScan[] = {
    {[](const Facts& f) { return f.Oscilloscope(); }, kScopeZh, kScopeEn},
    {[](const Facts& f) { return f.ioMonitorRunning; }, "请先停止IO监控扫描！", "Please stop IO status monitoring!"},
    {[](const Facts& f) { return f.ioForceMode; }, kIoForceZh, kIoForceEn},
    {[](const Facts& f) { return f.OtherOperation(); }, "请先停止其他操作！", "Please stop other operation!"},
};

constexpr Check kSystemInfo[] = {
    {[](const Facts& f) { return f.driveFault; }, kFaultZh, kFaultEn},
    {[](const Facts& f) { return f.Oscilloscope(); }, kScopeZh, kScopeEn},
    {[](const Facts& f) { return f.ioMonitorRunning; }, kMonitorZh, kMonitorEn},
    {[](const Facts& f) { return f.ioForceMode; }, kIoForceZh, kIoForceEn},
};

std::optional<msg::Bilingual> FirstRefusal(std::span<const Check> checks, const Facts& facts) {
  for (const Check& c : checks) {
    if (c.holds(facts)) return commtext::B(c.zh, c.en);
  }
  return std::nullopt;
}

std::optional<msg::Bilingual> ScanRefusal(std::span<const Check> checks, const Facts& facts, bool anotherOwnerScans) {
  if (std::optional<msg::Bilingual> r = FirstRefusal(checks, facts)) return r;
  if (anotherOwnerScans) return commtext::B(kMonitorZh, kMonitorEn);
  return std::nullopt;
}

}  // namespace

std::optional<msg::Bilingual> AlarmReadRefusal(const Facts& facts) { return FirstRefusal(kAlarmRead, facts); }

std::optional<msg::Bilingual> InverterScanRefusal(const Facts& facts, bool anotherOwnerScans) {
  return ScanRefusal(kInverterScan, facts, anotherOwnerScans);
}

std::optional<msg::Bilingual> ServoScanRefusal(const Facts& facts, bool anotherOwnerScans) {
  return ScanRefusal(kServoScan, facts, anotherOwnerScans);
}

std::optional<msg::Bilingual> SystemInfoRefusal(const Facts& facts) { return FirstRefusal(kSystemInfo, facts); }

msg::Bilingual DriveFaultMessage() { return commtext::B(kFaultZh, kFaultEn); }

}  // namespace monitor
