/*
 * Shows a packing slip with its lines and shipments, and offers a second form that changes its
 * reference data and can pass the reference and remark on to the order and invoice. Both forms
 * work on the slip in VKP's buffer and keep their derived texts and flags in a shared state
 * object, to which controls are bound and which the callbacks hold. The slip window computes that
 * state when it opens and its line cells row by row. The reference form reserves the other
 * documents during its save, and gives them back through its release hook. The two procedures at
 * the end filter the requests before either form is built.
 */
#include "ovtrade/slips/slip_window.h"

#include <filesystem>
#include <memory>
#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/article_language.h"
#include "ovlogic/party.h"
#include "ovlogic/documents.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/shell.h"
#include "runtime/core/ini.h"
#include "runtime/data/filter.h"
#include "runtime/data/view.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/form_manager.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::slips {

namespace slip_window_detail {

using rt::data::Status;
using rt::ui::FormField;
using Kind = rt::ui::FormField::Kind;

// The windows it opens, called by name: the carrier's registration and cancellation come later
// than the slip window, and the copy print may too.
constexpr std::string_view register_window = ovlogic::procedures::ZendingAanmelden;
constexpr std::string_view cancel_procedure = ovlogic::procedures::ZENDINGAFMELDEN;
constexpr std::string_view copy_window = ovlogic::procedures::PresetKopiePakbon;

// The relation that the current administration uses for one-time customers, narrowed to the width
// in which the slip's customer is compared with it.
std::int32_t one_time_debtor() {
  return static_cast<std::int32_t>(ovlogic::passing_relation(GLO::ADMIN.load()));
}

// Asks for a page of one row, as it matters only whether a shipment exists and not how many. A
// view that does not open counts as no shipments.
bool has_shipments(std::int32_t slip) {
  rt::View v(*Access::ZENDING);
  v.order(&ZND.PakbonKey);
  v.filter(rt::Filter::where(ZND.PAKBON, rt::Filter::Op::Eq, std::int64_t{slip}));
  if (v.open() != Status::Ok) return false;
  const bool any = v.first(1) == Status::Ok && v.size() > 0;
  v.close();
  return any;
}

// Gives an empty text for an unknown number, and leaves the fetched method in VZW's buffer.
std::string shipping_text(std::uint8_t number) {
  VZW.clear();
  VZW.NUMMER = number;
  return Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == Status::Ok ? std::string(rt::rtrim(VZW.OMSCHRIJVING.str()))
                                                                       : std::string();
}

// True only when the method exists and names a carrier: a known method with carrier 0 gives false,
// which keeps the registration button disabled.
bool carrier_of(std::uint8_t number) {
  VZW.clear();
  VZW.NUMMER = number;
  return Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == Status::Ok && VZW.VERVOERDER.value() != 0;
}

// A display control for a computed text, fed by a binding instead of a table field. The bound text
// has to outlive the form, which is why callers bind to members of the shared state.
FormField shown(std::string prompt, std::string name, std::shared_ptr<rt::ui::Binding> value, int width = 0) {
  FormField f{.kind = Kind::Display, .prompt = std::move(prompt), .width = width};
  f.name = std::move(name);
  f.value = std::move(value);
  return f;
}

// Makes an ordinary entry and switches off its history, no more than that. What keeps the slip
// from being edited is that UpdateVerkoopPakbon turns away insert, change and delete before the
// form is built.
FormField read_only(rt::ui::FieldSpec spec) {
  FormField f = rt::ui::entry(std::move(spec));
  f.history = false;
  return f;
}

// The address, the shipping text and the flags are set once when the form opens; ordered,
// backorder, delivered and own_code are overwritten for each slip line.
struct SlipState {
  std::string address, shipping;
  std::string ordered, backorder, delivered, own_code;
  bool shipments = false, carrier = false, own_codes = false;
};

// The lines' derived cells, from the row in REG's buffer.
void line_cells(SlipState& s) {
  s.ordered = Ovlogic::DECIMAALNAARSTRING(REG.BESTELD.value());
  s.backorder = Ovlogic::DECIMAALNAARSTRING(REG.BACKORDER.value());
  s.delivered = Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value());
  // The customer's own article code serves as the tooltip of the article column. It is looked up
  // per line only for a customer whose setting asks for it; for others the text is emptied so that
  // no code of an earlier line lingers.
  s.own_code = s.own_codes ? Ovlogic::GETARTIKELRELATIE(VKP.RELATIE.value(), REG.ARTIKEL.str()) : std::string();
}

// A tracking page or a label, through the one gate that opens only web links and the carrier's files.
void open_target(const rt::FieldBase& target) { ShellOpenBestand(rt::rtrim(target.get_text())); }

}  // namespace slip_window_detail

// Finds the order and invoice through the slip's first line in key order; lines further down may
// belong to other documents and are not looked at. When the slip has no lines or the view does not
// open, the result is false and line is left untouched. Either number may be 0 on a line that has
// no such document.
bool first_line_of(std::int32_t slip, FirstLine& line) {
  rt::View v(*Access::REGEL);
  v.order(&REG.PakbonKey);
  v.filter(rt::Filter::where(REG.VERKOOPPAKBON, rt::Filter::Op::Eq, std::int64_t{slip}));
  if (v.open() != rt::data::Status::Ok) return false;
  const bool found = v.first(1) == rt::data::Status::Ok && v.size() > 0;
  if (found) {
    // The values are read from the view's own row, and copied before the view is closed because r
    // refers to that row.
    const auto& r = static_cast<const REGEL&>(v.row(0));
    line.order = static_cast<std::int32_t>(r.VERKOOPORDER.value());
    line.invoice = static_cast<std::int32_t>(r.VERKOOPFACTUUR.value());
  }
  v.close();
  return found;
}

// Builds the form from the slip that is already in VKP, so the caller must have loaded it first.
rt::ui::FormDecl slip_window(const rt::ui::Call&) {
  using namespace slip_window_detail;
  namespace ui = rt::ui;
  auto state = std::make_shared<SlipState>();
  SlipState& s = *state;
  // Taken once by value, so that the caption and the two buttons keep meaning this slip whatever
  // happens to VKP's buffer later.
  const auto slip = static_cast<std::int32_t>(VKP.NUMMER.value());

  ui::FormDecl f;
  f.procedure = "UpdateVerkoopPakbon";
  f.access = Access::VERKOOPPAKBON;
  f.relate = Relate::VERKOOPPAKBON;
  const std::string caption = "Raadplegen  pakbon " + std::to_string(slip);
  // The three captions are the same, since a view is the one request that is meant to reach this
  // form.
  f.captions = {caption, caption, caption};

  // The address is a memo of six lines over a text in the state, so it has no table field behind
  // it.
  FormField address = shown("", "?LOC:Adres", ui::bind(s.address), 40);
  address.kind = Kind::Memo;
  address.lines = 6;
  address.field = nullptr;
  f.tabs = {
      {.text = "Algemeen",
       .fields = {address,
                  read_only({.prompt = "Klant:", .field = &VKP.RELATIE, .picture = "@n_8b",
                             .tooltip = "Geef hier een geldig klantnummer op"}),
                  read_only({.prompt = "Datum:", .field = &VKP.DATUM, .picture = "@d6-b",
                             .tooltip = "Datum waarop pakbon is aangemaakt"}),
                  read_only({.prompt = "Leverdatum:", .field = &VKP.LEVERDATUM, .picture = "@d6-b"}),
                  read_only({.prompt = "Afleveradres:", .field = &VKP.AFLEVERADRES, .picture = "@n3b",
                             .tooltip = "Geef hier een afleveradres op (alleen indien afwijkend)"}),
                  read_only({.prompt = "Verzendwijze:", .field = &VKP.VERZENDWIJZE, .picture = "@n3b",
                             .tooltip = "Geef hier een geldige verzendwijze op"}),
                  shown("", "?VZW:Omschrijving", ui::bind(s.shipping), 40),
                  read_only({.prompt = "Referentie:", .field = &VKP.REFERENTIE, .picture = "@s40",
                             .tooltip = "Geef hier een referentie op"}),
                  read_only({.prompt = "Opmerking:", .field = &VKP.OPMERKING, .picture = "@s40",
                             .tooltip = "Geef hier een opmerking op"}),
                  read_only({.prompt = "Pakket-/zendingnummer:", .field = &VKP.PAKKETNUMMER, .picture = "@s20",
                             .tooltip = "Geef hier het pakket of zendingnummer op"}),
                  read_only({.prompt = "Volume:", .field = &VKP.VOLUME, .picture = "@n10`3~ m3~b"}),
                  read_only({.prompt = "Gewicht:", .field = &VKP.GEWICHT, .picture = "@n_9~ kg~b",
                             .tooltip = "Geef hier het gewicht van de totale zending op in hele kilogrammen"}),
                  read_only({.prompt = "Colli:", .field = &VKP.COLLI, .picture = "@n_6b",
                             .tooltip = "Geef hier het aantal colli op"})},
       .lists = {{.name = "?Regels",
                  .rows = Access::REGEL,
                  .relate = Relate::REGEL,
                  .columns = {{.header = "Order", .field = &REG.VERKOOPORDER, .width = 40, .picture = "@n_10",
                               .align = ui::Align::Right},
                              {.header = "Pakbon", .field = &REG.VERKOOPPAKBON, .width = 36, .picture = "@n_8b",
                               .align = ui::Align::Right},
                              {.header = "Reg", .field = &REG.VERKOOPPAKBONREGEL, .width = 16, .picture = "@n3",
                               .align = ui::Align::Right},
                              {.header = "Artikelcode", .field = &REG.ARTIKEL, .width = 60, .picture = "@s14",
                               .tooltip = ui::bind(s.own_code)},
                              {.header = "Omschrijving", .field = &REG.OMSCHRIJVING, .width = 160, .picture = "@s40"},
                              {.header = "Besteld", .value = ui::bind(s.ordered), .width = 44, .picture = "@s11",
                               .align = ui::Align::Right},
                              {.header = "Backorder", .value = ui::bind(s.backorder), .width = 44, .picture = "@s11",
                               .align = ui::Align::Right},
                              {.header = "Geleverd", .value = ui::bind(s.delivered), .width = 44, .picture = "@s11",
                               .align = ui::Align::Right},
                              {.header = "Eenheid", .field = &REG.EENHEID, .width = 20, .picture = "@s3"},
                              {.header = "Factuur", .field = &VKF.NUMMER, .width = 40, .picture = "@n_10b",
                               .align = ui::Align::Right},
                              {.header = "Datum", .field = &VKF.DATUM, .width = 44, .picture = "@d6-b"}},
                  .range = &REG.PakbonKey,
                  .parent_fields = {&VKP.NUMMER},
                  .rows_shown = 8,
                  .filter = [state] {
                    // The filter serves as a hook per row: it fills the computed cells from the
                    // line in REG and then accepts the line. Returning false would hide the line;
                    // leaving out the call would show the quantities of an earlier one.
                    line_cells(*state);
                    return true;
                  },
                  .joins = {{.table = Access::VERKOOPFACTUUR, .key = &VKF.IDkey, .fields = {"VERKOOPFACTUUR"}}}}}},
      {.text = "Track 'n' Trace",
       .lists = {{.name = "?Zendingen",
                  .rows = Access::ZENDING,
                  .relate = Relate::ZENDING,
                  .columns = {{.header = "Tracking ID", .field = &ZND.TRACKINGID, .width = 100, .picture = "@s30"},
                              {.header = "Track & Trace", .field = &ZND.TRACKINGURL, .width = 160, .picture = "@s255"},
                              {.header = "PDF label", .field = &ZND.LINKPDF, .width = 160, .picture = "@s255"}},
                  .range = &ZND.PakbonKey,
                  .parent_fields = {&VKP.NUMMER},
                  .rows_shown = 8,
                  .buttons = {{.name = "?Button:TrackTrace", .text = "Track && Trace", .tooltip = "Volg deze zending",
                               .action = [] { open_target(ZND.TRACKINGURL); }, .needs_rows = true,
                               .menu_text = "Track && Trace"},
                              {.name = "?Button:Label", .text = "Label", .tooltip = "Verzendlabel opnieuw afdrukken",
                               .action = [] { open_target(ZND.LINKPDF); }, .needs_rows = true, .menu_text = "Label"},
                              {.name = "?Button:Afmelden", .text = "Verwijderen",
                               .action = [] { (void)ovbase::call_procedure(cancel_procedure, {}); }, .needs_rows = true,
                               .menu_text = "Verwijderen",
                               .usable = [](ui::Request) { return ovbase::has_procedure(cancel_procedure); }}}}},
       .name = "?TabTrackTrace"},
  };
  // Procedures called by name take their arguments as text: slip 1234 is passed as "1234".
  f.buttons = {
      {.name = "?Button:Aanmelden", .text = "Zending (opnieuw) aanmelden",
       .action = [slip] { (void)ovbase::call_procedure(register_window, {std::to_string(slip)}); }},
      {.name = "?Button:Afdrukken", .text = "Afdrukken", .tooltip = "Pakbon afdrukken",
       .action = [slip] { (void)ovbase::call_procedure(copy_window, {std::to_string(slip)}); }},
  };
  // Computes whatever the bound controls and control_states rely on, so it has to run before their
  // first display.
  f.on_open = [state] {
    SlipState& st = *state;
    // Decided once: a shipment registered from here shows when the slip is opened again.
    st.shipments = has_shipments(static_cast<std::int32_t>(VKP.NUMMER.value()));
    // The carrier test and the description each fetch the method into VZW on their own, so neither
    // depends on the order of these two lines.
    st.carrier = carrier_of(static_cast<std::uint8_t>(VKP.VERZENDWIJZE.value()));
    st.shipping = shipping_text(static_cast<std::uint8_t>(VKP.VERZENDWIJZE.value()));
    // Read from the customer in REL's buffer, which the opener must have filled; the slip list
    // does so in load_parents. A cleared REL gives 0, and then no own codes are looked up.
    st.own_codes = REL.ARTIKELCODEKLANTTONEN.value() != 0;
    st.address = Ovlogic::GETADRESLABEL(VKP.RELATIE.value(), "T", VKP.AFLEVERADRES.value(), "");
  };
  // Registering needs both a carrier on the shipping method and the registration procedure being
  // present. With a carrier but no procedure the button is disabled as well, so that it cannot
  // call something that is not there. The tracking tab depends on the shipments found on opening.
  f.control_states = [state] {
    const bool can_register = state->carrier && ovbase::has_procedure(register_window);
    return std::vector<std::pair<std::string, ui::ControlState>>{
        {"?TabTrackTrace", {.disabled = !state->shipments}},
        {"?Button:Aanmelden", {.disabled = !can_register}},
        {"?Button:Afdrukken", {.disabled = !ovbase::has_procedure(copy_window)}}};
  };
  return f;
}

namespace slip_window_detail {

using ovlogic::keep_user_flag;
using ovlogic::user_flag;

// The two update flags are bound to the check boxes, and one_time is 1 for a slip of the one-time
// customer. A held number of 0 means that nothing is reserved.
struct ReferenceState {
  std::uint8_t update_order = 0, update_invoice = 0;
  std::uint8_t one_time = 0;
  std::string address;
  // The documents this save reserved, released once the form closes.
  std::int32_t held_order = 0, held_invoice = 0;
};

// An address is identified by customer and number together, so the same number may exist for
// another customer. When found, it stays in AFL's buffer.
bool address_exists(std::int32_t relation, std::int32_t number) {
  AFL.clear();
  AFL.RELATIE = relation;
  AFL.NUMMER = number;
  return Access::AFLEVERADRES->try_fetch(AFL.RelatieKey) == Status::Ok;
}

// The customer's delivery addresses to choose from; true with the chosen one in AFL.
bool choose_address(const ReferenceState& s) {
  // Copied to a local so that the call carries the value itself and not a reference to the state.
  const std::uint8_t mode = s.one_time;
  return ovlogic::call_window([mode] { SelectAfleveradres(mode); }, rt::ui::Request::Select) ==
         rt::ui::Response::Completed;
}

// Builds the text from the customer and address number now in VKP, so a changed number must be
// stored there before this is called.
void show_address(ReferenceState& s) {
  s.address = Ovlogic::GETADRESLABEL(VKP.RELATIE.value(), "", VKP.AFLEVERADRES.value(), "");
}

// The order and the invoice of the slip's first line take its reference and remark, each only
// while its box is ticked, under a reservation, inside the slip's own save: a document another
// has open refuses the save and nothing is stored.
bool carry_over(ReferenceState& s) {
  // With both boxes cleared, or for a slip without lines, there is nothing to carry and the save
  // goes on.
  FirstLine first;
  if ((s.update_order == 0 && s.update_invoice == 0) || !first_line_of(static_cast<std::int32_t>(VKP.NUMMER.value()), first))
    return true;
  // Both texts are copied out of VKP first, so that the order and the invoice get the same values
  // whatever the fetches and updates in between do to the buffers.
  const std::string reference(VKP.REFERENTIE.get_text()), remark(VKP.OPMERKING.get_text());
  if (s.update_order != 0 && first.order != 0) {
    // Any answer other than 0 means that the reservation was not obtained, and returning false
    // makes the save fail.
    if (Ovlogic::UPDATEIPHOLD("VKO", first.order, 1) != 0) return false;
    // Noted directly after the reservation succeeds, before the fetch and the update can fail. If
    // the invoice is refused later, release still finds this order and frees it.
    s.held_order = first.order;
    VKO.clear();
    VKO.NUMMER = first.order;
    // An order that can no longer be fetched is passed over and does not stop the save; a failing
    // update does.
    if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok) {
      VKO.REFERENTIE = reference;
      VKO.OPMERKING = remark;
      if (Access::VERKOOPORDER->update() != rt::Severity::Benign) return false;
    }
  }
  if (s.update_invoice != 0 && first.invoice != 0) {
    // The line records the invoice by its ID and not by its printed number, so the reservation and
    // the fetch below both use the ID.
    if (Ovlogic::UPDATEIPHOLD("VKF", first.invoice, 1) != 0) return false;
    s.held_invoice = first.invoice;
    VKF.clear();
    VKF.ID = first.invoice;
    if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok) {
      VKF.REFERENTIE = reference;
      VKF.OPMERKING = remark;
      if (Access::VERKOOPFACTUUR->update() != rt::Severity::Benign) return false;
    }
  }
  return true;
}

// Ends with 3 the reservations that carry_over took with 1, and only those whose number was noted.
// Setting the numbers back to 0 makes a second call harmless.
void release(ReferenceState& s) {
  if (s.held_order != 0) Ovlogic::UPDATEIPHOLD("VKO", s.held_order, 3);
  if (s.held_invoice != 0) Ovlogic::UPDATEIPHOLD("VKF", s.held_invoice, 3);
  s.held_order = s.held_invoice = 0;
}

}  // namespace slip_window_detail

// Builds the form over the slip in VKP. Its check boxes start as the user left them at his last
// save, and changing the address, through the button or by typing a number, refreshes the address
// text below it.
rt::ui::FormDecl slip_reference_form(const rt::ui::Call&) {
  using namespace slip_window_detail;
  namespace ui = rt::ui;
  auto state = std::make_shared<ReferenceState>();
  ReferenceState& s = *state;
  s.update_order = user_flag("RIupdOrder");
  s.update_invoice = user_flag("RIupdFactuur");

  ui::FormDecl f;
  f.procedure = "UpdateVerkoopPakbonReferentie";
  f.access = Access::VERKOOPPAKBON;
  f.relate = Relate::VERKOOPPAKBON;
  // Only a change names itself; an insert is refused before the window shows.
  f.captions = {.view = "", .insert = "", .change = "Wijzigen pakbonreferentie"};
  FormField address = shown("", "?LOC:Adres", ui::bind(s.address), 40);
  address.kind = Kind::Memo;
  address.lines = 5;
  FormField choose{.kind = Kind::Button, .prompt = "...", .tooltip = "Selecteer een afleveradres"};
  choose.name = "?Button:Afleveradres";
  choose.same_line = true;
  // The current number is put in AFL before the addresses open. Only a completed choice is copied
  // back to the slip; when the window is left without one, the number stays and the same address
  // is shown again.
  choose.accepted = [state] {
    AFL.clear();
    AFL.NUMMER = VKP.AFLEVERADRES.value();
    if (choose_address(*state)) VKP.AFLEVERADRES = AFL.NUMMER.value();
    show_address(*state);
  };
  FormField order_box{.kind = Kind::Check, .prompt = "Order referentie aanpassen"};
  order_box.name = "?LOC:UpdateOrder";
  order_box.value = ui::bind(s.update_order);
  FormField invoice_box{.kind = Kind::Check, .prompt = "Factuur referentie aanpassen"};
  invoice_box.name = "?LOC:UpdateFactuur";
  invoice_box.value = ui::bind(s.update_invoice);
  f.tabs = {{.text = "Algemeen",
             .fields = {ui::entry({.prompt = "&Referentie:", .field = &VKP.REFERENTIE, .picture = "@s40"}),
                        ui::entry({.prompt = "&Opmerking:", .field = &VKP.OPMERKING, .picture = "@s40"}),
                        ui::entry({.prompt = "&Afleveradres:", .field = &VKP.AFLEVERADRES, .picture = "@n_6b",
                                   .tooltip = "Geef hier een afleveradres op (alleen indien afwijkend)"}),
                        choose, address,
                        ui::entry({.prompt = "&Colli:", .field = &VKP.COLLI, .picture = "@n_6b",
                                   .tooltip = "Geef hier het aantal colli op"}),
                        ui::entry({.prompt = "&Gewicht:", .field = &VKP.GEWICHT, .picture = "@n_9~ kg~b",
                                   .tooltip = "Geef hier het gewicht van de totale zending op in hele kilogrammen"}),
                        ui::entry({.prompt = "&Volume:", .field = &VKP.VOLUME, .picture = "@n10`3~ m3~b"}),
                        ui::entry({.prompt = "&Pakketnummer:", .field = &VKP.PAKKETNUMMER, .picture = "@s20",
                                   .tooltip = "Geef hier het pakket of zendingnummer op"}),
                        order_box, invoice_box}}};
  f.on_open = [state] {
    // The test for customer 0 is needed because an administration without a one-time customer
    // could give 0 too, and a slip without a customer would then match it.
    state->one_time = one_time_debtor() == VKP.RELATIE.value() && VKP.RELATIE.value() != 0 ? 1 : 0;
    show_address(*state);
  };
  // A delivery address that the customer does not have opens the customer's addresses; a
  // lookup left without a choice keeps the entry refused, the focus on it, and says no more.
  f.field_rule = [state](const rt::FieldBase& field) -> std::string {
    // Fields are compared by address, so the rule applies to this one field of the slip's buffer;
    // for others the empty text means accepted.
    if (&field != &VKP.AFLEVERADRES) return {};
    const auto number = static_cast<std::int32_t>(VKP.AFLEVERADRES.value());
    // Number 0 stands for no separate delivery address and is accepted without a lookup. If 5 is
    // typed for a customer who has just 1 and 2, the addresses open, and choosing 2 puts 2 in the
    // slip.
    if (number == 0 || address_exists(static_cast<std::int32_t>(VKP.RELATIE.value()), number)) {
      show_address(*state);
      return {};
    }
    if (choose_address(*state)) {
      VKP.AFLEVERADRES = AFL.NUMMER.value();
      show_address(*state);
      return {};
    }
    return std::string(ui::refused_quietly);
  };
  f.control_states = [] {
    return std::vector<std::pair<std::string, ui::ControlState>>{};
  };
  // A false answer refuses the save, so the slip is not stored without the documents it should
  // have updated.
  f.on_save = [state] { return carry_over(*state); };
  // The ticks are remembered only after a successful save; leaving the form without saving keeps
  // the user's earlier preference.
  f.after_saved = [state] {
    keep_user_flag("RIupdOrder", state->update_order);
    keep_user_flag("RIupdFactuur", state->update_invoice);
  };
  // Kept apart from the save so that reservations are also given back when the save was refused
  // halfway.
  f.release = [state] { release(*state); };
  return f;
}

}  // namespace ovtrade::slips

// The entry point of the slip window. The tables named include those which the opening checks and
// the line list read, such as the shipments and the invoices.
void UpdateVerkoopPakbon() {
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::VERKOOPPAKBON, Relate::REGEL, Relate::ZENDING, Relate::VERZENDWIJZE,
                       Relate::VERKOOPFACTUUR, Relate::AFLEVERADRES, Relate::RELATIE},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    rt::ErrorObject& errors = Access::VERKOOPPAKBON->errors();
    // Only looked at: every other request is refused before a window shows.
    for (auto [request, message] : {std::pair{Request::Insert, 25}, std::pair{Request::Change, 44},
                                    std::pair{Request::Delete, 14}})
      if (call.request == request) {
        // Each refused request has a message number of its own, and the text shown is looked up by
        // that same number.
        errors.show_as(message, errors.message_text(message));
        return Response::Cancelled;
      }
    rt::ui::run_form(ovtrade::slips::slip_window(call), call);
    // The answer is Cancelled even after a normal close, since nothing was changed; a caller that
    // waits for Completed must not take a viewing for an edit.
    return Response::Cancelled;
  });
}

// The entry point of the reference form, which refuses insert and delete. The orders and invoices
// are among its tables because carry_over updates them within the save.
void UpdateVerkoopPakbonReferentie() {
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::VERKOOPPAKBON, Relate::REGEL, Relate::VERKOOPORDER, Relate::VERKOOPFACTUUR,
                       Relate::AFLEVERADRES, Relate::RELATIE},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    rt::ErrorObject& errors = Access::VERKOOPPAKBON->errors();
    for (auto [request, message] : {std::pair{Request::Insert, 25}, std::pair{Request::Delete, 14}})
      if (call.request == request) {
        errors.show_as(message, errors.message_text(message));
        return Response::Cancelled;
      }
    const Response answer = rt::ui::run_form(ovtrade::slips::slip_reference_form(call), call);
    // A change passes the form's own answer on, so that the caller learns whether it was saved; a
    // view answers Cancelled however it was closed.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
