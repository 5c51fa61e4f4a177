// CheckBTWnummer: the checkVat question to the EU's VAT-number service and its window. The
// request is written and the answer read with libxml2; the answer's elements are found by
// their namespace, so whatever prefix the service gives them, and a fault, a broken reply or
// no reply at all shows the failure text.

#include "ovbase/connectors/btw_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "ovbase/dictionary/globals_settings.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/net/http.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovbase {

namespace {

namespace ui = rt::ui;
using ui::Next;

constexpr const char* soap_namespace = "http://schemas.xmlsoap.org/soap/envelope/";
// Far more than any answer of the service; a reply beyond it is not one.
constexpr std::size_t reply_limit = 64 * 1024;

const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// libxml2 asks to be set up once before threads use it.
void xml_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// What the service's answers and the settings file may pad a value with.
constexpr std::string_view blanks = " \t\r\n";

// The first element in document order with this local name in the service's namespace.
xmlNode* first_element(xmlNode* node, const char* name) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (node->ns != nullptr && xmlStrcmp(node->name, x(name)) == 0 &&
        xmlStrcmp(node->ns->href, x(std::string(vies_types_namespace).c_str())) == 0)
      return node;
    if (xmlNode* found = first_element(node->children, name)) return found;
  }
  return nullptr;
}

std::string text_of(xmlNode* node) {
  if (node == nullptr) return {};
  xmlChar* content = xmlNodeGetContent(node);
  std::string s = content != nullptr ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return s;
}

// ------------------------------------------------------------------------------------------
// The window

class VatCheckWindow final : public ui::WindowManager {
public:
  VatCheckWindow(ui::Window& w, std::string request, VatCheckSettings settings)
      : WindowManager(w, "CheckBTWnummer"),
        request_(std::move(request)),
        settings_(std::move(settings)),
        status_(w.id_of("?Status")),
        name_(w.id_of("?Naam")),
        address_(w.id_of("?Adres")),
        failed_(w.id_of("?Mislukt")) {
    set_cancel_control(w.id_of("?Sluiten"));
  }

  bool init() override {
    if (!WindowManager::init()) return false;
    window().set_busy(true);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    asking_ = std::async(std::launch::async, [post = rt::net::HttpPost{.url = settings_.address,
                                                                         .body = request_,
                                                                         .content_type = "text/xml; charset=utf-8",
                                                                         .connect_timeout = settings_.connect_timeout,
                                                                         .idle_timeout = settings_.idle_timeout,
                                                                         .max_reply = reply_limit},
                                               cancel = cancel_, wake = window().ref()] {
      rt::net::HttpReply reply = rt::net::http_post(post, cancel.get());
      wake.post({.kind = ui::EventKind::Timer});
      return reply;
    });
    return true;
  }

  void kill() override {
    if (asking_.valid()) {
      *cancel_ = true;
      asking_.wait();
    }
    WindowManager::kill();
  }

  Next take_window_event(const ui::Event& e) override {
    // Only the worker posts this, as its last step: the answer is a moment away, if the
    // future does not hold it yet.
    if (e.kind == ui::EventKind::Timer && asking_.valid()) {
      show(asking_.get());
      return Next::Handled;
    }
    return WindowManager::take_window_event(e);
  }

private:
  void show(const rt::net::HttpReply& reply) {
    // Only an answer of the service counts; a fault comes with an error status.
    const VatAnswer a = reply.error.empty() && reply.status >= 200 && reply.status < 300
                            ? read_vat_answer(reply.body)
                            : VatAnswer{};
    ui::Window& w = window();
    w.set_busy(false);
    if (a.outcome == VatAnswer::Outcome::Failed) {
      w.unhide(failed_);
      return;
    }
    w.set_text(status_, a.outcome == VatAnswer::Outcome::Valid ? "Geldig" : "Ongeldig");
    w.set_text(name_, a.name);
    w.set_text(address_, a.address);
  }

  std::string request_;
  VatCheckSettings settings_;
  ui::ControlId status_, name_, address_, failed_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::future<rt::net::HttpReply> asking_;
};

std::chrono::milliseconds hundredths(const std::string& text, std::chrono::milliseconds otherwise) {
  const std::string t = rt::stripped(text, blanks);
  long n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  constexpr long a_day = 24L * 60 * 60 * 100;
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || n <= 0 || n > a_day) return otherwise;
  return std::chrono::milliseconds(n * 10);
}

}  // namespace

VatCheckSettings vat_check_settings() {
  VatCheckSettings s;
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return s;
  const rt::IniFile ini(file);
  if (std::string address = rt::stripped(ini.get("AppSet", "VIESadres"), blanks); !address.empty()) s.address = std::move(address);
  s.idle_timeout = hundredths(ini.get("AppSet", "VIESwachttijd"), s.idle_timeout);
  return s;
}

std::string vat_check_request(std::string_view country, std::string_view number) {
  xml_init_once();
  Doc doc(xmlNewDoc(x("1.0")));
  xmlNode* envelope = xmlNewNode(nullptr, x("Envelope"));
  xmlDocSetRootElement(doc.get(), envelope);
  xmlNs* soap = xmlNewNs(envelope, x(soap_namespace), x("soap"));
  xmlNs* urn = xmlNewNs(envelope, x(std::string(vies_types_namespace).c_str()), x("urn"));
  xmlSetNs(envelope, soap);
  xmlNode* body = xmlNewChild(envelope, soap, x("Body"), nullptr);
  xmlNode* check = xmlNewChild(body, urn, x("checkVat"), nullptr);
  // xmlNewTextChild escapes what the text holds.
  xmlNewTextChild(check, urn, x("countryCode"), x(std::string(country).c_str()));
  xmlNewTextChild(check, urn, x("vatNumber"), x(std::string(number).c_str()));
  xmlChar* out = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc.get(), &out, &size, "UTF-8");
  std::string text(reinterpret_cast<const char*>(out), static_cast<std::size_t>(size));
  xmlFree(out);
  // What is posted ends with the envelope: the writer's final line end is not part of it.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

VatAnswer read_vat_answer(std::string_view reply) {
  VatAnswer a;
  if (reply.empty()) return a;
  xml_init_once();
  // Never a fetch from the network for what the reply names (its DTD, an entity).
  Doc doc(xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) return a;
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* valid = first_element(root, "valid");
  if (valid == nullptr) return a;
  // xsd:boolean: "true" or "1", blanks around it collapsed.
  const std::string v = rt::stripped(text_of(valid), blanks);
  a.outcome = v == "true" || v == "1" ? VatAnswer::Outcome::Valid : VatAnswer::Outcome::Invalid;
  a.name = rt::fit_string(text_of(first_element(root, "name")), 50);
  a.address = rt::fit_string(text_of(first_element(root, "address")), 254);
  return a;
}

}  // namespace ovbase

void CheckBTWnummer(std::string_view country, std::string_view number) {
  namespace ui = rt::ui;
  const std::string shown = rt::fit_string(std::string(country) + std::string(number), 20);
  ui::WindowSpec spec{.caption = "BTW nummer controle (VIES)"};
  spec.controls = {
      ui::row({ui::prompt("BTW nummer:"), ui::string("?BTWnummer", shown).width(120)}),
      ui::row({ui::prompt("Status:"), ui::string("?Status", "").width(60)}),
      ui::row({ui::prompt("Naam:"), ui::string("?Naam", "").width(200)}),
      ui::row({ui::prompt("Adres:"), ui::string("?Adres", "").width(200).lines(3)}),
      ui::string("?Mislukt", std::string(ovbase::vat_check_failed_text)).hidden(),
      ui::row({ui::button("?Sluiten", "Sluiten").default_button()}),
  };
  ui::Window w(std::move(spec));
  ovbase::VatCheckWindow m(w, ovbase::vat_check_request(country, number), ovbase::vat_check_settings());
  m.run();
}
