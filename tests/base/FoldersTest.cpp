/*
 * Checks how the program finds its folders and reads the user and version names from the
 * environment. The environment tests change variables through ScopedEnvironment, and the lookup of
 * helpers and resources runs on a tree built in a temporary folder. The executable's path is
 * compared with the running process.
 */
#include "base/Environment.h"
#include "base/ErrorValue.h"
#include "base/Folders.h"
#include "platform/ExecutablePath.h"

#include "ScopedEnvironment.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(Folders, HomeDirectoryRules) {
  ScopedEnvironment env;
  env.set("HOME", "/home/grader");
  env.set("HOMEDRIVE", "C:");
  env.set("HOMEPATH", "\\Users\\x");
  EXPECT_EQ(homeDirectory(), "/home/grader");

  // Without HOME, drive and path are joined and the backslashes turned: "C:" and "\Users\x" give
  // "C:/Users/x". The drive alone is not enough, so the next step falls back to ".".
  env.unset("HOME");
  EXPECT_EQ(homeDirectory(), "C:/Users/x");

  env.unset("HOMEPATH");
  EXPECT_EQ(homeDirectory(), ".");
}

// Logs go below an absolute folder only: a relative one would put them into
// whatever folder the program was started from.
TEST(Folders, UserStateDirectoryRules) {
  ScopedEnvironment env;
  // With the drive unset, taking HOME away further down leaves no absolute home folder to fall
  // back on.
  env.unset("HOMEDRIVE");
  env.set("HOME", "/home/grader");
  env.set("XDG_STATE_HOME", "/var/state");
  EXPECT_EQ(userStateDirectory("lumora"), "/var/state/lumora/");

  // The drive path is ignored here too, although isAbsolutePath() accepts that form: this rule is
  // stricter.
  for (const char* ignored : {"", "state", "C:/state"}) {
    env.set("XDG_STATE_HOME", ignored);
    EXPECT_EQ(userStateDirectory("lumora"), "/home/grader/.local/state/lumora/") << ignored;
  }
  env.unset("XDG_STATE_HOME");
  EXPECT_EQ(userStateDirectory("extractor"), "/home/grader/.local/state/extractor/");

  // A relative home is refused as well. The empty result tells the caller that there is no folder
  // to log to.
  env.set("HOME", "grader");
  EXPECT_EQ(userStateDirectory("lumora"), "");
  env.unset("HOME");
  EXPECT_EQ(userStateDirectory("lumora"), "");
}

TEST(Folders, ApplicationDirectoryKeepsItsTrailingSeparator) {
  EXPECT_EQ(applicationDirectory("C:\\Program Files\\App\\app.exe"), "C:\\Program Files\\App\\");
  EXPECT_EQ(applicationDirectory("/opt/lumora/bin/lumora"), "/opt/lumora/bin/");
  // Without a separator there is nothing to cut, so the name comes back whole and is not a folder.
  EXPECT_EQ(applicationDirectory("app.exe"), "app.exe");
  try {
    applicationDirectory(nullptr);
    FAIL() << "no ErrorValue thrown";
  } catch (const ErrorValue& e) {
    EXPECT_EQ(e.message, "App Path is Unknown!");
  }
}

TEST(Folders, ExecutablePathNamesThisTestProgram) {
  std::string path = Platform::executablePath();
  ASSERT_FALSE(path.empty());
  // Compares the files themselves, not the spelling of their paths.
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
  std::string folder = applicationDirectory(path.c_str());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(Folders, HelpersAndResourcesLookup) {
  TestSupport::TemporaryFolder root;
  // Four steps up from bin/ lead to a/, so "../../../../src/" means a/src/. Results are relative
  // to the program's folder.
  std::string app = root.path() + "/a/b/c/d/bin/";
  std::filesystem::create_directories(app);
  // The plain name is also the answer when nothing is found, so a result does not prove that the
  // folder exists.
  EXPECT_STREQ(findHelpersFolder(app), "Helpers/");
  EXPECT_STREQ(findResourcesFolder(app), "Resources/");

  std::filesystem::create_directories(root.path() + "/a/src/Helpers");
  EXPECT_STREQ(findHelpersFolder(app), "../../../../src/Helpers/");

  // A folder beside the program wins over the one in the source tree.
  std::filesystem::create_directories(app + "Helpers");
  EXPECT_STREQ(findHelpersFolder(app), "Helpers/");

  // A file of that name is no folder.
  TestSupport::writeFile(app + "Resources", "x");
  EXPECT_STREQ(findResourcesFolder(app), "Resources/");
  std::filesystem::create_directories(root.path() + "/a/src/Resources");
  EXPECT_STREQ(findResourcesFolder(app), "../../../../src/Resources/");
}

TEST(Environment, ReadersWithDefaults) {
  ScopedEnvironment env;
  env.unset("USERNAME");
  env.unset("USER");
  env.unset("VENDI_VERSION");
  EXPECT_EQ(userName(), "UnknownUser");
  EXPECT_EQ(vendiVersion(), "UnknownBranch");
  env.set("USER", "colourist");
  EXPECT_EQ(userName(), "colourist");
  // USERNAME goes before USER, which is still set here.
  env.set("USERNAME", "grader");
  env.set("VENDI_VERSION", "release-3");
  EXPECT_EQ(userName(), "grader");
  EXPECT_EQ(vendiVersion(), "release-3");
}

}  // namespace
