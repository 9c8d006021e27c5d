/*
 * Checks the INI-backed settings store and the recent-files list that is saved through it, mostly
 * by comparing returned strings and the exact bytes of the file. Tests that touch the disk work
 * under a TempDir, either by pointing XDG_CONFIG_HOME at it or by giving Profile an explicit path.
 * The recent-files tests first drive the list in memory, then carry it through Load, Remove, Add
 * and Save against a prepared file. Environment changes hold for the whole process, so a scope
 * object makes them and undoes them when the test leaves.
 */
#include "platform/Profile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

QString ProfileQ(const std::string& s) { return QString::fromStdString(s); }

// Sets an environment variable for the scope and restores it afterwards.
class ProfileScopedEnv {
 public:
  // A null value unsets the variable, while "" sets it to an empty string; the path test needs
  // both. The old value is copied before setenv runs, because the pointer from getenv may not
  // survive a change to the environment.
  ProfileScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ProfileScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Held as a pointer and used again in the destructor, so the name must outlive this object; a
  // string literal does.
  const char* name_;
  // Empty when the variable was not set before, so the destructor unsets it instead of leaving it
  // set to "".
  std::optional<std::string> old_;
};

TEST(Profile, DefaultPathFollowsXdgConfigHome) {
  // Fixes the base of the fallback path, so the rows without a usable XDG value do not depend on
  // who runs the test.
  ProfileScopedEnv home("HOME", "/home/tester");
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* app;
    const char* expected;
  } cases[] = {
      {"/cfg", "Velmora", "/cfg/Velmora/Velmora.ini"},
      {"/cfg/", "Tessfig", "/cfg/Tessfig/Tessfig.ini"},
      {nullptr, "Velmora", "/home/tester/.config/Velmora/Velmora.ini"},
      {"", "Velmora", "/home/tester/.config/Velmora/Velmora.ini"},
      {"relative/dir", "Velmora", "/home/tester/.config/Velmora/Velmora.ini"},  // relative values are ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Lives for one pass of the loop, so each row starts from the outer environment and not from
    // the row before.
    ProfileScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(Profile::DefaultPath(QString::fromUtf8(c.app)), QString::fromUtf8(c.expected));
    // A Profile built from just the application name must settle on the same path as DefaultPath.
    EXPECT_EQ(Profile(QString::fromUtf8(c.app)).path(), QString::fromUtf8(c.expected));
  }
}

TEST(Profile, FirstWriteCreatesFolderAndFile) {
  TempDir dir;
  ProfileScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
  Profile profile;  // Velmora
  EXPECT_EQ(profile.appName(), QStringLiteral("Velmora"));
  EXPECT_EQ(profile.GetProfileString("Vek_DefaultPath", "Vek_ProjectPath"), QString());
  EXPECT_EQ(profile.GetProfileInt("Settings", "Theme", 3), 3);
  // The reads above returned their defaults and must not have created the folder as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.file("Velmora")));

  ASSERT_TRUE(profile.WriteProfileString("Vek_DefaultPath", "Vek_ProjectPath", "/home/u/文档/Velmora"))
      << profile.lastError().toStdString();
  ASSERT_TRUE(profile.WriteProfileInt("Settings", "Theme", -2));
  // Sections stand in the order they were first written, with a blank line between them and none
  // after the last.
  EXPECT_EQ(ReadFileBytes(dir.file("Velmora/Velmora.ini")),
            "[Vek_DefaultPath]\nVek_ProjectPath=/home/u/文档/Velmora\n\n[Settings]\nTheme=-2\n");
  // Section and key are looked up without regard to case, while the file keeps the spelling of the
  // write.
  EXPECT_EQ(profile.GetProfileString("vek_defaultpath", "VEK_PROJECTPATH"), QStringLiteral("/home/u/文档/Velmora"));
  EXPECT_EQ(profile.GetProfileInt("Settings", "Theme", 3), -2);

  // Another program has its own file.
  Profile tessfig(QStringLiteral("Tessfig"));
  EXPECT_EQ(tessfig.GetProfileString("Vek_DefaultPath", "Vek_ProjectPath", "none"), QStringLiteral("none"));
  ASSERT_TRUE(tessfig.WriteProfileString("Vek_DefaultPath", "Vek_ProjectPath", "/t"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("Tessfig/Tessfig.ini")));

  // Deleting the last entry of a section leaves its header, which is why the file ends up as
  // "[Settings]\n" and not empty once the other section has gone too.
  ASSERT_TRUE(profile.DeleteProfileEntry("Settings", "Theme"));
  EXPECT_EQ(profile.GetProfileInt("Settings", "Theme", 3), 3);
  ASSERT_TRUE(profile.DeleteProfileSection("Vek_DefaultPath"));
  EXPECT_EQ(ReadFileBytes(dir.file("Velmora/Velmora.ini")), "[Settings]\n");
}

TEST(Profile, WriteFailsWhenTheFolderCannotBeMade) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file("blocker"), "x"));  // a file where the folder should be
  // The parent of this path is a regular file, so making the folder fails whatever rights the test
  // runs with.
  Profile profile(QStringLiteral("Velmora"), ProfileQ(dir.file("blocker/Velmora.ini")));
  EXPECT_FALSE(profile.WriteProfileString("S", "K", "v"));
  EXPECT_FALSE(profile.lastError().isEmpty());
  EXPECT_EQ(ReadFileBytes(dir.file("blocker")), "x");
}

// ---- Recent files ---------------------------------------------------------

TEST(RecentFileList, AddMovesToFrontAndKeepsFour) {
  // The rows build on each other: each expected list is the state after all adds so far, so moving
  // or removing a row changes what the later ones must hold.
  struct Step {
    const char* add;
    QStringList expected;
  } steps[] = {
      {"/p/a.vpj", {"/p/a.vpj"}},
      {"/p/b.vpj", {"/p/b.vpj", "/p/a.vpj"}},
      {"/p/a.vpj", {"/p/a.vpj", "/p/b.vpj"}},                                  // existing entry moves up
      {"/p/A.vpj", {"/p/A.vpj", "/p/a.vpj", "/p/b.vpj"}},                      // case matters
      {"/p/c.vpj", {"/p/c.vpj", "/p/A.vpj", "/p/a.vpj", "/p/b.vpj"}},
      {"/p/d.vpj", {"/p/d.vpj", "/p/c.vpj", "/p/A.vpj", "/p/a.vpj"}},         // oldest dropped
      {"/p/a.vpj", {"/p/a.vpj", "/p/d.vpj", "/p/c.vpj", "/p/A.vpj"}},         // last entry to the front
      {"/p/./x/../d.vpj", {"/p/d.vpj", "/p/a.vpj", "/p/c.vpj", "/p/A.vpj"}},  // same file, other spelling
      {"", {"/p/d.vpj", "/p/a.vpj", "/p/c.vpj", "/p/A.vpj"}},                 // nothing added
  };
  RecentFileList list;
  EXPECT_EQ(list.maxSize(), 4);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.add);
    list.Add(QString::fromUtf8(s.add));
    EXPECT_EQ(list.entries(), s.expected);
  }
  EXPECT_EQ(list.at(0), QStringLiteral("/p/d.vpj"));
  // Indexes run from 0 to 3 here; one past the end and a negative one both give an empty string.
  EXPECT_EQ(list.at(4), QString());
  EXPECT_EQ(list.at(-1), QString());
}

TEST(RecentFileList, RelativePathsAreStoredAbsolute) {
  RecentFileList list;
  list.Add("sub/p.vpj");
  ASSERT_EQ(list.size(), 1);
  // The middle of the path depends on the working directory, so just its start and its end are
  // checked.
  EXPECT_TRUE(list.at(0).startsWith(QLatin1Char('/')));
  EXPECT_TRUE(list.at(0).endsWith(QStringLiteral("/sub/p.vpj")));
}

TEST(RecentFileList, RemoveShiftsTheRest) {
  RecentFileList list;
  for (const char* p : {"/a", "/b", "/c"}) list.Add(p);
  // The list is now /c, /b, /a. Index 3 equals the size and is refused; index 1 takes out /b.
  EXPECT_FALSE(list.Remove(3));
  EXPECT_FALSE(list.Remove(-1));
  EXPECT_TRUE(list.Remove(1));
  EXPECT_EQ(list.entries(), QStringList({"/c", "/a"}));
}

TEST(RecentFileList, SaveAndLoadThroughTheProfile) {
  TempDir dir;
  const std::string path = dir.file("Velmora.ini");
  ASSERT_TRUE(WriteFileBytes(path,
                             "[Vek_DefaultPath]\nVek_ProjectPath=/home/u\n"
                             "[Recent File List]\nFile1=/old/1.vpj\nFile2=/old/2.vpj\nFile3=/old/3.vpj\n"
                             "File4=/old/4.vpj\nFile5=/old/5.vpj\n"
                             "[Settings]\nTheme=1\n"));
  Profile profile(QStringLiteral("Velmora"), ProfileQ(path));

  RecentFileList list;
  list.Load(profile);
  EXPECT_EQ(list.entries(), QStringList({"/old/1.vpj", "/old/2.vpj", "/old/3.vpj", "/old/4.vpj"}));

  // Loading stopped at four entries, so File5 is ignored. Two removals at index 0 leave 3 and 4,
  // and the new path goes in front of them.
  list.Remove(0);
  list.Remove(0);
  list.Add("/工程/新.vpj");
  ASSERT_TRUE(list.Save(profile));
  // The section is written anew (stale entries gone), the rest stays.
  EXPECT_EQ(ReadFileBytes(path),
            "[Vek_DefaultPath]\nVek_ProjectPath=/home/u\n"
            "[Settings]\nTheme=1\n"
            "\n[Recent File List]\nFile1=/工程/新.vpj\nFile2=/old/3.vpj\nFile3=/old/4.vpj\n");

  RecentFileList again;
  again.Load(profile);
  EXPECT_EQ(again.entries(), list.entries());
}

TEST(RecentFileList, LoadSkipsHolesAndRepeats) {
  TempDir dir;
  const std::string path = dir.file("p.ini");
  // Section and keys differ in case from what Save writes. The empty file1 is skipped without
  // ending the load, and /b is taken once, which leaves /b and /d.
  ASSERT_TRUE(WriteFileBytes(path, "[recent file list]\nfile1=\nFILE2=/b\nFile3=/b\nFile4=/d\n"));
  Profile profile(QStringLiteral("Velmora"), ProfileQ(path));
  RecentFileList list;
  list.Load(profile);
  EXPECT_EQ(list.entries(), QStringList({"/b", "/d"}));

  // An empty list saved removes the section; with no file nothing is made.
  RecentFileList empty;
  ASSERT_TRUE(empty.Save(profile));
  EXPECT_EQ(ReadFileBytes(path), "");
  Profile none(QStringLiteral("Velmora"), ProfileQ(dir.file("none/p.ini")));
  ASSERT_TRUE(empty.Save(none));
  EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
}

}  // namespace
