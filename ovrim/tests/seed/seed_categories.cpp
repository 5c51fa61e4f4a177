// Test tool of the end-to-end suite: writes web-shop categories into an administration of a
// working folder on the embedded store, through the record layer, as the web-shop's own forms
// would. Those forms are not part of the program yet, so a scenario that ticks an article's
// categories needs a tree to tick in.
//
//   ovrim_seed_categories <working folder> <administration> <number>:<parent>:<sort>:<text> ...
//
// A parent of 0 puts the category at the top; otherwise it goes one level below its parent,
// which must come earlier on the line. Exit 0 when every category was written.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovrim/tests/seed/seed_tool.h"
#include "runtime/data/file_manager.h"

namespace {

struct Category {
  std::int16_t number = 0;
  std::int16_t parent = 0;
  std::int16_t sort = 0;
  std::string text;
};

bool parse(std::string_view arg, Category& out) {
  std::int16_t* numbers[] = {&out.number, &out.parent, &out.sort};
  for (std::int16_t* n : numbers) {
    const std::size_t colon = arg.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string digits(arg.substr(0, colon));
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || value < 0 || value > INT16_MAX) return false;
    *n = static_cast<std::int16_t>(value);
    arg.remove_prefix(colon + 1);
  }
  out.text = std::string(arg);
  return out.number > 0 && !out.text.empty();
}

int seed(int argc, char** argv) {

  rt::FileManager& file = *Access::CATEGORIE;
  if (file.open() != rt::Severity::Benign) {
    std::cerr << "the categories cannot be opened\n";
    return 1;
  }
  std::map<std::int16_t, int> level;  // by number: 0 at the top
  int status = 0;
  for (int i = 3; i < argc; ++i) {
    Category c;
    if (!parse(argv[i], c) || (c.parent != 0 && !level.contains(c.parent))) {
      std::cerr << "not a category: " << argv[i] << "\n";
      status = 2;
      break;
    }
    const int niveau = c.parent == 0 ? 0 : level[c.parent] + 1;
    level[c.number] = niveau;
    CAT.clear();
    CAT.NUMMER = c.number;
    CAT.LINK = c.parent;
    CAT.SORTERING = c.sort;
    CAT.NIVEAU = static_cast<std::uint8_t>(niveau);
    CAT.OMSCHRIJVING = c.text;
    if (file.try_insert() != rt::data::Status::Ok) {
      std::cerr << "category " << c.number << " not written: " << file.refused_text() << "\n";
      status = 1;
      break;
    }
  }
  file.close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return seed_tool::run(argc, argv, 4, "<working folder> <administration> <number>:<parent>:<sort>:<text> ...", seed);
}
