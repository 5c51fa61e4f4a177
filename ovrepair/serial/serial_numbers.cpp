/*
 * Describes the windows on the serial number register as declarations, and runs them: a browse
 * list, an edit form and a smaller selection list. The browse list joins each number to its sale
 * and works out its article, description and customer text per row; the selection list shows
 * register fields alone. Both lists open the same form, which also shows the repairs made under
 * the number. Columns and hooks read the shared record buffers, so they depend on the current row
 * being loaded there.
 */
#include "ovrepair/serial/serial_numbers.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/party.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovrepair/ovrepair.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovrepair {

namespace {

using rt::ui::Align;
using rt::ui::Request;
using Kind = rt::ui::FormField::Kind;

// Each name serves both the call and the test whether the procedure is available, so a button and
// its action cannot refer to different procedures.
constexpr std::string_view report_options = ovlogic::procedures::PresetSerienummer;
constexpr std::string_view repair_form = ovlogic::procedures::UpdateReparatie;

// What the list computes per row.
struct Row {
  // Filled once before the list is shown and compared with each row's customer; 0 switches the
  // comparison off.
  std::int64_t passing = 0;
  std::string article, description, customer;
};

}  // namespace

std::string customer_column(std::int64_t passing) {
  // The column stays blank unless the number was sold and both the order and its customer were
  // found. A zero NUMMER in VKO or REL stands for a join that found nothing.
  if (SER.VERKOOPORDER.value() == 0 || VKO.NUMMER.value() == 0 || REL.NUMMER.value() == 0) return {};
  std::string name(rt::rtrim(REL.NAAM.str()));
  // The passing relation is one customer number shared by many buyers, so its name alone says
  // little; the name from the delivery address is added, as in "Balie (Werkplaats)".
  if (passing != 0 && REL.NUMMER.value() == passing)
    name += " (" + std::string(rt::rtrim(AFL.NAAM.str())) + ")";
  // Cut to the 40 positions of the column's picture, which can take off the end of a long delivery
  // name and its closing bracket.
  return name.substr(0, 40);
}

rt::ui::ListDecl serial_number_list(std::string_view) {
  // Shared by the columns and the two hooks below. The hooks hold the pointer, which keeps the
  // strings the columns are bound to alive after this function has returned.
  auto row = std::make_shared<Row>();
  rt::ui::ListDecl b;
  b.procedure = "BrowseSerienummer";
  b.access = Access::SERIENUMMER;
  b.relate = Relate::SERIENUMMER;
  b.caption = "Serienummers";
  b.select_caption = "Selecteer een serienummer";
  b.icon = "Icons\\barcode.ico";
  // Article, description and customer come from the computed row, so they show what on_row last
  // wrote; the number and the two warranty dates are read straight from SER.
  b.columns = {
      {.header = "Serienummer", .field = &SER.NUMMER, .width = 90, .picture = "@s20"},
      {.header = "Artikel", .value = rt::ui::bind(row->article), .width = 60, .picture = "@s14"},
      {.header = "Omschrijving", .value = rt::ui::bind(row->description), .width = 160, .picture = "@s40"},
      {.header = "Klant", .value = rt::ui::bind(row->customer), .width = 160, .picture = "@s40"},
      {.header = "Garantie (verkoop)", .field = &SER.VERKOOPGARANTIEDATUM, .width = 66, .picture = "@d6-b",
       .align = Align::Right},
      {.header = "Garantie (reparatie)", .field = &SER.REPARATIEGARANTIEDATUM, .width = 66, .picture = "@d6-b",
       .align = Align::Right},
  };
  b.orders = {{.tab = "Serienummer", .key = &SER.NummerKey}};
  // The sale of each number comes with its page: the order, its line, the customer and the
  // order's delivery address, joined rather than read row by row.
  b.joins = {{.table = Access::VERKOOPORDER, .key = &VKO.NummerKey, .fields = {"VERKOOPORDER"}},
             {.table = Access::REGEL, .key = &REG.OrderKey, .fields = {"VERKOOPORDER", "VERKOOPREGEL"}},
             {.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}, .left = 1},
             {.table = Access::AFLEVERADRES, .key = &AFL.RelatieKey, .fields = {"RELATIE", "AFLEVERADRES"}, .left = 1}};
  b.tips = {.insert = "Een nieuw serienummer toevoegen",
            .change = "Geselecteerde serienummer wijzigen",
            .remove = "Geselecteerde serienummer verwijderen",
            .view = "Geselecteerde serienummer raadplegen"};
  b.form = UpdateSerienummer;
  b.print = false;
  b.close_text = "Sluiten";
  // Needs at least one row, and is allowed only where the report's options procedure is
  // registered, since it is called by name.
  b.actions = {{.name = "?Button:Afdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico",
                .tooltip = "Serienummers afdrukken of exporteren",
                .action = [] { (void)ovbase::call_procedure(report_options, {}); }, .needs_rows = true,
                .menu_text = "Afdrukken", .allowed = [] { return ovbase::has_procedure(report_options); }}};
  // Looked up once per opening of the list rather than for each row.
  b.before_show = [row](rt::ui::Window&) { row->passing = ovlogic::passing_relation(GLO::ADMIN.load()); };
  b.on_row = [row] {
    // For an unsold number the texts are emptied explicitly, so the row cannot show a sales line
    // left in REG or the previous row's values.
    const bool sold = SER.VERKOOPORDER.value() != 0;
    row->article = sold ? std::string(rt::rtrim(REG.ARTIKEL.str())) : std::string();
    row->description = sold ? std::string(rt::rtrim(REG.OMSCHRIJVING.str())) : std::string();
    row->customer = customer_column(row->passing);
  };
  return b;
}

rt::ui::FormDecl serial_number_form(const rt::ui::Call& call) {
  // Copied out of the call so that the control_states hook can keep it by value after the call
  // object is gone.
  const bool inserting = call.request == Request::Insert;
  rt::ui::FormDecl f;
  f.procedure = "UpdateSerienummer";
  f.access = Access::SERIENUMMER;
  f.relate = Relate::SERIENUMMER;
  // The texts stand in the order view, insert, change.
  f.captions = {"Raadplegen historie serienummer", "Nieuw serienummer invoeren", "Wijzigen serienummer"};
  rt::ui::FormField number = rt::ui::entry({.prompt = "&Serienummer:", .field = &SER.NUMMER, .width = 20,
                                            .picture = "@s20", .tooltip = "Voer hier het serienummer in"});
  // The term is in months, with 255 as the highest value the control accepts. It and the expiry
  // date below are separate fields; nothing in this form derives one from the other.
  rt::ui::FormField term = rt::ui::spin({.prompt = "&Garantietermijn:", .field = &SER.VERKOOPGARANTIE,
                                         .picture = "@n7~ mnd~b",
                                         .tooltip = "Geef hier de garantietermijn op in maanden", .low = 0,
                                         .high = 255});
  term.read_only_in_view = true;
  rt::ui::FormField sales = rt::ui::entry({.prompt = "&Vervaldatum garantie (verkoop):",
                                           .field = &SER.VERKOOPGARANTIEDATUM, .picture = "@d6-b",
                                           .tooltip = "Garantie geldig tot"});
  sales.kind = Kind::Date;
  rt::ui::FormField repair = rt::ui::entry({.prompt = "V&ervaldatum garantie (reparatie):",
                                            .field = &SER.REPARATIEGARANTIEDATUM, .picture = "@d6-b",
                                            .tooltip = "Garantie geldig tot"});
  repair.kind = Kind::Date;

  rt::ui::FormChild repairs;
  repairs.name = "?Reparaties";
  repairs.rows = Access::REPARATIE;
  repairs.relate = Relate::REPARATIE;
  repairs.columns = {{.header = "Reparatie", .field = &REP.NUMMER, .width = 40, .picture = "@n_8b",
                      .align = Align::Right, .header_align = Align::Center},
                     {.header = "Datum", .field = &REP.DATUM, .width = 40, .picture = "@d6-b"}};
  // The child list walks the repairs by their serial number and keeps to those equal to
  // SER.NUMMER, the parent field given next. A new number therefore starts with an empty list.
  repairs.range = &REP.SerienummerKey;
  repairs.parent_fields = {&SER.NUMMER};
  repairs.rows_shown = 6;
  // The repair opens as a view: the register is where one looks a repair up, not changes it.
  repairs.buttons = {{.name = "?Raadplegen", .text = "Raadplegen",
                      .tooltip = "Geselecteerde reparatie raadplegen",
                      .action =
                          [] {
                            (void)ovlogic::call_window(
                                [] { (void)ovbase::call_procedure(repair_form, {}); }, Request::View);
                          },
                      .needs_rows = true,
                      .usable = [](Request form) {
                        // Unavailable while this form is itself opened as a view, and where no
                        // repair form is registered under its name.
                        return form != Request::View && ovbase::has_procedure(repair_form);
                      }}};

  f.tabs = {{"Algemeen", {number, term, sales, repair}, {repairs}}};
  // The number is the row's key: typed once, when the row is made.
  f.control_states = [inserting] {
    // The repairs above are found by this number, as are the register lookups elsewhere, so
    // changing it on an existing row would cut those ties. In insert the field is open; in change
    // and view it is disabled.
    return std::vector<std::pair<std::string, rt::ui::ControlState>>{
        {rt::ui::control_of(SER.NUMMER), {.disabled = !inserting}}};
  };
  f.keep_placement = false;
  return f;
}

rt::ui::ListDecl serial_number_select(std::string_view) {
  rt::ui::ListDecl b;
  b.procedure = "SelectSerienummer";
  b.access = Access::SERIENUMMER;
  b.relate = Relate::SERIENUMMER;
  b.caption = "Selecteer een serienummer";
  // Taken from the caption set just before, so the window has the same title whether or not it is
  // opened to select.
  b.select_caption = b.caption;
  b.icon = "Icons\\barcode.ico";
  // All columns are fields of SER itself, so this list needs no joins, no computed row and no
  // on_row hook.
  b.columns = {
      {.header = "Serienummer", .field = &SER.NUMMER, .width = 90, .picture = "@s20"},
      {.header = "Garantie", .field = &SER.VERKOOPGARANTIE, .width = 36, .picture = "@n7~ mnd~b",
       .align = Align::Right, .header_align = Align::Center},
      {.header = "Garantie (verkoop)", .field = &SER.VERKOOPGARANTIEDATUM, .width = 66, .picture = "@d6-b",
       .align = Align::Right, .header_align = Align::Center},
      {.header = "Garantie (reparatie)", .field = &SER.REPARATIEGARANTIEDATUM, .width = 66, .picture = "@d6-b",
       .align = Align::Right, .header_align = Align::Center},
  };
  b.orders = {{.tab = "Serienummer", .key = &SER.NummerKey}};
  b.tips = {.insert = "Een nieuw serienummer toevoegen", .select = "Kies het geselecteerde serienummer"};
  // Lets a number that is not yet registered be added from within the selection, through the same
  // form as the browse list.
  b.form = UpdateSerienummer;
  b.print = false;
  b.select_text = "Selecteer";
  b.close_text = "Sluiten";
  return b;
}

}  // namespace ovrepair

void BrowseSerienummer() {
  // These are the tables the list joins to. The guard lives until run_list returns, so they stay
  // open as long as the window does; if one cannot be opened, the list is not shown.
  const rt::OpenGuard tables({Access::VERKOOPORDER, Access::REGEL, Access::RELATIE, Access::AFLEVERADRES});
  if (!tables) return;
  ovlogic::run_list(ovrepair::serial_number_list(), Ovrepair::settings());
}

void UpdateSerienummer() {
  // The same call goes to the declaration and to the run, so the number field's lock agrees with
  // the mode the form runs in.
  const rt::ui::Call call = ovlogic::take_call(Ovrepair::settings());
  ovlogic::run_form(ovrepair::serial_number_form(call), call);
}

// Opens no further tables beforehand, as its columns need nothing beyond the register.
void SelectSerienummer() { ovlogic::run_list(ovrepair::serial_number_select(), Ovrepair::settings()); }
