#include "support/SkipReport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace testsupport {

namespace {

// "Suite.Test" of the running test, or empty outside a test.
std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// One line on one line: a message's line breaks become blanks.
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Appends the line with one write, so that the lines of test programs
// running side by side do not mix.
void AppendToRunList(const std::string& line) {
  const char* file = std::getenv("VELMORA_SKIPPED_TESTS");
  if (!file || !*file) return;
  const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::cerr << "cannot add to the list of skipped tests " << file << "\n";
    return;
  }
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    std::cerr << "cannot add to the list of skipped tests " << file << "\n";
  ::close(fd);
}

class SkippedTestLister : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult& result = *info.result();
    if (!result.Skipped()) return;
    std::string why;
    for (int i = 0; i < result.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result.GetTestPartResult(i);
      if (part.skipped() && part.message() && *part.message()) why = OneLine(part.message());
    }
    AppendToRunList(std::string(info.test_suite_name()) + "." + info.name() + ": " +
                    (why.empty() ? std::string("skipped") : why));
  }
};

}  // namespace

void NoteLeftOut(const std::string& why) {
  const std::string line = CurrentTestName() + " (in part): " + OneLine(why);
  std::cout << "[ LEFT OUT ] " << line << std::endl;
  AppendToRunList(line);
}

void ReportSkippedTests() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkippedTestLister);
}

}  // namespace testsupport
