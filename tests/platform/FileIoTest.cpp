// Atomic writes of a file made in pieces: the pieces joined in order
// replace the old content; a producer that gives up, or a write that
// fails, leaves the old file as it was and no temporary file behind.
#include "platform/FileIo.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file with an old content in a folder of its own.
class FileIo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::WriteFileAtomically(path, QByteArrayView("old content"))); }
  // The folder's files, hidden ones included: the file alone once a write
  // has ended, whichever way.
  QStringList Files() const {
    return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden);
  }

  testsupport::TempDir dir;
  const QString path = QString::fromStdString(dir.file("data.bin"));
};

TEST_F(FileIo, PiecesReplaceTheFileInOrder) {
  QString error;
  ASSERT_TRUE(platform::WriteFileAtomicallyInPieces(
      path,
      [](const platform::PieceWriter& write) {
        return write(QByteArrayView("one,")) && write(QByteArrayView()) && write(QByteArrayView("two,")) &&
               write(QByteArrayView("three"));
      },
      &error))
      << error.toStdString();
  EXPECT_EQ(Read(path), QByteArray("one,two,three"));
  EXPECT_EQ(Files(), QStringList{QStringLiteral("data.bin")});
}

TEST_F(FileIo, AProducerThatGivesUpLeavesTheOldFile) {
  QString error;
  EXPECT_FALSE(platform::WriteFileAtomicallyInPieces(
      path, [](const platform::PieceWriter& write) { return write(QByteArrayView("half")) && false; }, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(Read(path), QByteArray("old content"));
  EXPECT_EQ(Files(), QStringList{QStringLiteral("data.bin")});
}

// A write the system refuses (the file size limit of the process, far
// below the piece): the writer says so and refuses the pieces after it, the
// producer stops, the old file stays.
TEST_F(FileIo, AFailedWriteEndsTheProducer) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const QByteArray big(4096, 'x');
  bool first = true, second = true;
  QString error;
  const bool written = platform::WriteFileAtomicallyInPieces(
      path,
      [&](const platform::PieceWriter& write) {
        first = write(QByteArrayView(big));
        second = write(QByteArrayView("more"));
        return first && second;
      },
      &error);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(written);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second) << "no piece is taken after a failed one";
  EXPECT_TRUE(error.contains(QStringLiteral("cannot write"))) << error.toStdString();
  EXPECT_EQ(Read(path), QByteArray("old content"));
  EXPECT_EQ(Files(), QStringList{QStringLiteral("data.bin")});
}

}  // namespace
