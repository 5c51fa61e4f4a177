// Amounts, quantities, prices and rates cross the business rules' interface as exact decimals:
// no header of the library declares a double or a float, but for the few values below that are
// no money nor a quantity of goods.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The declarations that may keep a binary floating point, by name.
const std::set<std::string> not_money = {
    "setting_real", "basis_real", "basis_real_text",  // a REAL setting's text (a location number)
    "GETRUWEIWIT",  "GETFOSFOR",                      // a feed's nutrient contents in g/kg
};

// The library's folder: the source tree is the one the build folder was made from, and the build
// folder holds this program one folder down.
fs::path library_folder() {
  const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  std::ifstream cache(build / "CMakeCache.txt");
  constexpr std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);)
    if (line.starts_with(key)) return fs::path(line.substr(key.size())) / "ovlogic";
  return {};
}

// The text without comments and without the contents of string and character literals.
std::string code_only(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      out += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i);
      if (i == std::string::npos) break;
      ++i;
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      out += quote;
      for (++i; i < text.size() && text[i] != quote; ++i)
        if (text[i] == '\\') ++i;
      out += quote;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "file: name" for every declaration of a header that has a double or float as its type, its
// return type or a parameter's, named by the function it belongs to, else by itself.
std::vector<std::string> floating_declarations(const fs::path& header) {
  std::ifstream in(header);
  std::stringstream text;
  text << in.rdbuf();
  const std::string code = code_only(text.str());
  static const std::regex floating(R"(\b(?:double|float)\b\s*(?:(?:[&*]\s*)?(?:[A-Za-z_]\w*|[,)])|>+\s*[&*]?\s*[A-Za-z_]\w*))");
  static const std::regex called(R"(([A-Za-z_]\w*)\s*\()");
  static const std::regex declared(R"(\b(?:double|float)\b[\s&*>]*([A-Za-z_]\w*))");
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < code.size()) {
    const std::size_t end = std::min(code.find_first_of(";{}", start), code.size());
    const std::string statement = code.substr(start, end - start);
    start = end + 1;
    if (!std::regex_search(statement, floating)) continue;
    std::smatch name;
    if (!std::regex_search(statement, name, called)) std::regex_search(statement, name, declared);
    const std::string what = name.empty() ? statement : name[1].str();
    if (!not_money.contains(what)) out.push_back(header.filename().string() + ": " + what);
  }
  return out;
}

TEST(MoneyTypes, NoHeaderOfTheRulesPassesAnAmountAsABinaryFraction) {
  const fs::path folder = library_folder();
  ASSERT_TRUE(fs::exists(folder / "money.h")) << folder;
  std::vector<std::string> found;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".h")
      for (std::string& d : floating_declarations(e.path())) found.push_back(std::move(d));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, std::vector<std::string>{});
}

// The scan itself: what it must see and what it must let pass.
TEST(MoneyTypes, TheScanSeesEveryFormOfAFloatingDeclaration) {
  const fs::path file = fs::temp_directory_path() / ("money_types_" + std::to_string(::getpid()) + ".h");
  {
    std::ofstream out(file);
    out << "double PRICE(std::string_view article);\n"
           "std::string TEXT(const double& amount, int n);\n"
           "void BOOK(float);\n"
           "std::optional<double> saldo();\n"
           "struct Line {\n  double quantity;\n  int n;\n};\n"
           "double GETFOSFOR(double phosphate);\n"
           "// double in a comment(\n"
           "void SAY(std::string_view text = \"a double(\");\n"
           "static_assert(std::is_same_v<T, double>, \"a REAL\");\n"
           "rt::Decimal AMOUNT(const rt::Decimal& amount);\n";
  }
  const std::vector<std::string> found = floating_declarations(file);
  fs::remove(file);
  const std::string name = file.filename().string();
  EXPECT_EQ(found, (std::vector<std::string>{name + ": PRICE", name + ": TEXT", name + ": BOOK", name + ": saldo",
                                             name + ": quantity"}));
}

}  // namespace
