// UpdateArtikelWizard: a new article in three pages (identification, purchase and stock,
// sales prices). "OK" stores the article and, where prices were given, its sales price row and
// the supplier's purchase price row in one transaction: a price row that cannot be stored
// keeps nothing, and the wizard stays open with what was typed. A stock article with a
// supplier gets its warehouse price from the purchase price (artikel_wizard_prijs.h).

#include "ovpick/artikel_wizard.h"

#include <memory>
#include <string>
#include <string_view>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/article_codes.h"
#include "ovlogic/checks.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/artikel_wizard_prijs.h"
#include "ovpick/ovpick.h"
#include "runtime/core/date.h"
#include "runtime/core/errors.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovpick {

namespace {

using Kind = rt::ui::FormField::Kind;
using rt::ui::passed;
using rt::ui::refuse;
using rt::ui::Verdict;

constexpr std::string_view procedure = ovlogic::procedures::UpdateArtikelWizard;
constexpr std::size_t message_size = 80;  // what the page checks keep of a text


// What the wizard keeps beside the buffers while it runs.
struct Locals {
  rt::ui::Window* window = nullptr;
  bool view = false;

  void select(std::string_view name) const {
    if (window == nullptr) return;
    if (const rt::ui::ControlId id = window->find(name)) window->select(id);
  }
};

// Reads the row whose key `set` primes into the table's buffer; a table without that row
// leaves the buffer cleared.
template <class Set>
bool fetch_row(rt::FileManager* file, const rt::Key& key, Set set) {
  // The buffer is cleared before set runs, so no key part keeps a value from an earlier row; the
  // key values must therefore come from elsewhere than this buffer. A file that cannot be opened
  // ends like a missing row, with false and a blank buffer. A null manager returns false with the
  // buffer untouched.
  if (file == nullptr) return false;
  const rt::OpenGuard open(*file, {.report = false});
  file->buffer().clear();
  set();
  if (open && file->try_fetch(key) == rt::data::Status::Ok) return true;
  file->buffer().clear();
  return false;
}

// The RELATIE buffer holds the article's supplier, or nothing when it has none or the number
// names no relation: what the name and currency beside the entries show, and what the checks
// and the save read.
bool fetch_supplier() {
  // The buffer serves as its own cache: when REL already holds the article's number with a name,
  // nothing is read. That matters because both display functions below call this for each text
  // they give. A row with a blank name is read again, since a number alone does not prove that a
  // row was fetched.
  const std::int64_t number = ART.LEVERANCIER;
  if (number == 0) {
    REL.clear();
    return false;
  }
  if (REL.NUMMER == number && !REL.NAAM.is_blank()) return true;
  return fetch_row(Access::RELATIE, REL.NummerKey, [number] { REL.NUMMER = number; });
}

std::string shown_supplier_name() {
  fetch_supplier();
  return rt::rtrimmed(REL.NAAM.get_text());
}

std::string shown_supplier_currency() {
  fetch_supplier();
  return rt::rtrimmed(REL.VALUTA.get_text());
}

// Trailing blanks and letter case do not count: "EUR " and "eur" are the same code.
bool same_code(std::string_view a, std::string_view b) {
  return rt::compare_nocase(rt::rtrim(a), rt::rtrim(b)) == 0;
}

// ------------------------------------------------------------------------------------------
// Page checks

Verdict check_identification() {
  // The checks run in the order code, group, description, and the first that fails names its
  // control, so the user sees one fault at a time. A text of 80 characters passes uncut; one of 81
  // is fitted to 80.
  std::string message = ovlogic::article_code_fault(true);
  if (message.size() > message_size) message = rt::fit_string(message, static_cast<int>(message_size));
  if (!message.empty()) return refuse("?ART:CODE", message);
  const std::int64_t group = ART.GROEP;
  // Group 0 is refused without a read. Otherwise the row must exist and be of kind A, the
  // condition the drop list filters on, so a number the list would not offer is refused too.
  if (group == 0 || !fetch_row(Access::GROEP, GRP.NummerKey, [group] { GRP.NUMMER = group; }) ||
      rt::rtrimmed(GRP.SOORT.get_text()) != "A")
    return refuse("?ART:GROEP", "U heeft geen óf een ongeldige artikelgroep opgegeven.");
  if (ART.OMSCHRIJVING.is_blank()) return refuse("?ART:OMSCHRIJVING", "U bent verplicht een artikelomschrijving op te geven.");
  return passed();
}

Verdict check_purchase() {
  // A purchase price needs a supplier because store_prices writes the supplier's number into the
  // price row. An article with neither passes both tests.
  if (!PRI.PRIJS.is_blank() && ART.LEVERANCIER == 0)
    return refuse("?ART:LEVERANCIER", "U bent verplicht een leverancier op te geven.");
  if (ART.LEVERANCIER != 0 && (!fetch_supplier() || rt::rtrimmed(REL.SOORT.get_text()) != "C"))
    return refuse("?ART:LEVERANCIER", "U heeft geen óf een ongeldige leverancier opgegeven.");
  return passed();
}

// ------------------------------------------------------------------------------------------
// Field events

void on_accepted(const rt::FieldBase& field) {
  // What is reset here belongs to controls that control_states disables. Without the reset, a
  // minimum stock of 5 typed before the stock tick was removed would be stored, though the user
  // could no longer reach it.
  if (&field == &ART.OMSCHRIJVINGUITGEBREID) {
    if (ART.OMSCHRIJVINGUITGEBREID.is_blank()) ART.OMSCHRIJVINGUITGEBREIDFACTUUR = 0;
  } else if (&field == &ART.VOORRAAD) {
    if (ART.VOORRAAD == 0) {
      ART.MINIMUMVOORRAAD = 0;
      ART.MAXIMUMVOORRAAD = 0;
    }
  }
}

// Keeps the promotion dates in step with the promotion price; no price clears both. With a price
// and no dates, on day 1000 the start becomes 1000 and the end 1001, and the focus goes to the
// start. With start 1000 and end 990 only the end changes, to 1001, and gets the focus. An end
// equal to the start is left alone.
void promotion_accepted(const Locals& l) {
  if (PRV.ACTIEPRIJS.is_blank()) {
    PRV.ACTIEDATUMIN = 0;
    PRV.ACTIEDATUMUIT = 0;
    return;
  }
  // The focus goes to the first date the wizard filled in, for the user to look at.
  std::string_view focus;
  if (PRV.ACTIEDATUMIN == 0) {
    PRV.ACTIEDATUMIN = rt::today();
    focus = "?PRV:ACTIEDATUMIN";
  }
  // An empty end date is 0, so this one test covers both a missing and a too early end. It has to
  // follow the start's default, because it compares with the start as just filled in.
  if (PRV.ACTIEDATUMUIT < PRV.ACTIEDATUMIN) {
    PRV.ACTIEDATUMUIT = PRV.ACTIEDATUMIN + 1;
    if (focus.empty()) focus = "?PRV:ACTIEDATUMUIT";
  }
  if (!focus.empty()) l.select(focus);
}

// Worked out from the buffers at each call. The names must match those of the form's controls,
// which for the PRV dates are given in artikel_wizard.
std::vector<std::pair<std::string, rt::ui::ControlState>> control_states() {
  const rt::ui::ControlState off{.disabled = true};
  const rt::ui::ControlState on{};
  const bool stock = ART.VOORRAAD != 0;
  const bool promotion = !PRV.ACTIEPRIJS.is_blank();
  std::vector<std::pair<std::string, rt::ui::ControlState>> states = {
      {"?ART:OMSCHRIJVINGUITGEBREIDFACTUUR", ART.OMSCHRIJVINGUITGEBREID.is_blank() ? off : on},
      {"?ART:MINIMUMVOORRAAD", stock ? on : off},
      {"?ART:MAXIMUMVOORRAAD", stock ? on : off},
      {"?PRV:ACTIEDATUMIN", promotion ? on : off},
      {"?PRV:ACTIEDATUMUIT", promotion ? on : off},
  };
  return states;
}

// ------------------------------------------------------------------------------------------
// Saving

// The purchase currency and, for a stock article with a supplier, the warehouse price. A
// currency the store does not know, or one without a rate, is refused before anything is
// written, and so is a warehouse price too large for its field.
Verdict before_store() {
  // The steps below take the currency and discount from REL, so it must hold this article's
  // supplier. Without a supplier REL is blank, and the currency falls back to the administration's
  // own.
  fetch_supplier();
  const std::string admin_currency = GLO::ADMINVALUTA.get();
  PRI.VALUTA = REL.VALUTA.is_blank() ? admin_currency : rt::rtrimmed(REL.VALUTA.get_text());
  const std::string currency = rt::rtrimmed(PRI.VALUTA.get_text());
  // Anything but a stock article with a supplier gets warehouse price 0. This also removes a price
  // left by an earlier save that failed, when the user has since taken the stock tick away.
  const bool derived = ART.VOORRAAD == 1 && ART.LEVERANCIER != 0;
  if (!derived) ART.MAGAZIJNPRIJS = 0;
  if (PRI.PRIJS.is_blank() && !derived) return passed();

  const bool known = fetch_row(Access::VALUTA, VAL.CodeKey, [&currency] { VAL.CODE = currency; });
  const bool foreign = !same_code(currency, admin_currency);
  // These refusals apply only when a purchase price was given, as only then is a purchase row
  // written in that currency. The administration's own currency must exist too but needs no rate:
  // if that is EUR, EUR without a rate passes and USD without one is refused.
  if (!PRI.PRIJS.is_blank()) {
    if (!known)
      return refuse("?ART:LEVERANCIER", "De valuta " + currency + " van de leverancier is niet vastgelegd.");
    if (foreign && VAL.KOERS.is_blank())
      return refuse("?ART:LEVERANCIER", "De valuta " + currency + " van de leverancier heeft geen koers.");
  }
  if (!derived) return passed();

  const std::int64_t supplier = ART.LEVERANCIER;
  const std::int64_t group = ART.GROEP;
  // Looks for an agreement on exactly this supplier and article group. Without one,
  // terms.agreement keeps its default; the supplier's general discount is handed over in both
  // cases.
  const bool agreement = fetch_row(Access::PRIJSAFSPRAAK, PRA.RelatieKey, [supplier, group] {
    PRA.RELATIE = supplier;
    PRA.GROEP = group;
  });
  WarehouseTerms terms{.purchase = PRI.PRIJS.value(),
                       .supplier_discount = REL.KORTING.value(),
                       .foreign = foreign,
                       .rate = VAL.KOERS.value(),
                       .step = VAL.AFRONDING.value()};
  if (agreement) terms.agreement = PRA.KORTING.value();
  // No value means that the result does not fit the field. The refusal comes before MAGAZIJNPRIJS
  // is assigned and points at the purchase price, the entry the user can lower.
  const std::optional<rt::Decimal> price = warehouse_price(terms);
  if (!price)
    return refuse("?PRI:PRIJS", "De magazijnprijs die uit deze inkoopprijs volgt is groter dan 9.999.999,99.");
  ART.MAGAZIJNPRIJS = *price;
  return passed();
}

void price_not_stored(std::string_view text) {
  ovlogic::tell({.title = "Fout",
                 .text = std::string(text),
                 .icon = rt::MessageIcon::Information});
}

// After the article, inside its transaction: the price rows that were given.
bool store_prices() {
  // The commit at the end is the only way to true: each early return leaves this transaction
  // uncommitted. A commit that fails answers false as well, without a message from here.
  rt::Transaction tx({Access::PRIJSVERKOOP, Access::PRIJSINKOOP});
  if (tx.status() != rt::data::Status::Ok) {
    price_not_stored("De prijzen konden niet worden vastgelegd.");
    return false;
  }
  // Taken once, so both rows bear the same date even when midnight passes between the inserts.
  const rt::DateNum today = rt::today();
  // The sales price alone decides whether this row is written; the recommended and promotion
  // prices sit in the same buffer and go along with it.
  if (!PRV.PRIJS.is_blank()) {
    PRV.ARTIKEL = ART.CODE.get_text();
    PRV.VALUTA = GLO::ADMINVALUTA.get();
    PRV.STAFFELS = "G";
    PRV.MUTATIEDATUM = today;
    if (Access::PRIJSVERKOOP->insert() != rt::Severity::Benign) {
      price_not_stored("De verkoopprijs kon niet worden vastgelegd.");
      return false;
    }
  }
  // The row's currency was set by before_store, and its supplier is not 0 because check_purchase
  // refuses a price without one. The order code goes along in the same buffer.
  if (!PRI.PRIJS.is_blank()) {
    PRI.ARTIKEL = ART.CODE.get_text();
    PRI.RELATIE = ART.LEVERANCIER.value();
    PRI.STAFFELS = "G";
    PRI.MUTATIEDATUM = today;
    if (Access::PRIJSINKOOP->insert() != rt::Severity::Benign) {
      price_not_stored("De inkoopprijs kon niet worden vastgelegd.");
      return false;
    }
  }
  return tx.commit() == rt::data::Status::Ok;
}

// A new article: the buffers the wizard edits cleared, listed on the price list, a price unit
// of 1, and a stock article unless the administration switched that preset off.
void prime() {
  // A filled PRV.PRIJS or PRI.PRIJS is what makes store_prices write a row. Without the clearing,
  // a price left in these buffers by earlier work could be saved with the new article.
  PRV.clear();
  PRI.clear();
  GRP.clear();
  MRK.clear();
  REL.clear();
  ART.OMSCHRIJVINGUITGEBREID = "";
  ART.PRODUCTINFORMATIE = "";
  GLO::SAVEWEBARTIKEL = 0;
  ART.PRIJSLIJST = 1;
  ART.EENHEIDPRIJS = 1;
  // Only the text "1" turns the preset off; any other text, an empty one included, leaves the
  // article in stock.
  if (Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "VoorraadPresetting") != "1") ART.VOORRAAD = 1;
}

const std::string price_picture = "@n13`2b";

}  // namespace

// The handlers share one Locals through a shared pointer, so it lives as long as the declaration
// and its copies that refer to it.
rt::ui::FormDecl artikel_wizard(const rt::ui::Call& call) {
  auto l = std::make_shared<Locals>();
  l->view = call.request == rt::ui::Request::View;

  rt::ui::FormDecl f;
  f.procedure = std::string(procedure);
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.captions = {"", "Nieuw artikel toevoegen", ""};

  std::vector<rt::ui::FormField> identification = {
      rt::ui::entry({.prompt = "&Code:", .field = &ART.CODE, .width = 14,
                     .tooltip = "Geef hier de unieke artikelcode op"}),
      rt::ui::entry({.prompt = "&Zoekcode:", .field = &ART.ZOEKCODE, .width = 20,
                     .tooltip = "Geef hier de zoekcode op"}),
      {.kind = Kind::DropList, .prompt = "&Groep:", .field = &ART.GROEP, .width = 30,
       .tooltip = "Selecteer een artikelgroep", .read_only_in_view = true, .choice_text = &GRP.NAAM,
       .choice_value = &GRP.NUMMER,
       .choice_filter = [](rt::View& v) { v.filter(rt::Filter::where(GRP.SOORT, rt::Filter::Op::Eq, std::string("A"))); }},
      rt::ui::entry({.prompt = "&Omschrijving:", .field = &ART.OMSCHRIJVING, .width = 40,
                     .tooltip = "Geef hier de artikelomschrijving in"}),
      {.kind = Kind::Memo, .prompt = "&Uitgebreide omschrijving:", .field = &ART.OMSCHRIJVINGUITGEBREID,
       .width = 40, .tooltip = "Hier is ruimte voor een uitgebreide omschrijving van maximaal 400 tekens",
       .history = true, .lines = 4},
      rt::ui::check({.prompt = "Uitgebreide omschrijving op factuur vermelden",
                     .field = &ART.OMSCHRIJVINGUITGEBREIDFACTUUR,
                     .tooltip = "Geef aan of u de uitgebreide omschrijving ook op de factuur wilt vermelden"}),
      rt::ui::entry({.prompt = "&Eenheid:", .field = &ART.EENHEID, .width = 3,
                     .tooltip = "Geef hier eenheid op (mtr, kg, stk ...)"}),
      rt::ui::spin({.prompt = "&Prijseenheid:", .field = &ART.EENHEIDPRIJS, .picture = "@n4b",
                    .tooltip = "Geef hier een afwijkende prijseenheid op", .low = 0, .high = 9999}),
  };
  // The prices are rows of their own tables, which the save writes after the article: the
  // entries edit those tables' buffers as values the form keeps beside its record.
  auto kept = [](const char* name, rt::FieldBase& field) {
    // The refusals, control_states and promotion_accepted find these controls by name, so a name
    // changed here must change there too; Locals::select passes over an unknown name in silence.
    return rt::ui::FormField{.name = name, .value = rt::ui::bind(field)};
  };
  rt::ui::FormField purchase_price = kept("?PRI:PRIJS", PRI.PRIJS);
  purchase_price.prompt = "&Inkoopprijs:";
  purchase_price.picture = price_picture;
  purchase_price.tooltip = "Voer hier de bruto inkoopprijs in";
  purchase_price.read_only_in_view = true;
  // Given as a function and not as a text, so the currency shown can follow the supplier chosen on
  // the same page.
  purchase_price.after_text = shown_supplier_currency;
  rt::ui::FormField order_code = kept("?PRI:BESTELCODE", PRI.BESTELCODE);
  order_code.prompt = "&Bestelcode:";
  order_code.width = 14;
  order_code.picture = "@s14";
  order_code.tooltip = "Geef hier de (afwijkende) bestelcode van de leverancier op";
  order_code.read_only_in_view = true;
  std::vector<rt::ui::FormField> purchase = {
      purchase_price,
      {.kind = Kind::Lookup, .prompt = "&Leverancier:", .field = &ART.LEVERANCIER, .width = 8, .picture = "@n_8b",
       .tooltip = "geef hier de standaard leverancier op", .history = true, .read_only_in_view = true,
       .lookup = {.argument = "L",
                  .name_text = shown_supplier_name, .button_tip = "Selecteer een leverancier",
                  .button_icon = "Icons\\magnifier.ico"}},
      order_code,
      rt::ui::entry({.prompt = "&OEM-code:", .field = &ART.OEM, .width = 14,
                     .tooltip = "Geef hier de OEM-code van het artikel op"}),
      rt::ui::entry({.prompt = "&EAN-code:", .field = &ART.EAN, .picture = "@n_13b",
                     .tooltip = "Geef hier de EAN-code van het artikel op"}),
      rt::ui::check({.prompt = "Artikel opnemen in voorraadadministratie", .field = &ART.VOORRAAD,
                     .tooltip = "Geef aan als er van het artikel een voorraadadministratie moet worden bijgehouden"}),
      rt::ui::spin({.prompt = "M&inimum voorraad:", .field = &ART.MINIMUMVOORRAAD, .picture = "@n_8b",
                    .tooltip = "Geef de minimumvoorraad van het artikel aan", .low = 0, .high = 99999999}),
      rt::ui::spin({.prompt = "M&aximum voorraad:", .field = &ART.MAXIMUMVOORRAAD, .picture = "@n_8b",
                    .tooltip = "Geef de maximumvoorraad van het artikel aan", .low = 0, .high = 99999999}),
  };
  auto price = [&kept](const char* name, rt::FieldBase& field, const char* prompt, const char* tooltip) {
    rt::ui::FormField f = kept(name, field);
    f.prompt = prompt;
    f.picture = price_picture;
    f.tooltip = tooltip;
    f.read_only_in_view = true;
    return f;
  };
  auto date = [&kept](const char* name, rt::FieldBase& field, const char* prompt, const char* tooltip) {
    rt::ui::FormField f = kept(name, field);
    f.kind = Kind::Date;
    f.prompt = prompt;
    f.picture = "@d17b";
    f.width = 12;
    f.tooltip = tooltip;
    return f;
  };
  rt::ui::FormField promotion = price("?PRV:ACTIEPRIJS", PRV.ACTIEPRIJS, "&Actieprijs:", "Voer hier de actieprijs in");
  promotion.accepted = [l] { promotion_accepted(*l); };
  std::vector<rt::ui::FormField> sales = {
      price("?PRV:PRIJS", PRV.PRIJS, "&Verkoopprijs:", "Voer hier de bruto verkoopprijs in"),
      rt::ui::check({.prompt = "Vermelden op prijslijst", .field = &ART.PRIJSLIJST,
                     .tooltip = "Geef aan of het artikel op de prijslijst wordt vermeld"}),
      price("?PRV:ADVIESPRIJS", PRV.ADVIESPRIJS, "A&dviesprijs:", "Voer hier de adviesprijs in"),
      promotion,
      date("?PRV:ACTIEDATUMIN", PRV.ACTIEDATUMIN, "&Startdatum:", "Geef hier de startdatum van de actie op"),
      date("?PRV:ACTIEDATUMUIT", PRV.ACTIEDATUMUIT, "&Einddatum:", "Geef hier de einddatum van de actie op"),
  };
  // The tabs stand in the same order as the wizard's pages below. Moving one means moving its page
  // entry too, or a check would go with the wrong fields.
  f.tabs = {{"", std::move(identification)}, {"", std::move(purchase)}, {"", std::move(sales)}};

  rt::ui::FormWizard w;
  w.spec.finish_look = rt::ui::FinishLook::BesideNext;
  // A view shows the first page only: nothing to move to, nothing to check.
  auto viewing = [l] { return l->view; };
  // The first page must pass explicitly in a view, being the one page a view does not skip. The
  // sales page has no check, as its prices may stay empty.
  w.spec.pages = {{.check = [l] { return l->view ? passed() : check_identification(); }},
                  {.check = check_purchase, .skip = viewing},
                  {.skip = viewing}};
  w.spec.tell = [](const std::string& message) { Ovlogic::FOUTIEVEINVOER(message); };
  w.previous_text = "Vo&rige";
  w.next_text = "&Volgende";
  f.wizard = std::move(w);

  f.prime = prime;
  f.before_show = [l](rt::ui::Window& window) {
    l->window = &window;
    window.set_icon("Icons\\wizard.ico");
  };
  f.on_accepted = on_accepted;
  f.control_states = control_states;
  // Has to come before the writes, because it sets the warehouse price on the article and the
  // currency on the purchase row. The price rows follow the article and take their code from its
  // buffer.
  f.before_store = before_store;
  f.on_save = store_prices;
  return f;
}

}  // namespace ovpick

// Each way out sets a response, so the caller does not read one left by an earlier window. A
// refused request answers Cancelled even when there is no error object to show the message.
void UpdateArtikelWizard() {
  const rt::ui::Call call = ovlogic::take_call(Ovpick::settings());
  rt::ErrorObject* errors = Ovpick::errors();
  // The wizard only adds: a change or a delete is refused with the class library's message.
  if (call.request == rt::ui::Request::Change || call.request == rt::ui::Request::Delete) {
    if (errors != nullptr) errors->throw_message(call.request == rt::ui::Request::Change ? 44 : 14);
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  // The guard lasts until the procedure returns, so the tables that the checks and the save use
  // stay open while the wizard runs. If one cannot be opened, the wizard is not shown.
  const rt::OpenGuard open({Access::PRIJSVERKOOP, Access::PRIJSINKOOP, Access::PRIJSAFSPRAAK, Access::VALUTA,
                            Access::RELATIE, Access::GROEP});
  if (!open) {
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  const rt::ui::FormDecl decl = ovpick::artikel_wizard(call);
  ovlogic::set_response(rt::ui::run_form(decl, call));
}
