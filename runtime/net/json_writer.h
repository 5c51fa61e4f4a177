#pragma once
// A small JSON writer for request bodies whose members must stand in a given order, a name
// repeated where a service wants it twice (a general JSON library keeps one member per name).
// Texts are taken as UTF-8 and written with JSON's escapes; the result has no blanks.
//
//   rt::net::JsonWriter w;
//   w.open_object();
//   w.text("username", user).number("weight", "12").open_object("Addresses") ... .close();
//   w.close();
//   std::string body = w.str();

#include <string>
#include <string_view>
#include <vector>

namespace rt::net {

class JsonWriter {
public:
  // An object or array: unnamed at the top or inside an array, named inside an object.
  JsonWriter& open_object(std::string_view name = {});
  JsonWriter& open_array(std::string_view name = {});
  JsonWriter& close();
  // Members (inside an array the name is left out).
  JsonWriter& text(std::string_view name, std::string_view value);
  // A number as its decimal text ("12", "2.73"); a text that is no JSON number is written as 0.
  JsonWriter& number(std::string_view name, std::string_view value);
  JsonWriter& boolean(std::string_view name, bool value);

  // What was written; complete once every object and array is closed.
  const std::string& str() const { return out_; }

  // `value` in quotes with JSON's escapes.
  static std::string quoted(std::string_view value);

private:
  void begin(std::string_view name);

  std::string out_;
  struct Level {
    bool array = false;
    bool empty = true;
  };
  std::vector<Level> levels_;
};

}  // namespace rt::net
