/*
 * Keeps a settings file in memory as a list of parsed lines and rewrites the file as a whole for a
 * change. Reads lock the object, call refresh() to reread the file when it or the process-wide
 * write count has moved, and search the list. Changes lock change_mutex first and the object's
 * mutex second, load the file, edit a copy of the lines and pass it to save(), which makes the
 * copy the object's state after the write has succeeded. A line keeps its text, so comments and
 * lines that parse as nothing go back unchanged.
 */
#include "runtime/core/ini.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>

#include "runtime/core/platform.h"
#include "runtime/core/text.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

// Changes of all INI objects in the process are serialised, so that two objects on one file
// cannot both reread the old file and the second overwrite the first's change.
std::mutex change_mutex;
// Counts successful writes of any INI file in the process; an object that sees the count
// move rereads its file, also where the file system's time stamps are too coarse to tell.
std::atomic<std::uint64_t> write_count{0};

constexpr std::string_view blanks = " \t";

std::string_view trim(std::string_view s) {
  const std::size_t begin = s.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = s.find_last_not_of(blanks);
  return s.substr(begin, end - begin + 1);
}

bool same_name(std::string_view a, std::string_view b) { return compare_nocase(a, b) == 0; }

// text is what save() writes back; the other members are derived from it by parse_line, so a
// changed text has to be parsed again. value_pos is an offset and not a view, so a copied or moved
// Line stays valid.
struct Line {
  enum class Kind { other, section, entry };
  std::string text;
  Kind kind = Kind::other;
  std::string name;           // section or entry name as spelled, without blanks around it
  std::string spelled;        // section: the name as the header holds it, blanks after it kept
  std::size_t value_pos = 0;  // entry: where the value starts in text

  std::string value() const { return std::string(trim(std::string_view(text).substr(value_pos))); }
};

// Splits at the first '=', so a value may hold more of them. "  Name = x y " gives the name "Name"
// and value_pos 9, and value() then trims the end to "x y".
Line parse_line(std::string text) {
  Line line;
  line.text = std::move(text);
  const std::string_view t = trim(line.text);
  if (t.empty() || t.front() == ';' || t.front() == '#') return line;
  if (t.front() == '[') {
    // A '[' without ']' leaves the line as other, so it does not end the section above it. Text
    // after the first ']' plays no part in the name but stays in text.
    const std::size_t close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Kind::section;
      const std::string_view inner = t.substr(1, close - 1);
      line.name = std::string(trim(inner));
      // With nothing but blanks between the brackets the search gives npos, and std::min turns
      // that into an empty name.
      line.spelled = std::string(inner.substr(std::min(inner.find_first_not_of(blanks), inner.size())));
    }
    return line;
  }
  const std::size_t eq = line.text.find('=');
  if (eq == std::string::npos) return line;
  const std::string_view name = trim(std::string_view(line.text).substr(0, eq));
  if (name.empty()) return line;
  line.kind = Line::Kind::entry;
  line.name = std::string(name);
  const std::size_t value = line.text.find_first_not_of(blanks, eq + 1);
  line.value_pos = value == std::string::npos ? line.text.size() : value;
  return line;
}

struct Stamp {
  bool exists = false;
  fs::file_time_type time{};
  std::uintmax_t size = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const fs::path& path) {
  std::error_code ec;
  Stamp s;
  if (!fs::is_regular_file(path, ec)) return s;
  s.exists = true;
  s.time = fs::last_write_time(path, ec);
  s.size = fs::file_size(path, ec);
  return s;
}

// The file's bytes; empty for a missing file, nullopt when it exists but cannot be read.
std::optional<std::string> read_bytes(const fs::path& path) {
  std::error_code ec;
  // An error while looking is not taken for a missing file: opening it decides. Otherwise a change
  // could replace an existing file with one that holds the new entry alone.
  if (!fs::exists(path, ec) && !ec) return std::string();
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return data;
}

bool has_line_break(std::string_view s) {
  // The explicit length 3 brings the NUL into the set; a plain literal would end before it.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool valid_section(std::string_view s) {
  return !s.empty() && !has_line_break(s) && s.find_first_of("[]") == std::string_view::npos;
}

bool valid_entry(std::string_view e) {
  return !e.empty() && !has_line_break(e) && e.find('=') == std::string_view::npos &&
         e.front() != ';' && e.front() != '#' && e.front() != '[';
}

}  // namespace

// Its methods take no lock themselves: the IniFile methods hold mutex, and for a save change_mutex
// as well.
struct IniFile::Impl {
  const fs::path path;
  std::mutex mutex;
  std::vector<Line> lines;
  bool bom = false;
  std::string eol = "\n";
  Stamp stamp;
  std::uint64_t seen_writes = 0;
  bool loaded = false;

  explicit Impl(fs::path p) : path(std::move(p)) {}

  // Rereads the file; false (and nothing changed) when it exists but cannot be read.
  bool load() {
    // The count and the stamp are taken before the bytes. A write that lands in between leaves
    // them older than the content, which costs one more reread; taken afterwards they would hide
    // that write.
    const std::uint64_t writes = write_count.load();
    const Stamp now = stamp_of(path);
    std::optional<std::string> bytes = read_bytes(path);
    if (!bytes) return false;
    std::string_view data = *bytes;
    bom = data.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) data.remove_prefix(3);
    const std::string text = is_valid_utf8(data) ? std::string(data) : cp1252_to_utf8(data);
    eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    lines.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string_view l = std::string_view(text).substr(pos, end - pos);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      lines.push_back(parse_line(std::string(l)));
      pos = end + 1;
    }
    stamp = now;
    seen_writes = writes;
    loaded = true;
    return true;
  }

  // A failed load() is let pass: the last lines read go on serving, and as the stamp and count
  // stay old the next read tries again.
  void refresh() {
    if (!loaded || seen_writes != write_count.load() || stamp_of(path) != stamp) load();
  }

  // Calls f(index) for each entry line of the section, in file order; stops when f says so.
  template <class F>
  void for_each_entry(std::string_view section, F f) const {
    // A section may occur in several blocks; the flag is set anew at each header, so all blocks of
    // that name are visited.
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      if (line.kind == Line::Kind::section)
        inside = same_name(line.name, section);
      else if (inside && line.kind == Line::Kind::entry && !f(i))
        return;
    }
  }

  std::optional<std::size_t> find_entry(std::string_view section, std::string_view entry) const {
    std::optional<std::size_t> found;
    for_each_entry(section, [&](std::size_t i) {
      if (same_name(lines[i].name, entry)) found = i;
      return !found;
    });
    return found;
  }

  bool save(const std::vector<Line>& changed) {
    std::string out = bom ? "\xEF\xBB\xBF" : "";
    for (const Line& line : changed) out += line.text + eol;
    std::error_code ec;
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
    if (!write_file_atomically(path, out)) return false;
    lines = changed;
    // Taking the new count as seen spares this object a reread of its own write, while the others
    // see it move.
    seen_writes = ++write_count;
    stamp = stamp_of(path);
    return true;
  }
};

IniFile::IniFile(fs::path path) : impl_(std::make_unique<Impl>(std::move(path))) {}

IniFile::~IniFile() = default;

const fs::path& IniFile::path() const { return impl_->path; }

std::string IniFile::get(std::string_view section, std::string_view entry,
                         std::string_view default_value) const {
  std::lock_guard lock(impl_->mutex);
  impl_->refresh();
  const auto i = impl_->find_entry(trim(section), trim(entry));
  return i ? impl_->lines[*i].value() : std::string(default_value);
}

namespace {

// Sets the entry in `lines` (already checked and in valid UTF-8); whether anything changed.
bool set_entry(std::vector<Line>& lines, const std::string& sect, const std::string& header,
               const std::string& name, const std::string& val) {
  // Looks for the first copy in any block, the same one find_entry gives to get(), so the value
  // put is the value read back.
  std::optional<std::size_t> found;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size() && !found; ++i) {
    const Line& line = lines[i];
    if (line.kind == Line::Kind::section) inside = same_name(line.name, sect);
    else if (inside && line.kind == Line::Kind::entry && same_name(line.name, name)) found = i;
  }
  if (found) {
    Line& line = lines[*found];
    if (line.value() == val) return false;
    // "Size = 10" set to 12 becomes "Size = 12": everything up to the value stays. Parsing again
    // brings value_pos in line with the new text.
    line = parse_line(line.text.substr(0, line.value_pos) + val);
    return true;
  }

  // A new entry goes after the last entry of the section's first block, or right below its
  // header when it has none.
  std::optional<std::size_t> insert_at;
  // With the lines "[A]", "x=1", "" and "[B]", insert_at goes to 1 and then 2, and the header of B
  // ends the search: the new entry lands above the blank line.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Line::Kind::section) {
      if (insert_at) break;
      if (same_name(line.name, sect)) insert_at = i + 1;
    } else if (insert_at && line.kind == Line::Kind::entry) {
      insert_at = i + 1;
    }
  }
  if (insert_at) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insert_at), parse_line(name + "=" + val));
  } else {
    if (!lines.empty() && !trim(lines.back().text).empty()) lines.push_back(Line{});
    lines.push_back(parse_line("[" + header + "]"));
    lines.push_back(parse_line(name + "=" + val));
  }
  return true;
}

}  // namespace

bool IniFile::put(std::string_view section, std::string_view entry, std::string_view value) {
  return put_all({{std::string(section), std::string(entry), std::string(value)}});
}

bool IniFile::put_all(const std::vector<IniEntry>& entries) {
  struct Checked {
    std::string section, header, entry, value;
  };
  std::vector<Checked> checked;
  checked.reserve(entries.size());
  for (const IniEntry& e : entries) {
    const std::string_view section = trim(e.section);
    const std::string_view entry = trim(e.entry);
    if (!valid_section(section) || !valid_entry(entry) || has_line_break(e.value)) return false;
    // A name padded with blanks (a user's section) keeps them in its header.
    const std::string_view header = std::string_view(e.section).substr(e.section.find_first_not_of(blanks));
    // Bytes that are not valid UTF-8 would make the next load() read the whole file as code page
    // 1252 and so garble other lines.
    checked.push_back(
        {to_valid_utf8(section), to_valid_utf8(header), to_valid_utf8(entry), to_valid_utf8(trim(e.value))});
  }

  std::lock_guard changes(change_mutex);
  std::lock_guard lock(impl_->mutex);
  Impl& f = *impl_;
  if (!f.load()) return false;
  std::vector<Line> changed = f.lines;
  bool any = false;
  // set_entry stands before || any because a true any on its left would skip the call for the
  // remaining entries.
  for (const Checked& c : checked) any = set_entry(changed, c.section, c.header, c.entry, c.value) || any;
  return !any || f.save(changed);
}

bool IniFile::remove(std::string_view section, std::string_view entry) {
  section = trim(section);
  entry = trim(entry);
  std::lock_guard changes(change_mutex);
  std::lock_guard lock(impl_->mutex);
  Impl& f = *impl_;
  if (!f.load()) return false;
  std::vector<bool> drop(f.lines.size(), false);
  bool any = false;
  f.for_each_entry(section, [&](std::size_t i) {
    if (same_name(f.lines[i].name, entry)) drop[i] = any = true;
    // Going on after a match drops later copies too; otherwise the next one would show up in
    // get().
    return true;
  });
  if (!any) return true;
  std::vector<Line> changed;
  for (std::size_t i = 0; i < f.lines.size(); ++i)
    if (!drop[i]) changed.push_back(f.lines[i]);
  return f.save(changed);
}

std::vector<std::string> IniFile::sections() const {
  std::lock_guard lock(impl_->mutex);
  impl_->refresh();
  std::vector<std::string> names;
  for (const Line& line : impl_->lines) {
    if (line.kind != Line::Kind::section) continue;
    bool known = false;
    // names holds the spelled form, which may end in blanks, so it is trimmed before comparing
    // with the trimmed name.
    for (const auto& n : names) known = known || same_name(trim(n), line.name);
    if (!known) names.push_back(line.spelled);
  }
  return names;
}

std::vector<std::string> IniFile::entries(std::string_view section) const {
  std::lock_guard lock(impl_->mutex);
  impl_->refresh();
  std::vector<std::string> names;
  impl_->for_each_entry(trim(section), [&](std::size_t i) {
    const std::string& name = impl_->lines[i].name;
    bool known = false;
    for (const auto& n : names) known = known || same_name(n, name);
    if (!known) names.push_back(name);
    return true;
  });
  return names;
}

}  // namespace rt
