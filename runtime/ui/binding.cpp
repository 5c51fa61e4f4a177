/*
 * Turns values into screen text and typed text back into values for the controls of a window. A
 * bind() overload wraps a field, variable or pair of functions in a private Binding class and
 * hands it out as a shared pointer. The value classes supply only raw reads and writes;
 * ValueBinding asks is_text() first and then takes either the text or the number path, with or
 * without a picture. Bindings to fields and variables hold references and keep no copy, so what
 * they refer to must outlive them. default_picture() derives a picture from a field's type and
 * size.
 */
#include "runtime/ui/binding.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "runtime/data/field.h"

namespace rt::ui {

Binding::~Binding() = default;

namespace {
// Reads "12.5" as 12 and "-3" as -3. std::from_chars leaves n alone when it fails, so text without
// leading digits, with a leading space or beyond 64 bits gives 0.
std::int64_t leading_whole(std::string_view text) {
  std::int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}
}  // namespace

std::int64_t Binding::show_whole() const { return leading_whole(show(nullptr)); }
std::optional<Decimal> Binding::number() const { return std::nullopt; }

std::int64_t ValueBinding::show_whole() const {
  if (is_text()) return leading_whole(get_text());
  const Decimal v = get_number();
  // Every whole number of 18 digits fits in 64 bits, but not every one of 19, so larger values
  // give 0 instead of reaching to_int().
  return v.integer_digits() > 18 ? 0 : v.to_int();
}

std::string ValueBinding::show(const Picture* picture) const {
  if (!picture) return is_text() ? std::string(get_text()) : get_number().to_string();
  return is_text() ? picture->format_text(get_text()) : picture->format(get_number());
}

void ValueBinding::show_to(std::string& out, const Picture* picture) const {
  // Only the text paths write into the room `out` already has; a number's text is made as a new
  // string and moved in.
  if (!is_text())
    out = show(picture);
  else if (!picture)
    out.assign(get_text());
  else
    picture->format_text_into(out, get_text());
}

std::optional<Decimal> ValueBinding::number() const {
  if (is_text()) return std::nullopt;
  return get_number();
}

// Text is stored as typed when there is no picture, while a number is parsed from it. With a
// picture, the result of parsing is converted to whichever kind the binding holds. Failed parsing
// returns before any setter runs, so the old value stays.
bool ValueBinding::take(std::string_view text, const Picture* picture) {
  if (!picture) {
    if (is_text()) {
      set_text(text);
      return true;
    }
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    // An entry of nothing but spaces clears a number to 0 and is not refused.
    if (t.empty()) return set_number(Decimal(0));
    std::optional<Decimal> v = Decimal::parse(t);
    return v && set_number(*v);
  }
  std::optional<Decimal> number;
  switch (picture->kind()) {
    case Picture::Kind::Number:
    case Picture::Kind::Scientific:
    case Picture::Kind::Pattern:
      number = picture->parse_number(text);
      break;
    case Picture::Kind::Date:
      // Dates, and times below, travel as their day or time number, so the code after the switch
      // treats them like any other number.
      if (auto d = picture->parse_date(text)) number = Decimal(static_cast<long long>(*d));
      break;
    case Picture::Kind::Time:
      if (auto t = picture->parse_time(text)) number = Decimal(static_cast<long long>(*t));
      break;
    case Picture::Kind::String:
    case Picture::Kind::KeyIn: {
      std::optional<std::string> s = picture->parse_text(text);
      if (!s) return false;
      if (is_text()) {
        set_text(*s);
        return true;
      }
      // The picture has done its part, so the remaining text is read as a plain number. This
      // recurses only once, because a null picture returns before the switch.
      return take(*s, nullptr);
    }
  }
  if (!number) return false;
  if (is_text()) {
    // A text variable gets the number's plain form and not the characters typed.
    set_text(number->normalized().to_string());
    return true;
  }
  return set_number(*number);
}

namespace {

// Chooses text or number by the field's type at each call; the casts to DecimalField rely on that
// same type check.
class FieldBinding final : public ValueBinding {
public:
  explicit FieldBinding(FieldBase& f) : f_(f) {}
  FieldBase* field() const override { return &f_; }

protected:
  bool is_text() const override {
    switch (f_.type()) {
      case FieldType::String:
      case FieldType::CString:
      case FieldType::Memo:
      case FieldType::Blob:
        return true;
      default:
        return f_.dim() > 1;  // dimensioned numbers are kept as text
    }
  }

  Decimal get_number() const override {
    switch (f_.storage()) {
      case StorageClass::Real: {
        // A whole number a double holds exactly (an EAN code on every row of a list) is that
        // number: the digits of its shortest form, without going through them.
        constexpr double exact = 9007199254740992.0;  // 2^53
        const double v = f_.get_real();
        // The bounds are exclusive, and NaN fails both comparisons, so the cast to long long only
        // sees values it can hold. Negative zero becomes plain 0 here.
        if (v > -exact && v < exact && v == std::trunc(v)) return Decimal(static_cast<long long>(v));
        return Decimal::from_double(v, 6).normalized();
      }
      default:
        if (f_.type() == FieldType::Decimal) return static_cast<const DecimalField&>(f_).value();
        return Decimal(static_cast<long long>(f_.get_int()));
    }
  }

  bool set_number(const Decimal& v) override {
    switch (f_.type()) {
      case FieldType::Decimal:
        // The rounded value is what must fit: with size 5 and 2 decimals, 999.996 becomes 1000.00,
        // which needs four whole digits where there are three, and is refused.
        if (!v.round(f_.decimals()).fits(f_.size(), f_.decimals())) return false;
        static_cast<DecimalField&>(f_) = v;
        return true;
      case FieldType::Real:
      case FieldType::SReal:
        f_.set_real(v.to_double());
        return true;
      default: {
        Decimal whole = v.round(0);
        // This comes before to_int(), which must not be given more than 64 bits can hold; the
        // field's own, narrower range is tested after the store.
        if (whole.integer_digits() > 18) return false;
        // The field refuses what its type cannot hold; the old value stays.
        const std::int64_t old = f_.get_int();
        f_.set_int(whole.to_int());
        if (f_.check() != data::Status::Ok) {
          f_.set_int(old);
          return false;
        }
        return true;
      }
    }
  }

  std::string_view get_text() const override { return f_.get_text(); }
  void set_text(std::string_view v) override { f_.set_text(v); }

private:
  FieldBase& f_;
};

class StringBinding final : public ValueBinding {
public:
  explicit StringBinding(std::string& v) : v_(v) {}

protected:
  bool is_text() const override { return true; }
  // ValueBinding asks is_text() before it uses a number, so the two number functions here are
  // never reached.
  Decimal get_number() const override { return Decimal(0); }
  bool set_number(const Decimal&) override { return false; }
  std::string_view get_text() const override { return v_; }
  void set_text(std::string_view v) override { v_.assign(v); }

private:
  std::string& v_;
};

class DecimalBinding final : public ValueBinding {
public:
  explicit DecimalBinding(Decimal& v) : v_(v) {}

protected:
  bool is_text() const override { return false; }
  Decimal get_number() const override { return v_; }
  bool set_number(const Decimal& v) override {
    v_ = v;
    return true;
  }
  std::string_view get_text() const override { return {}; }
  void set_text(std::string_view) override {}

private:
  Decimal& v_;
};

class IntegerBinding final : public ValueBinding {
public:
  IntegerBinding(std::function<std::int64_t()> get, std::function<bool(std::int64_t)> set)
      : get_(std::move(get)), set_(std::move(set)) {}

protected:
  bool is_text() const override { return false; }
  Decimal get_number() const override { return Decimal(static_cast<long long>(get_())); }
  bool set_number(const Decimal& v) override {
    Decimal whole = v.round(0);
    if (whole.integer_digits() > 18) return false;
    // The setter has the last word on range: for an unsigned 8-bit variable, 300 passes the digit
    // test and is refused by the setter that bind() made.
    return set_(whole.to_int());
  }
  std::string_view get_text() const override { return {}; }
  void set_text(std::string_view) override {}

private:
  std::function<std::int64_t()> get_;
  std::function<bool(std::int64_t)> set_;
};

// Derives from Binding directly, so it has no number() and its show_whole() goes through the shown
// text. Either function may be empty: without show_ the text is empty, without take_ typed input
// is refused. A picture formats only what is shown; take_ receives the text as typed.
class FunctionBinding final : public Binding {
public:
  FunctionBinding(std::function<std::string()> show, std::function<bool(std::string_view)> take)
      : show_(std::move(show)), take_(std::move(take)) {}
  std::string show(const Picture* picture) const override {
    std::string v = show_ ? show_() : std::string();
    return picture ? picture->format_text(v) : v;
  }
  bool take(std::string_view text, const Picture*) override { return take_ ? take_(text) : false; }

private:
  std::function<std::string()> show_;
  std::function<bool(std::string_view)> take_;
};

}  // namespace

std::shared_ptr<Binding> bind(FieldBase& field) { return std::make_shared<FieldBinding>(field); }
std::shared_ptr<Binding> bind(std::string& variable) {
  return std::make_shared<StringBinding>(variable);
}
std::shared_ptr<Binding> bind(Decimal& variable) {
  return std::make_shared<DecimalBinding>(variable);
}
std::shared_ptr<Binding> bind(std::function<std::string()> show,
                              std::function<bool(std::string_view)> take) {
  return std::make_shared<FunctionBinding>(std::move(show), std::move(take));
}

namespace detail {
// Lets the bind() template in the header serve every integer type through one class that stays
// private here.
std::shared_ptr<Binding> bind_integer(std::function<std::int64_t()> get,
                                      std::function<bool(std::int64_t)> set) {
  return std::make_shared<IntegerBinding>(std::move(get), std::move(set));
}
}  // namespace detail

std::string default_picture(const FieldBase& field) {
  // Such fields are bound as text, so a number picture would not suit them.
  if (field.dim() > 1) return {};
  switch (field.type()) {
    case FieldType::Byte: return "@n3";
    case FieldType::Short: return "@n-7";
    case FieldType::UShort: return "@n6";
    case FieldType::Long: return "@n-14";
    case FieldType::ULong: return "@n13";
    case FieldType::SReal:
    case FieldType::Real: return "@n-15.4";
    case FieldType::Decimal: {
      const int whole = field.size() - field.decimals();
      // Size 7 with 2 decimals has 5 whole digits, 1 thousands point and 1 sign, so 7; the
      // decimals and their separator add 3, giving "@n-10.2". Without whole digits no point is
      // counted.
      int width = whole + (whole > 0 ? (whole - 1) / 3 : 0) + 1;  // digits, points, sign
      if (field.decimals() > 0) width += field.decimals() + 1;
      std::string p = "@n-" + std::to_string(width);
      if (field.decimals() > 0) p += "." + std::to_string(field.decimals());
      return p;
    }
    case FieldType::String:
    case FieldType::CString:
    case FieldType::Memo:
      // A CString's size includes its terminator, so size 21 gives "@s20".
      return "@s" + std::to_string(field.type() == FieldType::CString ? field.size() - 1 : field.size());
    case FieldType::Date: return "@d17";
    case FieldType::Time: return "@t7";
    case FieldType::Blob: return {};
  }
  return {};
}

}  // namespace rt::ui
