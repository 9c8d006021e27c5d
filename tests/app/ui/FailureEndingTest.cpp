// An exception out of any thread of the program (a worker's job with the
// main window up, before it or while it goes; a call on the UI thread; a
// job on Qt's pool) is written on the error output naming where it came
// from, and the program ends with a failure status, its close-time write
// under way on the stop line reaching the drive first. Each case runs in a
// process of its own (FailureChild.cpp), since the program ends.
#include "support/MainWindowTest.h"
#include "support/ToolRun.h"

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct FailureCase {
  const char* name;   // the child's case
  const char* where;  // what the report names
};

const FailureCase kFailureCases[] = {
    {"worker-with-frame", "a worker's job"},
    {"worker-before-frame", "a worker's job"},
    {"worker-after-frame", "a worker's job"},
    {"ui-thread", "the UI thread"},
    {"pool-thread", "a pool thread"},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureEnding : public testsupport::MainWindowTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureEnding, IsReportedAndEndsFailingAfterTheWriteUnderWay) {
  const FailureCase& c = GetParam();
  QFile config(appDir + QStringLiteral("/config.ini"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("[System]\nRunMode=0\nLanguageType=1\n");
  config.close();
  // A bound only for a program that never ends.
  const testsupport::ToolRun run = testsupport::RunTool(
      QStringLiteral(APP_FAILURE_CHILD), {QString::fromLatin1(c.name), appDir, ProfilePath()}, std::chrono::minutes(3));
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished) << "the program did not end\n" << run.error.toStdString();
  EXPECT_EQ(run.exitCode, EXIT_FAILURE) << "not a failure status (-1: ended by a signal)\n" << run.error.toStdString();
  EXPECT_TRUE(run.error.contains(QStringLiteral("thrown on purpose"))) << run.error.toStdString();
  EXPECT_TRUE(run.error.contains(QStringLiteral("an exception came out of ") + QString::fromLatin1(c.where)))
      << run.error.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("the drive got: block 0063 [2 ]")))
      << "the close-time write was cut\n"
      << run.output.toStdString();
  EXPECT_FALSE(run.error.contains(QStringLiteral("Sanitizer"))) << run.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Threads, FailureEnding, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& i) {
                           std::string name = i.param.name;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
