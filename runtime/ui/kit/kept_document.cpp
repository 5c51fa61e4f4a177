#include "runtime/ui/kit/kept_document.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <iterator>
#include <system_error>

#include "runtime/data/field.h"
#include "runtime/ui/dialog.h"

namespace rt::ui {

namespace {

// The last part of a name as a user or another workstation kept it ("C:\Stukken\x.pdf"): no
// folder of it may steer where the copy goes.
std::string bare_name(std::string_view name) {
  const std::size_t cut = name.find_last_of("/\\:");
  std::string bare(cut == std::string_view::npos ? name : name.substr(cut + 1));
  while (!bare.empty() && (bare.back() == ' ' || bare.back() == '.')) bare.pop_back();
  while (!bare.empty() && bare.front() == ' ') bare.erase(bare.begin());
  return bare.empty() ? std::string("document") : bare;
}

}  // namespace

bool keep_document_from_file(FieldBase& bytes, FieldBase& name, std::string_view title) {
  const DialogAnswer answer = show_dialog(
      {.kind = DialogKind::OpenFile, .title = std::string(title), .filters = {{.text = "Alle bestanden", .patterns = "*.*"}}});
  if (!answer.chosen || answer.file.empty()) return false;
  const std::filesystem::path file(answer.file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  bytes.set_text(read);
  // A name longer than the field holds keeps its extension, by which the copy opens.
  const std::string bare = bare_name(file.filename().string());
  name.set_text(bare);
  if (const std::size_t room = name.get_text().size(); room < bare.size()) {
    const std::string extension = std::filesystem::path(bare).extension().string();
    if (extension.size() < room) name.set_text(bare.substr(0, room - extension.size()) + extension);
  }
  return true;
}

DocumentCopies::~DocumentCopies() {
  for (const std::filesystem::path& folder : folders_) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

std::optional<std::filesystem::path> DocumentCopies::write(std::string_view name, std::string_view bytes) {
  std::error_code ec;
  std::filesystem::create_directories(base_, ec);
  // A folder that did not exist before: made here, so no one else's file is in it.
  thread_local std::mt19937_64 draw{std::random_device{}()};
  std::filesystem::path folder;
  for (int attempt = 0; attempt < 20 && folder.empty(); ++attempt) {
    char part[20];
    std::snprintf(part, sizeof part, "doc-%012llx", static_cast<unsigned long long>(draw() & 0xffffffffffffULL));
    const std::filesystem::path candidate = base_ / part;
    if (std::filesystem::create_directory(candidate, ec) && !ec) folder = candidate;
  }
  if (folder.empty()) return std::nullopt;
  folders_.push_back(folder);
  const std::filesystem::path copy = folder / bare_name(name);
  // Made new or not at all ("x"): an existing file of that name is never written over.
  std::FILE* out = std::fopen(copy.string().c_str(), "wbx");
  if (out == nullptr) return std::nullopt;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::filesystem::remove(copy, ec);
    return std::nullopt;
  }
  return copy;
}

}  // namespace rt::ui
