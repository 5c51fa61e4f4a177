// The relations that have a domestic bank number and no IBAN yet, listed in a sheet for their
// IBAN and BIC to be filled in outside; the filled sheet comes back through the import kind
// "IBAN", whose targets its columns match.
#include <cstdint>
#include <string>

#include "ovadmin/imports/import_window.h"
#include "ovadmin/ovadmin.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovadmin::imports {

namespace {

namespace ui = rt::ui;

class BankNumbers final : public ui::ProcessManager {
public:
  BankNumbers(ui::Window& w, rt::View& view, std::int32_t ole)
      : ProcessManager(w, "ProcessBankNummers", view, *Access::RELATIE), ole_(ole) {}

  ui::Next take_record() override {
    if (!rt::stripped(REL.IBAN.str()).empty() || rt::stripped(REL.BANK.str()).empty()) return ui::Next::Default;
    if (row_ == 0) start();
    ++row_;
    Ovlogic::EXCELCEL(ole_, row_, 1, std::to_string(REL.NUMMER.value()));
    Ovlogic::EXCELCEL(ole_, row_, 2, rt::rtrimmed(REL.BANK.str()), "A");
    if (ovlogic::sheet_too_long(ole_)) return ui::Next::Close;
    return ui::Next::Default;
  }

  // Also after a cancel the sheet opens with the rows written so far; without a row there is
  // no sheet.
  void finish() {
    if (row_ != 0) Ovlogic::EXCELWERKBLAD(ole_, 255, row_);
  }

private:
  void start() {
    Ovlogic::EXCELWERKBLAD(ole_, 1, 1);
    Ovlogic::EXCELKOLOM(ole_, 1, "Relatie", 12);
    Ovlogic::EXCELKOLOM(ole_, 2, "Banknummer", 14, "@");
    Ovlogic::EXCELKOLOM(ole_, 3, "IBAN", 20, "@");
    Ovlogic::EXCELKOLOM(ole_, 4, "BIC", 12, "@");
    row_ = 1;
  }

  std::int32_t ole_;
  std::int32_t row_ = 0;
};

}  // namespace

}  // namespace ovadmin::imports

void ProcessBankNummers() {
  namespace ui = rt::ui;
  ovlogic::run_window({Access::RELATIE}, Ovadmin::settings(), [](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("Banknummers exporteren", "Exporteren annuleren");
    spec.controls.push_back(ui::ControlSpec(ui::ControlKind::Group, "?Werkblad").hidden());
    ui::Window w(std::move(spec));
    const auto ole = static_cast<std::int32_t>(w.id_of("?Werkblad"));
    rt::View view(*Access::RELATIE);
    view.order(&REL.NummerKey);
    view.fields({&REL.NUMMER, &REL.BANK, &REL.IBAN});
    ovadmin::imports::BankNumbers run(w, view, ole);
    run.set_progress_key(REL.NummerKey);
    run.set_status("");
    const ui::Response response = run.run();
    run.finish();
    return ui::completed_or_cancelled(response);
  });
}
