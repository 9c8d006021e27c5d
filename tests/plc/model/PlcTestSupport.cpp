/*
 * Runs one long transfer on the drive passed in: paths and include flags are read from the shared
 * project and factory globals at call time, pauses return at once, and the job's result code goes
 * back.
 */
#include "plc/model/PlcTestSupport.h"

#include <cstdio>

namespace plctest {

int RunTransfer(int type, comm::IRegisterLink& drive) {
  comm::TransferInput in;
  in.type = type;
  in.plcImagePath = g_pProject->m_strPlcImagePath;
  in.valueImagePath = g_pProject->m_strFactoryValueImagePath;
  in.includePlc = g_FactoryIncludePlcFile.load() != 0;
  in.includeValues = g_FactoryIncludeValueFile.load() != 0;
  in.includeCam = g_FactoryIncludeCamData.load() != 0;
  in.camFilePath = g_SavedPageTexts[20];
  comm::CloudTunnel tunnel(QStringLiteral("http://127.0.0.1:1"));
  QuietView view;
  comm::TransferJob job(in, view, drive, tunnel);
  job.SetPause([](int) {});
  return job.Run().result;
}

}  // namespace plctest
