/*
 * Both windows run inside `ovlogic::run_window`, which gets the tables each one reads before its
 * lambda touches a buffer. The reference form edits two fields of the invoice already in VKF's
 * buffer, so the caller must have loaded that invoice first. The packing slip window takes two
 * numbers instead, looks the records up itself and shows them as plain strings collected in a
 * `SlipInfo`. Those lookups overwrite the VKO, VKP and VZW buffers, so a caller cannot count on
 * their contents afterwards.
 */
#include "ovtrade/invoicing/invoice_reference.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {


rt::ui::FormDecl invoice_reference_form(const rt::ui::Call&) {
  rt::ui::FormDecl f;
  f.procedure = "UpdateVerkoopFactuurReferentie";
  f.access = Access::VERKOOPFACTUUR;
  f.relate = Relate::VERKOOPFACTUUR;
  f.captions = {"Wijzigen factuurreferentie", "Wijzigen factuurreferentie", "Wijzigen factuurreferentie"};
  f.tabs = {{.text = "Algemeen",
             .fields = {rt::ui::entry({.prompt = "&Referentie:", .field = &VKF.REFERENTIE, .width = 30,
                                       .tooltip = "Geef hier een referentie op"}),
                        rt::ui::entry({.prompt = "&Opmerking:", .field = &VKF.OPMERKING, .width = 30,
                                       .tooltip = "Geef hier een opmerking op"})}}};
  f.ok_tip = "Gegevens opslaan";
  // The reservation goes by `VKF.ID` and not by the invoice number, because an open invoice still
  // has number 0. The buffer must therefore hold the invoice before the form is declared.
  ovlogic::reserve_document(f, "VKF", VKF.ID, &VKF.IDkey);
  return f;
}

}  // namespace ovtrade::invoicing

void UpdateVerkoopFactuurReferentie() {
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::VERKOOPFACTUUR}, Ovtrade::settings(), [](const rt::ui::Call& call) {
    rt::ErrorObject& errors = Access::VERKOOPFACTUUR->errors();
    // Insert and delete are turned away before the form is built, so no reservation is declared
    // for them.
    if (call.request == Request::Insert) {
      errors.show_as(25, errors.message_text(25));
      return Response::Cancelled;
    }
    if (call.request == Request::Delete) {
      errors.show_as(14, errors.message_text(14));
      return Response::Cancelled;
    }
    const Response answer = rt::ui::run_form(ovtrade::invoicing::invoice_reference_form(call), call);
    // A view reports Cancelled however the form was closed, so the caller never takes it for a
    // change.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}

namespace {


// Everything is text ready to show. A string stays empty when its record was not asked for, was
// not found or has no value there.
struct SlipInfo {
  std::string order, order_date, delivery_date, order_reference;
  std::string slip, slip_date, method, address;
};

// A date of 0 means no date and gives an empty string, not a formatted zero.
std::string shown_date(const rt::FieldBase& date) {
  return date.get_int() == 0 ? std::string() : rt::format("@d6-", rt::Decimal(date.get_int()));
}

// The order and the slip are looked up independently: with order 1200 and slip 0 the order's
// strings are filled and the slip's stay empty.
SlipInfo read_slip_info(std::int32_t order, std::int32_t slip) {
  using rt::data::Status;
  SlipInfo s;
  VKO.clear();
  VKO.NUMMER = order;
  // Number 0 stands for no order, so the fetch is skipped.
  if (order != 0 && Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok) {
    s.order = std::to_string(VKO.NUMMER.value());
    s.order_date = shown_date(VKO.DATUM);
    s.delivery_date = shown_date(VKO.LEVERDATUM);
    s.order_reference = rt::rtrimmed(VKO.REFERENTIE);
  }
  VKP.clear();
  VKP.NUMMER = slip;
  if (slip != 0 && Access::VERKOOPPAKBON->try_fetch(VKP.NummerKey) == Status::Ok) {
    s.slip = std::to_string(VKP.NUMMER.value());
    s.slip_date = shown_date(VKP.DATUM);
    // The shipping method can be read only after the slip, because its number comes from the
    // slip's row. A slip without one leaves `method` empty but still gets its address.
    VZW.clear();
    VZW.NUMMER = VKP.VERZENDWIJZE.value();
    if (VKP.VERZENDWIJZE.value() != 0 && Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == Status::Ok)
      s.method = rt::rtrimmed(VZW.OMSCHRIJVING);
    s.address = Ovlogic::GETADRESLABEL(VKP.RELATIE.value(), "T", VKP.AFLEVERADRES.value(), "");
  }
  return s;
}

}  // namespace

void PakbonOrderInfo(std::int32_t order, std::int32_t slip) {
  namespace ui = rt::ui;
  ovlogic::run_window({Relate::VERKOOPORDER, Relate::VERKOOPPAKBON, Relate::VERZENDWIJZE, Relate::RELATIE,
                       Relate::AFLEVERADRES},
                      Ovtrade::settings(), [order, slip](const ui::Call& call) {
    // The lookup runs inside the lambda, so it happens after `run_window` has been given the
    // tables. `s` outlives the form below, whose controls are bound to its strings.
    SlipInfo s = read_slip_info(order, slip);
    // `value` is taken by reference so that the control is bound to the string in `s`, not to a
    // copy that ends with this call.
    const auto line = [](const char* prompt, const char* name, std::string& value) {
      return ui::row({ui::prompt(prompt), ui::string(name, ui::bind(value)).width(120)});
    };
    ui::SettingsFormDecl d{.procedure = "PakbonOrderInfo", .caption = "Pakbon informatie"};
    d.tabs = {ui::tab("Algemeen",
                      {ui::group("Order", {line("Nummer:", "?VKO:Nummer", s.order), line("Datum:", "?VKO:Datum", s.order_date),
                                           line("Leverdatum:", "?VKO:Leverdatum", s.delivery_date),
                                           line("Referentie:", "?VKO:Referentie", s.order_reference)}),
                       ui::group("Pakbon", {line("Nummer:", "?VKP:Nummer", s.slip), line("Datum:", "?VKP:Datum", s.slip_date),
                                            line("Verzendwijze:", "?VZW:Omschrijving", s.method)}),
                       ui::row({ui::prompt("Afleveradres:"), ui::string("?LOC:Adres", ui::bind(s.address)).width(160)})})};
    d.ok_tip = "";
    // One button, "Sluiten": the window changes nothing.
    d.on_open = [](ui::Window& w) {
      w.hide(w.id_of("?Annuleren"));
      w.change(w.id_of("?OK")).text = "Sluiten";
      w.display();
    };
    const ui::Response answer = ui::run_settings_form(d, call);
    // Opened for selection, the window still answers Cancelled, because closing it chooses
    // nothing.
    return call.request == ui::Request::Select ? ui::Response::Cancelled : answer;
  });
}
