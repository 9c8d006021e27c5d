// deps: comm
// Feeds arbitrary bytes as a cloud server's answer through the whole answer
// handling of a register operation: the JSON parse, the drive's frame after
// "Recv>" in each protocol, and the reply rules of the operations, reading
// every value a successful reply says it carries.
#include "core/AppGlobals.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A link whose every exchange is answered by the fuzz input.
class AnswerLink : public comm::IRegisterLink {
 public:
  std::string body;
  comm::LinkReply Exchange(const comm::LinkRequest& request) override {
    return comm::LinkReplyOfAnswer(comm::ParseCloudAnswer(body), request);
  }
  comm::BlockReply WriteBlock(uint16_t, const std::vector<uint16_t>&) override {
    const comm::CloudAnswer a = comm::ParseCloudAnswer(body);
    comm::BlockReply r;
    r.status = a.status != comm::CloudAnswer::Status::Ok ? comm::LinkStatus::Unreadable
               : a.result                                 ? comm::LinkStatus::Ok
                                                          : comm::LinkStatus::Refused;
    return r;
  }
};

void Consume(const comm::OpResult& r) {
  volatile uint32_t sum = 0;
  for (std::size_t k = 0; k < 130; ++k) sum = sum + r.Value(k);
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  g_LanguageType = 2;  // no message boxes
  const uint8_t selector = data[0];
  g_ProtocolMode = selector % 3;
  g_DeviceModelCode = (selector & 0x04) ? 200 : 100;
  g_ConnectedModelCode = g_DeviceModelCode.load();
  g_DtuId.set(QStringLiteral("1"));
  AnswerLink link;
  link.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  comm::RegisterOps ops(link);
  switch ((selector >> 3) % 8) {
    case 0: Consume(ops.ReadRegisters(0x01, 0x05, 3)); break;
    case 1: Consume(ops.ReadRegistersPlain(0x00, 0x64, 125)); break;
    case 2: Consume(ops.WriteRegister(0x20, 0x00, 0, 1)); break;
    case 3: Consume(ops.WriteServoRegister(0x27, 0x79, 0x10, 0)); break;
    case 4: Consume(ops.ReadIdRegister0627Mapped()); break;
    case 5: Consume(ops.SendManualReadFrame(0, 1, 0, 16, 1)); break;
    case 6: Consume(ops.SendManualWriteFrame(0x20, 0, 0, 1, 1)); break;
    default: {
      const uint8_t bytes[] = {0, 1, 2, 3};
      (void)ops.WriteRegisterBlock(bytes, 0x04AF, 9);
      break;
    }
  }
  return 0;
}
