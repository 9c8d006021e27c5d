#include "params/stick/StickTestSupport.h"

#include "cloud/CloudSession.h"
#include "cloud/CloudTransport.h"
#include "comm/CloudBackup.h"
#include "comm/CommSettings.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/ParameterDatabase.h"
#include "core/RuntimeFlags.h"
#include "core/SystemSettings.h"
#include "project/ProjectNames.h"

#include <cstdlib>
#include <optional>

namespace sticktest {

QString DbPath() {
  const char* bin = std::getenv("VELMORA_BIN_DIR");
  return QString::fromUtf8(bin ? bin : ".") + QStringLiteral("/Data/Data.db");
}

void JobRunner::Start(const stick::TransferRequest& request, Done done) {
  const stick::TransferResult result = Run(request);
  if (!later) {
    done(result);
    return;
  }
  // The transfer has already run; only its report waits. Both captures are copies because the
  // request and callback may be gone by then. There is one slot, so call Complete before starting
  // another held transfer.
  held_ = [done, result] { done(result); };
}

bool JobRunner::Complete() {
  if (!held_) return false;
  // The slot is emptied before the call, since the callback may start another transfer that fills
  // it again.
  const std::function<void()> complete = std::move(held_);
  held_ = nullptr;
  complete();
  return true;
}

namespace {

// The command must finish before it returns, as the callback writes to a local variable; do not
// use this with a runner whose later flag is set.
bool RunToItsEnd(const std::function<void(stick::StickModel::Done)>& command) {
  std::optional<bool> outcome;
  command([&outcome](bool ok) { outcome = ok; });
  EXPECT_TRUE(outcome.has_value()) << "the command's end came at once";
  return outcome.value_or(false);
}

}  // namespace

bool Upload(stick::StickModel& model) {
  return RunToItsEnd([&model](stick::StickModel::Done done) { model.Upload(std::move(done)); });
}

bool Download(stick::StickModel& model) {
  return RunToItsEnd([&model](stick::StickModel::Done done) { model.Download(std::move(done)); });
}

stick::TransferResult JobRunner::Run(const stick::TransferRequest& request) {
  // Recorded before the start check, so a transfer that is told not to start is still seen.
  seen.push_back(request);
  stick::TransferResult out;
  if (!start) return out;
  comm::TransferInput in;
  in.type = request.type;
  in.header = request.image.header;
  in.addresses = request.image.addresses;
  in.values = request.image.values;
  in.byteCount = request.image.byteCount;
  commdlgtest::RecordingView view;
  comm::TransferJob job(in, view, link_, tunnel_);
  job.SetPause([](int) {});
  const comm::TransferOutput o = job.Run();
  out.ran = o.ran;
  out.result = o.result;
  // Without a read image, the result keeps its empty default image.
  if (o.imageRead) {
    out.image.header = o.header;
    out.image.addresses = o.addresses;
    out.image.values = o.values;
    out.dataModel = o.dataModel;
  }
  return out;
}

int CountingPort::OpenAndReport() {
  ++opens;
  return inner_.OpenAndReport();
}
int CountingPort::Probe() {
  ++probes;
  return inner_.Probe();
}
int CountingPort::Disable() {
  ++disables;
  return inner_.Disable();
}

void StickTest::SetUp() {
  CloudDlgTest::SetUp();
  db_ = std::make_unique<CDbInterface>(DbPath(), QString::fromLatin1(kParameterDatabasePassword));
  ASSERT_NE(db_->InitDB(), 0) << db_->LastError().toStdString();
  profile_ = std::make_unique<platform::Profile>(QStringLiteral("Velmora"), QString::fromStdString(dir_.file("p.ini")));
  link_ = std::make_unique<comm::CDriveLink>();
  serial_ = std::make_unique<stick::SerialStickPort>(*link_, &fake_);
  port_ = std::make_unique<CountingPort>(*serial_);
  runner_ = std::make_unique<JobRunner>(*tunnel_, fake_);
  comm::SetCloudUserNameSource([] { return QStringLiteral("13800138000"); });
  g_RunMode = 1;
  g_OperatingMode = 2;
  // Comes last because it loads the language texts from the database opened above.
  UseProject(100, 1);
}

void StickTest::TearDown() {
  comm::SetCloudUserNameSource(nullptr);
  link_.reset();
  g_RunMode = 0;
  g_OperatingMode = 0;
  langtext::AppLanguageList().Clear();
  db_.reset();
  CloudDlgTest::TearDown();
}

void StickTest::UseProject(uint16_t model, int port, uint8_t language) {
  commdlgtest::UseProject(model, port);
  // Set after the shared helper, so that this test's own terminal is the port name that stays.
  g_ComPortName.set(QString::fromStdString(pty_.slavePath()));
  g_LanguageType = language;
  g_PrevDeviceModelCode = model;
  g_DriveSoftwareVersion = params::stick::DefaultVersion(model).value_or(0);
  g_DriveSoftwareSubVersion = 0;
  ASSERT_TRUE(langtext::AppLanguageList().Load(*db_, g_ProductLine.load(), language));
}

std::unique_ptr<stick::StickModel> StickTest::Make(stick::StickModel::Kind kind) {
  stick::StickModel::Services s;
  // These are plain pointers to what the fixture owns, so a model must be gone before TearDown.
  s.db = db_.get();
  s.transfers = runner_.get();
  s.port = port_.get();
  s.profile = profile_.get();
  auto m = std::make_unique<stick::StickModel>(kind, s);
  return m;
}

}  // namespace sticktest
