#include "runtime/core/fault.h"

namespace rt {

namespace {

// The project's top folder as the compiler spells it (absolute, or relative to the build
// folder): this file's own name, less its place in the project.
std::string_view source_root() {
  static const std::string_view root = [] {
    std::string_view self = std::source_location::current().file_name();
    constexpr std::string_view here = "runtime/core/fault.cpp";
    if (self.size() >= here.size() && self.substr(self.size() - here.size()) == here)
      self.remove_suffix(here.size());
    else
      self = {};
    return self;
  }();
  return root;
}

}  // namespace

std::string_view Fault::file() const {
  std::string_view file = file_;
  std::string_view root = source_root();
  if (!root.empty() && file.substr(0, root.size()) == root) file.remove_prefix(root.size());
  return file;
}

std::string describe_exception(const std::exception& e) {
  std::string text = e.what();
  if (const auto* f = dynamic_cast<const Fault*>(&e)) {
    text += "|Plaats: ";
    text += f->file();
    text += ", regel " + std::to_string(f->line());
  }
  return text;
}

}  // namespace rt
