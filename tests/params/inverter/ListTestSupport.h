#pragma once
// Shared set-up of the parameter-list tests: a small inverter table whose
// records cover the rules the list applies (groups, decimals, modes, editor
// kinds, pressure and motor parameters), an inverter project of a model
// whose drive is the in-memory fake, language rows for the list's keys and
// a message recorder.

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/ParamImage.h"
#include "core/RuntimeFlags.h"
#include "nobra/Records.h"
#include "params/list/model/ListLocks.h"
#include "platform/MessageService.h"
#include "support/FakeDriveLink.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <string>
#include <vector>
#include "support/Utf8.h"

namespace listtest {

using Request = comm::FakeDriveLink::Request;
using comm::requests::Block;
using comm::requests::Describe;
using comm::requests::Read;
using comm::requests::Write;

// One record: code, group, decimals, minimum, maximum, editor kind, mode,
// name, default, unit. The slot is the record's index.
IPARA Record(const char* code, const char* group, const char* decimals, const char* min, const char* max, int editor,
             const char* mode = "随时修改", const char* name = "参数", const char* def = "0", const char* unit = "");

// The fixture table, 16 records in slot order:
//  0 F100 "1" d0 0..9999 k1        8 F806 "8" d3 0.001..65.53 k1
//  1 F105 "1" d2 read-only k1      9 F900 "9" reserved, read-only
//  2 F111 "1" d2 1.00..650.00 k1  10 FA03 "A" d1 0.0..100.0 k1 (pressure)
//  3 F112 "1" d2 0.00..650.00 k1  11 FA29 "A" d1 0.0..100.0 k1 (pressure limits)
//  4 F113 "1" d2 0.00..650.00 k1  12 FA34 "A" d0 0..3 k2 (pressure unit)
//  5 F106 "1" d0 0..6 k2          13 FD00 "D" d0 0..100 k1
//  6 F131 "1" d0 0..1023 k4       14 FE00 "E" d0 0..50 k6
//  7 F153 "1" d0 800..16000 k1    15 H005 "H" d1 factory-only k1 (pressure)
std::vector<IPARA> Table();

// Language rows "<key>:<row>" for the list's keys.
std::vector<LCINFO> LanguageRows();

// The facts of a connected drive with nothing running.
params::list::ListFacts Facts();

// Writes the words into the image at slots 0.. (nullopt: no value), with
// the table's codes and count.
void SetImage(const std::vector<IPARA>& table, const std::vector<std::optional<uint16_t>>& words);
std::optional<uint16_t> ImageWord(int slot);

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new inverter project of the model whose drive is the fake.
  void NewProject(uint16_t model);

  QStringList Texts() const { return recorder_->texts(); }
  std::vector<Request> Requests() const { return drive_.Requests(); }

  comm::FakeDriveLink drive_;
  std::unique_ptr<msg::MessageRecorder> recorder_;
};

}  // namespace listtest
