// The interlocks of the monitor pages' buttons: each list in its order
// (the first that holds speaks), the message texts in both languages, and
// the other owner's scan refusing a status scan after the page's own list.
#include "monitor/model/MonitorLocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Facts = runtime::Interlocks;
using Refusal = std::function<std::optional<msg::Bilingual>(const Facts&)>;

struct Step {
  std::function<void(Facts&, bool)> set;  // sets (true) or clears the condition
  const char* zh;
  const char* en;
};

// With every condition holding, the first step's message shows; clearing
// the conditions one by one in order brings up each next message, and none
// once all are clear.
void ExpectOrder(const Refusal& refusal, const std::vector<Step>& steps) {
  Facts f;
  f.driveConnected = true;
  for (const Step& s : steps) s.set(f, true);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.zh);
    const std::optional<msg::Bilingual> r = refusal(f);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->zh, QString::fromUtf8(s.zh));
    EXPECT_EQ(r->en, QString::fromUtf8(s.en));
    EXPECT_EQ(r->zhCaption, QStringLiteral("提示"));
    s.set(f, false);
  }
  EXPECT_FALSE(refusal(f).has_value());
}

void Fault(Facts& f, bool on) { f.driveFault = on; }
void Status(Facts& f, bool on) { f.statusMonitorRunning = on; }
void IoMonitor(Facts& f, bool on) { f.ioMonitorRunning = on; }
void IoForce(Facts& f, bool on) { f.ioForceMode = on; }
void Disconnected(Facts& f, bool on) { f.driveConnected = !on; }

TEST(MonitorLocks, AlarmReadChecksInItsOrder) {
  ExpectOrder(monitor::AlarmReadRefusal,
              {
                  {Fault, "驱动器故障！", "Mechanical malfunction!"},
                  {Status, "请先停止系统状态监控扫描！", "Please stop system status monitoring!"},
                  {IoMonitor, "请先停止监控扫描！", "Please stop status monitoring!"},
                  {IoForce, "请先退出IO强制模式！", "Please exit the IO enforcement mode!"},
                  {[](Facts& f, bool on) { f.scopeRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  {[](Facts& f, bool on) { f.ioTraceRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  {Disconnected, "请连接驱动器！", "Please Connect With drive!"},
              });
  // The auxiliary oscilloscope does not hold this page.
  Facts f;
  f.driveConnected = true;
  f.auxScopeRunning = true;
  EXPECT_FALSE(monitor::AlarmReadRefusal(f).has_value());
}

TEST(MonitorLocks, ScanStartsCheckThePagesListThenAnotherOwnersScan) {
  bool otherScans = false;
  const Step other{[&otherScans](Facts&, bool on) { otherScans = on; }, "请先停止监控扫描！",
                   "Please stop status monitoring!"};
  ExpectOrder([&](const Facts& f) { return monitor::InverterScanRefusal(f, otherScans); },
              {
                  {[](Facts& f, bool on) { f.ioTraceRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  {[](Facts& f, bool on) { f.scopeRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  other,
              });
  ExpectOrder([&](const Facts& f) { return monitor::ServoScanRefusal(f, otherScans); },
              {
                  {[](Facts& f, bool on) { f.auxScopeRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  {[](Facts& f, bool on) { f.scopeRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  {IoMonitor, "请先停止IO监控扫描！", "Please stop IO status monitoring!"},
                  {IoForce, "请先退出IO强制模式！", "Please exit the IO enforcement mode!"},
                  {[](Facts& f, bool on) { f.jogOrTuneRunning = on; }, "请先停止其他操作！",
                   "Please stop other operation!"},
                  {[](Facts& f, bool on) { f.homingRunning = on; }, "请先停止其他操作！",
                   "Please stop other operation!"},
                  other,
              });
  // Neither list looks at the drive fault, the connection or the page's
  // own scan (the refresh and the start rule deal with those).
  Facts f;
  f.driveFault = true;
  f.statusMonitorRunning = true;
  EXPECT_FALSE(monitor::InverterScanRefusal(f, false).has_value());
  EXPECT_FALSE(monitor::ServoScanRefusal(f, false).has_value());
}

TEST(MonitorLocks, SystemInfoUpdateChecksInItsOrder) {
  ExpectOrder(monitor::SystemInfoRefusal,
              {
                  {Fault, "驱动器故障！", "Mechanical malfunction!"},
                  {[](Facts& f, bool on) { f.auxScopeRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  {[](Facts& f, bool on) { f.scopeRunning = on; }, "请先停止示波器！",
                   "Please stop the oscilloscope first!"},
                  {IoMonitor, "请先停止监控扫描！", "Please stop status monitoring!"},
                  {IoForce, "请先退出IO强制模式！", "Please exit the IO enforcement mode!"},
              });
}

}  // namespace
