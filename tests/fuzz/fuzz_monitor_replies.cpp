// deps: monitor_model velmora_fake_drive
// Serves arbitrary drive replies to the alarm read, both status refreshes
// and the system-information update: each reply is a length byte and that
// many payload bytes (station, function, data) that the fake drive frames.
// The readers must end with a result, never read past a reply.
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "comm/CommSettings.h"
#include "support/FakeDriveLink.h"
#include "comm/RegisterOps.h"
#include "monitor/model/AlarmPlan.h"
#include "monitor/model/ServoSystemInfo.h"
#include "monitor/model/StatusEngine.h"
#include "platform/MessageService.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const uint16_t kModels[] = {0, 1, 2, 100, 101, 106, 200};
  const uint16_t model = kModels[data[0] % 7];
  const uint8_t language = data[0] >> 4 & 3;
  g_ProtocolMode = static_cast<uint8_t>(data[1] % 3);
  g_ProductLine = model >= 100 ? 1 : 0;
  g_DeviceModelCode = model;
  g_ConnectedModelCode = model;
  g_LanguageType = language;

  msg::MessageRecorder recorder;
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  for (size_t i = 2; i < size;) {
    const size_t len = data[i++];
    std::vector<uint8_t> payload(data + i, data + std::min(size, i + len));
    i += len;
    drive.ReplyNext(payload);
  }
  comm::RegisterOps ops(drive);
  monitor::OpsRegisterReader reader(ops);

  monitor::AlarmReadContext context;
  context.productLine = g_ProductLine.load();
  context.model = model;
  context.language = language;
  monitor::AlarmCells cells;
  monitor::ReadAlarmRecords(reader, context, cells);

  monitor::StatusRefresher inverter(monitor::InverterStatusPage(), model);
  monitor::StatusRefresher servo(monitor::ServoStatusPage(), model);
  for (int i = 0; i < 3; ++i) {
    inverter.Refresh(reader);
    servo.Refresh(reader);
  }
  monitor::SystemInfoContext info;
  info.model = model;
  info.language = language;
  monitor::UpdateSystemInfo(reader, info);
  g_ProjectModified = 0;
  return 0;
}
