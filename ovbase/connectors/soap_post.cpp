/*
 * Turns a SOAP request into an HTTP post and reports one of three outcomes: answered, failed or
 * cancelled. The post takes its charset from the envelope itself and goes through whichever sender
 * is installed at that moment. One entry point sends on the calling thread; the other runs the
 * same steps on the worker of a process window, which fills an answer shared with the caller. The
 * sender is the one piece of process-wide state, and its mutex is held just to copy or swap it,
 * not during a post.
 */
#include "ovbase/connectors/soap_post.h"

#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "ovbase/ovbase.h"
#include "runtime/ui/kit/process_window.h"
#include "runtime/ui/window.h"

namespace ovbase::connectors {

namespace {

std::mutex g_sender_mutex;
SoapSender g_sender;

SoapSender soap_sender() {
  const std::lock_guard lock(g_sender_mutex);
  // The caller gets a copy, so a sender replaced in the middle of a post lives on until that post
  // is done.
  if (g_sender) return g_sender;
  return [](const rt::net::HttpPost& post, const std::atomic<bool>* cancel) { return rt::net::http_post(post, cancel); };
}

// The value of `name="..."` (or with single quotes) in the XML declaration that opens `text`.
std::optional<std::string> declared(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  // A byte-order mark and blanks may stand before it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (text.substr(at, 5) != "<?xml") return std::nullopt;
  const std::size_t end = text.find("?>", at);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view decl = text.substr(at, end - at);
  // A match counts when an equals sign and a quoted value follow; otherwise the search resumes one
  // character further. In a declaration with version='1.0' encoding='ISO-8859-1', asking for
  // encoding gives ISO-8859-1.
  for (std::size_t p = decl.find(name); p != std::string_view::npos; p = decl.find(name, p + 1)) {
    std::size_t q = p + name.size();
    while (q < decl.size() && decl[q] == ' ') ++q;
    if (q >= decl.size() || decl[q] != '=') continue;
    ++q;
    while (q < decl.size() && decl[q] == ' ') ++q;
    if (q >= decl.size() || (decl[q] != '"' && decl[q] != '\'')) continue;
    const char quote = decl[q];
    const std::size_t close = decl.find(quote, q + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(decl.substr(q + 1, close - q - 1));
  }
  return std::nullopt;
}

}  // namespace

std::string soap_content_type(std::string_view envelope) {
  std::string charset = declared(envelope, "encoding").value_or("utf-8");
  // An encoding written as empty quotes passes value_or, which covers just a missing one.
  if (charset.empty()) charset = "utf-8";
  return "text/xml; charset=" + charset;
}

rt::net::HttpPost soap_http_post(const SoapRequest& request) {
  rt::net::HttpPost post{.url = request.url,
                         .body = request.envelope,
                         .content_type = soap_content_type(request.envelope),
                         .headers = {},
                         .connect_timeout = request.connect_timeout,
                         .idle_timeout = request.idle_timeout,
                         .max_reply = request.max_reply,
                         .ca_file = {},
                         .secrets = request.secrets};
  if (!request.soap_action.empty()) post.headers.push_back("SOAPAction: \"" + request.soap_action + "\"");
  return post;
}

namespace {

SoapAnswer answer_of(const rt::net::HttpReply& reply, bool stopped) {
  SoapAnswer a;
  // The stop flag is looked at first, so a reply that still came in after the user stopped is
  // dropped and reported as cancelled.
  if (stopped) {
    a.outcome = SoapAnswer::Outcome::Cancelled;
  } else if (!reply.error.empty()) {
    a.outcome = SoapAnswer::Outcome::Failed;
    a.error = reply.error;
  } else {
    a.outcome = SoapAnswer::Outcome::Answered;
    a.status = reply.status;
    a.retry_after = reply.retry_after;
    a.body = reply.body;
  }
  return a;
}

}  // namespace

SoapAnswer post_soap_here(const SoapRequest& request, const std::atomic<bool>* stop) {
  const rt::net::HttpReply reply = soap_sender()(soap_http_post(request), stop);
  return answer_of(reply, stop != nullptr && stop->load());
}

SoapAnswer post_soap(const SoapRequest& request) {
  namespace ui = rt::ui;
  auto answer = std::make_shared<SoapAnswer>();
  ui::ProcessWindowDecl d{.procedure = request.procedure,
                          .caption = request.caption,
                          .prompt = request.prompt,
                          .prompt_text = request.shown,
                          .start_text = "Verzenden",
                          .again_text = "Opnieuw",
                          .start_at_once = true,
                          .tick = 25,
                          .ceiling = 90,
                          .busy_status = "Wachten op antwoord van de server...",
                          .failed_status = {},
                          .stopped_status = "Afgebroken",
                          .stop_title = {},
                          .stop_question = {},
                          .failure_title = {},
                          .failure_lead = {}};
  // Posted once: what comes back, a failure as well, ends the window; the caller tells it.
  d.prepare = [&request, answer](ui::Window&) {
    // The post and the sender are copied into the work here, so the worker reads neither the
    // caller's request nor the global sender.
    return ui::ProcessWork{.run = [post = soap_http_post(request), send = soap_sender(),
                                   answer](const std::atomic<bool>& stop) {
                             const rt::net::HttpReply reply = send(post, &stop);
                             *answer = answer_of(reply, stop.load());
                             return std::string();
                           },
                           .refusal = {}};
  };
  // A window that ends in another way counts as cancelled, and whatever the worker wrote to the
  // shared answer is left unread.
  if (ui::run_process_window(d, {.settings = Ovbase::settings()}) != ui::Response::Completed)
    return {.outcome = SoapAnswer::Outcome::Cancelled};
  return std::move(*answer);
}

SoapSender set_soap_sender(SoapSender sender) {
  const std::lock_guard lock(g_sender_mutex);
  return std::exchange(g_sender, std::move(sender));
}

}  // namespace ovbase::connectors
