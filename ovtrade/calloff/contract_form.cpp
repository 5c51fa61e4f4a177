#include "ovtrade/calloff/contract_form.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/call_off.h"
#include "ovlogic/documents.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovpick/persoon.h"
#include "ovpick/relatie.h"
#include "ovtrade/calloff/contract_line_form.h"
#include "ovtrade/calloff/contract_print.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/picture.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/window.h"

namespace ovtrade::calloff {

namespace contract_doc {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;
using ovtrade::orders::trimmed;

constexpr std::int16_t right_own_territory = 257, right_turnover = 214, right_open_items = 162;
constexpr const char* open_items = "BrowseOpenposten";
constexpr const char* turnover_graph = "WindowGrafiekOmzet";
constexpr const char* sales_history = "BrowseArtikelVerkopen";
constexpr const char* stock_info = "BrowseVoorraadInfo";

struct ContractForm {
  Request request = Request::None;
  std::function<bool(std::int16_t)> refused;
  std::int32_t saved_customer = 0, saved_address = 0;
  std::string label, total;
  int lines = 0;
  std::uint8_t show_deliveries = 0;  // "Toon leveringen"
  int shown_line = -1;               // the contract line whose deliveries the list holds
  rt::ui::DocumentLines* grid = nullptr;
  rt::ui::Window* window = nullptr;
};

bool in_view(const ContractForm& st) { return st.request == Request::View; }
std::string control_of(const rt::FieldBase& f) { return "?VAC:" + std::string(f.name()); }
bool present(const char* procedure) { return static_cast<bool>(ovbase::find_procedure(procedure)); }

void fill_label(ContractForm& st) {
  st.label = VAC.RELATIE.value() == 0
                 ? std::string()
                 : Ovlogic::GETADRESLABEL(VAC.RELATIE.value(), "T", VAC.AFLEVERADRES.value(), "");
}

// The selected line into VAR's buffer, as the grid read it.
bool load_selected(const ContractForm& st) {
  if (st.grid == nullptr || st.grid->selected() < 0 || st.grid->selected() >= st.grid->size()) return false;
  st.grid->load(st.grid->selected());
  return true;
}

// The selected line as stored, every field of it (the grid reads only what it shows).
bool fetch_selected(const ContractForm& st) {
  if (!load_selected(st)) return false;
  const std::uint16_t id = static_cast<std::uint16_t>(VAR.ID.value());
  VAR.clear();
  VAR.ID = id;
  return Access::VERKOOPAFROEPREGEL->try_fetch(VAR.IdKey) == Status::Ok;
}

std::string selected_article(const ContractForm& st) {
  const std::unique_ptr<rt::Record> keep = VAR.clone();
  const std::string out = load_selected(st) ? trimmed(VAR.ARTIKEL) : std::string();
  VAR.copy_from(*keep);
  return out;
}

void focus_lines(ContractForm& st) {
  if (st.window != nullptr) st.window->select(st.window->id_of("?Regels"));
}

void reread(ContractForm& st) {
  if (st.grid != nullptr) st.grid->reread();
}

// The customer's defaults when he changed, the address label when the delivery address did.
void follow_customer(ContractForm& st) {
  if (VAC.RELATIE.value() != st.saved_customer) {
    if (!take_customer_defaults()) {
      if (st.window != nullptr) st.window->select(st.window->id_of(control_of(VAC.RELATIE)));
    }
    fill_label(st);
    st.saved_customer = VAC.RELATIE.value();
    st.saved_address = VAC.AFLEVERADRES.value();
  } else if (VAC.AFLEVERADRES.value() != st.saved_address) {
    fill_label(st);
    st.saved_address = VAC.AFLEVERADRES.value();
  }
  if (VAC.RELATIE.value() == 0) VAC.PERSOON = 0;
}

// The line form on this thread, on the selected line or a new one; it writes the line itself.
void open_line_form(ContractForm& st, Request request) {
  if (request == Request::Insert) {
    VAR.clear();
    VAR.CONTACT = VAC.NUMMER.value();
  } else if (!fetch_selected(st)) {
    return;
  }
  (void)ovlogic::call_window(UpdateVerkoopAfroepRegel, request);
  reread(st);
  focus_lines(st);
}

// The order lines that call off the selected contract line: those delivered on a packing slip
// and those not on one yet.
std::vector<rt::ui::ListRow> deliveries_of(std::uint16_t line) {
  std::vector<rt::ui::ListRow> rows;
  if (line == 0) return rows;
  rt::View view(*Access::REGEL);
  view.order(&REG.AfroepKey);
  REG.clear();
  REG.AFROEPCONTRACT = line;
  view.range(1);
  if (view.open() != Status::Ok) return rows;
  constexpr int page = 200;
  Status read = view.first(page);
  while (read == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& r = static_cast<const REGEL&>(view.row(i));
      if (!ovlogic::call_off_counts(r.GELEVERD.value(), static_cast<std::int32_t>(r.VERKOOPPAKBON.value()))) continue;
      const rt::DateNum date = static_cast<rt::DateNum>(r.MAGAZIJNDATUM);
      rows.push_back({.cells = {{.text = Ovlogic::DECIMAALNAARSTRING(r.GELEVERD.value())},
                                {.text = std::to_string(r.VERKOOPORDER.value())},
                                {.text = r.VERKOOPPAKBON.value() != 0 ? std::to_string(r.VERKOOPPAKBON.value()) : ""},
                                {.text = date != 0 ? rt::format("@d6-", Decimal(date)) : ""}}});
    }
    if (view.size() < page) break;
    read = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  return rows;
}

// The deliveries list follows the selected line while it is shown.
void follow_deliveries(ContractForm& st) {
  if (st.window == nullptr || st.show_deliveries == 0) return;
  std::uint16_t line = 0;
  if (st.grid != nullptr && st.grid->selected() >= 0 && st.grid->selected() < st.grid->size()) {
    const std::unique_ptr<rt::Record> keep = VAR.clone();
    st.grid->load(st.grid->selected());
    line = static_cast<std::uint16_t>(VAR.ID.value());
    VAR.copy_from(*keep);
  }
  if (static_cast<int>(line) == st.shown_line) return;
  st.shown_line = line;
  const std::unique_ptr<rt::Record> keep = REG.clone();
  rt::ui::fill_rows(*st.window, "?Leveringen", deliveries_of(line), -1);
  REG.copy_from(*keep);
}

std::vector<std::pair<std::string, ControlState>> states(ContractForm& st) {
  // Asked again whenever the selected line changes: the deliveries list goes with it.
  follow_deliveries(st);
  const bool view = in_view(st);
  const bool customer = VAC.RELATIE.value() != 0;
  const bool has_lines = st.lines > 0;
  bool stock_article = false;
  if (const std::string article = selected_article(st); !article.empty()) {
    ART.clear();
    ART.CODE = article;
    stock_article = Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok && ART.VOORRAAD.value() != 0;
  }
  return {
      {control_of(VAC.RELATIE), {.disabled = view || has_lines}},
      {control_of(VAC.VALUTA), {.disabled = view || has_lines}},
      {control_of(VAC.PERSOON), {.disabled = view || !customer}},
      {"?Regels", {.disabled = !customer}},
      {"?INSERT", {.disabled = view || !customer}},
      {"?CHANGE", {.disabled = view || !customer || !has_lines}},
      {"?DELETE", {.disabled = view || !customer || !has_lines}},
      {"?VIEW", {.disabled = !customer || !has_lines}},
      {"?BUTTON:HISTORIE", {.disabled = !customer || !present(sales_history)}},
      {"?BUTTON:OMZET", {.disabled = !customer || st.refused(right_turnover) || !present(turnover_graph)}},
      {"?BUTTON:OPENPOSTEN", {.disabled = !customer || st.refused(right_open_items) || !present(open_items)}},
      {"?BUTTON:VOORRAAD", {.disabled = !stock_article || !present(stock_info)}},
      {"?BUTTON:AFDRUKKEN", {.disabled = !has_lines}},
      // Deliveries exist only once a contract is in force.
      {"?LOC:Leveringen", {.hidden = VAC.STATUS.value() < 2}},
      {"?Leveringen", {.hidden = VAC.STATUS.value() < 2 || st.show_deliveries == 0}},
  };
}

void start_side(ContractForm& st, const char* procedure, std::vector<std::string> arguments) {
  ovbase::start_procedure(procedure, std::move(arguments));
  focus_lines(st);
}

std::vector<rt::ui::FormField> header_fields(const std::shared_ptr<ContractForm>& st) {
  ContractForm& s = *st;
  std::vector<rt::ui::FormField> f;
  const auto in_view = [&f] { f.back().read_only_in_view = true; };
  f.push_back(rt::ui::lookup({.prompt = "Klant:", .field = &VAC.RELATIE, .width = 10, .picture = "@n_8b",
                              .tooltip = "Geef hier een geldige klant op"},
                             {.argument = "K", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F7), .blank_allowed = false,
                              .button_tip = "Selecteer een klant (F7)"}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Afleveradres:", .field = &VAC.AFLEVERADRES, .width = 7, .picture = "@n_6b",
                              .tooltip = "Geef hier een afleveradres op (alleen indien afwijkend)"},
                             {.other = Access::AFLEVERADRES, .key = &AFL.RelatieKey,
                              .list_with = ovpick::select_afleveradres, .argument = "0",
                              .key_before = {&VAC.RELATIE}}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Contactpersoon:", .field = &VAC.PERSOON, .width = 7, .picture = "@n_6b"},
                             {.other = Access::PERSOON, .key = &PER.NummerKey,
                              .list_with = [](std::string_view) { SelectPersoon(VAC.RELATIE.value()); },
                              .argument_of = [] { return std::to_string(VAC.RELATIE.value()); }}));
  f.push_back(rt::ui::lookup({.prompt = "Valuta:", .field = &VAC.VALUTA, .width = 5}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Rayon / verkoper:", .field = &VAC.RAYON, .width = 4}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Betalingsconditie:", .field = &VAC.BETALINGSCONDITIE, .width = 4},
                             {.argument = "V"}));
  in_view();
  f.push_back(rt::ui::lookup({.prompt = "Verzendwijze:", .field = &VAC.VERZENDWIJZE, .width = 4}));
  in_view();
  f.push_back(rt::ui::entry({.prompt = "Referentie:", .field = &VAC.REFERENTIE, .width = 30}));
  in_view();
  f.push_back({.kind = Kind::Display, .prompt = "", .name = "?LOC:ADRESLABEL", .value = rt::ui::bind(s.label),
               .new_column = true});
  f.push_back({.kind = Kind::Date, .prompt = "Datum:", .field = &VAC.DATUM, .width = 10, .history = true,
               .read_only_in_view = true});
  f.push_back({.kind = Kind::Date, .prompt = "Startdatum:", .field = &VAC.DATUMSTART, .width = 10, .history = true,
               .read_only_in_view = true});
  f.push_back({.kind = Kind::Date, .prompt = "Einddatum:", .field = &VAC.DATUMEIND, .width = 10, .history = true,
               .read_only_in_view = true});
  f.push_back({.kind = Kind::DropList, .prompt = "Status:", .field = &VAC.STATUS, .width = 14,
               .choices = "In voorbereiding|#0|Wacht op accoord|#1|Actief|#2|Gesloten|#9",
               .tooltip = "Selecteer hier de status van het afroepcontract", .history = true});
  f.push_back({.kind = Kind::Check, .prompt = "Toon leveringen", .name = "?LOC:Leveringen",
               .value = rt::ui::bind(s.show_deliveries), .accepted = [st] {
                 st->shown_line = -1;
                 if (st->window != nullptr)
                   st->window->hide(st->window->id_of("?Leveringen"), st->show_deliveries == 0);
                 follow_deliveries(*st);
               }});
  f.back().in_view = true;
  return f;
}

rt::ui::LineGrid line_grid(const std::shared_ptr<ContractForm>& st) {
  const auto right = rt::ui::Align::Right;
  return rt::ui::LineGrid{
      .name = "?Regels",
      .tab = "Algemeen",
      .lines = Access::VERKOOPAFROEPREGEL,
      .relate = Relate::VERKOOPAFROEPREGEL,
      .key = &VAR.ContractKey,
      .header_fields = {&VAC.NUMMER},
      .columns =
          {
              {.name = "Reg", .title = "Reg", .field = &VAR.POSITIE, .width = 20, .picture = "@n4", .align = right},
              {.name = "Artikel", .title = "Artikel", .field = &VAR.ARTIKEL, .width = 60},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &VAR.OMSCHRIJVING, .width = 200},
              {.name = "Aantal", .title = "Aantal", .field = &VAR.AANTAL, .width = 40, .picture = "@n-10", .align = right},
              {.name = "Prijs", .title = "Prijs", .field = &VAR.PRIJS, .width = 50, .picture = "@n-12`2", .align = right},
              {.name = "Korting", .title = "%", .field = &VAR.KORTING, .width = 30, .picture = "@n6`2b", .align = right},
              {.name = "Bedrag", .title = "Bedrag", .field = &VAR.BEDRAG, .width = 56, .picture = "@n-13`2", .align = right},
          },
      .band = rt::ui::stripe_colour,
      .stored = true,
      .opened = [st] { open_line_form(*st, in_view(*st) ? Request::View : Request::Change); },
  };
}

}  // namespace contract_doc

bool take_customer_defaults() {
  REL.clear();
  REL.NUMMER = VAC.RELATIE.value();
  if (VAC.RELATIE.value() == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok ||
      ovtrade::orders::trimmed(REL.SOORT) != "D") {
    VAC.RELATIE = 0;
    return false;
  }
  VAC.BETALINGSCONDITIE =
      REL.BETALINGSCONDITIE.value() != 0 ? REL.BETALINGSCONDITIE.value() : std::int64_t{GLO::BETALINGSCONDITIE.load()};
  VAC.VERZENDWIJZE = REL.VERZENDWIJZE.value() != 0 ? REL.VERZENDWIJZE.value() : std::int64_t{GLO::VERZENDWIJZE.load()};
  const std::string currency = ovtrade::orders::trimmed(REL.VALUTA);
  VAC.VALUTA = currency.empty() ? ovtrade::orders::trimmed(GLO::ADMINVALUTA.get()) : currency;
  VAC.AFLEVERADRES = REL.AFLEVERADRES.value();
  VAC.RAYON = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), contract_doc::right_own_territory) == 0
                  ? GLO::USER.get().substr(0, 2)
                  : Ovlogic::GETRAYONVERKOPER();
  if (ovtrade::orders::trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "PresetContactPersoonOfferte")) == "0")
    VAC.PERSOON = REL.CONTACTPERSOON.value();
  return true;
}

namespace contract_doc {

template <class Each>
void each_line(std::int32_t number, Each each) {
  rt::FileManager& lines = *Access::VERKOOPAFROEPREGEL;
  const rt::FileManager::State kept = lines.save_state();
  const std::unique_ptr<rt::Record> buffer = VAR.clone();
  VAR.clear();
  VAR.CONTACT = number;
  lines.set_from(VAR.ContractKey);
  while (lines.try_next() == Status::Ok && VAR.CONTACT.value() == number) each();
  lines.restore_state(kept);
  VAR.copy_from(*buffer);
}

}  // namespace contract_doc

rt::Decimal contract_total(std::int32_t number) {
  rt::Decimal sum;
  contract_doc::each_line(number, [&sum] { sum = sum + VAR.BEDRAG.value(); });
  return sum;
}

int contract_line_count(std::int32_t number) {
  int n = 0;
  contract_doc::each_line(number, [&n] { ++n; });
  return n;
}

bool insert_new_contract() {
  using rt::data::Status;
  rt::Transaction tx({Access::VERKOOPAFROEPCONTRACT});
  if (tx.status() != Status::Ok) return false;
  const std::unique_ptr<rt::Record> given = VAC.clone();
  Access::VERKOOPAFROEPCONTRACT->prime_record();
  const std::int32_t number = VAC.NUMMER.value();
  if (number == 0) return false;
  VAC.copy_from(*given);
  VAC.NUMMER = number;
  if (Access::VERKOOPAFROEPCONTRACT->try_insert_unchecked() != Status::Ok || tx.commit() != Status::Ok) return false;
  const std::int32_t stored = VAC.NUMMER.value();
  VAC.clear();
  VAC.NUMMER = stored;
  return Access::VERKOOPAFROEPCONTRACT->try_fetch(VAC.NummerKey) == Status::Ok;
}

bool discard_contract(std::int32_t number) {
  using rt::data::Status;
  rt::Transaction tx({Access::VERKOOPAFROEPCONTRACT, Access::VERKOOPAFROEPREGEL});
  if (tx.status() != Status::Ok) return false;
  std::vector<std::uint16_t> ids;
  contract_doc::each_line(number, [&ids] { ids.push_back(static_cast<std::uint16_t>(VAR.ID.value())); });
  for (const std::uint16_t id : ids) {
    VAR.clear();
    VAR.ID = id;
    if (Access::VERKOOPAFROEPREGEL->try_fetch(VAR.IdKey) != Status::Ok ||
        Access::VERKOOPAFROEPREGEL->try_delete_record() != Status::Ok)
      return false;
  }
  VAC.clear();
  VAC.NUMMER = number;
  if (Access::VERKOOPAFROEPCONTRACT->try_fetch(VAC.NummerKey) != Status::Ok ||
      Access::VERKOOPAFROEPCONTRACT->try_delete_record() != Status::Ok)
    return false;
  return tx.commit() == Status::Ok;
}

rt::ui::DocumentDecl contract_document(const rt::ui::Call& call) {
  using namespace contract_doc;
  auto st = std::make_shared<ContractForm>();
  st->request = call.request;
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };
  const std::string number = std::to_string(VAC.NUMMER.value());

  rt::ui::DocumentDecl d;
  rt::ui::FormDecl& f = d.header;
  f.procedure = "UpdateVerkoopAfroepContract";
  f.access = Access::VERKOOPAFROEPCONTRACT;
  f.relate = Relate::VERKOOPAFROEPCONTRACT;
  f.captions = {"Raadplegen afroepcontract " + number, "Toevoegen afroepcontract " + number,
                "Wijzigen afroepcontract " + number};
  rt::ui::FormRows deliveries{.name = "?Leveringen",
                              .columns = {{.header = "Aantal", .width = 40, .align = rt::ui::Align::Right},
                                          {.header = "Order", .width = 40, .align = rt::ui::Align::Right},
                                          {.header = "Pakbon", .width = 40, .align = rt::ui::Align::Right},
                                          {.header = "Datum", .width = 50}},
                              .rows_shown = 6};
  f.tabs = {{.text = "Algemeen", .fields = header_fields(st), .row_lists = {std::move(deliveries)}},
            {.text = "Contract tekst",
             .fields = {{.kind = rt::ui::FormField::Kind::Memo, .prompt = "", .field = &VAC.OPMERKINGEXTERN,
                         .width = 80, .history = true, .lines = 14}}},
            {.text = "Notitie",
             .fields = {{.kind = rt::ui::FormField::Kind::Memo, .prompt = "", .field = &VAC.OPMERKINGINTERN,
                         .width = 80, .history = true, .lines = 14}}}};
  ContractForm* s = st.get();
  f.buttons = {
      {.name = "?BUTTON:OPENPOSTEN", .text = "Openposten", .tooltip = "Toon openstaande posten van klant",
       .action = [s] {
         start_side(*s, open_items, {std::to_string(VAC.RELATIE.value()), std::to_string(GLO::BOEKINGSDATUM.load()), ""});
       }, .icon = "Icons\\coins_green.ico"},
      {.name = "?BUTTON:OMZET", .text = "Omzet", .tooltip = "Toon omzet in grafiek van klant",
       .action = [s] { start_side(*s, turnover_graph, {std::to_string(VAC.RELATIE.value()), "", ""}); },
       .icon = "Icons\\chart_bar.ico"},
      {.name = "?BUTTON:HISTORIE", .text = "Historie", .tooltip = "Toon verkoop historie (F3)",
       .key = rt::ui::plain(rt::ui::KeyCode::F3),
       .action = [s] { start_side(*s, sales_history, {std::to_string(VAC.RELATIE.value()), selected_article(*s)}); },
       .icon = "Icons\\database_go.ico"},
      {.name = "?BUTTON:VOORRAAD", .text = "Voorraad", .tooltip = "Toon actuele voorraad (F4)",
       .key = rt::ui::plain(rt::ui::KeyCode::F4),
       .action = [s] { start_side(*s, stock_info, {selected_article(*s)}); }, .icon = "Icons\\package.ico"},
      {.name = "?BUTTON:AFDRUKKEN", .text = "Afdrukken", .tooltip = "Afroepcontract afdrukken (F5)",
       .key = rt::ui::plain(rt::ui::KeyCode::F5),
       .action = [s] {
         (void)PresetAfroepContract();
         focus_lines(*s);
       }, .icon = "Icons\\printer.ico"},
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    w.select(w.id_of(VAC.RELATIE.value() != 0 ? "?Regels" : control_of(VAC.RELATIE)));
  };
  f.on_open = [st] {
    // A contract being changed keeps the defaults it has; a new one takes its customer's.
    st->saved_customer = st->request == Request::Insert ? 0 : VAC.RELATIE.value();
    st->saved_address = st->request == Request::Insert ? 0 : VAC.AFLEVERADRES.value();
    fill_label(*st);
  };
  f.on_user_accepted = [st](const rt::FieldBase&) {
    if (in_view(*st)) return;
    follow_customer(*st);
    if (st->window != nullptr) st->window->display();
  };
  f.control_states = [st] { return states(*st); };

  d.grid = line_grid(st);
  d.refill_after = {&VAC.RELATIE};
  d.attached = [st](rt::ui::DocumentLines& lines) { st->grid = &lines; };
  d.refill = [st](const rt::ui::DocumentLines& lines) {
    st->lines = lines.size();
    rt::Decimal sum;
    lines.for_each([&sum] { sum = sum + VAR.BEDRAG.value(); });
    st->total = rt::format("@n-15`2", sum);
  };
  d.totals = {{.name = "?LOC:TOTAAL", .prompt = "Totaal ex. BTW:", .value = rt::ui::bind(st->total), .width = 60}};
  const auto grid_button = [&d](const char* name, const char* text, std::function<void()> action, bool in_view,
                                const char* menu) {
    d.grid.buttons.push_back(
        {.name = name, .text = text, .action = std::move(action), .in_view = in_view, .menu_text = menu});
  };
  grid_button("?INSERT", "Toevoegen", [st] { open_line_form(*st, Request::Insert); }, false, "&Toevoegen");
  d.grid.buttons.back().key = rt::ui::plain(rt::ui::KeyCode::Insert);
  grid_button("?CHANGE", "Wijzigen", [st] { open_line_form(*st, Request::Change); }, false, "&Wijzigen");
  grid_button("?DELETE", "Verwijderen", [st] { open_line_form(*st, Request::Delete); }, false, "&Verwijderen");
  d.grid.buttons.back().key = rt::ui::plain(rt::ui::KeyCode::Delete);
  d.grid.buttons.back().removes = true;
  grid_button("?VIEW", "Raadplegen", [st] { open_line_form(*st, Request::View); }, true, "&Raadplegen");
  return d;
}

}  // namespace ovtrade::calloff

void UpdateVerkoopAfroepContract() {
  using namespace ovtrade::calloff;
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::VERKOOPAFROEPCONTRACT, Relate::VERKOOPAFROEPREGEL, Relate::RELATIE, Relate::AFLEVERADRES,
                       Relate::PERSOON, Relate::BETALINGSCONDITIE, Relate::VERZENDWIJZE, Relate::VALUTA, Relate::RAYON,
                       Relate::ARTIKEL},
                      Ovtrade::settings(), [](const rt::ui::Call& taken) {
    rt::ui::Call call = taken;
    const bool is_new = call.request == Request::Insert;
    if (is_new && !insert_new_contract()) {
      ovlogic::tell({.title = "Fout", .text = "Het afroepcontract kan niet worden aangemaakt.",
                     .icon = rt::MessageIcon::Stop});
      return Response::Cancelled;
    }
    const std::int32_t number = VAC.NUMMER.value();
    rt::ui::DocumentDecl d = contract_document(call);
    rt::ui::Call run = call;
    // Stored already: the form changes it, under the caption of a new contract.
    if (is_new) {
      run.request = Request::Change;
      d.header.captions.change = d.header.captions.insert;
    }
    d.header.save_pending = [is_new, number] { return is_new && contract_line_count(number) > 0; };
    const Response answer = rt::ui::run_document(d, run);
    if (is_new && answer != Response::Completed && !discard_contract(number))
      ovlogic::tell({.title = "Fout", .text = "Het nieuwe afroepcontract kan niet worden verwijderd.",
                     .icon = rt::MessageIcon::Stop});
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
