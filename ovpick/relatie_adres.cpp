/*
 * Edits the two name lines and the street, house number and addition of the relation already in
 * the RELATIE buffer. The entry procedure takes the caller's request, turns an insert or delete
 * away, and otherwise runs the declared form on that same call. Form and caller share the buffer,
 * so a copy taken beforehand puts the caller's values back unless the form ends Completed. Both
 * ways out leave a response for the caller.
 */
#include "ovpick/relatie_adres.h"

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "runtime/core/errors.h"
#include "runtime/ui/kit/form.h"

namespace ovpick {

using Kind = rt::ui::FormField::Kind;

rt::ui::FormDecl relatie_adres_form() {
  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatieAdres";
  f.access = Access::RELATIE;
  f.relate = Relate::RELATIE;
  f.captions = {"Form Relatie", "", "Adres aanpassen"};
  f.tabs = {{"&1) General",
             {
                 rt::ui::entry({.prompt = "Naam:", .field = &REL.NAAM, .width = 40}),
                 rt::ui::entry({.field = &REL.NAAMEXTRA, .width = 40}),
                 rt::ui::entry({.prompt = "&Straat:", .field = &REL.ADRES, .width = 40,
                                .tooltip = "Geef hier het bezoekadres op"}),
                 rt::ui::entry({.prompt = "&Huisnummer:", .field = &REL.HUISNUMMER, .width = 6, .picture = "@n_6b"}),
                 rt::ui::entry({.prompt = "&Toevoeging:", .field = &REL.TOEVOEGING, .width = 10}),
             }}};
  return f;
}

}  // namespace ovpick

void UpdateRelatieAdres() {
  const rt::ui::Call call = ovlogic::take_call(Ovpick::settings());
  // Only an existing relation's address is changed here: no new relation, no delete.
  if (call.request == rt::ui::Request::Insert || call.request == rt::ui::Request::Delete) {
    // Without an error object the refusal is silent, but the caller still receives Cancelled.
    if (rt::ErrorObject* errors = Ovpick::errors())
      errors->throw_message(call.request == rt::ui::Request::Insert ? 25 : 14);
    ovlogic::set_response(rt::ui::Response::Cancelled);
    return;
  }
  // The caller goes on with the relation it handed over unless the form stored it.
  const auto as_handed = REL.clone();
  const rt::ui::Response response = rt::ui::run_form(ovpick::relatie_adres_form(), call);
  // The restore covers the whole record, not just the five fields shown.
  if (response != rt::ui::Response::Completed) REL.copy_from(*as_handed);
  ovlogic::set_response(response);
}
