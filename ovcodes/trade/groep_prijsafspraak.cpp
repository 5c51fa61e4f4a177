/*
 * Declares the form for a customer's price agreement over an article group, either a discount or a
 * price scale number, and checks it before it is stored. The hooks share one AgreementForm:
 * on_open derives its shape from the stored record, the radio and the drop list change that shape,
 * and before_store turns it back into the record's STAFFELS. After a change, apply_agreement_rules
 * goes over the shape first and show_rules then brings the controls in line with it. The checks
 * are in group_agreement_fault, so they can also be called without the form.
 */
#include "ovcodes/trade/groep_prijsafspraak.h"

#include <memory>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/windows.h"
#include "runtime/core/decimal.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovcodes {

using Kind = rt::ui::FormField::Kind;

namespace {

constexpr const char* invalid_customer = "U heeft een ongeldige klant opgegeven.";

// What the form's hooks share while it runs.
struct AgreementForm {
  // The choices on the window that are not fields of the record: soort is "K" for a discount or
  // "S" for a scale, and staffels is "J" or "N" for quantity breaks.
  ovlogic::AgreementShape shape;
  // Not owned; null until before_show sets it, which is why the hooks test it before use.
  rt::ui::Window* window = nullptr;
  bool view = false;
  // Keeps the relation file open for as long as the hooks hold this state, because the customer is
  // read again on acceptance and on storing.
  std::unique_ptr<rt::OpenGuard> relations;
};

// Whether the group of the agreement is stored, leaving the group buffer as the caller has it.
bool group_stored() {
  if (PRA.GROEP.value() == 0) return false;
  // The lookup overwrites GRP, which may hold the group the caller is editing, so the buffer is
  // copied first and put back whether or not the group is found.
  const std::unique_ptr<rt::Record> kept = GRP.clone();
  const rt::OpenGuard use(*Access::GROEP);
  GRP.NUMMER = PRA.GROEP.value();
  const bool found = use && Access::GROEP->try_fetch(GRP.NummerKey) == rt::data::Status::Ok;
  GRP.copy_from(*kept);
  return found;
}

bool zero(const rt::FieldBase& f) { return f.get_int() == 0; }

// The rules on the window: what the shape leaves unused is disabled or hidden.
void show_rules(const AgreementForm& st) {
  // Without a window there is nothing to adjust.
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  auto id = [&w](const char* name) { return w.id_of(name); };
  // A hidden field takes its prompt with it.
  auto hide_row = [&w](rt::ui::ControlId c, bool on) { w.hide(w.control(c).parent, on); };
  const bool discount = st.shape.soort == "K";
  w.enable(id("?PRA:KORTING"), discount);
  w.enable(id("?PRA:STAFFEL"), !discount);
  // Quantity breaks belong to a discount only, so the list is closed for a scale and also while
  // viewing.
  w.enable(id("?LOC:Staffels"), discount && !st.view);
  const bool breaks = st.shape.staffels == "J";
  const rt::FieldBase* quantities[] = {&PRA.STAFFEL2, &PRA.STAFFEL3, &PRA.STAFFEL4};
  const char* quantity_controls[] = {"?PRA:STAFFEL2", "?PRA:STAFFEL3", "?PRA:STAFFEL4"};
  const char* discount_controls[] = {"?PRA:KORTING2", "?PRA:KORTING3", "?PRA:KORTING4"};
  // With STAFFEL2 at 10 and STAFFEL3 at 0, the controls for KORTING2 and STAFFEL3 are open, while
  // those for KORTING3, STAFFEL4 and KORTING4 are closed. The first quantity is open whatever the
  // others hold.
  for (int i = 0; i < 3; ++i) {
    hide_row(id(quantity_controls[i]), !breaks);
    hide_row(id(discount_controls[i]), !breaks);
    // A break begins only after the one before it; its discount only with its quantity.
    w.enable(id(quantity_controls[i]), i == 0 || !zero(*quantities[i - 1]));
    w.enable(id(discount_controls[i]), !zero(*quantities[i]));
  }
  w.display();
}

}  // namespace

// Gives the first fault found, or an empty message when there is none. The order matters: without
// a stored group there is nothing to attach the agreement to, and REL.SOORT is looked at only
// after the customer has been read. A missing group names no control, since no field on this form
// can mend it.
ovlogic::AgreementFault group_agreement_fault(const ovlogic::AgreementShape& shape) {
  if (!group_stored()) return {"Sla eerst de groep op; daarna kunt u er afspraken bij maken.", ""};
  if (PRA.RELATIE.value() == 0) return {"U heeft geen klant opgegeven.", "?PRA:RELATIE"};
  if (!ovlogic::read_agreement_customer() || REL.SOORT.str() != "D") return {invalid_customer, "?PRA:RELATIE"};
  return ovlogic::agreement_fault(shape);
}

rt::ui::FormDecl groep_prijsafspraak_form(bool view) {
  // Shared by the hooks and by the two bound values in the declaration, so it lives on after this
  // function returns for as long as the form keeps its hooks.
  auto st = std::make_shared<AgreementForm>();
  st->view = view;
  // Runs on opening and whenever the kind, the breaks or a break quantity changes, because each of
  // these decides which other controls are in use.
  const auto rules = [st] {
    ovlogic::apply_agreement_rules(st->shape);
    show_rules(*st);
  };
  const std::string discount = Ovlogic::discount_picture();
  // The customer as it was accepted: a relation that is no debtor is refused at once.
  const auto customer = [st] {
    // An empty customer passes here without a message, so the user can leave the field;
    // group_agreement_fault refuses it on storing.
    if (PRA.RELATIE.value() != 0 && (!ovlogic::read_agreement_customer() || REL.SOORT.str() != "D")) {
      Ovlogic::FOUTIEVEINVOER(invalid_customer);
      // The refused number is wiped together with the relation buffer, so that nothing of the
      // wrong customer stays on the window, and the cursor goes back to the field.
      PRA.RELATIE = 0;
      REL.clear();
      if (st->window != nullptr) st->window->select(st->window->id_of("?PRA:RELATIE"));
    }
    if (st->window != nullptr) st->window->display();
  };

  rt::ui::FormDecl f;
  f.procedure = "UpdateGroepPrijsAfspraak";
  f.access = Access::PRIJSAFSPRAAK;
  f.relate = Relate::PRIJSAFSPRAAK;
  f.captions = {"Korting- of staffelafspraak raadplegen", "Nieuwe korting- of staffelafspraak aanmaken",
                "Korting- of staffelafspraak wijzigen"};
  f.tabs = {{"Algemeen",
             {
                 {.kind = Kind::Lookup, .prompt = "&Klant:", .field = &PRA.RELATIE, .width = 10,
                  .picture = Ovlogic::SETRELATIENUMMERSTRING(), .history = true, .read_only_in_view = true,
                  .lookup = {.argument = "K", .button_tip = "Selecteer een klant",
                             .button_icon = "Icons\\magnifier.ico"},
                  .accepted = customer},
                 {.kind = Kind::Radio, .choices = " &Korting:|#K| &Staffel:|#S", .name = "?LOC:Soort",
                  .value = rt::ui::bind(st->shape.soort), .accepted = rules},
                 rt::ui::spin({.prompt = "Korting:", .field = &PRA.KORTING, .picture = discount,
                               .tooltip = "Geef hier de korting op", .low = 0, .high = 100}),
                 rt::ui::spin({.prompt = "Staffel:", .field = &PRA.STAFFEL, .picture = "@n1b",
                               .tooltip = "Geef hier de staffel op", .low = 0, .high = 9}),
                 {.kind = Kind::Date, .prompt = "Datum laatste mutatie:", .field = &PRA.MUTATIEDATUM,
                  .width = 12, .picture = "@d6-", .tooltip = "Datum laatste mutatie", .history = true},
                 {.kind = Kind::DropList, .prompt = "&Staffels:", .choices = "Ja|#J|Nee|#N", .name = "?LOC:Staffels",
                  .value = rt::ui::bind(st->shape.staffels), .accepted = rules, .new_column = true},
                 {.kind = Kind::Spin, .prompt = "Staffel 2 vanaf:", .field = &PRA.STAFFEL2, .picture = "@n_8~+~b",
                  .low = 0, .high = 99999999, .tooltip = "Geef hier aan bij welk aantal staffel 2 begint",
                  .history = true, .accepted = rules},
                 rt::ui::spin({.prompt = "Korting 2:", .field = &PRA.KORTING2, .picture = discount,
                               .tooltip = "Geef hier de korting voor de 2de staffel op", .low = 0, .high = 100}),
                 {.kind = Kind::Spin, .prompt = "Staffel 3 vanaf:", .field = &PRA.STAFFEL3, .picture = "@n_8~+~b",
                  .low = 0, .high = 99999999, .tooltip = "Geef hier aan bij welk aantal staffel 3 begint",
                  .history = true, .accepted = rules},
                 rt::ui::spin({.prompt = "Korting 3:", .field = &PRA.KORTING3, .picture = discount,
                               .tooltip = "Geef hier de korting voor de 3de staffel op", .low = 0, .high = 100}),
                 {.kind = Kind::Spin, .prompt = "Staffel 4 vanaf:", .field = &PRA.STAFFEL4, .picture = "@n_8~+~b",
                  .low = 0, .high = 99999999, .tooltip = "Geef hier aan bij welk aantal staffel 4 begint",
                  .history = true, .accepted = rules},
                 rt::ui::spin({.prompt = "Korting 4:", .field = &PRA.KORTING4, .picture = discount,
                               .tooltip = "Geef hier de korting voor de 4de staffel op", .low = 0, .high = 100}),
             }}};
  // A new agreement starts as "G", which on_open reads as having no quantity breaks.
  f.prime = [] { PRA.STAFFELS = "G"; };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    for (const char* c : {"?PRA:KORTING", "?PRA:KORTING2", "?PRA:KORTING3", "?PRA:KORTING4"})
      Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(c));
  };
  f.on_open = [st, rules] {
    st->relations = std::make_unique<rt::OpenGuard>(*Access::RELATIE);
    // The record holds "G" for no breaks, and the window shows that as "N"; any other value shows
    // as "J". The way back is in before_store.
    st->shape.staffels = PRA.STAFFELS.str() == "G" ? "N" : "J";
    // The kind is not stored as such but follows from the scale number: STAFFEL 3 opens as "S",
    // while 0 opens as "K", which also makes a new agreement start as a discount.
    st->shape.soort = PRA.STAFFEL.value() != 0 ? "S" : "K";
    st->shape.onderwerp = "G";
    ovlogic::read_agreement_customer();
    if (st->window == nullptr) return;
    rt::ui::Window& w = *st->window;
    // The date is the table's to stamp: shown once there is one.
    const rt::ui::ControlId date = w.id_of("?PRA:MUTATIEDATUM");
    w.disable(date);
    if (PRA.MUTATIEDATUM.get_int() == 0) w.hide(w.control(date).parent);
    // The lookup button and the kind are closed here; show_rules sees to the list of breaks
    // itself.
    if (st->view) {
      w.disable(w.id_of("?PRA:RELATIEZoek"));
      w.disable(w.id_of("?LOC:Soort"));
    }
    // Has to come after the shape is filled above, since the state of the controls is worked out
    // from it.
    rules();
    // When the customer is already known, the cursor starts at the value that still has to be
    // entered.
    if (PRA.RELATIE.value() != 0) w.select(w.id_of(st->shape.soort == "S" ? "?PRA:STAFFEL" : "?PRA:KORTING"));
  };
  f.before_store = [st]() -> rt::ui::Verdict {
    // Applied once more before the check, so that what is checked and stored agrees with the last
    // choices made.
    ovlogic::apply_agreement_rules(st->shape);
    const ovlogic::AgreementFault fault = group_agreement_fault(st->shape);
    if (!fault.message.empty()) return rt::ui::Refusal{.field = fault.control, .message = fault.message};
    // Set only after the checks have passed, so a refusal leaves STAFFELS as it was: "N" becomes
    // "G" and "J" becomes "K".
    PRA.STAFFELS = st->shape.staffels == "N" ? "G" : "K";
    return rt::ui::passed();
  };
  return f;
}

}  // namespace ovcodes

void UpdateGroepPrijsAfspraak() {
  // The request is read before the form is built, because the declaration itself depends on
  // whether it is for viewing.
  const bool view = GLOBALREQUEST == static_cast<std::uint8_t>(rt::ui::Request::View);
  ovlogic::run_form(ovcodes::groep_prijsafspraak_form(view), Ovcodes::settings());
}
