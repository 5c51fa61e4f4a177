// Any bytes as a page of the WooCommerce shop's orders: either refused with one Dutch reason
// and no order, or orders each with a positive id, texts within their fields, and a document
// that is well-formed XML holding exactly the order's lines and tax lines; the same every time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ovbase/connectors/wc_sender.h"
#include "runtime/core/text.h"
#include "runtime/office/xml_message.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ovbase::connectors;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto orders = wc_read_orders(bytes, &why);
  if (!orders) {
    OVFUZZ_CHECK(!why.empty() && rt::is_valid_utf8(why), ovfuzz::shown(why));
    return 0;
  }
  std::string again_why;
  const auto again = wc_read_orders(bytes, &again_why);
  OVFUZZ_CHECK(again && again->size() == orders->size(), "a second read differs");
  for (std::size_t i = 0; i < orders->size(); ++i) {
    const WcOrder& o = (*orders)[i];
    OVFUZZ_CHECK(o.id > 0, std::to_string(o.id));
    const std::string name = wc_order_name(o);
    OVFUZZ_CHECK(rt::is_valid_utf8(name) && rt::char_count(name) <= 40, ovfuzz::shown(name));
    const std::string document = wc_order_document(o);
    OVFUZZ_CHECK(document == wc_order_document((*again)[i]), "a second document differs");
    const auto xml = rt::office::XmlMessage::parse(document);
    OVFUZZ_CHECK(xml.has_value(), rt::office::XmlMessage::last_error() + " " + ovfuzz::shown(document));
    const rt::office::XmlElement root = xml->first("Order");
    OVFUZZ_CHECK(static_cast<bool>(root), ovfuzz::shown(document));
    std::size_t lines = 0, taxes = 0;
    for (const rt::office::XmlElement& e : root.children()) {
      if (e.local_name() == "Detail") ++lines;
      if (e.local_name() == "Btw") ++taxes;
    }
    OVFUZZ_CHECK(lines == o.lines.size() && taxes == o.taxes.size(), ovfuzz::shown(document));
    OVFUZZ_CHECK(root.child("Header").child("ID").text() == std::to_string(o.id), ovfuzz::shown(document));
  }
  return 0;
}
