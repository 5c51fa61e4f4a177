// Any bytes as a reply of the B2B ordering portal: the judgement of a posted message and the
// reading of the order fetch's reply never fault, keep the reply only when it is XML (and then
// whole), count the orders within a byte, take texts as whole characters within their fields,
// and come out the same every time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ovbase/connectors/b2b_envelope.h"
#include "ovbase/connectors/b2b_sender.h"
#include "runtime/core/text.h"
#include "runtime/office/xml_message.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void check_text(std::string_view text, std::size_t width, const char* what) {
  OVFUZZ_CHECK(rt::is_valid_utf8(text), std::string(what) + " " + ovfuzz::shown(text));
  OVFUZZ_CHECK(rt::char_count(text) <= width, std::string(what) + " " + ovfuzz::shown(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ovbase::connectors;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool is_xml = rt::office::XmlMessage::parse(bytes).has_value();

  const PortalJudgement j = judge_portal_reply({.status = 200, .body = bytes});
  OVFUZZ_CHECK(j.reply.has_value() == (is_xml && !bytes.empty()), ovfuzz::shown(bytes));
  if (j.reply) OVFUZZ_CHECK(*j.reply == std::string(rt::rtrim(bytes)), ovfuzz::shown(*j.reply));
  OVFUZZ_CHECK(!j.processed || j.reply, ovfuzz::shown(bytes));
  OVFUZZ_CHECK(j.processed == j.error.empty(), j.error);
  const PortalJudgement again = judge_portal_reply({.status = 200, .body = bytes});
  OVFUZZ_CHECK(again.processed == j.processed && again.reply == j.reply, ovfuzz::shown(bytes));

  const auto orders = read_portal_orders(bytes);
  OVFUZZ_CHECK(orders.has_value() == is_xml, ovfuzz::shown(bytes));
  if (orders) {
    OVFUZZ_CHECK(orders->orders >= 0 && orders->orders <= 255, std::to_string(orders->orders));
    check_text(orders->error, 80, "error");
    for (const std::string& a : orders->new_passwords) {
      OVFUZZ_CHECK(!a.empty(), "an empty address");
      check_text(a, 80, "address");
    }
    const auto twice = read_portal_orders(bytes);
    OVFUZZ_CHECK(twice && twice->error == orders->error && twice->orders == orders->orders &&
                     twice->new_passwords == orders->new_passwords,
                 ovfuzz::shown(bytes));
  }

  // The login's password goes only into an empty Password element: text without one stays.
  const std::string filled = with_portal_password(bytes, "p&<");
  if (bytes.find("Password") == std::string::npos) OVFUZZ_CHECK(filled == bytes, ovfuzz::shown(bytes));
  return 0;
}
