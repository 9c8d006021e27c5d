#pragma once
// Reading and writing the data points of a PLC project (g_PlcItems) through
// the cloud server's PLC endpoint "orvan/plcData". Each transfer turns the
// point's memory area, address number and data type into a Modbus function
// code, a coil or register address and, for writes, a value text; the
// server hands back the PLC's reply, which is checked like every tunnelled
// reply; result codes and messages follow the register operations' report
// rules (ReportReply).
//
// Two PLC families: the maker's own (models 300-303) and another vendor's
// (model 500), whose areas follow that vendor's Modbus address map. Neither
// transfer runs the project/drive type guard.

#include "core/PlcItems.h"
#include "comm/CloudTunnel.h"
#include "comm/RegisterOps.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace comm {

// Bit number of an address written with octal-looking digits in groups of
// eight: 8 * (n / 10) + n % 10 - 16 * min(n / 100, cap). For n whose digits
// are 0-7 and n / 100 <= cap this is n read as an octal number.
uint32_t OctalBitIndex(uint32_t n, uint32_t cap);

// How a data type text is carried.
enum class PlcTypeClass {
  Bool,         // "BOOL": one coil or discrete input
  Signed16,     // "16位有符号整数" / "16-bit signed integer"
  Plain16,      // every other text, the unsigned 16-bit types included
  TwoRegister,  // the 32-bit types; for models 300-303 also the floating-point types
};
PlcTypeClass PlcTypeOf(const QString& dataType, uint16_t model);
bool IsPlcFloatType(const QString& dataType);

// One plcData request: address (sent as "%X"), function ("lcom") and the
// "length" text (register count of a read, value of a write).
struct PlcRequest {
  uint16_t address = 0;
  QString lcom;
  QString length;
  bool operator==(const PlcRequest&) const = default;
};

// Why a point cannot be transferred; nothing is sent then.
enum class PlcPlanError {
  None,
  UnknownModel,    // the device model is no PLC model (300-303, 500)
  NoSecondWord,    // a two-register type in an area without a second register (Q, M, AQ of 300-303)
  ValueInCoils,    // a value type in a bit-only area of model 500 (S, X, Y, M)
  AddressTooHigh,  // the mapped address does not fit in 16 bits
};

struct PlcPlan {
  PlcPlanError error = PlcPlanError::None;
  std::vector<PlcRequest> requests;  // a read: one; a write: one or two (low word, then high word)
  bool ok() const { return error == PlcPlanError::None; }
};

// The requests of a write of `item` (its current value) for `model`.
PlcPlan PlanPlcWrite(const _Struct_PLCARRAY& item, uint16_t model);
// The request of a read of `item` for `model`.
PlcPlan PlanPlcRead(const _Struct_PLCARRAY& item, uint16_t model);

// The request text: "orvan/plcData?dtuId=..&portId=..&isRead=..&dataType=10&isRtu=..&address=..&length=..&lcom=..".
std::string PlcDataQuery(const QString& dtuId, const QString& portId, bool read, const QString& isRtu,
                         const PlcRequest& request);

class PlcTransfer {
 public:
  explicit PlcTransfer(CloudTunnel& tunnel) : tunnel_(tunnel) {}

  // Writes the current value of point `index`: 0 when every request was
  // answered by the PLC with the function it was sent, else 2; 80 when the
  // server cannot be reached (after 1500 ms and the message). A point
  // outside g_PlcItems, or one that cannot be mapped, gives 2 with nothing sent.
  int Write(int index);
  // Reads point `index`; the PLC's reply is in the result (and in the
  // receive buffer of the protocol). 0, 2, 7, 80, or in a project that is
  // not a PLC project the exception's mapped code.
  OpResult Read(int index);

 private:
  CloudTunnel& tunnel_;
};

// How long the transfers wait before they report an unreachable server
// (1500 ms); tests replace it. nullptr restores the real sleep. The same
// pause function as the register operations' (SetPauseFunction).
void SetPlcPauseFunction(std::function<void(int ms)> pause);

}  // namespace comm

// The transfers on the process-wide tunnel.
int WritePlcItem(int index);
comm::OpResult ReadPlcItem(int index);
