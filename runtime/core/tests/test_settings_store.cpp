/*
 * Checks that values and window placements written through one store object come back through
 * another on the same directory, whatever the letter case of section or key. The fixture gives
 * each of its tests a randomly named directory under the temporary directory, so the tests start
 * without stored values and leave none behind. The last test needs no directory, but it changes an
 * environment variable of the whole process and puts it back.
 */
#include "runtime/core/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/platform.h"

namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
  SettingsStoreTest() {
    dir = rt::temp_dir() / ("ovrim-settings-" + std::to_string(std::random_device{}()));
  }
  // The error_code form does not throw, which matters in a destructor, and a directory that was
  // never created is no error.
  ~SettingsStoreTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(SettingsStoreTest, ValuesSurviveIntoTheNextObject) {
  {
    rt::SettingsStore store("Ovrim27", dir);
    EXPECT_EQ(store.get("BrowseRelatie", "SortHeader_3", "-"), "-");
    ASSERT_TRUE(store.put("Ovrim27\\BrowseRelatie", "SortHeader_3", "2,-4"));
    ASSERT_TRUE(store.put("Hoofdmenu", "Administratie", "12"));
  }
  rt::SettingsStore store("Ovrim27", dir);
  EXPECT_EQ(store.file(), dir / "Ovrim27.ini");
  EXPECT_EQ(store.get("BrowseRelatie", "SortHeader_3"), "2,-4");
  EXPECT_EQ(store.get("ovrim27\\browserelatie", "sortheader_3"), "2,-4");
  EXPECT_EQ(store.get("Ovrim27\\Hoofdmenu", "Administratie"), "12");
  EXPECT_EQ(rt::SettingsStore("Ander", dir).get("BrowseRelatie", "SortHeader_3", "-"), "-");

  ASSERT_TRUE(store.remove("BrowseRelatie", "SortHeader_3"));
  EXPECT_EQ(rt::SettingsStore("Ovrim27", dir).get("BrowseRelatie", "SortHeader_3", "-"), "-");
}

TEST_F(SettingsStoreTest, SectionPaths) {
  const rt::SettingsStore store("Ovrim27", dir);
  struct Case {
    const char* in;
    const char* path;
  };
  // The program name counts as a prefix only when a backslash follows it, so "Ovrim27Extra" is a
  // section of its own. A prefix in other case comes back in the store's spelling.
  const Case cases[] = {
      {"BrowseLand", "Ovrim27\\BrowseLand"},
      {"Ovrim27\\BrowseLand", "Ovrim27\\BrowseLand"},
      {"OVRIM27\\BrowseLand", "Ovrim27\\BrowseLand"},
      {"\\BrowseLand", "Ovrim27\\BrowseLand"},
      {"Ovrim27Extra", "Ovrim27\\Ovrim27Extra"},
      {"Ovrim27", "Ovrim27"},
      {"", "Ovrim27"},
  };
  for (const auto& c : cases) EXPECT_EQ(store.section_path(c.in), c.path) << c.in;
}

TEST_F(SettingsStoreTest, WindowPlacement) {
  rt::SettingsStore store("Ovrim27", dir);
  EXPECT_FALSE(store.fetch_window("UpdateArtikel"));
  const rt::WindowPlacement w{-8, 40, 1024, 700, true};
  ASSERT_TRUE(store.update_window("UpdateArtikel", w));
  EXPECT_EQ(rt::SettingsStore("Ovrim27", dir).fetch_window("updateartikel"), w);

  // A damaged value restores nothing rather than a nonsense window.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,0,5", "1,2,0,4,0", "1,2,3,-4,0", "a,2,3,4,0",
                          "1,2,3,4,2", "1;2;3;4;0"}) {
    // This overwrites the very value update_window stored. If fetch_window read another key, the
    // good placement would come back and the check would fail.
    ASSERT_TRUE(store.put("UpdateArtikel", "Position", bad));
    EXPECT_FALSE(store.fetch_window("UpdateArtikel")) << bad;
  }
}

TEST_F(SettingsStoreTest, SharedByThreads) {
  rt::SettingsStore store("Ovrim27", dir);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&store, t] {
      const std::string procedure = "Browse" + std::to_string(t);
      // Each thread keeps to its own section and ends with i = 10, so {10, 10, 1000, 500} must
      // remain. An older or absent placement means that one thread's write undid another's.
      for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(store.update_window(procedure, {i, i, 100 * i, 50 * i, false}));
    });
  for (auto& th : threads) th.join();
  rt::SettingsStore again("Ovrim27", dir);
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(again.fetch_window("Browse" + std::to_string(t)),
              (rt::WindowPlacement{10, 10, 1000, 500, false}));
}

#ifndef _WIN32
TEST(Platform, UserConfigDirFollowsXdg) {
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because the setenv calls below may invalidate the text that getenv pointed to.
  // Afterwards old_xdg serves only to tell an unset variable from an empty one.
  const std::string saved = old_xdg ? old_xdg : "";
  setenv("XDG_CONFIG_HOME", "/srv/cfg", 1);
  EXPECT_EQ(rt::user_config_dir(), fs::path("/srv/cfg/ovrim"));
  setenv("XDG_CONFIG_HOME", "relatief", 1);  // not absolute: ignored
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    EXPECT_EQ(rt::user_config_dir(), fs::path(home) / ".config" / "ovrim");
  }
  if (old_xdg)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}
#endif

}  // namespace
