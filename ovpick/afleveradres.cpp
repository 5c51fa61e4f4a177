#include "ovpick/afleveradres.h"

#include <charconv>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovpick {

namespace {

using Kind = rt::ui::FormField::Kind;

// The mode as the procedures take it: any text but "0" (or nothing) is a one-off debtor.
std::uint8_t mode_of(std::string_view mode) {
  int value = 0;
  std::from_chars(mode.data(), mode.data() + mode.size(), value);
  return static_cast<std::uint8_t>(value);
}

// What the form keeps beside the record while it runs.
struct FormState {
  bool one_off = false;
  rt::ui::Window* window = nullptr;
};

// The workstation's own country, for a new one-off debtor.
std::string own_country() {
  const rt::IniFile appset(CON::VOORKEUREN.get());
  return ovlogic::read_appset(appset, "EigenLandcode", {});
}

}  // namespace

rt::ui::FormDecl afleveradres_form(std::string_view mode) {
  auto state = std::make_shared<FormState>();
  state->one_off = mode_of(mode) != 0;
  const bool one_off = state->one_off;

  rt::ui::FormDecl f;
  f.procedure = "UpdateAfleveradres";
  f.access = Access::AFLEVERADRES;
  f.relate = Relate::AFLEVERADRES;
  f.captions = one_off ? rt::ui::FormCaptions{"Eenmalige debiteur raadplegen", "Een nieuwe eenmalige debiteur invoeren",
                                              "Eenmalige debiteur wijzigen"}
                       : rt::ui::FormCaptions{"Afleveradres raadplegen", "Een nieuw afleveradres aanmaken",
                                              "Afleveradres wijzigen"};
  std::vector<rt::ui::FormField> fields;
  // A one-off debtor is known by its name, not by a number within its relation.
  if (!one_off)
    fields.push_back(rt::ui::entry({.prompt = "N&ummer:", .field = &AFL.NUMMER, .width = 6, .picture = "@n_6b",
                                    .tooltip = "Elk adres krijgt een volgnummer"}));
  fields.push_back(rt::ui::check({.prompt = "Afleveradres is vervallen", .field = &AFL.VERVALLEN,
                                  .tooltip = "Afleveradres niet meer gebruiken"}));
  fields.push_back({.kind = Kind::Entry, .prompt = "&Naam:", .field = &AFL.NAAM, .width = 40,
                    .tooltip = "Hier kan een afwijkende naam worden opgegeven", .history = true,
                    .read_only_in_view = true, .after = one_off ? "" : "(Alleen indien afwijkend)"});
  fields.push_back(rt::ui::entry({.field = &AFL.NAAMEXTRA, .width = 40,
                                  .tooltip = "Extra naam gegevens t.b.v. adreslabel"}));
  fields.push_back(rt::ui::entry({.prompt = "&Straat:", .field = &AFL.ADRES, .width = 40,
                                  .tooltip = "Geef hier het afleveradres op"}));
  fields.push_back(rt::ui::entry({.prompt = "&Huisnr. + toev.:", .field = &AFL.HUISNUMMER, .width = 6,
                                  .picture = "@n_6b"}));
  fields.push_back(rt::ui::entry({.field = &AFL.TOEVOEGING, .width = 10, .same_line = true}));
  fields.push_back(rt::ui::entry({.prompt = "&Postcode + plaats:", .field = &AFL.POSTCODE, .width = 7,
                                  .picture = "@s7", .tooltip = "Geef hier de postcode op"}));
  fields.push_back(rt::ui::entry({.field = &AFL.PLAATS, .width = 30, .tooltip = "Geef hier de plaatsnaam op",
                                  .same_line = true}));
  fields.push_back({.kind = Kind::DropList, .prompt = "&Land:", .field = &AFL.LAND, .tooltip = "Voer hier de landnaam in",
                    .read_only_in_view = true, .choice_text = &LND.NAAM, .choice_value = &LND.CODE,
                    // By name, as a person looks for a country.
                    .choice_filter = [](rt::View& v) {
                      v.order(std::vector<rt::data::OrderPart>{{.field = LND.NAAM.number() - 1, .nocase = true}});
                    }});
  fields.push_back({.kind = Kind::Entry, .prompt = "&Telefoon:", .field = &AFL.TELEFOON, .width = 20,
                    .tooltip = "Hier kan een afwijkend telefoonnummer worden opgegeven", .history = true,
                    .read_only_in_view = true, .after = "(Alleen indien afwijkend)"});
  fields.push_back(rt::ui::entry({.prompt = "Tele&fax:", .field = &AFL.TELEFAX, .width = 20,
                                  .tooltip = "Hier kan een afwijkend faxnummer worden opgegeven"}));
  fields.push_back(rt::ui::entry({.prompt = "&E-mail:", .field = &AFL.EMAIL, .width = 40}));
  fields.push_back({.kind = Kind::DropList, .prompt = "&Contactpersoon:", .field = &AFL.PERSOON,
                    .tooltip = "Selecteer een contactpersoon", .read_only_in_view = true, .choice_value = &PER.NUMMER,
                    // The persons of the address's own relation, read again once a new address
                    // has its relation.
                    .choice_filter =
                        [](rt::View& v) {
                          v.order(&PER.RelatieKey);
                          v.filter(0, "RELATIE", rt::data::Condition::Op::Eq, std::int64_t{AFL.RELATIE.value()});
                        },
                    .choice_text_of =
                        [](const rt::Record& row) {
                          return rt::fit_string(Ovlogic::contact_name(static_cast<const PERSOON&>(row)), 30);
                        },
                    .choices_at_open = true});
  fields.push_back(rt::ui::entry({.prompt = "GLN afleveradres:", .field = &AFL.GLN, .width = 13, .picture = "@n_13b",
                                  .tooltip = "Voer het GLN van de afnemer in (t.b.v. EDI)"}));
  if (!one_off)
    fields.push_back(rt::ui::check({.prompt = "Eindgebruiker / is klant van dealer", .field = &AFL.EINDGEBRUIKER}));
  f.tabs = {{"Algemeen", std::move(fields)}};

  // The key the address had before editing, for the portal's message of a changed key.
  f.saved_key = {[] {
                   B2B::SAVEADRESRELATIE = static_cast<std::int32_t>(AFL.RELATIE.value());
                   B2B::SAVEADRESNUMMER = static_cast<std::int32_t>(AFL.NUMMER.value());
                 },
                 [] {
                   B2B::SAVEADRESRELATIE = 0;
                   B2B::SAVEADRESNUMMER = 0;
                 }};
  f.control_states = [one_off] {
    std::vector<std::pair<std::string, rt::ui::ControlState>> states{
        {"?AFL:GLN", {.hidden = EDI::PORTAAL.get().empty()}}};
    if (one_off) states.push_back({"?AFL:NAAM", {.required = true}});
    return states;
  };
  f.prime = [one_off] {
    if (one_off) {
      AFL.LAND = own_country();
    } else if (!REL.LAND.str().empty()) {
      AFL.LAND = REL.LAND.str();
    }
  };
  f.on_open = [state] {
    // Only a delivery address can be an end user's.
    if (state->one_off) AFL.EINDGEBRUIKER = 0;
  };
  f.before_show = [state](rt::ui::Window& w) {
    state->window = &w;
    w.set_icon("Icons\\user_green.ico");
  };
  // The postcode and e-mail address checked as every relation form checks them.
  f.field_rule = ovlogic::relation_field_refusal;
  rt::ui::add_address_block(f, ovlogic::address_block(AFL.LAND, AFL.POSTCODE, AFL.PLAATS));
  return f;
}

namespace {

// What the lookup keeps beside the rows while it runs.
struct ListState {
  std::string adres;      // the street line
  std::string afwijkend;  // the name and its extra line, where the address has a name of its own
  RELATIE relation;       // whose addresses: the caller's relation as it was when the list opened
};

}  // namespace

rt::ui::ListDecl afleveradres_select(std::string_view mode) {
  auto state = std::make_shared<ListState>();
  const bool one_off = mode_of(mode) != 0;
  // Without a relation the list shows the end users' addresses of every relation, and stays so.
  const bool all_relations = REL.NUMMER.value() == 0;
  state->relation.NUMMER = REL.NUMMER.value();

  rt::ui::ListDecl b;
  b.procedure = "SelectAfleveradres";
  b.access = Access::AFLEVERADRES;
  b.relate = Relate::AFLEVERADRES;
  b.caption = one_off ? "Selecteer een eenmalige debiteur" : "Selecteer een afleveradres";
  b.select_caption = b.caption;
  b.icon = "Icons\\magnifier.ico";
  b.columns = {
      {.header = "Naam", .field = &AFL.NAAM, .width = one_off ? 120 : 0, .sortable = true},
      {.header = "Adres", .value = rt::ui::bind(state->adres), .width = 130,
       .sort_by = {&AFL.ADRES, &AFL.HUISNUMMER, &AFL.TOEVOEGING}},
      {.header = "Postcode", .field = &AFL.POSTCODE, .width = 44, .sortable = true},
      {.header = "Plaats", .field = &AFL.PLAATS, .width = 90, .sortable = true},
      {.header = "Afwijkende naam", .value = rt::ui::bind(state->afwijkend), .width = one_off ? 0 : 140,
       .sort_by = {&AFL.NAAM}},
  };
  b.orders = {{"Algemeen", &AFL.RelatieKey}};
  b.tips = {
      .insert = "Een nieuw adres toevoegen",
      .change = "Wijzig het geselecteerde adres",
      .remove = "Verwijder het geselecteerde adres",
      .select = "Kies het geselecteerde afleveradres",
  };
  b.expired = &AFL.VERVALLEN;
  b.expired_text = "Vervallen";
  if (all_relations) b.conditions = rt::Filter::where(AFL.EINDGEBRUIKER, rt::Filter::Op::Ne, 0);
  else b.range = {{&AFL.RELATIE, &state->relation.NUMMER}};
  b.on_row = [state] {
    state->afwijkend = std::string(rt::rtrim(AFL.NAAM.str()));
    state->afwijkend += ' ';
    state->afwijkend += AFL.NAAMEXTRA.str();
    state->adres = Ovlogic::FORMATADRESREGEL(AFL.ADRES.str(), static_cast<std::int32_t>(AFL.HUISNUMMER.value()),
                                             AFL.TOEVOEGING.str());
  };
  b.form_with = update_afleveradres;
  b.argument = std::string(mode.empty() ? "0" : mode);
  // A user without the right to keep delivery addresses still chooses one.
  for (const rt::ui::ListButton button : {rt::ui::ListButton::Insert, rt::ui::ListButton::Change,
                                          rt::ui::ListButton::Delete})
    b.button_rights.push_back({.button = button, .right = 45, .shown_disabled = true});
  b.print = false;
  b.select_changes = true;
  b.view_button = false;
  b.close_text = "Sluiten";
  return b;
}

void update_afleveradres(std::string_view mode) {
  ovlogic::run_form(afleveradres_form(mode), Ovpick::settings());
}

void select_afleveradres(std::string_view mode) {
  // An address without a number is no place to open at: the list starts at its first row,
  // and a lookup left without a choice gives the caller its buffer back as it was.
  std::unique_ptr<rt::Record> handed;
  const rt::ui::Request request = ovlogic::take_request();
  ovlogic::set_request(request);
  const bool select = request == rt::ui::Request::Select;
  if (AFL.NUMMER.value() == 0) {
    handed = AFL.clone();
    AFL.clear();
  }
  ovlogic::run_list(afleveradres_select(mode), Ovpick::settings());
  if (handed && !(select && ovlogic::last_response() == rt::ui::Response::Completed)) AFL.copy_from(*handed);
}

}  // namespace ovpick

void UpdateAfleveradres(std::uint8_t mode) { ovpick::update_afleveradres(std::to_string(mode)); }

void SelectAfleveradres(std::uint8_t mode) { ovpick::select_afleveradres(std::to_string(mode)); }
