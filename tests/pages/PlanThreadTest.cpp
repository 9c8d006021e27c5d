// A plan split over two threads as the page's view runs it: the page part
// and the commit on the test thread (the UI thread), the register part on a
// worker. The project is saved and loaded on the UI thread while the
// worker's register calls are held: the worker touches no project value,
// saved page text or modified mark (the thread checker's run of this
// program keeps it so), what it writes is what the page held when it
// started, and what it read shows only after the commit.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"
#include "support/HookedLink.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using pagetest::Facts;

class PagesPlanThreadTest : public pagetest::PageTest {
 protected:
  // Runs the register part of `run` on a worker; `meanwhile` runs on this
  // thread once the worker's first register call is held, and again and
  // again after it was released until the worker ended.
  void RunSplit(pages::PlanRun& run, testsupport::GatedLink& held, const std::function<void()>& meanwhile) {
    std::atomic<bool> ended{false};
    std::thread worker([&run, &ended] {
      pages::SettingPage::RunRegisters(run);
      ended.store(true);
    });
    held.WaitUntilHeld();
    meanwhile();
    held.Open();
    while (!ended.load()) meanwhile();
    worker.join();
  }
};

TEST_F(PagesPlanThreadTest, AnUploadCommitsOnTheUiThreadOnly) {
  testsupport::GatedLink held(link_, /*armed=*/true);
  pages::SettingPage page(*pages::FindPage("CIMSSRFormView"), 100, &held);
  page.Open();
  drive_.SetRegisters(0x080D, {40, 120, 22, 90, 600, 1200});
  const project::ProjectValues before = project::CaptureProject();
  const QString shownBefore = page.Text(2036);
  const double valueBefore = page.Value(1510);

  pages::PlanRun run = page.BeginUpload(Facts());
  ASSERT_FALSE(run.ended);
  int saves = 0;
  bool unchanged = true;
  RunSplit(run, held, [&] {
    // What a project save reads.
    const project::ProjectValues now = project::CaptureProject();
    unchanged = unchanged && now.savedPageTexts == before.savedPageTexts && g_ProjectModified.load() == 0 &&
                page.Value(1510) == valueBefore;
    ++saves;
  });
  EXPECT_GE(saves, 1);
  EXPECT_TRUE(unchanged);
  // The register part has ended: still nothing of it in the project.
  EXPECT_EQ(project::CaptureProject().savedPageTexts, before.savedPageTexts);
  EXPECT_EQ(g_ProjectModified.load(), 0);
  EXPECT_EQ(page.Value(1510), valueBefore);
  EXPECT_EQ(page.Text(2036), shownBefore);
  EXPECT_TRUE(page.busy());

  EXPECT_EQ(page.Finish(run), pages::Outcome::Done);
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(page.Text(1510), QStringLiteral("40"));
  EXPECT_EQ(page.Text(2036), QStringLiteral("1.20"));
  EXPECT_EQ(g_SavedPageTexts[22], QStringLiteral("1.20"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
}

// The words a download writes are the page's values when it started: a
// project loaded meanwhile changes neither them nor the page's commit.
TEST_F(PagesPlanThreadTest, ADownloadWritesWhatThePageHeldWhenItStarted) {
  testsupport::GatedLink held(link_, /*armed=*/true);
  pages::SettingPage page(*pages::FindPage("CIMSSRFormView"), 100, &held);
  page.Open();
  page.SetText(1510, QStringLiteral("55"));
  page.SetText(2036, QStringLiteral("3.25"));
  for (int id : {2025, 2023, 2027, 1487}) {
    if (page.Text(id) == QStringLiteral("-")) page.SetText(id, QStringLiteral("1"));
  }
  pages::PlanRun run = page.BeginDownload(Facts());
  ASSERT_FALSE(run.ended) << Texts().join(QStringLiteral(" | ")).toStdString();
  const project::ProjectValues typed = project::CaptureProject();
  NewProject(100);
  const project::ProjectValues fresh = project::CaptureProject();
  ASSERT_NE(page.Value(1510), 55);
  RunSplit(run, held, [] { project::CommitProject(project::CaptureProject()); });
  EXPECT_EQ(page.Finish(run), pages::Outcome::Done);
  EXPECT_EQ(drive_.Register(0x080D), 55);
  EXPECT_EQ(drive_.Register(0x080E), 325);
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  // The loaded project stays as loaded.
  EXPECT_EQ(project::CaptureProject().savedPageTexts, fresh.savedPageTexts);
  EXPECT_NE(typed.savedPageTexts, fresh.savedPageTexts);
}

}  // namespace

namespace {

// Every plan of the catalogue splits into its page part and its register
// part: no check or commit of the entries after a register call (it would
// have to run on the worker).
TEST(PagesPlanSplit, EveryCataloguePlanSplitsAtItsFirstRegisterCall) {
  int plans = 0;
  for (const pages::PageDescriptor* p : pages::AllPages()) {
    SCOPED_TRACE(p->formClass);
    for (std::span<const pages::Plan> family : {p->uploads, p->downloads, p->commands}) {
      for (const pages::Plan& plan : family) {
        EXPECT_TRUE(pages::SplitsAtRegisters(plan.steps)) << plan.button;
        ++plans;
      }
    }
    EXPECT_TRUE(pages::SplitsAtRegisters(p->openSteps));
  }
  EXPECT_GT(plans, 40);
  // The rule itself: a validation after a read does not split.
  using pages::Do;
  using pages::Op;
  const pages::Step late[] = {pages::Read(0x0100), Do(Op::Validate)};
  const pages::Step early[] = {Do(Op::Validate), Do(Op::Connected), pages::Read(0x0100), Do(Op::MarkModified)};
  EXPECT_FALSE(pages::SplitsAtRegisters(late));
  EXPECT_TRUE(pages::SplitsAtRegisters(early));
}

}  // namespace
