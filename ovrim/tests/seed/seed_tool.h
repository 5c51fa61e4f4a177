#pragma once
// What the end-to-end suite's seed tools share: the program's library loaded, the embedded
// store of a working folder made the thread's for one administration, and taken away again.
//
//   int main(int argc, char** argv) {
//     return seed_tool::run(argc, argv, 4, "<working folder> <administration> ...", seed);
//   }
//
// `seed` runs with the store in place and answers the tool's exit status.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

#include "ovadmin/session/administration_files.h"
#include "ovbase/ovbase.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"

namespace seed_tool {

// argv[1] is the working folder, argv[2] the administration's number; `least` arguments at
// least (the program's name counted), else `use` is told and the status is 2.
inline int run(int argc, char** argv, int least, std::string_view use, int (*seed)(int argc, char** argv)) {
  if (argc < least) {
    std::cerr << "use: " << argv[0] << " " << use << "\n";
    return 2;
  }
  const int administration = std::atoi(argv[2]);
  if (!ovadmin::valid_administration_number(administration)) {
    std::cerr << "no administration number: " << argv[2] << "\n";
    return 2;
  }
  Ovbase::load(1, argv);
  auto store = std::make_shared<rt::data::SqliteStore>(std::filesystem::path(argv[1]));
  rt::data::set_store(rt::Storage::Local, store);
  rt::data::set_store(rt::Storage::Server, store);
  ovadmin::set_administration_file_names(static_cast<std::int16_t>(administration));
  const int status = seed(argc, argv);
  rt::data::set_store(rt::Storage::Local, nullptr);
  rt::data::set_store(rt::Storage::Server, nullptr);
  Ovbase::unload();
  return status;
}

}  // namespace seed_tool
