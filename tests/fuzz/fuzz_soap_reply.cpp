// The web shop's reading of a reply, over any bytes and status: every reply comes to one result.
// A busy status waits; an empty reply is none; a reply is taken only when it is XML whose first
// ResultOK (any prefix) says "T", and is kept only when it is XML; all else is "not processed".
// The values read from a reply are at most the length asked, whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ovbase/connectors/web_sender.h"
#include "runtime/core/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using ovbase::connectors::SendResult;

constexpr long statuses[] = {200, 200, 200, 500, 429, 503, 404, 202};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ovfuzz::Fields input(data, size);
  const std::string body = input.text(0);
  const long status = statuses[input.number(1) % (sizeof statuses / sizeof statuses[0])];
  const std::string what = "status " + std::to_string(status) + ", reply " + ovfuzz::shown(body);

  const SendResult r = ovbase::connectors::web_reply_result(status, 7, body);
  if (status == 429 || status == 503) {
    OVFUZZ_CHECK(r.kind == SendResult::Kind::Busy && r.retry_after == 7 && !r.store_reply, what);
    return 0;
  }
  OVFUZZ_CHECK(r.kind == SendResult::Kind::Sent || r.kind == SendResult::Kind::Failed, what);
  if (body.empty()) {
    OVFUZZ_CHECK(r.kind == SendResult::Kind::Failed && r.error == "Geen bericht ontvangen van de webserver.", what);
    return 0;
  }
  const std::optional<std::string> ok = ovbase::connectors::web_reply_value(body, "ResultOK");
  OVFUZZ_CHECK(!ok || rt::char_count(*ok) <= 20, what + ": ResultOK read as " + ovfuzz::shown(*ok));
  if (r.kind == SendResult::Kind::Sent) {
    OVFUZZ_CHECK(ok && *ok == "T" && r.error.empty(), what);
  } else {
    OVFUZZ_CHECK(r.error == "SOAP bericht is niet verwerkt.", what + ": " + r.error);
    OVFUZZ_CHECK(!ok || *ok != "T", what + ": a confirmed reply was refused");
  }
  // Kept whole (but for trailing blanks) when it is XML, else not at all.
  OVFUZZ_CHECK(r.store_reply ? r.reply == std::string(rt::rtrim(body)) : r.reply.empty(), what);
  OVFUZZ_CHECK(r.kind != SendResult::Kind::Sent || r.store_reply, what);
  return 0;
}
