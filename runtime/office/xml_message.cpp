/*
 * Parses an XML message and hands out its elements as light handles. XmlMessage::parse builds the
 * pugixml document, and each XmlElement pairs a node pointer with a shared hold on that document,
 * passed on to the elements found from it. Lookups ignore case and namespace prefix. An empty
 * element answers with empty results, so lookups can be chained unchecked.
 */
#include "runtime/office/xml_message.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

namespace rt::office {

namespace {

// One per thread, so parallel parses do not mix messages. A successful parse leaves it as it was;
// read it after a failed one.
thread_local std::string last_parse_error;

std::string_view local_of(const char* name) {
  const std::string_view n(name);
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Depth first in document order: a child is tested before its descendants, and those before its
// next sibling. `from` itself is not tested.
pugi::xml_node find_first(pugi::xml_node from, std::string_view local) {
  for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (same_xml_name(local_of(c.name()), local)) return c;
    if (pugi::xml_node below = find_first(c, local)) return below;
  }
  return {};
}

}  // namespace

bool same_xml_name(std::string_view a, std::string_view b) {
  // The sizes must match first, as std::equal reads as many characters of b as a has. tolower
  // needs the unsigned cast for bytes above 127.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string XmlElement::name() const { return node_ ? pugi::xml_node(node_).name() : std::string(); }

std::string XmlElement::local_name() const {
  return node_ ? std::string(local_of(pugi::xml_node(node_).name())) : std::string();
}

std::string XmlElement::text() const {
  std::string out;
  if (!node_) return out;
  // Direct text only: x, a child element holding y, then z gives "xz".
  for (pugi::xml_node c = pugi::xml_node(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

std::vector<std::pair<std::string, std::string>> XmlElement::attributes() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (!node_) return out;
  for (pugi::xml_attribute a = pugi::xml_node(node_).first_attribute(); a; a = a.next_attribute())
    out.emplace_back(a.name(), a.value());
  return out;
}

std::vector<XmlElement> XmlElement::children() const {
  std::vector<XmlElement> out;
  if (!node_) return out;
  for (pugi::xml_node c = pugi::xml_node(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out.push_back(XmlElement(keep_, c.internal_object()));
  return out;
}

XmlElement XmlElement::child(std::string_view local) const {
  if (!node_) return {};
  for (pugi::xml_node c = pugi::xml_node(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && same_xml_name(local_of(c.name()), local))
      return XmlElement(keep_, c.internal_object());
  return {};
}

XmlElement XmlElement::first(std::string_view local) const {
  if (!node_) return {};
  const pugi::xml_node found = find_first(pugi::xml_node(node_), local);
  return found ? XmlElement(keep_, found.internal_object()) : XmlElement();
}

std::optional<XmlMessage> XmlMessage::parse(std::string_view text) {
  auto doc = std::make_shared<pugi::xml_document>();
  // Whitespace is kept where it is an element's sole content and dropped between elements. The
  // buffer is copied, so `text` need not outlive the call.
  const pugi::xml_parse_result r =
      doc->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
  if (!r) {
    last_parse_error = "Het antwoord is geen geldig XML-bericht (fout bij teken " + std::to_string(r.offset + 1) + ").";
    return std::nullopt;
  }
  const pugi::xml_node root = doc->document_element();
  if (!root) {
    last_parse_error = "Het antwoord bevat geen XML-element.";
    return std::nullopt;
  }
  XmlMessage m;
  // Shares the document's reference count, so an element stays valid after the message is gone.
  m.root_ = XmlElement(std::shared_ptr<const void>(doc, doc.get()), root.internal_object());
  return m;
}

std::string XmlMessage::last_error() { return last_parse_error; }

XmlElement XmlMessage::first(std::string_view local) const {
  if (!root_) return {};
  // The root is tested here because the search below it starts at its children.
  if (same_xml_name(root_.local_name(), local)) return root_;
  return root_.first(local);
}

}  // namespace rt::office
