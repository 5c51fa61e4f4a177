/*
 * Checks rt::IniFile against real files on disk: a test writes raw bytes, calls get, put, put_all
 * or remove, and then compares the whole file byte for byte. The fixture gives each test its own
 * directory, which exists before the body runs and is removed after it. The early tests fix how
 * lines are read and which bytes a change may touch. The later ones let two objects, an outside
 * writer, a plain reader and several threads work on one file, so the object may not rely on what
 * it read earlier.
 */
#include "runtime/core/ini.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/platform.h"

namespace fs = std::filesystem;

namespace {

class IniTest : public ::testing::Test {
protected:
  IniTest() {
    // The random number keeps tests that run at the same time out of each other's files.
    dir = rt::temp_dir() / ("ovrim-ini-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  ~IniTest() override {
    std::error_code ec;
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the whole test run.
    fs::remove_all(dir, ec);
  }

  fs::path file(const std::string& name = "appset.ini") const { return dir / name; }

  static void write(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the next line of a test runs. Binary mode keeps "\r\n" and "\n" exactly as given.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, so a comparison with expected content
    // fails instead of throwing.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
};

TEST_F(IniTest, MissingFileIsEmptyAndCreatedByFirstChange) {
  // The directory "nieuw" does not exist either, so the first put has to create it along with the
  // file.
  const fs::path p = dir / "nieuw" / "appset.ini";
  rt::IniFile ini(p);
  EXPECT_EQ(ini.get("AppSet", "EigenLandcode", "NL"), "NL");
  EXPECT_TRUE(ini.sections().empty());
  // Removing what is not there counts as success, and must not create the file as a side effect.
  EXPECT_TRUE(ini.remove("AppSet", "EigenLandcode"));
  EXPECT_FALSE(fs::exists(p));
  ASSERT_TRUE(ini.put("AppSet", "EigenLandcode", "BE"));
  EXPECT_EQ(read(p), "[AppSet]\nEigenLandcode=BE\n");
}

TEST_F(IniTest, NamesIgnoreCaseAndWritesKeepSpellingAndComments) {
  write(file(),
        "; werkplek\n"
        "[AppSet]\n"
        "EigenLandcode = NL\n"
        "Printer=HP   \n"
        "\n"
        "# gebruikers\n"
        "[Gebruiker:ÉÉN]\n"
        "ToonUitgebreideOmschrijving=1\n");
  rt::IniFile ini(file());
  EXPECT_EQ(ini.get("appset", "eigenlandcode"), "NL");
  EXPECT_EQ(ini.get(" APPSET ", "PRINTER"), "HP");
  EXPECT_EQ(ini.get("gebruiker:één", "toonuitgebreideomschrijving"), "1");
  EXPECT_EQ(ini.get("gebruiker:een", "toonuitgebreideomschrijving", "-"), "-");  // accents count

  // Only the value is replaced: the line keeps the file's own spelling and the blanks around '='.
  // The untouched Printer line even keeps its trailing blanks.
  ASSERT_TRUE(ini.put("APPSET", "EIGENLANDCODE", "BE"));
  // A new entry goes behind the last entry of its section, before the blank line that closes it,
  // and its value is trimmed to "x". A new section goes to the end of the file after a blank line.
  ASSERT_TRUE(ini.put("appset", "Nieuw", "  x  "));
  ASSERT_TRUE(ini.put("Gebruiker:JAN", "Taal", "nl"));
  EXPECT_EQ(read(file()),
            "; werkplek\n"
            "[AppSet]\n"
            "EigenLandcode = BE\n"
            "Printer=HP   \n"
            "Nieuw=x\n"
            "\n"
            "# gebruikers\n"
            "[Gebruiker:ÉÉN]\n"
            "ToonUitgebreideOmschrijving=1\n"
            "\n"
            "[Gebruiker:JAN]\n"
            "Taal=nl\n");
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"AppSet", "Gebruiker:ÉÉN", "Gebruiker:JAN"}));
  EXPECT_EQ(ini.entries("appset"), (std::vector<std::string>{"EigenLandcode", "Printer", "Nieuw"}));
}

TEST_F(IniTest, ReadingRules) {
  write(file(),
        "Los=buiten elke sectie\n"
        "[A]\n"
        "leeg=\n"
        "formule = a=b \n"
        "; Naam=commentaar\n"
        "geen gelijkteken\n"
        "\tTab\t=\twaarde\t\n"
        "dubbel=eerste\n"
        "dubbel=tweede\n"
        "[B]\n"
        "x=1\n"
        "[a]\n"
        "later=ook\n");
  rt::IniFile ini(file());
  struct Case {
    const char* section;
    const char* entry;
    const char* expect;
  };
  // The fallback "?" tells an empty value from a missing entry: "leeg" gives "", while "Naam"
  // stands in a comment line and gives "?". "formule" splits at the first '=' only, the first
  // "dubbel" wins, and "Los", above the first header, is out of reach even with an empty section
  // name.
  const Case cases[] = {
      {"A", "leeg", ""},        {"A", "formule", "a=b"},  {"A", "Naam", "?"},
      {"A", "Tab", "waarde"},   {"A", "dubbel", "eerste"}, {"A", "later", "ook"},
      {"A", "x", "?"},          {"B", "x", "1"},           {"", "Los", "?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.get(c.section, c.entry, "?"), c.expect) << c.section << "/" << c.entry;
  // [A] and [a] are one section, listed once under the spelling that comes first; its entries run
  // on across both blocks.
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ini.entries("a"),
            (std::vector<std::string>{"leeg", "formule", "Tab", "dubbel", "later"}));
}

TEST_F(IniTest, RemoveDropsEveryCopyKeepsTheRest) {
  const std::string before = "[A]\nx=1\ny=2\n[a]\nX=3\n[B]\nx=4\n";
  write(file(), before);
  rt::IniFile ini(file());
  EXPECT_TRUE(ini.remove("A", "nope"));
  EXPECT_EQ(read(file()), before);
  // Both x=1 under [A] and X=3 under [a] must go. If only the first were dropped, the next get
  // would find the 3. The header [a] stays although nothing is left under it.
  EXPECT_TRUE(ini.remove("a", "X"));
  EXPECT_EQ(read(file()), "[A]\ny=2\n[a]\n[B]\nx=4\n");
  EXPECT_EQ(ini.get("A", "x", "-"), "-");
}

TEST_F(IniTest, RefusesWhatCannotStandInTheFile) {
  const std::string before = "[A]\nx=1\n";
  write(file(), before);
  rt::IniFile ini(file());
  // Each refused text would read back as something else: a line break starts a new line, "a=b"
  // splits at its first '=', and ";x" becomes a comment.
  EXPECT_FALSE(ini.put("A", "x", "twee\nregels"));
  EXPECT_FALSE(ini.put("A", "a=b", "1"));
  EXPECT_FALSE(ini.put("A", ";x", "1"));
  EXPECT_FALSE(ini.put("A", "", "1"));
  EXPECT_FALSE(ini.put("A]", "x", "1"));
  EXPECT_FALSE(ini.put("", "x", "1"));
  EXPECT_EQ(read(file()), before);
  EXPECT_EQ(ini.get("A", "x"), "1");
}

TEST_F(IniTest, PutAllWritesEveryEntryOrNone) {
  const std::string before = "; werkstation\n[AppSet]\nB=oud\n[Gebruiker:JAN     ]\nx=1\n";
  write(file(), before);
  rt::IniFile ini(file());
  // The content would be the same after a needless rewrite, so only the write time can show that
  // none took place.
  const fs::file_time_type stamp = fs::last_write_time(file());

  // One entry that cannot stand in the file refuses the lot.
  EXPECT_FALSE(ini.put_all({{"AppSet", "A", "1"}, {"AppSet", "C", "twee\nregels"}}));
  EXPECT_EQ(read(file()), before);

  // Nothing to change: the file is not rewritten.
  EXPECT_TRUE(ini.put_all({{"appset", "b", "oud"}, {"Gebruiker:JAN     ", "X", "1"}}));
  EXPECT_EQ(fs::last_write_time(file()), stamp);

  // The result follows the file's order before the list's: PIET is named before JAN here, but
  // JAN's section already exists and PIET's is added at the end. An empty value is written as
  // "C=".
  ASSERT_TRUE(ini.put_all({{"AppSet", "A", " 1 "},
                           {"AppSet", "B", "nieuw"},
                           {"AppSet", "C", ""},
                           {"Gebruiker:PIET    ", "x", "0"},
                           {"Gebruiker:JAN     ", "x", "2"}}));
  EXPECT_EQ(read(file()), "; werkstation\n[AppSet]\nB=nieuw\nA=1\nC=\n[Gebruiker:JAN     ]\nx=2\n\n"
                          "[Gebruiker:PIET    ]\nx=0\n");
  // The padding is the name's as written, and no part of comparing it.
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"AppSet", "Gebruiker:JAN     ", "Gebruiker:PIET    "}));
  EXPECT_EQ(ini.get("gebruiker:piet", "X"), "0");
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"appset.ini"});
}

TEST_F(IniTest, Cp1252FileIsReadAndRewrittenAsUtf8KeepingLineEnds) {
  // A lone E9 byte before "\r" is not valid UTF-8, so the file is taken as cp1252. The rewrite
  // converts the untouched Naam line too, as one file cannot hold both encodings, and the new line
  // takes over "\r\n".
  write(file(), "[AppSet]\r\nNaam=Caf\xE9\r\n");
  rt::IniFile ini(file());
  EXPECT_EQ(ini.get("appset", "naam"), "Café");
  ASSERT_TRUE(ini.put("AppSet", "Plaats", "Zaandam"));
  EXPECT_EQ(read(file()), "[AppSet]\r\nNaam=Café\r\nPlaats=Zaandam\r\n");

  // The byte order mark must not count as part of the first line, or "[A]" would not be seen as a
  // header; it has to survive the rewrite as well.
  write(file("bom.ini"), "\xEF\xBB\xBF[A]\nx=é\n");
  rt::IniFile bom(file("bom.ini"));
  EXPECT_EQ(bom.get("A", "x"), "é");
  ASSERT_TRUE(bom.put("A", "x", "ü"));
  EXPECT_EQ(read(file("bom.ini")), "\xEF\xBB\xBF[A]\nx=ü\n");
}

TEST_F(IniTest, TwoObjectsOnOneFileKeepEachOthersChanges) {
  // Both objects are made before the file exists, so each get and put must look at the file again.
  // If a wrote from its own older view, its second put would bring back van=a.
  rt::IniFile a(file()), b(file());
  ASSERT_TRUE(a.put("S", "van", "a"));
  EXPECT_EQ(b.get("S", "van"), "a");
  ASSERT_TRUE(b.put("S", "van", "b"));
  ASSERT_TRUE(a.put("S", "ook", "a"));
  EXPECT_EQ(a.get("S", "van"), "b");
  EXPECT_EQ(b.get("S", "ook"), "a");

  // A change by another program is seen too.
  write(file(), "[S]\nvan=extern\n");
  EXPECT_EQ(a.get("S", "van"), "extern");
}

TEST_F(IniTest, UnwritableLocationReportsAndChangesNothing) {
  // A plain file stands where the directory should be, so creating the path fails whatever rights
  // the user has. The get afterwards shows that the refused value is not kept in memory.
  write(file("bestand"), "geen map");
  rt::IniFile ini(file("bestand") / "appset.ini");
  EXPECT_FALSE(ini.put("A", "x", "1"));
  EXPECT_EQ(ini.get("A", "x", "-"), "-");
}

TEST_F(IniTest, ReaderNeverSeesAHalfWrittenFile) {
  // Both versions have the same length and differ in 20000 characters, so a mixture of old and
  // new, or a short read, equals neither.
  const std::string big_a(20000, 'a'), big_b(20000, 'b');
  const std::string whole_a = "[S]\nv=" + big_a + "\n[Einde]\nz=1\n";
  const std::string whole_b = "[S]\nv=" + big_b + "\n[Einde]\nz=1\n";
  write(file(), whole_a);
  rt::IniFile ini(file());

  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      // The thread reads through a plain stream and not through IniFile, so no lock inside the
      // object can hide a half-written state.
      const std::string seen = read(file());
      if (seen != whole_a && seen != whole_b) ++torn;
      ++reads;
    }
  });
  // Even rounds write b and odd ones a, so each put really changes the file. The last round, 39,
  // leaves whole_a behind.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(ini.put("S", "v", i % 2 == 0 ? big_b : big_a));
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(read(file()), whole_a);
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"appset.ini"});  // no temporary files stay behind
}

TEST_F(IniTest, SharedByThreads) {
  rt::IniFile ini(file());
  std::vector<std::thread> threads;
  // Six threads make 60 changes to one file through one object. Each has its own section, so a
  // lost update shows as a missing entry.
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&ini, t] {
      for (int i = 0; i < 10; ++i) {
        const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
        EXPECT_TRUE(ini.put("Draad" + std::to_string(t), name, std::to_string(i)));
        EXPECT_EQ(ini.get("draad" + std::to_string(t), name), std::to_string(i));
      }
    });
  for (auto& th : threads) th.join();
  // A fresh object counts what reached the disk, not what the shared one may remember.
  rt::IniFile again(file());
  for (int t = 0; t < 6; ++t)
    EXPECT_EQ(again.entries("Draad" + std::to_string(t)).size(), 10u) << t;
}

}  // namespace
