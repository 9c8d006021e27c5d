#pragma once
// A command-line tool run to its end by a test (pdftotext reading a printout,
// a converter writing a file), its standard output kept.
//
// The child is started with posix_spawn rather than QProcess: QProcess
// starts it through a clone() that shares the parent's memory until the
// exec, which the thread checker's runtime (scripts/test-tsan) cannot
// follow; it stops the test program with a failed internal check.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace testsupport {

struct ToolRun {
  bool started = false;   // the program was found and started
  bool finished = false;  // it ended by itself within the bound
  int exitCode = -1;      // its exit status when it ended normally, else -1
  QString output;         // its standard output (UTF-8)
  QString error;          // its standard error (UTF-8)
};

// Runs `program` (a path, or a name looked up in PATH) with `args` in
// `workDir` (empty: the test's own), standard input empty, and waits up to
// `bound` for its end; a program still running then is killed.
ToolRun RunTool(const QString& program, const QStringList& args, std::chrono::milliseconds bound,
                const QString& workDir = {});

// A tool that scripts/setup installs, looked up in PATH: success with its
// path in `path`, or a failure naming the Debian package that holds it, so
// that a missing tool fails the test rather than leaving its check out.
//   ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
::testing::AssertionResult FindTool(const char* name, const char* package, QString* path);

// A tool that the tests use where it is installed but scripts/setup does not
// install: its path, or empty after noting that `part` of the running test
// was left out for it (see SkipReport.h).
QString FindOptionalTool(const char* name, const std::string& part);

// Text that a tool extracted from a printout (pdftotext), in the characters a
// reader means: compatibility forms (full-width colons, the Kangxi radicals)
// as their plain characters (NFKC), and the simplified radicals that some CJK
// fonts share a glyph with (门 printed with the glyph of ⻔ comes back as
// U+2ED4) as the ideographs they look like. Apply it to both sides of a
// comparison.
QString ReadableText(const QString& text);

}  // namespace testsupport
