// deps: cloud
// Feeds arbitrary bytes to the readers of the cloud answers the account and
// DTU dialogs take apart: the reply itself, the DTU, port and file lists,
// the DTU parameters, and the tunnelled frame of the port selection in both
// framings. Any bytes give a result, never a crash or an exception.
#include "cloud/CloudReply.h"
#include "cloud/DtuParams.h"
#include "cloud/PortProbe.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const cloud::CloudReply reply = cloud::ParseReply(body);
  volatile std::size_t sink = 0;
  if (reply.answered()) {
    for (const cloud::DtuEntry& d : cloud::ReadDtuList(reply.root)) sink = sink + d.name.size() + d.id.size();
    for (const cloud::PortEntry& p : cloud::ReadPortList(reply.root, reply.msg)) sink = sink + p.protocol.size();
    sink = sink + static_cast<std::size_t>(cloud::ReadFileNames(reply.root).size());
    const cloud::DtuParamCodes codes = cloud::DtuCodesFromReply(reply.root);
    const cloud::DtuParamWire wire = cloud::DtuWireFromCodes(codes);
    sink = sink + static_cast<std::size_t>(wire.dataBit + wire.stopBit);
    sink = sink + cloud::ReadText(reply.root, "role").size();
  }
  // The frame of the port selection, from the answer's "msg" or, for bodies
  // that are no answer, from the bytes read as text.
  const QString msg = reply.answered() ? reply.msg : QString::fromUtf8(body.data(), static_cast<qsizetype>(size));
  for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
    const cloud::ModelProbe probe = cloud::DecodeModelReply(msg, mode);
    if (probe.status == cloud::ProbeStatus::Ok)
      sink = sink + cloud::ModelCodeFromRegisterValue(probe.value);
  }
  (void)sink;
  return 0;
}
