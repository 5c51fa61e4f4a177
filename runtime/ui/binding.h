#pragma once
// Bindings join a control to the variable or record field it shows: the screen text is made
// from the value through the control's picture, and typed text is read back through it. Only
// the thread that runs the window touches a binding, and so the value behind it.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/core/decimal.h"
#include "runtime/core/picture.h"

namespace rt {
class FieldBase;
}

namespace rt::ui {

class Binding {
public:
  virtual ~Binding();
  // The value as the control shows it; without a picture, its plain form ("1", "12.5", the
  // text), which is what check boxes, options and drop lists compare with their values.
  virtual std::string show(const Picture* picture) const = 0;
  // The same into `out`, which keeps its room: a list's cells take the texts of page after page.
  virtual void show_to(std::string& out, const Picture* picture) const { out = show(picture); }
  // Reads typed text into the value. False, and the value unchanged, when the picture cannot
  // read the text.
  virtual bool take(std::string_view text, const Picture* picture) = 0;
  // The record field behind the binding, if it is one.
  virtual FieldBase* field() const { return nullptr; }
  // The plain form's leading whole number (an icon column's icon), 0 when it starts with none.
  virtual std::int64_t show_whole() const;
  // The value as a number, where the binding holds one rather than a text: kept as it is, it
  // shows later through a picture as show() showed it then.
  virtual std::optional<Decimal> number() const;
};

// A number or a text behind a binding: how the plain conversions go.
class ValueBinding : public Binding {
public:
  std::string show(const Picture* picture) const final;
  void show_to(std::string& out, const Picture* picture) const final;
  // A number without making its text: every row of a list with icons asks.
  std::int64_t show_whole() const final;
  bool take(std::string_view text, const Picture* picture) final;
  std::optional<Decimal> number() const final;

protected:
  virtual bool is_text() const = 0;
  virtual Decimal get_number() const = 0;
  // False when the variable cannot hold the value (an integer out of its type's range).
  virtual bool set_number(const Decimal& v) = 0;
  // The text as the variable holds it, read before the variable changes.
  virtual std::string_view get_text() const = 0;
  virtual void set_text(std::string_view v) = 0;
};

std::shared_ptr<Binding> bind(FieldBase& field);
std::shared_ptr<Binding> bind(std::string& variable);
std::shared_ptr<Binding> bind(Decimal& variable);
std::shared_ptr<Binding> bind(std::function<std::string()> show,
                              std::function<bool(std::string_view)> take);

namespace detail {
std::shared_ptr<Binding> bind_integer(std::function<std::int64_t()> get,
                                      std::function<bool(std::int64_t)> set);
}

// Integer variables (BYTE, SHORT, LONG locals, day and time numbers): a date or time picture
// shows and reads the number as a date or a time.
template <std::integral T>
std::shared_ptr<Binding> bind(T& variable) {
  return detail::bind_integer([&variable] { return static_cast<std::int64_t>(variable); },
                              [&variable](std::int64_t v) {
                                if constexpr (std::is_same_v<T, bool>) {
                                  if (v != 0 && v != 1) return false;
                                } else if (!std::in_range<T>(v)) {
                                  return false;
                                }
                                variable = static_cast<T>(v);
                                return true;
                              });
}

// The picture an entry of `field` gets when the window names none: the field's own width,
// Dutch dates (dd-mm-yyyy) and 24-hour times.
std::string default_picture(const FieldBase& field);

}  // namespace rt::ui
