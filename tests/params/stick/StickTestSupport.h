#pragma once
// Shared set-up of the copy-stick tests: the cloud stand-in with simulated
// drives (CommDlgTestSupport), the built parameter database and language
// table, a profile in a temporary folder, the stick's port on a
// pseudo-terminal, and a transfer runner that does what the user does in
// the transfer dialog: start the transfer (the program's backup and restore
// jobs) or close the dialog without one.

#include "params/stick/model/StickModel.h"
#include "support/CommDlgTestSupport.h"
#include "support/FakeDriveLink.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include "comm/SerialLink.h"
#include "nobra/DbInterface.h"
#include "platform/Profile.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Readable texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace sticktest {

// Runs each transfer as comm::TransferJob on the calling thread, and
// hands the result over at once, or when the test says (`later`).
class JobRunner : public stick::ITransferRunner {
 public:
  JobRunner(comm::CloudTunnel& tunnel, comm::IRegisterLink& link) : tunnel_(tunnel), link_(link) {}
  void Start(const stick::TransferRequest& request, Done done) override;

  bool start = true;   // false: the dialog is closed before a transfer
  bool later = false;  // true: the result waits for Complete()
  std::vector<stick::TransferRequest> seen;
  // Hands the held result over; false when none is held.
  bool Complete();
  bool holding() const { return static_cast<bool>(held_); }

 private:
  stick::TransferResult Run(const stick::TransferRequest& request);
  std::function<void()> held_;
  comm::CloudTunnel& tunnel_;
  comm::IRegisterLink& link_;
};

// Counts the port's operations around the real serial port.
class CountingPort : public stick::IStickPort {
 public:
  explicit CountingPort(stick::IStickPort& inner) : inner_(inner) {}
  platform::RecursiveTimedMutex& Mutex() override { return inner_.Mutex(); }
  int OpenAndReport() override;
  int Probe() override;
  int Disable() override;
  int opens = 0, probes = 0, disables = 0;

 private:
  stick::IStickPort& inner_;
};

class StickTest : public commdlgtest::CloudDlgTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A project of the model behind DTU port `port`, its language table and
  // serial settings as given.
  void UseProject(uint16_t model, int port, uint8_t language = 0);
  std::unique_ptr<stick::StickModel> Make(stick::StickModel::Kind kind);

  std::unique_ptr<CDbInterface> db_;
  testsupport::TempDir dir_;
  std::unique_ptr<platform::Profile> profile_;
  testsupport::PtyPair pty_;
  comm::FakeDriveLink fake_;
  std::unique_ptr<comm::CDriveLink> link_;
  std::unique_ptr<stick::SerialStickPort> serial_;
  std::unique_ptr<CountingPort> port_;
  std::unique_ptr<JobRunner> runner_;
};

QString DbPath();

// A model's upload or download, run to its end: what its `done` said (the
// runner hands its result over at once).
bool Upload(stick::StickModel& model);
bool Download(stick::StickModel& model);

}  // namespace sticktest
