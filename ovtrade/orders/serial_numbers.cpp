/*
 * Registers the serial numbers sold on one sales line, through a list with a scan entry and a form
 * for a single number. The two procedures at the end build a declaration and hand it to ovlogic to
 * run. Everything works on shared record buffers: REG must hold the sales line before the list is
 * built and while numbers are scanned, SER takes the row being written, and looking up the
 * warranty overwrites ART.
 */
#include "ovtrade/orders/serial_numbers.h"

#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/list.h"

namespace ovtrade::orders {

namespace {

using rt::data::Status;

// The warranty the customer gets on the line's article, in months.
std::uint8_t line_warranty() {
  // Trailing blanks go first, so a code of blanks counts as no article and nothing is read.
  const std::string code(rt::rtrim(REG.ARTIKEL.str()));
  if (code.empty()) return 0;
  // A table that does not open gives 0 months without a message, so the number can still be
  // registered.
  const rt::OpenGuard open(*Access::ARTIKEL, rt::OpenGuard::Options{.report = false});
  if (!open) return 0;
  ART.clear();
  ART.CODE = code;
  // An article that is not found also gives 0. The cast keeps eight bits: 24 months stay 24, but
  // 300 would become 44.
  return Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok ? static_cast<std::uint8_t>(ART.GARANTIE.value()) : 0;
}

}  // namespace

Status add_serial_number(std::string_view number) {
  const std::uint8_t warranty = line_warranty();
  // Clears what an earlier row left in the buffer, so that only the fields set here reach the new
  // one.
  SER.clear();
  SER.NUMMER = std::string(number);
  SER.VERKOOPORDER = REG.VERKOOPORDER.value();
  SER.VERKOOPREGEL = REG.VERKOOPORDERREGEL.value();
  SER.VERKOOPGARANTIE = warranty;
  return Access::SERIENUMMER->try_insert();
}

rt::Message serial_number_refused(Status status) {
  return {.title = "Serienummer kan niet worden toegevoegd.",
          .text = "Foutcode: " + std::to_string(static_cast<int>(status)) + " " + std::string(rt::data::status_text(status)),
          .icon = rt::MessageIcon::Stop};
}

rt::ui::ListDecl serial_number_list() {
  // The line as the range reads it, kept with the declaration.
  auto key = std::shared_ptr<rt::Record>(SER.clone());
  auto& line = static_cast<SERIENUMMER&>(*key);
  line.VERKOOPORDER = REG.VERKOOPORDER.value();
  line.VERKOOPREGEL = REG.VERKOOPORDERREGEL.value();

  rt::ui::ListDecl b;
  b.procedure = "BrowseSerienummerVerkoop";
  b.access = Access::SERIENUMMER;
  b.relate = Relate::SERIENUMMER;
  b.caption = "Serienummers";
  b.select_caption = b.caption;
  b.icon = "Icons\\barcode.ico";
  b.columns = {{.field = &SER.NUMMER, .width = 80}};
  // The range takes the addresses of fields in the cloned record, not their values. The clone
  // outlives this function through the `key` captured by `scanned` below, which does not otherwise
  // use it; without that capture the addresses would dangle.
  b.range = {{&SER.VERKOOPORDER, &line.VERKOOPORDER}, {&SER.VERKOOPREGEL, &line.VERKOOPREGEL}};
  b.tips = {.insert = "Een nieuw serienummer toevoegen",
            .change = "Geselecteerde serienummer wijzigen",
            .remove = "Geselecteerde serienummer verwijderen"};
  b.form = UpdateSerienummerVerkoop;
  b.print = false;
  b.view_button = false;
  b.close_text = "Sluiten";
  // Enter in the entry is the entry's own (the kit's scan entry), so the window needs no
  // default button to keep Enter from closing it.
  b.scan = rt::ui::ScanEntry{
      .name = "?LOC:SERIENUMMER",
      .switch_name = "?LOC:BARCODESCANNEN",
      .off_text = "Scannen: UIT",
      .on_text = "Scannen: AAN",
      .picture = "@s20",
      .width = 80,
      .icon = "Icons\\barcode.ico",
      .typed = true,
      .scanned = [key](const std::string& value) {
        // The insert takes the line from REG at the moment of scanning, while the range was fixed
        // when the list was built. The two agree only as long as REG stays on the same line.
        const Status status = add_serial_number(rt::rtrim(value));
        if (status != Status::Ok) ovlogic::tell(serial_number_refused(status));
      }};
  return b;
}

rt::ui::FormDecl serial_number_form(const rt::ui::Call&) {
  rt::ui::FormDecl f;
  f.procedure = "UpdateSerienummerVerkoop";
  f.access = Access::SERIENUMMER;
  f.relate = Relate::SERIENUMMER;
  f.captions = {.view = "Raadplegen serienummer", .insert = "Toevoegen serienummer", .change = "Wijzigen serienummer"};
  f.tabs = {{"Algemeen",
             {
                 rt::ui::entry({.prompt = "&Serienummer:", .field = &SER.NUMMER, .width = 20,
                                .tooltip = "Voer hier het serienummer in"}),
                 rt::ui::entry({.prompt = "&Garantietermijn:", .field = &SER.VERKOOPGARANTIE, .width = 8,
                                .picture = "@n7~ mnd~b", .tooltip = "Geef hier de garantietermijn op in maanden"}),
             }}};
  // Gives the form the same article warranty that a scanned number gets, in a field the user can
  // edit.
  f.prime = [] { SER.VERKOOPGARANTIE = line_warranty(); };
  return f;
}

}  // namespace ovtrade::orders

void BrowseSerienummerVerkoop() {
  ovlogic::run_list(ovtrade::orders::serial_number_list(), Ovtrade::settings());
}

void UpdateSerienummerVerkoop() {
  const rt::ui::Call call = ovlogic::take_call(Ovtrade::settings());
  ovlogic::run_form(ovtrade::orders::serial_number_form(call), call);
}
