/*
 * Builds the lists and layout drop lists for the tabs of the relation form and hangs them on a
 * form declaration, choosing them by the relation's kind. The declarations hold closures that read
 * the shared record buffers (REL, PER, AFL and others) when a row is drawn or a button pressed, so
 * a cell is right only while its buffer holds that row. A thread-local state carries what the
 * closures cannot get from the buffers: the window, the web contact at opening, the highest target
 * year and the online count. It is reset when the lists are added, then filled by the opening and
 * before-show hooks. Role and default-address buttons change only the REL buffer, while sector
 * ticks go to a link table of their own.
 */
#include "ovmaster/relations/relatie_lijsten.h"

#include "ovbase/procedures.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/trade/verkoopdoel.h"
#include "ovlogic/addresses.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/relations/afspraken_kopie.h"
#include "ovmaster/relations/persoon_form.h"
#include "ovmaster/relations/relatie_form.h"
#include "ovmaster/relations/relatie_lijsten_intern.h"
#include "ovpick/afleveradres.h"
#include "ovpick/relatie_artikel.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/child_list.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

using rt::ui::Align;
using rt::ui::ChildButton;
using rt::ui::FormChild;
using rt::ui::Request;

namespace lijsten {

// One state per thread, replaced whole by add_relatie_lijsten. The closures below read it when
// they run and do not capture it, so they see the values the hooks fill in after the declarations
// were built.
thread_local State t_state;

State& state() { return t_state; }

// The sense is inverted: a nonzero answer from GETBEVOEGDHEID is a refusal, zero lets the user
// through.
bool blocked(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

std::shared_ptr<rt::ui::Binding> text(std::function<std::string()> show) {
  return rt::ui::bind(std::move(show), nullptr);
}

std::shared_ptr<rt::ui::Binding> number(std::function<std::int64_t()> get) {
  // The cell is display only: the second function, which would take an entered value, turns down
  // whatever it gets.
  return rt::ui::detail::bind_integer(std::move(get), [](std::int64_t) { return false; });
}

// Does nothing before the before_show hook has set the window, and ignores a column outside the
// list. A width of 0 is how the lists hide a column without shifting the positions of the others.
void set_column_width(const std::string& list, int column, int width) {
  rt::ui::Window* w = t_state.window;
  if (w == nullptr) return;
  auto& columns = w->change(w->id_of(list)).list.columns;
  if (column >= 0 && static_cast<std::size_t>(column) < columns.size()) columns[static_cast<std::size_t>(column)].width = width;
}

// Gives 0 for a missing window or an unknown column as well as for a column hidden by width 0, so
// a caller cannot tell these apart.
int column_width(const std::string& list, int column) {
  rt::ui::Window* w = t_state.window;
  if (w == nullptr) return 0;
  const auto& columns = w->control(w->id_of(list)).list.columns;
  return column >= 0 && static_cast<std::size_t>(column) < columns.size() ? columns[static_cast<std::size_t>(column)].width : 0;
}

// Runs a named procedure as a child form of a list: the list set GLOBALREQUEST, the procedure
// answers in GLOBALRESPONSE. A procedure that is not there answers cancelled.
void call_named(std::string_view name, const std::vector<std::string>& arguments) {
  if (LijstProcedure p = lijst_procedure(name)) {
    p(arguments);
    return;
  }
  (void)ovlogic::take_request();
  // With no procedure to answer, the response is set here. Otherwise the list would read whatever
  // an earlier form left in GLOBALRESPONSE and could take it for a completed change.
  ovlogic::set_response(rt::ui::Response::Cancelled);
}

// The procedure is looked up twice. The lookup here, while the form is being built, decides for
// good whether the button is usable; the one in the action finds the procedure to run at the
// press. A finder installed after the form was built therefore does not enable the button. The
// relation number is read from REL at the press and passed as text.
ChildButton print_button(std::string name, std::string procedure, std::string menu) {
  const bool there = static_cast<bool>(lijst_procedure(procedure));
  return {.name = std::move(name),
          .text = "Afdrukken",
          .action = [procedure] {
            if (LijstProcedure p = lijst_procedure(procedure)) p({std::to_string(REL.NUMMER.value())});
          },
          .needs_rows = true,
          .menu_text = std::move(menu),
          .usable = [there](Request form) { return there && form != Request::View; }};
}

}  // namespace lijsten

namespace {

using namespace lijsten;

// ------------------------------------------------------------------------------------------
// Contact persons

void set_online_count(std::uint8_t n) {
  // Keeps two copies equal: the one the lists use and the one in the relation form's state, whose
  // own rules depend on the count. Change the count through this function, not by writing either
  // copy alone. On a form without that state only the first is set.
  t_state.online_count = n;
  if (t_state.form) t_state.form->online_persons = n;
}

constexpr const char* persons_list = "?BROWSE:PERSOON";

// Icons of the person list, numbered from 1 as the columns give them.
enum PersonIcon : std::uint8_t { Cart = 1, DocumentIndex, DocumentLayout, DoorIn, DoorOut, Package, Ruby, World };

struct Role {
  const char* button;
  const char* text;
  // A function instead of a pointer, so the table can be constant while the field in the REL
  // buffer is looked up at each use.
  rt::Long& (*field)();
};

rt::Long& contactpersoon() { return REL.CONTACTPERSOON; }
rt::Long& contactaanmaning() { return REL.CONTACTAANMANING; }
rt::Long& contactfactuur() { return REL.CONTACTFACTUUR; }
rt::Long& contactinkoop() { return REL.CONTACTINKOOP; }
rt::Long& contactpakbon() { return REL.CONTACTPAKBON; }
rt::Long& contactweb() { return REL.CONTACTWEB; }

// The position in this table carries meaning: role_shown, the column widths in persons and the
// door icon of the order button all test the index, with 3 as the order contact. Inserting or
// moving a row means changing those too.
constexpr Role roles[] = {
    {"?BUTTON:STANDAARD", "Standaard", contactpersoon},
    {"?BUTTON:STANDAARD:AANMANING", "Aanmaning", contactaanmaning},
    {"?BUTTON:STANDAARD:FACTUUR", "Factuur", contactfactuur},
    {"?BUTTON:STANDAARD:INKOOP", "Order", contactinkoop},
    {"?BUTTON:STANDAARD:PAKBON", "Pakbon", contactpakbon},
    {"?BUTTON:STANDAARD:WEB", "Webshop", contactweb},
};

// Whether the role button of `roles[i]` is there for `kind`: the default contact for every
// kind, the five roles for debtors, only the order contact for creditors.
bool role_shown(std::size_t i, char kind) {
  // Prospects ('P') fall through to the last line and get index 0 only; a creditor gets 0 and 3.
  if (i == 0) return true;
  if (kind == 'D') return true;
  return kind == 'C' && i == 3;
}

// The field holds the person of the row.
bool holds(const rt::Long& field) { return field.value() != 0 && field.value() == PER.NUMMER.value(); }

// Walks the relation's persons in key order and counts those with ONLINE set. It goes through the
// PER buffer that the list also uses, hence the guard's request to keep the position. If the table
// cannot be opened the answer is 0, whereas a read error halfway returns the previous count.
std::uint8_t count_online_persons() {
  const rt::OpenGuard open(*Access::PERSOON, {.report = false, .keep_position = true});
  if (!open) return 0;
  std::uint8_t n = 0;
  PER.clear();
  // The buffer was cleared first, so the remaining parts of the key are blank and the walk starts
  // at the relation's first person instead of somewhere among them.
  PER.RELATIE = REL.NUMMER.value();
  Access::PERSOON->set_from(PER.RelatieKey);
  for (;;) {
    const rt::data::Status s = Access::PERSOON->try_next();
    if (s != rt::data::Status::Ok) {
      if (s != rt::data::Status::RecordNotAvailable) return t_state.online_count;  // a read error keeps the last count
      break;
    }
    // The key is ordered by relation, so the first person of another relation ends the walk;
    // without this test it would run on to the end of the table.
    if (PER.RELATIE.value() != REL.NUMMER.value()) break;
    // The count stops at 255. One more would wrap the byte to 0, which reads as nobody ordering
    // online.
    if (PER.ONLINE.value() != 0 && n < 255) ++n;
  }
  return n;
}

void UpdateRelatiePersoonVanLijst(Request form) {
  // Taken from the buffer, so it includes a web role given or taken with the button since opening;
  // web_at_open beside it is the contact from before such changes.
  const std::int32_t web = REL.CONTACTWEB.value();
  if (form == Request::View) {
    UpdateRelatiePersoon(web, t_state.web_at_open, 0);
    return;
  }
  // The third argument is 1 only when the relation is online now and ONLINEVORIG is set too;
  // either one at zero gives 0.
  UpdateRelatiePersoon(web, t_state.web_at_open,
                       static_cast<std::uint8_t>(REL.ONLINE.value() != 0 && REL.ONLINEVORIG.value() != 0 ? 1 : 0));
  // The person form's answer is saved around the recount, because the list still has to read it
  // and the table access in between could change it.
  const std::uint8_t response = GLOBALRESPONSE;
  set_online_count(count_online_persons());
  GLOBALRESPONSE = response;
}

FormChild persons(char kind) {
  FormChild c;
  c.name = persons_list;
  c.rows = Access::PERSOON;
  c.relate = Relate::PERSOON;
  // The order must follow PersonIcon, whose values are 1-based positions in this list: Ruby is 7
  // and ruby.ico stands seventh. An icon value of 0 draws nothing.
  c.icons = {"Icons\\cart.ico",    "Icons\\document_index.ico", "Icons\\document_layout.ico", "Icons\\door_in.ico",
             "Icons\\door_out.ico", "Icons\\package.ico",       "Icons\\ruby.ico",            "Icons\\world.ico"};
  // Makes a narrow column with empty text that shows only an icon and a tooltip, both worked out
  // for the row in the buffers.
  const auto icon_column = [](int width, std::function<std::int64_t()> icon, std::function<std::string()> tip) {
    return rt::ui::ColumnDecl{.header = "", .value = text([] { return std::string(); }), .width = width,
                              .resizable = false, .icon = number(std::move(icon)), .tooltip = text(std::move(tip))};
  };
  // Returns the icon and the tooltip as a pair built on the same test, so a row never shows one
  // without the other. The field is fetched anew for each row, so a role just moved shows at the
  // next redraw.
  const auto role_icon = [](rt::Long& (*field)(), std::uint8_t icon, std::string tip) {
    return std::pair{std::function<std::int64_t()>([field, icon] { return holds(field()) ? icon : 0; }),
                     std::function<std::string()>([field, tip] { return holds(field()) ? tip : std::string(); })};
  };
  const auto [i1, t1] = role_icon(contactpersoon, Ruby, "Standaard contactpersoon");
  const auto [i2, t2] = role_icon(contactaanmaning, DocumentLayout, "Contactpersoon voor aanmaningen");
  const auto [i3, t3] = role_icon(contactfactuur, DocumentIndex, "Contactpersoon voor facturen en aanmaningen");
  const auto [i5, t5] = role_icon(contactpakbon, Package, "Contactpersoon ontvangt een digitale pakbon");
  const auto [i6, t6] = role_icon(contactweb, World, "Geautoriseerd voor webshop bestellingen");
  // A role the kind does not have gets width 0 instead of being left out, so the columns keep the
  // same positions for each kind. For a creditor only columns 0 and 3 of the six role columns have
  // a width.
  const auto width = [kind](std::size_t role) { return role_shown(role, kind) ? 14 : 0; };
  c.columns = {
      icon_column(14, i1, t1),
      icon_column(width(1), i2, t2),
      icon_column(width(2), i3, t3),
      // The order contact goes out to a customer and comes in from a supplier; a prospect's
      // shows no door, only what it is.
      icon_column(
          width(3),
          [] {
            if (!holds(REL.CONTACTINKOOP)) return std::int64_t{0};
            const std::string soort = REL.SOORT.str();
            return std::int64_t{soort == "D" ? DoorOut : soort == "C" ? DoorIn : 0};
          },
          [] { return holds(REL.CONTACTINKOOP) ? std::string("Contactpersoon voor orders") : std::string(); }),
      icon_column(width(4), i5, t5),
      icon_column(width(5), i6, t6),
      icon_column(kind == 'D' ? 14 : 0, [] { return std::int64_t{PER.ONLINE.value() != 0 ? Cart : 0}; },
                  [] { return PER.ONLINE.value() != 0 ? std::string("Geautoriseerd voor B2B bestellingen") : std::string(); }),
      {.header = "Naam", .value = text(persoon_naam), .width = 126, .sort_by = {&PER.NAAM}},
      {.header = "Voornaam", .field = &PER.VOORNAAM, .width = 60, .sortable = true},
      {.header = "Functie", .field = &FNC.OMSCHRIJVING, .width = 120},
      {.header = "Mobiel", .field = &PER.MOBIEL, .width = 80, .sortable = true},
      {.header = "E-mail", .field = &PER.EMAIL, .width = 200, .sortable = true},
  };
  // Together with the parent field this limits the list to persons whose relation is REL.NUMMER.
  c.range = &PER.RelatieKey;
  c.parent_fields = {&REL.NUMMER};
  c.form_in = UpdateRelatiePersoonVanLijst;
  c.form_name = "UpdateRelatiePersoon";
  c.until_stored = "Contactpersonen voegt u toe zodra de relatie is opgeslagen: kies OK en open de relatie opnieuw.";
  c.tips = {.insert = "Nieuwe contactpersoon toevoegen",
            .change = "Geselecteerde contactpersoon wijzigen",
            .remove = "Geselecteerde contactpersoon verwijderen",
            .view = "Geselecteerde contactpersoon raadplegen"};
  // Fetches the function record by the person's FUNCTIE code; the Functie column shows its
  // description from the FNC buffer.
  c.joins = {{.table = Access::FUNCTIE, .key = &FNC.CodeKey, .fields = {"FUNCTIE"}}};
  c.view_button = true;
  // On a form that only shows the relation, the View button is the only one of the standard
  // buttons offered; otherwise each of them is.
  c.offered = [](Request button, Request form) { return form != Request::View || button == Request::View; };
  for (std::size_t i = 0; i < std::size(roles); ++i) {
    // A skipped role does not shift the numbering: i remains the position in roles, which the icon
    // choice below relies on.
    if (!role_shown(i, kind)) continue;
    const Role& r = roles[i];
    c.buttons.push_back({.name = r.button,
                         .text = r.text,
                         .action =
                             [field = r.field] {
                               // A second press on the same person takes the role away again.
                               rt::Long& f = field();
                               // With person 12 selected, a field holding 12 becomes 0, while a
                               // field holding 7 or 0 becomes 12. A role thus has at most one
                               // person. Only the REL buffer changes here, nothing is written to
                               // the table.
                               f = holds(f) ? 0 : PER.NUMMER.value();
                               // The role icons are computed while drawing, so the window is
                               // redrawn to move the icon to the new person.
                               if (t_state.window != nullptr) t_state.window->display();
                             },
                         .needs_rows = true,
                         .menu_text = r.text,
                         .usable = [](Request form) { return form != Request::View; },
                         // The order goes out to a customer and comes in from a supplier.
                         .icon = i == 3 ? (kind == 'C' ? "Icons\\door_in.ico" : "Icons\\door_out.ico") : ""});
  }
  return c;
}

// ------------------------------------------------------------------------------------------
// Delivery addresses

constexpr const char* addresses_list = "?BROWSE:AFLEVERADRES";

void UpdateAfleveradresVanLijst(Request form) {
  // A relation only shown opens none of its addresses.
  if (form == Request::View) {
    (void)ovlogic::take_request();
    // The list waits for an answer even though no form ran; cancelled tells it that nothing
    // changed.
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  // The address form is told with a 1 that it works for the one-off debtor, as found by the
  // before_show hook.
  UpdateAfleveradres(t_state.one_off ? 1 : 0);
}

FormChild addresses() {
  FormChild c;
  c.name = addresses_list;
  c.rows = Access::AFLEVERADRES;
  c.relate = Relate::AFLEVERADRES;
  c.icons = {"Icons\\cross.ico", "Icons\\ruby.ico"};
  // The before_show hook hides columns by position: 1 is Naam and 5 is Afwijkende naam. Adding or
  // moving a column here means adjusting those numbers.
  c.columns = {
      {.header = "", .value = text([] { return std::string(); }), .width = 14, .resizable = false,
       .icon = number([] {
         // Lapsed goes before default, so an address that is both shows the cross. The tooltip
         // tests in the same order and must stay in step.
         if (AFL.VERVALLEN.value() != 0) return 1;
         // The test for nonzero keeps an address without a number from matching a relation without
         // a default, where both sides are 0.
         return AFL.NUMMER.value() != 0 && AFL.NUMMER.value() == REL.AFLEVERADRES.value() ? 2 : 0;
       }),
       .tooltip = text([] {
         if (AFL.VERVALLEN.value() != 0) return std::string("Vervallen");
         return AFL.NUMMER.value() != 0 && AFL.NUMMER.value() == REL.AFLEVERADRES.value() ? std::string("Standaard afleveradres")
                                                                                           : std::string();
       })},
      // Shown for the one-off debtor only (set when the form opens).
      {.header = "Naam", .field = &AFL.NAAM, .width = 140, .sortable = true},
      {.header = "Adres",
       .value = text([] {
         return rt::fit_string(Ovlogic::FORMATADRESREGEL(AFL.ADRES.str(), AFL.HUISNUMMER.value(), AFL.TOEVOEGING.str()), 50);
       }),
       .width = 140,
       .sort_by = {&AFL.ADRES, &AFL.HUISNUMMER, &AFL.TOEVOEGING}},
      {.header = "Postcode", .field = &AFL.POSTCODE, .width = 40, .sortable = true},
      {.header = "Plaats", .field = &AFL.PLAATS, .width = 160, .sortable = true},
      {.header = "Afwijkende naam",
       .value = text([] { return rt::fit_string(rt::rtrimmed(AFL.NAAM.str()) + " " + AFL.NAAMEXTRA.str(), 81); }),
       .width = 160},
  };
  c.range = &AFL.RelatieKey;
  c.parent_fields = {&REL.NUMMER};
  c.form_in = UpdateAfleveradresVanLijst;
  c.form_name = "UpdateAfleveradres";
  c.tips = {.insert = "Nieuw afleveradres toevoegen",
            .change = "Geselecteerde afleveradres wijzigen",
            .remove = "Geselecteerde afleveradres verwijderen",
            .view = "Geselecteerde afleveradres raadplegen"};
  c.view_button = true;
  c.offered = [](Request button, Request form) { return form != Request::View || button == Request::View; };
  c.buttons = {{.name = "?BUTTON:AFLEVERADRES",
                .text = "Standaard",
                .tooltip = "Geselecteerde afleveradres als standaard gebruiken",
                .action =
                    [] {
                      // Pressing on the current default clears it to 0, pressing on another
                      // address replaces it. As with the roles, this touches only the REL buffer.
                      REL.AFLEVERADRES = AFL.NUMMER.value() == REL.AFLEVERADRES.value() ? 0 : AFL.NUMMER.value();
                      if (t_state.window != nullptr) t_state.window->display();
                    },
                .needs_rows = true,
                .menu_text = "Standaard",
                .usable = [](Request form) { return form != Request::View; }}};
  return c;
}

// ------------------------------------------------------------------------------------------
// Sectors: a tick per sector, linked to the relation when the form is stored.

FormChild sectors() {
  // Has no range or parent field, unlike the other lists here: it shows the sectors themselves,
  // and the ticks tell which are linked to this relation.
  FormChild c;
  c.name = "?BROWSE:BRANCHE";
  c.rows = Access::BRANCHE;
  c.relate = Relate::BRANCHE;
  c.order = &BRN.NummerKey;
  c.columns = {
      {.header = "Nummer", .field = &BRN.NUMMER, .width = 36, .picture = "@n6b", .align = Align::Right},
      {.header = "Branche", .field = &BRN.OMSCHRIJVING, .width = 160},
  };
  // Three functions drive the ticks: the first names a row by its sector number as text, the
  // second tells whether a link record exists for it, the third makes one row's link match its
  // tick. The third gets the row's name back, so sector 12 travels as "12" and does not depend on
  // what BRN holds by then.
  c.ticks = std::make_shared<rt::ui::LinkTicks>(
      [] { return std::to_string(BRN.NUMMER.value()); },
      [] {
        // A table that cannot be opened shows the row as not ticked, without a message; when
        // storing, below, the failure is returned as a severity instead.
        const rt::OpenGuard open(*Access::RELATIEBRANCHE, {.report = false});
        if (!open) return false;
        RLB.RELATIE = REL.NUMMER.value();
        RLB.BRANCHE = BRN.NUMMER.value();
        return Access::RELATIEBRANCHE->try_fetch(RLB.RelatieKey) == rt::data::Status::Ok;
      },
      [](const std::string& row, bool on) {
        const rt::OpenGuard open(*Access::RELATIEBRANCHE);
        if (!open) return rt::Severity::Notify;
        // Cleared first so that an inserted link carries nothing over from a record read earlier.
        RLB.clear();
        RLB.RELATIE = REL.NUMMER.value();
        RLB.BRANCHE = std::stoll(row);
        // Looking first makes storing repeatable: a tick on an existing link and a cleared tick
        // without one both end as Benign with nothing written. The fetch also puts the record to
        // be deleted in the buffer.
        const rt::data::Status found = Access::RELATIEBRANCHE->try_fetch(RLB.RelatieKey);
        if (on) return found == rt::data::Status::Ok ? rt::Severity::Benign : Access::RELATIEBRANCHE->insert();
        return found == rt::data::Status::Ok ? Access::RELATIEBRANCHE->delete_record() : rt::Severity::Benign;
      });
  c.ticks_header = "";
  c.rows_shown = 10;
  return c;
}

// ------------------------------------------------------------------------------------------
// Sales targets

void UpdateVerkoopDoelVanLijst() { UpdateVerkoopDoel(t_state.highest_year, "REL"); }

FormChild targets() {
  FormChild c;
  c.name = "?BROWSE:VERKOOPDOEL";
  c.rows = Access::VERKOOPDOEL;
  c.relate = Relate::VERKOOPDOEL;
  // Read once while the form is built, so the column headers keep the currency that applied at
  // that moment.
  const std::string currency = GLO::ADMINMUNT.get();
  // The targets are stored per month; the row shows the sum of the twelve, indexed from 1. The sum
  // is 64-bit, so adding the months cannot overflow.
  const auto year_total = [](const rt::DimInt<rt::FieldType::Long, 12>& months) {
    std::int64_t sum = 0;
    for (int m = 1; m <= 12; ++m) sum += months[m];
    return sum;
  };
  c.columns = {
      // Each row shown raises the year a new target follows.
      {.header = "Boekjaar",
       .value = number([] {
         // Drawing the cell has this side effect on purpose: rows 2023, 2025 and 2024 leave 2025
         // whatever their order, and UpdateVerkoopDoelVanLijst hands that to the target form. The
         // opening hook sets it back to 0, which is also what the form gets when no row was shown.
         t_state.highest_year = std::max<std::int16_t>(t_state.highest_year, static_cast<std::int16_t>(VKD.BOEKJAAR.value()));
         return VKD.BOEKJAAR.value();
       }),
       .width = 40, .picture = "@n04b", .align = Align::Center, .header_align = Align::Center},
      {.header = "Omzet in " + currency, .value = number([year_total] { return year_total(VKD.OMZET); }), .width = 70,
       .picture = "@n14`2b", .align = Align::Right, .header_align = Align::Center},
      {.header = "Marge in " + currency, .value = number([year_total] { return year_total(VKD.MARGE); }), .width = 70,
       .picture = "@n14`2b", .align = Align::Right, .header_align = Align::Center},
  };
  c.range = &VKD.RelatieKey;
  c.parent_fields = {&REL.NUMMER};
  c.form = UpdateVerkoopDoelVanLijst;
  c.form_name = "UpdateVerkoopDoel";
  c.rows_shown = 5;
  c.tips = {.insert = "Verkoopdoel voor boekjaar aanmaken",
            .change = "Verkoopdoel van geselecteerd boekjaar wijzigen",
            .remove = "Verkoopdoel van geselecteerd boekjaar verwijderen"};
  return c;
}

// ------------------------------------------------------------------------------------------
// Customer article codes

FormChild article_codes() {
  FormChild c;
  c.name = "?BROWSE:RELATIEARTIKEL";
  c.rows = Access::RELATIEARTIKEL;
  c.relate = Relate::RELATIEARTIKEL;
  c.columns = {
      {.header = "Artikel", .field = &RLA.ARTIKEL, .width = 80, .sortable = true},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 200},
      {.header = "Code van klant", .field = &RLA.ARTIKELRELATIE, .width = 80, .sortable = true},
  };
  // Reads the article by the row's ARTIKEL code, to have its description for the second column.
  c.joins = {{.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  c.range = &RLA.RelatieKey;
  c.parent_fields = {&REL.NUMMER};
  c.locator = true;
  c.form = UpdateRelatieArtikel;
  c.tips = {.insert = "Nieuwe artikelcode van klant toevoegen",
            .change = "Geselecteerde artikelcode van klant wijzigen",
            .remove = "Geselecteerde artikelcode van klant verwijderen"};
  c.buttons = {print_button("?PRINT:RELATIEARTIKEL", "PresetRelatieArtikel", "Afdrukken")};
  return c;
}

// ------------------------------------------------------------------------------------------
// Layout drop lists

struct Layout {
  const char* prompt;
  rt::Byte& (*field)();
  // Compared with LAY.SOORT, so a drop list offers only layouts of its own document kind.
  const char* soort;
  const char* clear_tip;
};

rt::Byte& layout_factuur() { return REL.LAYOUTFACTUUR; }
rt::Byte& layout_pakbon() { return REL.LAYOUTPAKBON; }
rt::Byte& layout_offerte() { return REL.LAYOUTOFFERTE; }
rt::Byte& layout_bevestiging() { return REL.LAYOUTBEVESTIGING; }
rt::Byte& layout_inkoop() { return REL.LAYOUTINKOOP; }
rt::Byte& layout_aanvraag() { return REL.LAYOUTAANVRAAG; }

constexpr Layout sales_layouts[] = {
    {"&Factuurlay-out:", layout_factuur, "F", "Wis voorkeur factuurlay-out"},
    {"&Pakbonlay-out:", layout_pakbon, "P", "Wis voorkeur pakbonlay-out"},
    {"&Offertelay-out:", layout_offerte, "O", "Wis voorkeur offertelay-out"},
    {"&Bevestiginglay-out:", layout_bevestiging, "B", "Wis voorkeur bevestiginglay-out"},
};
constexpr Layout purchase_layouts[] = {
    {"&Inkooplay-out:", layout_inkoop, "I", "Wis voorkeur inkooplay-out"},
    {"&Aanvraaglay-out:", layout_aanvraag, "A", "Wis voorkeur aanvraaglay-out"},
};

// The layouts of one kind that the open administration may use: its own and the shared ones,
// by description.
std::function<void(rt::View&)> layouts_of(const char* soort) {
  // Returns a function that sets up the view later, so each drop list applies its own kind to the
  // layouts when it is filled.
  return [soort](rt::View& v) {
    using rt::Filter;
    // With administration 3 open and kind "F", this passes the F layouts whose administration is 0
    // (shared) or 3. The administration is given as a function and not as a value, so it is not
    // fixed when the form is built.
    v.filter(Filter::all({Filter::where(LAY.SOORT, Filter::Op::Eq, std::string(soort)),
                          Filter::any({Filter::where(LAY.ADMINISTRATIE, Filter::Op::Eq, std::int64_t{0}),
                                       Filter::where(LAY.ADMINISTRATIE, Filter::Op::Eq,
                                                     [] { return Filter::Value(std::int64_t{GLO::ADMIN.load()}); })})}));
    // Field numbers start at 1 and the view's order counts from 0, hence the minus one. Upper and
    // lower case sort alike.
    v.order(std::vector<rt::data::OrderPart>{{.field = LAY.OMSCHRIJVING.number() - 1, .nocase = true}});
  };
}

// Binds the drop list straight to the relation's layout field in the buffer: the user picks a
// description, the field gets the layout's number.
rt::ui::FormField layout_field(const Layout& l) {
  return {.kind = rt::ui::FormField::Kind::DropList,
          .prompt = l.prompt,
          .field = &l.field(),
          .width = 40,
          .tooltip = "Selecteer een voorkeur lay-out (alleen indien afwijkend)",
          .read_only_in_view = true,
          .choice_text = &LAY.OMSCHRIJVING,
          .choice_value = &LAY.NUMMER,
          .choice_filter = layouts_of(l.soort),
          .clear_tip = l.clear_tip};
}

}  // namespace

// ------------------------------------------------------------------------------------------

LijstProcedure lijst_procedure(std::string_view name) { return ovbase::find_procedure(name); }

// The finder is kept by ovbase, not here, so setting it also changes what other callers of
// ovbase::find_procedure get. Set it before a form is built, since the print buttons settle then
// whether they are usable.
void set_lijst_procedure_finder(std::function<LijstProcedure(std::string_view name)> f) {
  ovbase::set_procedure_finder(std::move(f));
}

std::uint8_t relatie_online_personen() { return t_state.online_count; }

// Reads the PER buffer, which must hold the person whose name is wanted.
std::string persoon_naam() {
  return Ovlogic::contact_list_name(PER.NAAM.str(), PER.VOORLETTERS.str(), PER.TUSSENVOEGSEL.str());
}

// Expects the form to have its tabs already. A prospect gets the persons and sectors only; debtors
// and creditors add the lists and layouts of their own side. Call it once per form, before it
// runs, because it also wraps the form's hooks and resets the thread's state.
void add_relatie_lijsten(rt::ui::FormDecl& form, char kind) {
  using rt::ui::tab_of;
  tab_of(form, "?TabContactpersonen").lists.push_back(persons(kind));
  if (kind == 'D') tab_of(form, "?TabAfleveradressen").lists.push_back(addresses());
  if (kind == 'C') tab_of(form, "?TabPrijzen").lists.push_back(purchase_prices());
  if (kind == 'D' || kind == 'C') tab_of(form, "?TabAfspraken").lists.push_back(agreements());
  if (kind == 'D') tab_of(form, "?TabEigenCodes").lists.push_back(article_codes());
  tab_of(form, "?TabCRM").lists.push_back(sectors());
  rt::ui::FormTab* extra = &tab_of(form, "?TabExtra");
  if (kind == 'D') {
    std::vector<rt::ui::FormField> fields;
    for (const Layout& l : sales_layouts) fields.push_back(layout_field(l));
    // Inserted in one go at the front, so the layouts keep the order of their table and stand
    // before the fields the tab already had.
    extra->fields.insert(extra->fields.begin(), fields.begin(), fields.end());
    extra->lists.push_back(targets());
  }
  if (kind == 'C') {
    std::vector<rt::ui::FormField> fields;
    for (const Layout& l : purchase_layouts) fields.push_back(layout_field(l));
    extra->fields.insert(extra->fields.begin(), fields.begin(), fields.end());
  }

  // The form's hooks: each keeps the one it wraps and calls it first.
  form.before_show = [old = form.before_show, kind](rt::ui::Window& w) {
    if (old) old(w);
    // From here on the column widths can be set and the buttons can redraw; before this the
    // pointer is null and they skip that step.
    t_state.window = &w;
    if (kind != 'D') return;
    const std::int64_t one_off =
        ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "EenmaligeDebiteur"), 0, INT32_MAX);
    // A setting of 0 means there is no one-off debtor. Without the first test a relation whose
    // number is still 0 would count as one.
    t_state.one_off = one_off != 0 && one_off == REL.NUMMER.value();
    // The one-off debtor's addresses are its customers, each with a name of its own.
    if (t_state.one_off) {
      // Both name columns are declared and one is hidden: the one-off debtor keeps column 1, the
      // sortable name, and other debtors keep column 5, the name with its extra part. The button
      // for a default address goes as well, since these addresses belong to different customers.
      set_column_width(addresses_list, 5, 0);
      w.hide(w.id_of("?BUTTON:AFLEVERADRES"));
    } else {
      set_column_width(addresses_list, 1, 0);
    }
  };
  // Counted before the form's own opening rules, which keep the online switch on while
  // persons may still order.
  form.on_open = [old = form.on_open] {
    t_state.highest_year = 0;
    // Must be taken before a role button can change the field, as the person form receives this
    // value next to the current one.
    t_state.web_at_open = REL.CONTACTWEB.value();
    // A relation that is not online gets 0 without reading its persons. The count also reaches the
    // form's state, where the rules called next can use it.
    set_online_count(REL.ONLINE.value() != 0 ? count_online_persons() : 0);
    if (old) old();
  };
  // Drops what an earlier form on this thread left behind, its window pointer included. The hooks
  // above run later and fill this new state; the form pointer has to be set after the reset or it
  // would be lost.
  t_state = State{};
  t_state.form = relatie_form_state();
  // Prospects stop here: they have no agreements list, so there are no margin columns to toggle.
  if (kind != 'D' && kind != 'C') return;
  // The relation form has Ctrl+M and tells the lists; a form without it gets the key here.
  if (t_state.form) t_state.form->show_margins = [](bool) { toggle_margins(); };
  else add_margin_key(form);
}

}  // namespace ovmaster
