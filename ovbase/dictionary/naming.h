#pragma once
// How a table's definition names its file: a fixed name, or whatever a file-name variable
// holds at the moment the table is opened.

#include <functional>
#include <string>

#include "runtime/core/shared_value.h"

namespace ovbase {

inline std::function<std::string()> fixed_name(const char* name) {
  return [name] { return std::string(name); };
}
inline std::function<std::string()> named_by(const rt::SharedValue<std::string>& variable) {
  return [&variable] { return variable.get(); };
}

}  // namespace ovbase
