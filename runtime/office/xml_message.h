#pragma once
// A web-service reply read whole into memory: the program looks for the elements it knows by
// their local name, whatever prefix (namespace) the service gives them, and takes their text.
// Texts come back as UTF-8 whatever encoding the reply declares (UTF-8, UTF-16 or ISO-8859-1).
//
//   auto reply = rt::office::XmlMessage::parse(body);
//   if (!reply) ...reply.error()...;
//   const rt::office::XmlElement result = reply->first("Resultaat");  // "ns1:Resultaat" too
//   for (const rt::office::XmlElement& field : result.children()) ...field.local_name(), field.text()...

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace rt::office {

class XmlElement {
public:
  XmlElement() = default;
  explicit operator bool() const { return node_ != nullptr; }

  std::string name() const;        // as written: "soap:Body"
  std::string local_name() const;  // without its prefix: "Body"
  // The text directly inside the element (its character data and CDATA, joined).
  std::string text() const;
  // The attributes in order, as written: name and value.
  std::vector<std::pair<std::string, std::string>> attributes() const;
  // The child elements in order.
  std::vector<XmlElement> children() const;
  // The first child element of this local name (any capitals); an empty element when none.
  XmlElement child(std::string_view local) const;
  // The first element of this local name (any capitals) below this one, depth first.
  XmlElement first(std::string_view local) const;

private:
  friend class XmlMessage;
  XmlElement(std::shared_ptr<const void> keep, pugi::xml_node_struct* node) : keep_(std::move(keep)), node_(node) {}
  std::shared_ptr<const void> keep_;  // the document the element lives in
  pugi::xml_node_struct* node_ = nullptr;
};

class XmlMessage {
public:
  // nullopt when the text is no well-formed XML; last_error() then says why, in Dutch.
  static std::optional<XmlMessage> parse(std::string_view text);
  static std::string last_error();

  XmlElement root() const { return root_; }
  // The first element of this local name in the whole document, the root included.
  XmlElement first(std::string_view local) const;

private:
  XmlElement root_;
};

// Whether two element names are the same but for their capitals.
bool same_xml_name(std::string_view a, std::string_view b);

}  // namespace rt::office
