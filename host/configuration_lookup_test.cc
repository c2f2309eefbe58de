/*
 * Checks how the search for quon.cfg turns environment variables into an ordered list of places
 * and picks a file from it. The table tests compare that list alone and need no file to exist. The
 * fixture tests point the same variables into a scratch tree, put files in some of the places, and
 * check which one is found, what the failure message names and what publishing leaves in the
 * environment. The code under test reads the variables at each call, so they have to be set before
 * it.
 */
#include "host/configuration_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "host/installed_places.h"
#include "tests/support/environment_guard.h"
#include "tests/support/scratch_directory.h"

namespace quon {

namespace {

using Setting = std::optional<std::string>;  // nullopt: unset

// Keeps unset and set-to-empty apart: nullopt removes the variable, while "" sets it empty, which
// the case of empty values needs.
void apply(EnvironmentGuard& environment, const char* name, const Setting& value) {
  if (value) {
    environment.set(name, *value);
  } else {
    environment.unset(name);
  }
}

// In the relative case, "rel::/etc/xdg//" splits at the colons into "rel", "" and "/etc/xdg//".
// The first two do not begin with a slash and are dropped; the third is normalized to
// /etc/xdg/quon/quon.cfg.
TEST(ConfigurationPlaces, FollowTheOrderAndTheBaseDirectoryRules) {
  const std::string shipped = shipped_configuration("/opt/quon/bin");
  struct Case {
    const char* what;
    Setting quon_home, home, config_home, config_dirs;
    std::vector<std::string> places;
  } cases[] = {
      {"nothing set",
       {},
       "/home/me",
       {},
       {},
       {"/home/me/.config/quon/quon.cfg", "/etc/xdg/quon/quon.cfg", shipped}},
      {"everything but QUON_HOME set",
       {},
       "/home/me",
       "/cfg",
       "/a:/b/",
       {"/cfg/quon/quon.cfg", "/a/quon/quon.cfg", "/b/quon/quon.cfg", shipped}},
      {"QUON_HOME is the one place", "/srv/q/", "/home/me", "/cfg", "/a:/b/", {"/srv/q/quon.cfg"}},
      {"empty values count as unset",
       "",
       "/home/me",
       "",
       "",
       {"/home/me/.config/quon/quon.cfg", "/etc/xdg/quon/quon.cfg", shipped}},
      {"relative base directories are ignored",
       {},
       "/home/me",
       "cfg",
       "rel::/etc/xdg//",
       {"/home/me/.config/quon/quon.cfg", "/etc/xdg/quon/quon.cfg", shipped}},
      {"no home: only what is set", {}, "not/a/path", {}, "/x", {"/x/quon/quon.cfg", shipped}},
      {"XDG_CONFIG_HOME stands without a home",
       {},
       "not/a/path",
       "/cfg",
       {},
       {"/cfg/quon/quon.cfg", "/etc/xdg/quon/quon.cfg", shipped}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvironmentGuard environment;
    // All four variables are applied in each round, so no case depends on the one before it or on
    // the environment of the test run.
    apply(environment, "QUON_HOME", c.quon_home);
    apply(environment, "HOME", c.home);
    apply(environment, "XDG_CONFIG_HOME", c.config_home);
    apply(environment, "XDG_CONFIG_DIRS", c.config_dirs);
    std::vector<std::string> places = configuration_places("/opt/quon/bin");
    // front() needs a character, so a case's home must be unset or not empty.
    if (!c.home || c.home->front() != '/') {
      // Without a usable HOME the password database may still give a home; leave its place out.
      std::erase_if(places,
                    [](const std::string& p) { return p.ends_with("/.config/quon/quon.cfg"); });
    }
    EXPECT_EQ(places, c.places);
  }
}

// The working directory is put in front and normalizing drops the "./", so "my/./cfg" ends as
// my/cfg/quon.cfg below it.
TEST(ConfigurationPlaces, ARelativeQuonHomeIsTakenFromTheWorkingDirectory) {
  EnvironmentGuard environment;
  environment.set("QUON_HOME", "my/./cfg");
  std::vector<std::string> places = configuration_places("/opt/quon/bin");
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places.front(), (std::filesystem::current_path() / "my/cfg/quon.cfg").string());
}

// Lays out four places without a file in any: home, etc1, etc2 and bin. Members are destroyed in
// reverse order, so environment_ goes before the directory its values point into.
class ConfigurationSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.unset("QUON_HOME");
    environment_.set("HOME", scratch_ / "home");
    environment_.unset("XDG_CONFIG_HOME");
    environment_.set("XDG_CONFIG_DIRS", scratch_ / "etc1" + ":" + scratch_ / "etc2");
    bin_ = scratch_.directory("bin");
  }
  ScratchDirectory scratch_;
  EnvironmentGuard environment_;
  std::string bin_;
};

TEST_F(ConfigurationSearchTest, TheFirstPlaceHoldingAFileWins) {
  const char* user = "home/.config/quon/quon.cfg";
  const char* etc2 = "etc2/quon/quon.cfg";
  const char* shipped = "bin/quon.cfg";
  struct Case {
    std::vector<const char*> present;
    const char* found;
  } cases[] = {
      {{user, etc2, shipped}, user},
      {{etc2, shipped}, etc2},
      {{shipped}, shipped},
  };
  for (const Case& c : cases) {
    // A file left from the case before would win over the later places. Removing one that is not
    // there is no error.
    for (const char* place : {user, etc2, shipped}) std::filesystem::remove(scratch_ / place);
    for (const char* place : c.present) scratch_.file(place, "@quon\r\n");
    ConfigurationSearch search = find_configuration(bin_);
    EXPECT_EQ(search.found, scratch_ / c.found);
    // The search stops at its first hit, so the file found is also the last place tried.
    EXPECT_EQ(search.tried.back(), scratch_ / c.found);
    EXPECT_FALSE(search.home_named);
  }
}

TEST_F(ConfigurationSearchTest, AHomeTheUserNamesIsThatHome) {
  environment_.set("QUON_HOME", scratch_ / "quon-home");
  scratch_.file("home/.config/quon/quon.cfg", "@quon\r\n");
  scratch_.file("bin/quon.cfg", "@quon\r\n");
  // Without quon.cfg there nothing else is read in its place.
  ConfigurationSearch search = find_configuration(bin_);
  EXPECT_EQ(search.found, "");
  EXPECT_TRUE(search.home_named);
  EXPECT_EQ(search.tried, std::vector<std::string>{scratch_ / "quon-home/quon.cfg"});
  EXPECT_EQ(configuration_not_found(search),
            "no quon.cfg in QUON_HOME; looked for " + scratch_ / "quon-home/quon.cfg");
  scratch_.file("quon-home/quon.cfg", "@quon\r\n");
  EXPECT_EQ(find_configuration(bin_).found, scratch_ / "quon-home/quon.cfg");
}

TEST_F(ConfigurationSearchTest, ADirectoryIsPassedAndAnUnreadableFileIsStillTheOne) {
  scratch_.directory("home/.config/quon/quon.cfg");
  std::string unreadable = scratch_.file("etc1/quon/quon.cfg", "@quon\r\n");
  // The search asks only for the file's status, which needs no read permission on the file itself.
  chmod(unreadable.c_str(), 0);
  EXPECT_EQ(find_configuration(bin_).found, unreadable);
}

TEST_F(ConfigurationSearchTest, NothingFoundNamesEveryPlaceTried) {
  ConfigurationSearch search = find_configuration(bin_);
  EXPECT_EQ(search.found, "");
  const std::vector<std::string> tried = {
      scratch_ / "home/.config/quon/quon.cfg", scratch_ / "etc1/quon/quon.cfg",
      scratch_ / "etc2/quon/quon.cfg", shipped_configuration(bin_)};
  EXPECT_EQ(search.tried, tried);
  std::string message = configuration_not_found(search);
  for (const std::string& place : tried) {
    EXPECT_NE(message.find(place), std::string::npos) << message;
  }
}

TEST_F(ConfigurationSearchTest, PublishingSetsTheVariablesOfTheReferencesOnlyWhenFound) {
  // A value set beforehand shows that a failed search returns before it writes either variable.
  environment_.set("QUON_BIN", "before");
  EXPECT_EQ(publish_configuration(bin_).found, "");
  EXPECT_EQ(getenv("QUON_HOME"), nullptr);
  EXPECT_STREQ(getenv("QUON_BIN"), "before");

  // QUON_HOME becomes the directory of the file read.
  scratch_.file("etc2/quon/quon.cfg");
  // The search runs before QUON_HOME is set; from here on, another search would look only in
  // etc2/quon.
  EXPECT_EQ(publish_configuration(bin_).found, scratch_ / "etc2/quon/quon.cfg");
  EXPECT_STREQ(getenv("QUON_HOME"), (scratch_ / "etc2/quon").c_str());
  EXPECT_STREQ(getenv("QUON_BIN"), bin_.c_str());
}

TEST(ConfigurationHome, IsTheDirectoryOfTheFileRead) {
  EXPECT_EQ(configuration_home("/home/me/.config/quon/quon.cfg"), "/home/me/.config/quon");
  // The root must come out as "/": an empty QUON_HOME would count as unset in the next search.
  EXPECT_EQ(configuration_home("/quon.cfg"), "/");
}

}  // namespace

}  // namespace quon
