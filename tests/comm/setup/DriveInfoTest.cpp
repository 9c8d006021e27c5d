// The drive information dialog's behaviour against the fake drive: the model
// name by the model table's identification ranges, the version text, the
// reads with their messages, and an Update while a message of the last one
// is still open.
#include "support/CommDlgTestSupport.h"

#include "comm/model/DriveInfoModel.h"
#include "support/FakeDriveLink.h"

namespace {

using comm::DriveInfoModel;
using comm::FakeDriveLink;
using Refresh = comm::DriveInfoModel::Refresh;

TEST(DriveInfo, ModelNamesOfTheIdentificationRanges) {
  const struct {
    uint16_t value;
    const char* name;
  } cases[] = {
      {0, ""},        {1, "QB4L"},    {499, "QB4L"},  {500, "QB4H"}, {999, "QB4H"}, {1000, ""},
      {1999, ""},     {2000, "QX71"}, {2999, "QX71"}, {3000, "RW18"}, {3499, "RW18"}, {3500, "RM44"},
      {3999, "RM44"}, {4000, ""},     {5000, ""},     {5650, ""},     {7000, ""},    {11000, ""},
      {11100, ""},    {21500, ""},    {65535, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DriveInfoModel::ModelName(c.value), QString::fromLatin1(c.name)) << c.value;
}

TEST(DriveInfo, VersionTextInHundredths) {
  EXPECT_EQ(DriveInfoModel::VersionText(532), QStringLiteral("5.32"));
  EXPECT_EQ(DriveInfoModel::VersionText(0), QStringLiteral("0.00"));
  EXPECT_EQ(DriveInfoModel::VersionText(5), QStringLiteral("0.05"));
  EXPECT_EQ(DriveInfoModel::VersionText(65535), QStringLiteral("655.35"));
}

class DriveInfoTest : public commdlgtest::CommDlgTest {
 protected:
  void SetUp() override {
    CommDlgTest::SetUp();
    g_DriveConnected = 1;
    drive_.SetRegister(0x0627, 2500);
    drive_.SetRegister(0x0105, 532);
  }
  std::vector<uint16_t> ReadAddresses() const {
    std::vector<uint16_t> a;
    for (const auto& r : drive_.Requests()) {
      EXPECT_EQ(r.kind, FakeDriveLink::Request::Kind::Read);
      EXPECT_EQ(r.countOrValue, 1);
      a.push_back(r.address);
    }
    return a;
  }
  FakeDriveLink drive_;
  DriveInfoModel model_{drive_};
};

TEST_F(DriveInfoTest, ReadsModelThenVersion) {
  EXPECT_EQ(model_.Update(true), Refresh::Updated);
  EXPECT_EQ(model_.modelText(), QStringLiteral("QX71"));
  EXPECT_EQ(model_.versionText(), QStringLiteral("5.32"));
  EXPECT_EQ(ReadAddresses(), (std::vector<uint16_t>{0x0627, 0x0105}));
  EXPECT_EQ(Shown(), 0u);  // quiet: no success message
  EXPECT_FALSE(model_.busy());

  // A model this dialog has no name for keeps the name it had.
  drive_.SetRegister(0x0627, 4500);
  drive_.SetRegister(0x0105, 120);
  EXPECT_EQ(model_.Update(false), Refresh::Updated);
  EXPECT_EQ(model_.modelText(), QStringLiteral("QX71"));
  EXPECT_EQ(model_.versionText(), QStringLiteral("1.20"));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("驱动器信息更新成功！")});

  ClearMessages();
  g_LanguageType = 1;
  EXPECT_EQ(model_.Update(false), Refresh::Updated);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Drive information update successfully!")});
}

TEST_F(DriveInfoTest, NoDriveReadsNothing) {
  g_DriveConnected = 0;
  EXPECT_EQ(model_.Update(true), Refresh::NotConnected);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("请连接驱动器！")});
  EXPECT_EQ(drive_.RequestCount(), 0u);
  EXPECT_TRUE(model_.modelText().isEmpty());
  EXPECT_FALSE(model_.busy());
}

TEST_F(DriveInfoTest, FailedReads) {
  ASSERT_EQ(model_.Update(true), Refresh::Updated);
  // The model read fails: nothing changes, the operation's message and then
  // the dialog's.
  drive_.SetRegister(0x0627, 300);
  drive_.SetRegister(0x0105, 100);
  drive_.FailNext(comm::LinkStatus::Unreachable);
  EXPECT_EQ(model_.Update(false), Refresh::Failed);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("无法建立HTTP链接！"), QStringLiteral("通讯错误，请检查！")}));
  EXPECT_EQ(model_.modelText(), QStringLiteral("QX71"));
  EXPECT_EQ(model_.versionText(), QStringLiteral("5.32"));
  EXPECT_FALSE(model_.busy());

  // The version read fails: the model name read before it is kept, the
  // version stays.
  ClearMessages();
  FakeDriveLink unversioned;
  unversioned.SetRegister(0x0627, 300);  // 0x0105 never set: exception 2
  DriveInfoModel m(unversioned);
  EXPECT_EQ(m.Update(false), Refresh::Failed);
  EXPECT_EQ(m.modelText(), QStringLiteral("QB4L"));
  EXPECT_TRUE(m.versionText().isEmpty());
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().last(), QStringLiteral("通讯错误，请检查！"));
  EXPECT_EQ(unversioned.RequestCount(), 2u);

  // A project that does not match the drive: the type guard refuses the read.
  ClearMessages();
  drive_.ClearRequests();
  g_ConnectedModelCode = 0;
  EXPECT_EQ(model_.Update(false), Refresh::Failed);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("当前工程与驱动器类型不匹配！"), QStringLiteral("通讯错误，请检查！")}));
  EXPECT_EQ(drive_.RequestCount(), 0u);
}

// Answers each message by running an Update first, as a click on the
// dialog's Update button does while a message box of the last one is open.
class ReenteringPresenter : public msg::IMessagePresenter {
 public:
  explicit ReenteringPresenter(DriveInfoModel& model) : model_(model) { previous_ = msg::Presenter(); msg::SetPresenter(this); }
  ~ReenteringPresenter() override { msg::SetPresenter(previous_); }
  int Present(const msg::Message& m) override {
    texts << m.text;
    inner.push_back(model_.Update(false));
    return msg::kIdOk;
  }
  QStringList texts;
  std::vector<Refresh> inner;

 private:
  DriveInfoModel& model_;
  msg::IMessagePresenter* previous_ = nullptr;
};

TEST_F(DriveInfoTest, UpdateWhileAMessageIsOpenIsRefused) {
  ReenteringPresenter presenter(model_);
  EXPECT_EQ(model_.Update(false), Refresh::Updated);
  EXPECT_EQ(presenter.texts, QStringList{QStringLiteral("驱动器信息更新成功！")});
  EXPECT_EQ(presenter.inner, std::vector<Refresh>{Refresh::Busy});
  EXPECT_EQ(drive_.RequestCount(), 2u);
  EXPECT_FALSE(model_.busy());
  // After it, an Update runs again.
  presenter.inner.clear();
  g_DriveConnected = 0;
  EXPECT_EQ(model_.Update(false), Refresh::NotConnected);
  EXPECT_EQ(presenter.inner, std::vector<Refresh>{Refresh::Busy});
}

}  // namespace
