#pragma once
// Typed record buffers. A table is a struct derived from rt::Record whose members are field
// objects, declared once in record order:
//
//   struct BASIS : rt::Record {
//     BASIS();
//     rt::Short NUMMER{this, "NUMMER"};
//     rt::Str<30> NAAM{this, "NAAM"};
//     rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::NOCASE | rt::key::OPT};
//   };
//
// Each field registers itself with its record at construction, so the record knows its
// fields by number (1-based, memos and blobs counted at their place) and by name, and the
// drivers, views and validation reach every field through FieldBase without knowing the
// struct. Values are exact: integers as integers, DECIMAL(n,m) as rt::Decimal, texts as UTF-8
// limited to code page 1252, dates and times as day and time numbers.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/read_mark.h"
#include "runtime/data/status.h"

namespace rt {

enum class FieldType : std::uint8_t {
  Byte, Short, UShort, Long, ULong, SReal, Real, Decimal, String, CString, Date, Time, Memo, Blob
};

// How a driver keeps a value: decimals as their scaled integer (exact, and ordered like the
// value), dates and times as their numbers, dimensioned fields as text.
enum class StorageClass : std::uint8_t { Integer, Real, Text, Blob };

class Record;
struct TableDef;

class FieldBase {
public:
  FieldBase(const FieldBase&) = delete;
  FieldBase& operator=(const FieldBase&) = delete;
  virtual ~FieldBase() = default;

  std::string_view name() const { return name_; }  // upper case, without prefix: "NUMMER"
  int number() const { return number_; }          // 1-based declaration order
  FieldType type() const { return type_; }
  // STRING/CSTRING/MEMO: characters; DECIMAL: total digits n; otherwise 0.
  int size() const { return size_; }
  int decimals() const { return decimals_; }  // DECIMAL: m
  int dim() const { return dim_; }            // 1, or k for a field declared DIM(k)
  // Bytes the field takes in the fixed record layout (0 for memos and blobs).
  int width() const;
  StorageClass storage() const;
  Record& record() const { return *record_; }

  // Generic access. Each field supports the accessors of its storage class; the others
  // throw std::logic_error (a program fault).
  virtual std::int64_t get_int() const;
  virtual void set_int(std::int64_t v);
  virtual double get_real() const;
  virtual void set_real(double v);
  virtual std::string_view get_text() const;  // texts: trailing spaces already cut
  virtual void set_text(std::string_view v);

  virtual void clear() = 0;                 // 0, blank, no date
  virtual bool is_blank() const = 0;        // what an OPT key leaves out
  virtual void copy_from(const FieldBase& same_kind) = 0;
  // The same field of another buffer of the same table (so of this very class): the value as
  // it is, without asking for it through the generic accessors. Record::copy_from takes this
  // for every field of every row a page reads, which a list pays three times a row.
  virtual void copy_same(const FieldBase& same_field) = 0;
  virtual bool equals(const FieldBase& other) const = 0;
  // Plain text of the value for messages and exports: "12.50", "Jansen", day numbers as numbers.
  virtual std::string to_display() const = 0;
  // Status::InvalidValue when the value does not fit the declaration (out of range, more
  // digits than DECIMAL(n,m) allows, characters outside code page 1252).
  virtual data::Status check() const { return data::Status::Ok; }

protected:
  FieldBase(Record* owner, const char* name, FieldType type, int size = 0, int decimals = 0,
            int dim = 1);

private:
  friend class Record;
  Record* record_;
  const char* name_;
  int number_ = 0;
  FieldType type_;
  int size_, decimals_, dim_;
};

// A text field's text without trailing blanks, as a string of its own.
inline std::string rtrimmed(const FieldBase& field) { return rtrimmed(field.get_text()); }

// BYTE, SHORT, USHORT, LONG, ULONG. The buffer holds any 64-bit value; check() refuses one
// outside the type's range, so an out-of-range value is an error on write, never a silent wrap.
template <FieldType FT, std::int64_t Min, std::int64_t Max>
class IntField final : public FieldBase {
public:
  IntField(Record* owner, const char* name) : FieldBase(owner, name, FT) {}
  IntField& operator=(std::int64_t v) { v_ = v; return *this; }
  IntField& operator=(const IntField& o) { v_ = o.v_; return *this; }
  operator std::int64_t() const { return v_; }
  std::int64_t value() const { return v_; }
  IntField& operator+=(std::int64_t d) { v_ += d; return *this; }
  IntField& operator-=(std::int64_t d) { v_ -= d; return *this; }
  IntField& operator++() { ++v_; return *this; }
  IntField& operator--() { --v_; return *this; }

  std::int64_t get_int() const override { return v_; }
  void set_int(std::int64_t v) override { v_ = v; }
  void clear() override { v_ = 0; }
  bool is_blank() const override { return v_ == 0; }
  void copy_from(const FieldBase& o) override { v_ = o.get_int(); }
  void copy_same(const FieldBase& o) override { v_ = static_cast<const IntField&>(o).v_; }
  bool equals(const FieldBase& o) const override { return v_ == o.get_int(); }
  std::string to_display() const override { return std::to_string(v_); }
  data::Status check() const override {
    return v_ < Min || v_ > Max ? data::Status::InvalidValue : data::Status::Ok;
  }

private:
  std::int64_t v_ = 0;
};

using Byte = IntField<FieldType::Byte, 0, 255>;
using Short = IntField<FieldType::Short, -32768, 32767>;
using UShort = IntField<FieldType::UShort, 0, 65535>;
using Long = IntField<FieldType::Long, -2147483648LL, 2147483647LL>;
using ULong = IntField<FieldType::ULong, 0, 4294967295LL>;

// REAL and SREAL.
class RealField final : public FieldBase {
public:
  RealField(Record* owner, const char* name, bool single = false)
      : FieldBase(owner, name, single ? FieldType::SReal : FieldType::Real) {}
  // -0.0 is kept as 0: one zero, displayed and stored alike by every driver.
  RealField& operator=(double v) { v_ = v == 0 ? 0.0 : v; return *this; }
  RealField& operator=(const RealField& o) { v_ = o.v_; return *this; }
  operator double() const { return v_; }
  double get_real() const override { return v_; }
  void set_real(double v) override { *this = v; }
  void clear() override { v_ = 0; }
  bool is_blank() const override { return v_ == 0; }
  void copy_from(const FieldBase& o) override { v_ = o.get_real(); }
  void copy_same(const FieldBase& o) override { v_ = static_cast<const RealField&>(o).v_; }
  bool equals(const FieldBase& o) const override { return v_ == o.get_real(); }
  std::string to_display() const override;
  // NaN and infinity are no values a store keeps.
  data::Status check() const override;

private:
  double v_ = 0;
};
using Real = RealField;

// DECIMAL(n,m): the value is rounded half away from zero to m places on assignment.
class DecimalField : public FieldBase {
public:
  DecimalField(Record* owner, const char* name, int n, int m)
      : FieldBase(owner, name, FieldType::Decimal, n, m), v_(Decimal::from_scaled(0, m)) {}
  DecimalField& operator=(const Decimal& v) { v_ = v.round(decimals()); return *this; }
  DecimalField& operator=(const DecimalField& o) { return *this = o.v_; }
  DecimalField& operator=(long long v) { return *this = Decimal(v); }
  DecimalField& operator=(int v) { return *this = Decimal(v); }
  operator const Decimal&() const { return v_; }
  const Decimal& value() const { return v_; }
  DecimalField& operator+=(const Decimal& d) { return *this = v_ + d; }
  DecimalField& operator-=(const Decimal& d) { return *this = v_ - d; }

  // The scaled integer: 12.50 in DECIMAL(7,2) is 1250. A value beyond the 64-bit range (which
  // check() refuses) gives the nearest 64-bit value, never its cut-off low part: it then
  // compares with stored values as the value itself does, and equals none of them.
  std::int64_t get_int() const override;
  void set_int(std::int64_t scaled) override;
  // Zero with the field's decimals, as rounding it would give: a page's row is cleared whole
  // before the fields a read asked for are set, every decimal of a wide table each time.
  void clear() override { v_ = Decimal::from_scaled(0, decimals()); }
  bool is_blank() const override { return v_.is_zero(); }
  void copy_from(const FieldBase& o) override;
  // The same field has the same decimals: its value is rounded to them already.
  void copy_same(const FieldBase& o) override { v_ = static_cast<const DecimalField&>(o).v_; }
  bool equals(const FieldBase& o) const override;
  std::string to_display() const override { return v_.to_string(); }
  data::Status check() const override;

private:
  Decimal v_;
};

template <int N, int M>
class Dec final : public DecimalField {
public:
  static_assert(N > 0 && N <= 18 && M >= 0 && M <= N);
  Dec(Record* owner, const char* name) : DecimalField(owner, name, N, M) {}
  using DecimalField::operator=;
  Dec& operator=(const Dec& o) { DecimalField::operator=(o); return *this; }
};

// STRING(n), CSTRING(n) and MEMO(n): UTF-8 text cut to its declared number of characters on
// assignment (n-1 for CSTRING), trailing spaces removed, so values compare as the fixed-length
// originals did.
class TextField : public FieldBase {
public:
  TextField(Record* owner, const char* name, FieldType type, int n)
      : FieldBase(owner, name, type, n) {}
  TextField& operator=(std::string_view v) { set_text(v); return *this; }
  TextField& operator=(const char* v) { set_text(v); return *this; }
  TextField& operator=(const std::string& v) { set_text(v); return *this; }
  TextField& operator=(const TextField& o) { v_ = o.v_; return *this; }
  operator std::string_view() const { return v_; }
  const std::string& str() const { return v_; }
  bool empty() const { return v_.empty(); }

  std::string_view get_text() const override { return v_; }
  void set_text(std::string_view v) override;
  void clear() override { v_.clear(); }
  bool is_blank() const override { return v_.empty(); }
  void copy_from(const FieldBase& o) override { v_.assign(o.get_text()); }
  void copy_same(const FieldBase& o) override { v_ = static_cast<const TextField&>(o).v_; }
  bool equals(const FieldBase& o) const override { return v_ == o.get_text(); }
  std::string to_display() const override { return v_; }
  // Characters outside code page 1252, and the character 0, are refused.
  data::Status check() const override;

private:
  std::string v_;
};

template <int N>
class Str final : public TextField {
public:
  Str(Record* owner, const char* name) : TextField(owner, name, FieldType::String, N) {}
  using TextField::operator=;
  Str& operator=(const Str& o) { TextField::operator=(o); return *this; }
};
template <int N>
class CStr final : public TextField {
public:
  CStr(Record* owner, const char* name) : TextField(owner, name, FieldType::CString, N) {}
  using TextField::operator=;
  CStr& operator=(const CStr& o) { TextField::operator=(o); return *this; }
};
template <int N>
class Memo final : public TextField {
public:
  Memo(Record* owner, const char* name) : TextField(owner, name, FieldType::Memo, N) {}
  using TextField::operator=;
  Memo& operator=(const Memo& o) { TextField::operator=(o); return *this; }
};

// BLOB: bytes of any length, kept as they are.
class Blob final : public FieldBase {
public:
  Blob(Record* owner, const char* name) : FieldBase(owner, name, FieldType::Blob) {}
  Blob& operator=(std::string_view v) { v_.assign(v); return *this; }
  Blob& operator=(const Blob& o) { v_ = o.v_; return *this; }
  const std::string& bytes() const { return v_; }
  std::string_view get_text() const override { return v_; }
  void set_text(std::string_view v) override { v_.assign(v); }
  void clear() override { v_.clear(); }
  bool is_blank() const override { return v_.empty(); }
  void copy_from(const FieldBase& o) override { v_.assign(o.get_text()); }
  void copy_same(const FieldBase& o) override { v_ = static_cast<const Blob&>(o).v_; }
  bool equals(const FieldBase& o) const override { return v_ == o.get_text(); }
  std::string to_display() const override { return v_; }

private:
  std::string v_;
};

// DATE 0 or a day number up to 31 December 9999; TIME 0 or 1 .. 8640000 (see date.h).
data::Status check_day_number(FieldType type, std::int64_t v);

// DATE and TIME hold day and time numbers (0: none). A number beyond 32 bits is kept as the
// nearest 32-bit one, which check() refuses, never as its cut-off low part.
template <FieldType FT>
class DayField final : public FieldBase {
public:
  DayField(Record* owner, const char* name) : FieldBase(owner, name, FT) {}
  DayField& operator=(std::int32_t v) { v_ = v; return *this; }
  DayField& operator=(const DayField& o) { v_ = o.v_; return *this; }
  operator std::int32_t() const { return v_; }
  std::int64_t get_int() const override { return v_; }
  void set_int(std::int64_t v) override {
    v_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  }
  void clear() override { v_ = 0; }
  bool is_blank() const override { return v_ == 0; }
  void copy_from(const FieldBase& o) override { set_int(o.get_int()); }
  void copy_same(const FieldBase& o) override { v_ = static_cast<const DayField&>(o).v_; }
  bool equals(const FieldBase& o) const override { return v_ == o.get_int(); }
  std::string to_display() const override { return std::to_string(v_); }
  data::Status check() const override { return check_day_number(FT, v_); }

private:
  std::int32_t v_ = 0;
};
using Date = DayField<FieldType::Date>;
using Time = DayField<FieldType::Time>;

// A field declared DIM(k) of an integer type: elements 1..k. Stored as one text column of
// k numbers separated by commas.
template <FieldType FT, int K>
class DimInt final : public FieldBase {
public:
  DimInt(Record* owner, const char* name) : FieldBase(owner, name, FT, 0, 0, K) {}
  DimInt& operator=(const DimInt& o) { for (int i = 0; i < K; ++i) v_[i] = o.v_[i]; return *this; }
  std::int64_t& operator[](int i) { return v_[i - 1]; }        // 1-based, as the tables say
  std::int64_t operator[](int i) const { return v_[i - 1]; }
  std::string_view get_text() const override;
  void set_text(std::string_view v) override;
  void clear() override { for (auto& x : v_) x = 0; }
  bool is_blank() const override;
  void copy_from(const FieldBase& o) override { set_text(o.get_text()); }
  void copy_same(const FieldBase& o) override { *this = static_cast<const DimInt&>(o); }
  bool equals(const FieldBase& o) const override { return get_text() == o.get_text(); }
  std::string to_display() const override { return std::string(get_text()); }
  data::Status check() const override;

private:
  std::int64_t v_[K] = {};
  mutable std::string text_;
};

// ------------------------------------------------------------------------------------------
// Keys

namespace key {
enum Flags : unsigned {
  DUP = 0x01,      // several records may share a value
  NOCASE = 0x02,   // texts compare without regard to case
  OPT = 0x04,      // records whose components are all blank are left out
  PRIMARY = 0x10,  // the table's primary key (first key only)
  AUTO = 0x100,    // the last component is numbered on insert
};
}

struct KeyPart {
  KeyPart() = default;
  KeyPart(FieldBase& f) : field(&f) {}  // ascending
  KeyPart(FieldBase& f, bool desc) : field(&f), descending(desc) {}
  FieldBase* field = nullptr;
  bool descending = false;
};
inline KeyPart desc(FieldBase& f) { return KeyPart(f, true); }

class Key {
public:
  // name: as the tables spell it without prefix ("NummerKey"); description: what the
  // duplicate-key message shows, by default prefix, colon and name ("REL:NummerKey").
  Key(Record* owner, const char* name, std::initializer_list<KeyPart> parts, unsigned flags,
      const char* description = nullptr);
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  std::string_view name() const { return name_; }
  std::string description() const;
  // The description given at declaration, or nullptr for the default one.
  const char* declared_description() const { return description_; }
  std::span<const KeyPart> parts() const { return {parts_.data(), count_}; }
  unsigned flags() const { return flags_; }
  bool unique() const { return !(flags_ & key::DUP); }
  bool nocase() const { return flags_ & key::NOCASE; }
  bool optional() const { return flags_ & key::OPT; }
  bool primary() const { return flags_ & key::PRIMARY; }
  bool autonumbered() const { return flags_ & key::AUTO; }
  int index() const { return index_; }  // 0-based declaration order
  Record& record() const { return *record_; }
  // All components blank: the record is not in an OPT key.
  bool all_blank() const;

private:
  friend class Record;
  Record* record_;
  const char* name_;
  const char* description_;
  // Held in place, as many as a table's key may have: a buffer is made for every row a page
  // keeps, and a list of its own for each key cost an allocation each (ARTIKEL has 29 keys).
  std::array<KeyPart, 6> parts_{};
  std::size_t count_ = 0;
  unsigned flags_;
  int index_ = 0;
};

// ------------------------------------------------------------------------------------------
// Records

class Record {
public:
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  virtual ~Record() = default;

  // The table's definition (label, prefix, storage, keys, relations ...), built once.
  virtual const TableDef& def() const = 0;
  // A new, cleared buffer of the same table.
  virtual std::unique_ptr<Record> make() const = 0;

  const std::vector<FieldBase*>& fields() const { return fields_; }
  FieldBase& field(int number) const { return *fields_.at(number - 1); }
  // By name, without regard to case, with or without the prefix ("REL:Naam", "NAAM").
  FieldBase* find(std::string_view name) const;
  const std::vector<Key*>& keys() const { return keys_; }
  Key* find_key(std::string_view name) const;

  // The whole buffer at once (what the tables call the RECORD group).
  void clear();
  void copy_from(const Record& same_table);
  bool equals(const Record& other) const;
  std::unique_ptr<Record> clone() const;
  // First field whose value does not fit its declaration, or nullptr.
  const FieldBase* invalid_field() const;
  // Where the store stood when it gave these values (data::ReadMark), set by the store's read
  // and carried by whoever keeps the record as read; none once values are copied in or cleared.
  const data::ReadMark& read_mark() const { return read_mark_; }
  void set_read_mark(const data::ReadMark& m) { read_mark_ = m; }

protected:
  Record() = default;
  // Room for the fields and keys a table declares, before they add themselves one by one.
  void reserve(std::size_t fields, std::size_t keys) {
    fields_.reserve(fields);
    keys_.reserve(keys);
  }

private:
  friend class FieldBase;
  friend class Key;
  std::vector<FieldBase*> fields_;
  std::vector<Key*> keys_;
  data::ReadMark read_mark_;
};

// Gives a table struct its def() and make(): struct RELATIE : rt::Table<RELATIE> { ... };
// The struct declares `static rt::TableInfo info();` (see table.h).
template <class T>
class Table : public Record {
public:
  const TableDef& def() const override;
  std::unique_ptr<Record> make() const override {
    auto made = std::make_unique<T>();
    // What the next buffer reserves: a page makes a buffer for every row it keeps, and its
    // lists grew a field at a time (ARTIKEL's 77 fields and 29 keys, a dozen allocations).
    shape_fields_.store(static_cast<std::uint32_t>(made->fields().size()), std::memory_order_relaxed);
    shape_keys_.store(static_cast<std::uint32_t>(made->keys().size()), std::memory_order_relaxed);
    return made;
  }
  static const TableDef& definition();

protected:
  Table() { reserve(shape_fields_.load(std::memory_order_relaxed), shape_keys_.load(std::memory_order_relaxed)); }

private:
  static inline std::atomic<std::uint32_t> shape_fields_{0}, shape_keys_{0};
};

}  // namespace rt
