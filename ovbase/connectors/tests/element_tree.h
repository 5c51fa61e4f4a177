#pragma once
// An XML message as the tests compare it with a tree written out by hand: every element as
// "path = text" in document order, attributes as "path@name = value", texts in UTF-8 whatever
// the message's encoding. The layout of the text (line breaks, indentation, how an empty
// element is written) does not show.

#include <string>
#include <vector>

#include "runtime/office/xml_message.h"

namespace ovbase::connectors::testing {

inline std::vector<std::string> element_tree(const std::string& text) {
  std::vector<std::string> out;
  const auto m = rt::office::XmlMessage::parse(text);
  if (!m) return {"geen XML: " + rt::office::XmlMessage::last_error()};
  const auto walk = [&](auto&& self, const rt::office::XmlElement& e, const std::string& above) -> void {
    const std::string path = above.empty() ? e.name() : above + "/" + e.name();
    for (const auto& [name, value] : e.attributes()) out.push_back(path + "@" + name + " = " + value);
    const std::vector<rt::office::XmlElement> children = e.children();
    if (children.empty()) out.push_back(path + " = " + e.text());
    for (const auto& c : children) self(self, c, path);
  };
  walk(walk, m->root(), "");
  return out;
}

}  // namespace ovbase::connectors::testing
