#include "runtime/data/field.h"
#include "runtime/core/fault.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "runtime/core/text.h"
#include "runtime/data/table.h"

namespace rt {

namespace {

[[noreturn]] void wrong_access(const FieldBase& f, const char* what) {
  rt::fault("field " + std::string(f.name()) + " has no " + what + " value");
}

// Range of the integer types, for the elements of dimensioned fields.
void int_range(FieldType t, std::int64_t& lo, std::int64_t& hi) {
  switch (t) {
    case FieldType::Byte: lo = 0; hi = 255; return;
    case FieldType::Short: lo = -32768; hi = 32767; return;
    case FieldType::UShort: lo = 0; hi = 65535; return;
    case FieldType::Long: lo = -2147483648LL; hi = 2147483647LL; return;
    case FieldType::ULong: lo = 0; hi = 4294967295LL; return;
    default: lo = INT64_MIN; hi = INT64_MAX; return;
  }
}

}  // namespace

FieldBase::FieldBase(Record* owner, const char* name, FieldType type, int size, int decimals,
                     int dim)
    : record_(owner), name_(name), type_(type), size_(size), decimals_(decimals), dim_(dim) {
  owner->fields_.push_back(this);
  number_ = static_cast<int>(owner->fields_.size());
}

int FieldBase::width() const {
  int w = 0;
  switch (type_) {
    case FieldType::Byte: w = 1; break;
    case FieldType::Short:
    case FieldType::UShort: w = 2; break;
    case FieldType::Long:
    case FieldType::ULong:
    case FieldType::SReal:
    case FieldType::Date:
    case FieldType::Time: w = 4; break;
    case FieldType::Real: w = 8; break;
    case FieldType::Decimal: w = size_ / 2 + 1; break;
    case FieldType::String:
    case FieldType::CString: w = size_; break;
    case FieldType::Memo:
    case FieldType::Blob: w = 0; break;
  }
  return w * dim_;
}

StorageClass FieldBase::storage() const {
  if (dim_ > 1) return StorageClass::Text;
  switch (type_) {
    case FieldType::SReal:
    case FieldType::Real: return StorageClass::Real;
    case FieldType::String:
    case FieldType::CString:
    case FieldType::Memo: return StorageClass::Text;
    case FieldType::Blob: return StorageClass::Blob;
    default: return StorageClass::Integer;
  }
}

std::int64_t FieldBase::get_int() const { wrong_access(*this, "integer"); }
void FieldBase::set_int(std::int64_t) { wrong_access(*this, "integer"); }
double FieldBase::get_real() const { wrong_access(*this, "real"); }
void FieldBase::set_real(double) { wrong_access(*this, "real"); }
std::string_view FieldBase::get_text() const { wrong_access(*this, "text"); }
void FieldBase::set_text(std::string_view) { wrong_access(*this, "text"); }

std::string RealField::to_display() const {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v_);
  return std::string(buf, r.ptr);
}

data::Status RealField::check() const {
  return std::isfinite(v_) ? data::Status::Ok : data::Status::InvalidValue;
}

std::int64_t DecimalField::get_int() const {
  const Int128 m = v_.round(decimals()).mantissa();
  if (m > INT64_MAX) return INT64_MAX;
  if (m < INT64_MIN) return INT64_MIN;
  return static_cast<std::int64_t>(m);
}
void DecimalField::set_int(std::int64_t scaled) { v_ = Decimal::from_scaled(scaled, decimals()); }
// Only DecimalField declares fields of type Decimal, so the type tells the class; this runs for
// every decimal of every row a page copies.
void DecimalField::copy_from(const FieldBase& o) {
  // A decimal field's value is always rounded to its decimals: of the same decimals (the same
  // field of another buffer) it is taken as it is.
  if (o.type() == FieldType::Decimal && o.decimals() == decimals())
    v_ = static_cast<const DecimalField&>(o).v_;
  else if (o.type() == FieldType::Decimal)
    *this = static_cast<const DecimalField&>(o).value();
  else
    set_int(o.get_int());
}
bool DecimalField::equals(const FieldBase& o) const {
  if (o.type() == FieldType::Decimal) {
    // A field holds its value at its own places (assignment rounds to them): two of the same
    // places, as a record and its copy as read have, are equal with equal scaled integers. A
    // checked write compares every field so, ARTIKEL's 77 and REGEL's 47.
    const Decimal& w = static_cast<const DecimalField&>(o).value();
    if (v_.scale() == w.scale()) return v_.mantissa() == w.mantissa();
    return v_ == w;
  }
  return get_int() == o.get_int();
}
data::Status DecimalField::check() const {
  return v_.fits(size(), decimals()) ? data::Status::Ok : data::Status::InvalidValue;
}

void TextField::set_text(std::string_view v) {
  int n = type() == FieldType::CString ? size() - 1 : size();
  v = rtrim(v);
  // Every row read from a store passes here: a text with no more bytes than the field has
  // characters cannot be too long, and is taken as it is once it is known to be valid UTF-8.
  if (v.size() <= static_cast<std::size_t>(n) && is_valid_utf8(v)) {
    v_.assign(v);
    return;
  }
  v_ = fit_string(v, n);
  v_.resize(rtrim(v_).size());
}
data::Status TextField::check() const {
  // A 0 would end the text in one store and be refused by another.
  if (v_.find('\0') != std::string::npos) return data::Status::InvalidValue;
  return chars_outside_cp1252(v_).empty() ? data::Status::Ok : data::Status::InvalidValue;
}

data::Status check_day_number(FieldType type, std::int64_t v) {
  if (v == 0) return data::Status::Ok;
  if (type == FieldType::Time) return v >= 1 && v <= 8640000 ? data::Status::Ok : data::Status::InvalidValue;
  static const DateNum last = make_date(9999, 12, 31);
  return v >= 1 && v <= last ? data::Status::Ok : data::Status::InvalidValue;
}

template <FieldType FT, int K>
std::string_view DimInt<FT, K>::get_text() const {
  text_.clear();
  for (int i = 0; i < K; ++i) {
    if (i) text_ += ',';
    text_ += std::to_string(v_[i]);
  }
  return text_;
}

template <FieldType FT, int K>
void DimInt<FT, K>::set_text(std::string_view v) {
  clear();
  int i = 0;
  const char* p = v.data();
  const char* end = p + v.size();
  while (p < end && i < K) {
    std::int64_t x = 0;
    auto r = std::from_chars(p, end, x);
    if (r.ec == std::errc()) v_[i] = x;
    ++i;
    p = r.ptr;
    while (p < end && *p != ',') ++p;
    if (p < end) ++p;
  }
}

template <FieldType FT, int K>
bool DimInt<FT, K>::is_blank() const {
  for (auto x : v_)
    if (x) return false;
  return true;
}

template <FieldType FT, int K>
data::Status DimInt<FT, K>::check() const {
  std::int64_t lo, hi;
  int_range(FT, lo, hi);
  for (auto x : v_)
    if (x < lo || x > hi) return data::Status::InvalidValue;
  return data::Status::Ok;
}

// The dimensioned fields the tables declare.
template class DimInt<FieldType::Byte, 13>;
template class DimInt<FieldType::Byte, 2>;
template class DimInt<FieldType::Long, 4>;
template class DimInt<FieldType::Long, 12>;

// ------------------------------------------------------------------------------------------

Key::Key(Record* owner, const char* name, std::initializer_list<KeyPart> parts, unsigned flags,
         const char* description)
    : record_(owner), name_(name), description_(description), flags_(flags) {
  if (parts.size() > parts_.size()) rt::fault("key " + std::string(name) + " needs 1 to 6 components");
  std::copy(parts.begin(), parts.end(), parts_.begin());
  count_ = parts.size();
  owner->keys_.push_back(this);
  index_ = static_cast<int>(owner->keys_.size()) - 1;
}

std::string Key::description() const { return record_->def().keys.at(index_).description; }

bool Key::all_blank() const {
  for (const auto& p : parts())
    if (!p.field->is_blank()) return false;
  return true;
}

// ------------------------------------------------------------------------------------------

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

std::string_view without_prefix(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

FieldBase* Record::find(std::string_view name) const {
  name = without_prefix(name);
  for (auto* f : fields_)
    if (iequals(f->name(), name)) return f;
  return nullptr;
}

Key* Record::find_key(std::string_view name) const {
  name = without_prefix(name);
  for (auto* k : keys_)
    if (iequals(k->name(), name)) return k;
  return nullptr;
}

void Record::clear() {
  read_mark_ = {};
  for (auto* f : fields_) f->clear();
}

void Record::copy_from(const Record& other) {
  if (other.fields_.size() != fields_.size())
    rt::fault("copy between records of different tables");
  read_mark_ = {};
  // A buffer of the same table has fields of the same classes, place by place.
  if (&other.def() == &def()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->copy_same(*other.fields_[i]);
    return;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->copy_from(*other.fields_[i]);
}

bool Record::equals(const Record& other) const {
  if (other.fields_.size() != fields_.size()) return false;
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (!fields_[i]->equals(*other.fields_[i])) return false;
  return true;
}

std::unique_ptr<Record> Record::clone() const {
  auto r = make();
  r->copy_from(*this);
  return r;
}

const FieldBase* Record::invalid_field() const {
  for (auto* f : fields_)
    if (f->check() != data::Status::Ok) return f;
  return nullptr;
}

}  // namespace rt
