/*
 * Reaches the payment-request service by name, with texts as arguments, and takes the link from
 * the TIKKIE row that the service left behind. Each function first deals with the case that there
 * is nothing to ask, and gives an empty result then. Links leave here only through web_link.
 */
#include "ovbase/connectors/payment_request.h"

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovbase {

namespace {

constexpr std::string_view payment_service = "TIKKIEBETAALVERZOEK";

std::string without_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Only a web address is a payment link: a document never hands a reader's PDF program anything
// else to open.
std::string web_link(std::string_view url) {
  std::string link = without_blanks(url);
  const std::string lower = rt::lower(link);
  return lower.starts_with("https://") || lower.starts_with("http://") ? link : std::string();
}

}  // namespace

bool payment_requests_available() { return has_procedure(payment_service); }

PaymentLink request_payment(const PaymentRequest& request) {
  TIK.clear();
  if (!payment_requests_available()) return {};
  // The empty first argument is the token: it makes the service create a request instead of
  // querying one. An expiry of 0 is left off the end.
  std::vector<std::string> arguments{"", request.kind, request.document, request.currency, request.amount.to_string()};
  if (request.expiry != 0) arguments.push_back(std::to_string(request.expiry));
  const rt::ui::Result made = call_procedure(payment_service, arguments);
  PaymentLink link;
  if (made) link.token = without_blanks(made.as_text());
  if (link.token.empty()) return {};
  const rt::OpenGuard use(*Access::TIKKIE, {.report = false, .keep_position = false});
  TIK.clear();
  TIK.PAYMENTREQUESTTOKEN = link.token;
  // When the row cannot be read the token is still returned, with an empty link.
  if (use && Access::TIKKIE->try_fetch(TIK.TokenKey) == rt::data::Status::Ok) link.url = web_link(TIK.URL.get_text());
  else TIK.clear();
  return link;
}

bool query_payment_request(std::string_view token) {
  const std::string asked = without_blanks(token);
  if (asked.empty() || !payment_requests_available()) return false;
  const rt::ui::Result answer = call_procedure(payment_service, {asked});
  return answer && !without_blanks(answer.as_text()).empty();
}

std::string reminder_payment_link(std::int32_t reminder) {
  TIK.clear();
  if (reminder == 0) return {};
  const rt::OpenGuard use(*Access::TIKKIE, {.report = false, .keep_position = false});
  if (!use) return {};
  TIK.AANMANING = reminder;
  Access::TIKKIE->set_from(TIK.AanmaningKey);
  // The first row from this key on may belong to a later reminder: asked for 7, the read can give
  // 9, hence the comparison.
  if (Access::TIKKIE->try_next() == rt::data::Status::Ok && TIK.AANMANING.value() == reminder) return web_link(TIK.URL.get_text());
  TIK.clear();
  return {};
}

}  // namespace ovbase
