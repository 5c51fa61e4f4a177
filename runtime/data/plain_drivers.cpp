#include "runtime/data/plain_drivers.h"
#include "runtime/core/fault.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/pattern.h"

namespace rt::data {

namespace {

namespace fs = std::filesystem;

enum class Kind : std::uint8_t { Ascii, Dos };

// What the connection reports as last_error; shared with its tables, which may outlive it
// by a moment when a thread ends.
struct ErrorState {
  std::string text;
};

fs::path to_path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string os_reason(int err) { return std::generic_category().message(err); }

// A file opened for update without stdio buffering: every read and write goes straight to
// the file, so a failed write leaves nothing behind in a buffer to surface later, and a
// write is on disk for other handles as soon as insert returns.
class PlainFile {
public:
  PlainFile() = default;
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;
  ~PlainFile() { close(); }

  // errno of the failure, 0 on success.
  int open(const fs::path& path, const char* mode) {
    close();
    errno = 0;
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    f_ = _wfopen(path.c_str(), wmode.c_str());
#else
    f_ = std::fopen(path.c_str(), mode);
#endif
    if (!f_) return errno ? errno : EIO;
    std::setvbuf(f_, nullptr, _IONBF, 0);
    return 0;
  }
  void close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
  }

  bool size(std::int64_t& out) {
    if (!seek(0, SEEK_END)) return false;
#ifdef _WIN32
    out = _ftelli64(f_);
#else
    out = ftello(f_);
#endif
    return out >= 0;
  }

  // Bytes read at `pos` (fewer at the end of the file), or -1 on a read error.
  std::int64_t read_at(std::int64_t pos, char* buf, std::size_t n) {
    if (!seek(pos, SEEK_SET)) return -1;
    std::size_t got = std::fread(buf, 1, n, f_);
    if (got < n && std::ferror(f_)) {
      std::clearerr(f_);
      return -1;
    }
    std::clearerr(f_);
    return static_cast<std::int64_t>(got);
  }

  // `at`: where the bytes went, the end of the file as it was then.
  bool append(std::string_view bytes, std::int64_t& at) {
    if (!seek(0, SEEK_END)) return false;
#ifdef _WIN32
    at = _ftelli64(f_);
#else
    at = ftello(f_);
#endif
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size();
    ok = std::fflush(f_) == 0 && ok;
    std::clearerr(f_);
    return ok;
  }

private:
  bool seek(std::int64_t pos, int whence) {
#ifdef _WIN32
    return _fseeki64(f_, pos, whence) == 0;
#else
    return fseeko(f_, static_cast<off_t>(pos), whence) == 0;
#endif
  }

  std::FILE* f_ = nullptr;
};

// ------------------------------------------------------------------------------------------
// Conditions of a read, tested on a record that has been read.

int three_way(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

std::string value_text(const std::variant<std::int64_t, double, std::string>& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return std::to_string(std::get<double>(v));
}

std::string field_text(const FieldBase& f) {
  return f.storage() == StorageClass::Text || f.storage() == StorageClass::Blob
             ? std::string(f.get_text())
             : f.to_display();
}

int compare_field(const FieldBase& f, const Condition& c) {
  const auto& v = c.value;
  switch (f.storage()) {
    case StorageClass::Integer:
      if (auto* i = std::get_if<std::int64_t>(&v)) return three_way(f.get_int(), *i);
      if (auto* d = std::get_if<double>(&v)) return three_way(static_cast<double>(f.get_int()), *d);
      break;
    case StorageClass::Real:
      if (auto* i = std::get_if<std::int64_t>(&v)) return three_way(f.get_real(), static_cast<double>(*i));
      if (auto* d = std::get_if<double>(&v)) return three_way(f.get_real(), *d);
      break;
    case StorageClass::Text:
    case StorageClass::Blob:
      break;
  }
  std::string a = field_text(f), b = value_text(v);
  return c.nocase ? collate_nocase(a, b) : compare_string(a, b);
}

bool meets(const Record& r, const Condition& c) {
  const FieldBase& f = *r.fields()[static_cast<std::size_t>(c.field)];
  switch (c.op) {
    case Condition::Op::Eq: return compare_field(f, c) == 0;
    case Condition::Op::Ne: return compare_field(f, c) != 0;
    case Condition::Op::Lt: return compare_field(f, c) < 0;
    case Condition::Op::Le: return compare_field(f, c) <= 0;
    case Condition::Op::Gt: return compare_field(f, c) > 0;
    case Condition::Op::Ge: return compare_field(f, c) >= 0;
    case Condition::Op::Matches: return text_pattern(value_text(c.value)).found_in(field_text(f));
    case Condition::Op::Like: return fits_like(upper(field_text(f)), value_text(c.value));
    case Condition::Op::Contains:
    case Condition::Op::StartsWith: {
      std::string hay = field_text(f), needle = value_text(c.value);
      if (c.nocase) {
        hay = upper(hay);
        needle = upper(needle);
      }
      return c.op == Condition::Op::Contains ? hay.find(needle) != std::string::npos
                                             : hay.starts_with(needle);
    }
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// What both kinds of file share: opening, appending, reading in file order, and the refusal of
// everything that needs a key.

class PlainTable : public TableStore {
public:
  PlainTable(const TableDef& def, std::string name, std::shared_ptr<ErrorState> err)
      : def_(def), name_(std::move(name)), path_(to_path(name_)), err_(std::move(err)) {}

  // Opens for reading and writing; a file that may only be read is opened for reading, so an
  // import from a write-protected folder still works.
  Status open(bool create) {
    int e = file_.open(path_, create ? "a+b" : "r+b");
    if (e == EACCES || e == EPERM || e == EROFS) {
      if (file_.open(path_, "rb") == 0) {
        read_only_ = true;
        return Status::Ok;
      }
    }
    if (e == 0) return Status::Ok;
    if (e == ENOENT && !create) return fail(Status::FileNotFound, "Bestand niet gevonden: " + name_);
    if (e == EISDIR) return fail(Status::InvalidFileName, "Geen bestand maar een map: " + name_);
    if (e == EACCES || e == EPERM || e == EROFS)
      return fail(Status::AccessDenied, "Geen toegang tot bestand " + name_);
    return fail(Status::StoreError, "Bestand " + name_ + " kan niet worden geopend (" + os_reason(e) + ")");
  }

  const TableDef& def() const override { return def_; }
  const std::string& file_name() const override { return name_; }

  Status insert(const Record& r, RowId& id) override {
    same_table(r);
    if (read_only_) return fail(Status::AccessDenied, "Bestand " + name_ + " kan alleen gelezen worden");
    if (const FieldBase* bad = r.invalid_field()) {
      std::string what = std::string(def_.prefix()) + ":" + std::string(bad->name());
      std::string outside =
          bad->storage() == StorageClass::Text ? chars_outside_cp1252(bad->get_text()) : std::string();
      return fail(Status::InvalidValue, outside.empty()
                                            ? "Ongeldige waarde in " + what
                                            : "Tekens die het bestand niet kan bevatten in " + what + ": " + outside);
    }
    if (Status s = refresh(); s != Status::Ok) return s;
    std::string bytes;
    const std::int64_t before = row_count();
    if (Status s = prepare_append(r, bytes); s != Status::Ok) return s;
    std::int64_t at = -1;
    if (!file_.append(bytes, at)) {
      int e = errno;
      // Leave the file as it was rather than with half a record at its end.
      std::error_code ec;
      fs::resize_file(path_, static_cast<std::uintmax_t>(size_), ec);
      return fail(Status::StoreError, "Schrijven naar " + name_ + " mislukt (" + os_reason(e) + ")");
    }
    // Written where the file ended as last seen: known without reading it back.
    if (at == size_ && took_own(at, bytes)) size_ += static_cast<std::int64_t>(bytes.size());
    id = before + 1;
    return Status::Ok;
  }

  Status update(RowId, const Record&, const Record*) override { return refuse("Wijzigen"); }
  Status erase(RowId, const Record*) override { return refuse("Verwijderen"); }
  Status next_number(const KeyDef&, const Record&, std::int64_t&) override { return refuse("Nummeren"); }
  Status hold(RowId) override { return refuse("Vasthouden"); }
  void release(RowId) override {}

  Status get(RowId id, Record& out) override {
    same_table(out);
    if (Status s = refresh(); s != Status::Ok) return s;
    if (id < 1 || id > row_count()) return Status::NoRecord;
    return load(id, out);
  }

  Status count(std::int64_t& n) override {
    if (Status s = refresh(); s != Status::Ok) return s;
    n = row_count();
    return Status::Ok;
  }

  Status read(const ReadSpec& spec, Page& page) override {
    page.count = 0;
    page.ids.clear();
    page.joined.clear();
    if (spec.key) return refuse("Lezen op volgorde van een sleutel");
    if (!spec.order.empty()) return refuse("Lezen op volgorde van een kolom");
    if (!spec.joins.empty()) return refuse("Koppelen van tabellen");
    for (const Condition& c : spec.conditions)
      if (c.table != 0 || c.field < 0 || c.field >= static_cast<int>(def_.fields.size()))
        return fail(Status::StoreError, "Ongeldige voorwaarde voor " + name_);
    if (Status s = refresh(); s != Status::Ok) return s;

    // Row id order: the position is the row itself, so only from_row counts.
    const std::int64_t n = row_count();
    const int step = spec.backward ? -1 : 1;
    std::int64_t id;
    if (!spec.from) {
      id = spec.backward ? n : 1;
    } else if (!spec.backward) {
      id = std::max<std::int64_t>(1, spec.inclusive ? spec.from_row : spec.from_row + 1);
    } else {
      id = spec.from_row == 0 ? n : std::min(n, spec.inclusive ? spec.from_row : spec.from_row - 1);
    }

    for (; id >= 1 && id <= n && page.count < spec.limit; id += step) {
      if (page.rows.size() <= static_cast<std::size_t>(page.count)) page.rows.push_back(nullptr);
      auto& slot = page.rows[static_cast<std::size_t>(page.count)];
      if (!slot) slot = def_.make();
      if (Status s = load(id, *slot); s != Status::Ok) return s;
      bool ok = true;
      for (const Condition& c : spec.conditions)
        if (!meets(*slot, c)) {
          ok = false;
          break;
        }
      if (!ok) continue;
      page.ids.push_back(id);
      ++page.count;
    }
    return Status::Ok;
  }

  Status empty() override {
    if (read_only_) return fail(Status::AccessDenied, "Bestand " + name_ + " kan alleen gelezen worden");
    std::error_code ec;
    fs::resize_file(path_, 0, ec);
    if (ec) return fail(Status::StoreError, "Bestand " + name_ + " kan niet worden leeggemaakt (" + ec.message() + ")");
    return refresh();
  }

protected:
  // Rows in the file now (size_ is current after refresh).
  virtual std::int64_t row_count() const = 0;
  // Reads row `id` (1..row_count()) into `out`.
  virtual Status load(RowId id, Record& out) = 0;
  // The bytes that add the record at the end of the file.
  virtual Status prepare_append(const Record& r, std::string& bytes) = 0;
  // Called when the file has grown or shrunk since the last look.
  virtual Status size_changed(std::int64_t old_size) = 0;
  // Told of the bytes this table just added at `at`, the end of the file as last seen; false
  // when they must be looked at as another writer's would.
  virtual bool took_own(std::int64_t at, std::string_view bytes) = 0;

  Status refresh() {
    std::int64_t now;
    if (!file_.size(now)) return fail(Status::StoreError, "Bestand " + name_ + " kan niet worden gelezen");
    if (now == size_) return Status::Ok;
    std::int64_t old = size_;
    size_ = now;
    return size_changed(old);
  }

  void same_table(const Record& r) const {
    if (r.fields().size() != def_.fields.size())
      rt::fault("record of another table used with " + std::string(def_.label()));
  }

  Status fail(Status s, std::string text) {
    err_->text = std::move(text);
    return s;
  }
  Status read_error() {
    return fail(Status::StoreError, "Bestand " + name_ + " kan niet worden gelezen (" + os_reason(errno) + ")");
  }
  Status refuse(std::string_view what) {
    return fail(Status::StoreError, std::string(what) + " niet ondersteund voor dit bestandstype");
  }

  const TableDef& def_;
  std::string name_;
  fs::path path_;
  std::shared_ptr<ErrorState> err_;
  PlainFile file_;
  bool read_only_ = false;
  std::int64_t size_ = 0;
};

// ------------------------------------------------------------------------------------------
// Text file: one line a record.

class AsciiTable final : public PlainTable {
public:
  using PlainTable::PlainTable;

  // A table of one text field: the line.
  static bool fits(const TableDef& def) {
    return def.fields.size() == 1 && (def.fields[0].type == FieldType::String ||
                                      def.fields[0].type == FieldType::CString);
  }

protected:
  std::int64_t row_count() const override {
    return static_cast<std::int64_t>(ends_.size()) + (size_ > last_end() ? 1 : 0);
  }

  Status load(RowId id, Record& out) override {
    const auto i = static_cast<std::size_t>(id - 1);
    const std::int64_t start = i == 0 ? 0 : ends_[i - 1];
    const std::int64_t stop = i < ends_.size() ? ends_[i] : size_;
    const std::int64_t width = def_.fields[0].width;
    // A line longer than the field is cut: only the part that fits is read.
    const std::int64_t want = stop - start <= width + 2 ? stop - start : width;
    std::string bytes(static_cast<std::size_t>(want), '\0');
    std::int64_t got = file_.read_at(start, bytes.data(), bytes.size());
    if (got < 0) return read_error();
    bytes.resize(static_cast<std::size_t>(got));
    if (want == stop - start) {
      if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
      if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    }
    out.clear();
    out.fields()[0]->set_text(cp1252_to_utf8(bytes));
    return Status::Ok;
  }

  Status prepare_append(const Record& r, std::string& bytes) override {
    // A last line without a line end is ended first, so the new line does not run on from it.
    if (size_ > last_end()) {
      char last = 0;
      if (file_.read_at(size_ - 1, &last, 1) != 1) return read_error();
      bytes = last == '\r' ? "\n" : "\r\n";
    }
    bytes += utf8_to_cp1252(r.fields()[0]->get_text());
    bytes += "\r\n";
    return Status::Ok;
  }

  bool took_own(std::int64_t at, std::string_view bytes) override {
    if (at != scanned_) return false;
    for (std::size_t k = bytes.find('\n'); k != std::string_view::npos; k = bytes.find('\n', k + 1))
      ends_.push_back(at + static_cast<std::int64_t>(k) + 1);
    scanned_ += static_cast<std::int64_t>(bytes.size());
    return true;
  }

  Status size_changed(std::int64_t) override {
    if (size_ < scanned_) {
      ends_.clear();
      scanned_ = 0;
    }
    char buf[64 * 1024];
    while (scanned_ < size_) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buf, size_ - scanned_));
      std::int64_t got = file_.read_at(scanned_, buf, n);
      if (got < 0) return read_error();
      if (got == 0) {
        size_ = scanned_;  // the file shrank under us
        break;
      }
      for (const char* p = buf; (p = static_cast<const char*>(std::memchr(p, '\n', buf + got - p)));) {
        ++p;
        ends_.push_back(scanned_ + (p - buf));
      }
      scanned_ += got;
    }
    return Status::Ok;
  }

private:
  std::int64_t last_end() const { return ends_.empty() ? 0 : ends_.back(); }

  std::vector<std::int64_t> ends_;  // offset just past each line end found so far
  std::int64_t scanned_ = 0;        // bytes looked through for line ends
};

// ------------------------------------------------------------------------------------------
// File of fixed-length records.

void put_le(char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

std::uint64_t get_le(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

class DosTable final : public PlainTable {
public:
  using PlainTable::PlainTable;

  // Every field fixed-width and inside the record.
  static bool fits(const TableDef& def) {
    if (def.record_size <= 0) return false;
    for (const FieldDef& f : def.fields) {
      if (f.type == FieldType::Memo || f.type == FieldType::Blob || f.dim != 1 || f.width <= 0 ||
          f.offset < 0 || f.offset + f.width > def.record_size)
        return false;
      if (f.type == FieldType::Decimal && f.size > 18) return false;
    }
    return true;
  }

protected:
  std::int64_t row_count() const override { return (size_ + def_.record_size - 1) / def_.record_size; }

  Status load(RowId id, Record& out) override {
    buf_.assign(static_cast<std::size_t>(def_.record_size), '\0');
    std::int64_t got = file_.read_at((id - 1) * def_.record_size, buf_.data(), buf_.size());
    if (got < 0) return read_error();
    out.clear();
    for (std::size_t k = 0; k < def_.fields.size(); ++k) decode(def_.fields[k], got, *out.fields()[k]);
    return Status::Ok;
  }

  Status prepare_append(const Record& r, std::string& bytes) override {
    bytes.assign(static_cast<std::size_t>(def_.record_size), '\0');
    for (std::size_t k = 0; k < def_.fields.size(); ++k) encode(def_.fields[k], *r.fields()[k], bytes.data());
    return Status::Ok;
  }

  Status size_changed(std::int64_t) override { return Status::Ok; }
  bool took_own(std::int64_t, std::string_view) override { return true; }

private:
  static void encode(const FieldDef& fd, const FieldBase& f, char* rec) {
    char* p = rec + fd.offset;
    switch (fd.type) {
      case FieldType::Byte:
      case FieldType::Short:
      case FieldType::UShort:
      case FieldType::Long:
      case FieldType::ULong:
        put_le(p, static_cast<std::uint64_t>(f.get_int()), fd.width);
        break;
      case FieldType::SReal: {
        double d = f.get_real();
        // Beyond the range of a float the conversion is undefined: such values become infinite.
        constexpr float inf = std::numeric_limits<float>::infinity();
        float x = std::isfinite(d) && std::fabs(d) > FLT_MAX ? (d > 0 ? inf : -inf) : static_cast<float>(d);
        std::uint32_t u;
        std::memcpy(&u, &x, sizeof u);
        put_le(p, u, 4);
        break;
      }
      case FieldType::Real: {
        double d = f.get_real();
        std::uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        put_le(p, u, 8);
        break;
      }
      case FieldType::Decimal: put_packed(p, f.get_int(), fd.width); break;
      case FieldType::String:
      case FieldType::CString: {
        std::string bytes = utf8_to_cp1252(f.get_text());
        std::size_t room = static_cast<std::size_t>(fd.type == FieldType::CString ? fd.width - 1 : fd.width);
        bytes.resize(std::min(bytes.size(), room));
        std::memcpy(p, bytes.data(), bytes.size());
        if (fd.type == FieldType::String) std::memset(p + bytes.size(), ' ', static_cast<std::size_t>(fd.width) - bytes.size());
        break;
      }
      case FieldType::Date: put_le(p, pack_date(static_cast<DateNum>(f.get_int())), 4); break;
      case FieldType::Time: put_le(p, pack_time(static_cast<TimeNum>(f.get_int())), 4); break;
      case FieldType::Memo:
      case FieldType::Blob: break;  // refused when the table is opened
    }
  }

  // `avail`: bytes of the record present in the file (less than the record at a cut-off end).
  void decode(const FieldDef& fd, std::int64_t avail, FieldBase& f) const {
    const char* p = buf_.data() + fd.offset;
    switch (fd.type) {
      case FieldType::Byte: f.set_int(static_cast<std::int64_t>(get_le(p, 1))); break;
      case FieldType::Short: f.set_int(static_cast<std::int16_t>(get_le(p, 2))); break;
      case FieldType::UShort: f.set_int(static_cast<std::int64_t>(get_le(p, 2))); break;
      case FieldType::Long: f.set_int(static_cast<std::int32_t>(get_le(p, 4))); break;
      case FieldType::ULong: f.set_int(static_cast<std::int64_t>(get_le(p, 4))); break;
      case FieldType::SReal: {
        auto u = static_cast<std::uint32_t>(get_le(p, 4));
        float x;
        std::memcpy(&x, &u, sizeof x);
        f.set_real(x);
        break;
      }
      case FieldType::Real: {
        std::uint64_t u = get_le(p, 8);
        double x;
        std::memcpy(&x, &u, sizeof x);
        f.set_real(x);
        break;
      }
      case FieldType::Decimal: f.set_int(get_packed(p, fd.width)); break;
      case FieldType::String:
      case FieldType::CString: {
        std::int64_t n = std::clamp<std::int64_t>(avail - fd.offset, 0, fd.width);
        std::string_view bytes(p, static_cast<std::size_t>(n));
        if (fd.type == FieldType::CString) bytes = bytes.substr(0, bytes.find('\0'));
        f.set_text(cp1252_to_utf8(bytes));
        break;
      }
      case FieldType::Date: f.set_int(unpack_date(static_cast<std::uint32_t>(get_le(p, 4)))); break;
      case FieldType::Time: f.set_int(unpack_time(static_cast<std::uint32_t>(get_le(p, 4)))); break;
      case FieldType::Memo:
      case FieldType::Blob: break;
    }
  }

  std::string buf_;
};

// ------------------------------------------------------------------------------------------

class PlainConnection final : public Connection {
public:
  explicit PlainConnection(Kind kind) : kind_(kind), err_(std::make_shared<ErrorState>()) {}

  Status open(const TableDef& def, const std::string& file_name, bool create,
              std::unique_ptr<TableStore>& out) override {
    out.reset();
    if (rtrim(file_name).empty()) {
      err_->text = "Geen bestandsnaam opgegeven voor " + std::string(def.label());
      return Status::InvalidFileName;
    }
    // A table that does not fit the file's layout is a fault of its declaration.
    if (kind_ == Kind::Ascii ? !AsciiTable::fits(def) : !DosTable::fits(def))
      rt::fault("table " + std::string(def.label()) + " cannot be stored in a " +
                             (kind_ == Kind::Ascii ? "text file" : "file of fixed-length records"));
    std::unique_ptr<PlainTable> t;
    if (kind_ == Kind::Ascii)
      t = std::make_unique<AsciiTable>(def, file_name, err_);
    else
      t = std::make_unique<DosTable>(def, file_name, err_);
    if (Status s = t->open(create); s != Status::Ok) return s;
    out = std::move(t);
    return Status::Ok;
  }

  bool exists(const TableDef&, const std::string& file_name) override {
    std::error_code ec;
    return !file_name.empty() && fs::is_regular_file(to_path(file_name), ec);
  }

  Status remove(const TableDef&, const std::string& file_name) override {
    std::error_code ec;
    const fs::path p = to_path(file_name);
    if (file_name.empty() || !fs::is_regular_file(p, ec)) {
      err_->text = "Bestand niet gevonden: " + file_name;
      return Status::FileNotFound;
    }
    if (!fs::remove(p, ec) || ec) {
      err_->text = "Bestand " + file_name + " kan niet worden verwijderd (" + ec.message() + ")";
      return ec == std::errc::permission_denied ? Status::AccessDenied : Status::StoreError;
    }
    return Status::Ok;
  }

  // Plain files take no part in transactions: what was written stays written.
  Status begin(std::chrono::milliseconds) override { return Status::Ok; }
  Status commit() override { return Status::Ok; }
  Status rollback() override { return Status::Ok; }
  bool in_transaction() const override { return false; }
  std::string last_error() const override { return err_->text; }

private:
  Kind kind_;
  std::shared_ptr<ErrorState> err_;
};

// The calling thread's connections, one per store; a store is known by its token, so a store
// that has gone is never mistaken for a new one at the same address.
struct ThreadConnection {
  std::weak_ptr<int> store;
  std::unique_ptr<Connection> connection;
};
thread_local std::vector<ThreadConnection> t_connections;

Connection& connection_of(const std::shared_ptr<int>& token, Kind kind) {
  std::erase_if(t_connections, [](const ThreadConnection& c) { return c.store.expired(); });
  for (auto& c : t_connections)
    if (!c.store.owner_before(token) && !token.owner_before(c.store)) return *c.connection;
  t_connections.push_back({token, std::make_unique<PlainConnection>(kind)});
  return *t_connections.back().connection;
}

}  // namespace

AsciiStore::AsciiStore() : token_(std::make_shared<int>(0)) {}
AsciiStore::~AsciiStore() = default;
Connection& AsciiStore::connection() { return connection_of(token_, Kind::Ascii); }

DosStore::DosStore() : token_(std::make_shared<int>(0)) {}
DosStore::~DosStore() = default;
Connection& DosStore::connection() { return connection_of(token_, Kind::Dos); }

}  // namespace rt::data
