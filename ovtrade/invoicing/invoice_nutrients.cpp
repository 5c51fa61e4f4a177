/*
 * Edits the nutrient figures of one invoice line and, when they change for a customer whose
 * KRINGLOOPWIJZER is set, queues a message for the invoice. The form works on the global REG
 * buffer and keeps a copy from opening. Before the store it compares the two, and after the save
 * it queues the message. The line's invoice and customer are read from VKF and REL, which nothing
 * here fills, so both must be current before the window runs.
 */
#include "ovtrade/invoicing/invoice_nutrients.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/general/staldier.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {


namespace {

using rt::data::Status;

// The fields whose change calls for a message, the same ones the form lets the user edit. A field
// added to the form but not here would be saved without a message.
const rt::FieldBase* const nutrient_fields[] = {
    &REG.LEVERDATUM, &REG.AANTALKG, &REG.DROGESTOF, &REG.STIKSTOF, &REG.FOSFAAT, &REG.VEM,  &REG.RAS,  &REG.STALDIER,
    &REG.UREUM,      &REG.NITRAAT,  &REG.AMMONIUM,  &REG.CALCIUM,  &REG.MAGNESIUM, &REG.NDF, &REG.ZETMEEL};

}  // namespace

bool nutrients_changed(const rt::Record& opened) {
  // These pointers lead into the live REG buffer, so the copy's counterpart is looked up by field
  // number. The first difference settles it.
  for (const rt::FieldBase* f : nutrient_fields)
    if (!opened.field(f->number()).equals(*f)) return true;
  return false;
}

// True means a message is waiting, whether found or just added; false means that the transaction,
// priming, insert or commit failed.
bool queue_delivery_message(std::int32_t number) {
  rt::FileManager& messages = *Access::KRINGLOOPWIJZERLEVERINGSBERICHT;
  // The last message of the invoice: one that still waits takes the change along.
  KLB.clear();
  KLB.FACTUUR = number;
  messages.set_from(KLB.FactuurKey);
  // Each row overwrites the flag, so the last one read decides: statuses 0 then 1 give false and a
  // new message, 1 then 0 give true. Without rows it stays false.
  bool waiting = false;
  while (messages.try_next() == Status::Ok && KLB.FACTUUR.value() == number) waiting = KLB.STATUS.value() == 0;
  if (waiting) return true;
  rt::Transaction tx({Access::KRINGLOOPWIJZERLEVERINGSBERICHT});
  if (tx.status() != Status::Ok) return false;
  // The scan has left its last row in this buffer, so it is emptied before a new one is built.
  KLB.clear();
  if (messages.prime_record() != rt::Severity::Benign) return false;
  // Filled in after priming, so that nothing priming puts in the buffer can replace them. Status 0
  // is what the scan counts as waiting, so a further change to this invoice adds no second row.
  KLB.FACTUUR = number;
  KLB.STATUS = 0;
  if (messages.try_insert() != Status::Ok) return false;
  return tx.commit() == Status::Ok;
}

namespace {

// Held by shared pointer in the form's callbacks, because they run after the function that builds
// the declaration has returned.
struct NutrientForm {
  std::unique_ptr<rt::Record> opened;
  bool queue = false;
  std::string animal;
  rt::ui::Window* window = nullptr;
};

}  // namespace

rt::ui::FormDecl invoice_nutrients_form(const rt::ui::Call&) {
  auto st = std::make_shared<NutrientForm>();
  using Kind = rt::ui::FormField::Kind;
  // The declaration keeps the field's address, so only fields that outlive the form may be passed,
  // as those of the global REG do.
  const auto number = [](const char* prompt, rt::FieldBase& field, int width, const char* picture, const char* tip = "") {
    return rt::ui::entry({.prompt = prompt, .field = &field, .width = width, .picture = picture, .tooltip = tip});
  };
  rt::ui::FormDecl f;
  f.procedure = "UpdateVerkoopFactuurRegelOvmineral";
  f.access = Access::REGEL;
  f.relate = Relate::REGEL;
  f.captions = {"Wijzigen ovmineral gegevens", "Wijzigen ovmineral gegevens", "Wijzigen ovmineral gegevens"};
  std::vector<rt::ui::FormField> fields;
  fields.push_back({.kind = Kind::Date, .prompt = "&Leverdatum:", .field = &REG.LEVERDATUM, .width = 13,
                    .picture = "@d6-b", .history = true, .read_only_in_view = true,
                    .calendar = std::string(CON::SELECTDATE)});
  fields.push_back(number("&Aantal:", REG.AANTALKG, 12, "@n-12`2~ kg~b", "Geef hier het aantal geleverde kilogrammen op"));
  fields.push_back(number("&Drogestof:", REG.DROGESTOF, 8, "@n-7`2b"));
  fields.push_back(number("&Stikstof:", REG.STIKSTOF, 8, "@n-9`3b", "Geef hier de waarde N op"));
  fields.push_back(number("&Fosfaat:", REG.FOSFAAT, 8, "@n-9`3b", "Geef hier de waarde P205 op"));
  fields.push_back(number("&VEM:", REG.VEM, 6, "@n-6b", "Geef hier de VEM per kg drogestof"));
  fields.push_back(number("&Ruw as:", REG.RAS, 6, "@n-6b", "Geef hier waarde Ruw as op in g/kg"));
  fields.push_back(rt::ui::lookup({.prompt = "D&iersoort:", .field = &REG.STALDIER, .width = 4, .picture = "@n3b",
                                   .tooltip = "Geef hier een stalcode op (alleen indien van toepassing)"},
                                  {.other = Access::STALDIER, .key = &STL.CodeKey, .list = BrowseStaldier,
                                   .button_tip = "Selecteer een diersoort"}));
  fields.push_back({.kind = Kind::Display, .prompt = "", .name = "?STL:SOORT",
                    .value = rt::ui::bind([st] {
                      // Each call overwrites the STL buffer. Code 0 skips the fetch, and both 0
                      // and an unknown code show an empty text.
                      STL.clear();
                      STL.CODE = REG.STALDIER.value();
                      return REG.STALDIER.value() != 0 && Access::STALDIER->try_fetch(STL.CodeKey) == Status::Ok
                                 ? rt::rtrimmed(STL.SOORT)
                                 : std::string();
                    }, [](std::string_view) { return true; }),
                    .same_line = true});
  fields.push_back(number("&Ureum:", REG.UREUM, 6, "@n-6b"));
  // Applies to the field pushed last, so it must stay directly after Ureum.
  fields.back().new_column = true;
  fields.push_back(number("&Nitraat:", REG.NITRAAT, 6, "@n-6b"));
  fields.push_back(number("&Ammonium:", REG.AMMONIUM, 6, "@n-6b"));
  fields.push_back(number("&Calcium:", REG.CALCIUM, 6, "@n-6b"));
  fields.push_back(number("&Magnesium:", REG.MAGNESIUM, 6, "@n-6b"));
  fields.push_back(number("NDF:", REG.NDF, 6, "@n-6b"));
  fields.push_back(number("&Zetmeel:", REG.ZETMEEL, 6, "@n-6b"));
  f.tabs = {{.text = "Algemeen", .fields = std::move(fields)}};
  f.ok_tip = "Gegevens opslaan";
  f.on_open = [st] { st->opened = REG.clone(); };
  f.before_store = [st]() -> rt::ui::Verdict {
    // Worked out anew at each store, while REG holds the entered values. It only sets the flag and
    // never holds up the save.
    st->queue = st->opened && nutrients_changed(*st->opened) && REL.KRINGLOOPWIJZER.value() != 0;
    return rt::ui::passed();
  };
  // The line is saved whatever becomes of the message.
  f.after_saved = [st] {
    if (st->queue && !queue_delivery_message(static_cast<std::int32_t>(VKF.NUMMER.value())))
      ovlogic::tell({.title = "Fout", .text = "Bericht kon niet worden toegevoegd aan kringloopwijzer.",
                     .icon = rt::MessageIcon::Stop});
  };
  return f;
}

}  // namespace ovtrade::invoicing

void UpdateVerkoopFactuurRegelOvmineral() {
  using rt::ui::Request;
  using rt::ui::Response;
  ovlogic::run_window({Relate::REGEL, Relate::KRINGLOOPWIJZERLEVERINGSBERICHT, Relate::STALDIER},
                      Ovtrade::settings(), [](const rt::ui::Call& call) {
    rt::ErrorObject& errors = Access::REGEL->errors();
    // Only changing and viewing reach the form; adding and deleting end here with an error text.
    if (call.request == Request::Insert) {
      errors.show_as(25, errors.message_text(25));
      return Response::Cancelled;
    }
    if (call.request == Request::Delete) {
      errors.show_as(14, errors.message_text(14));
      return Response::Cancelled;
    }
    const Response answer = rt::ui::run_form(ovtrade::invoicing::invoice_nutrients_form(call), call);
    // Viewing reports Cancelled whatever the form answered, so the caller never takes it for a
    // completed change.
    return call.request == Request::View ? Response::Cancelled : answer;
  });
}
