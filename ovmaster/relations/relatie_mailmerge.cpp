#include "ovmaster/relations/relatie_mailmerge.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/documents.h"
#include "ovlogic/mail_merge.h"
#include "ovmaster/ovmaster.h"
#include "ovmaster/relations/relatie_form_regels.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/office/templates.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovmaster {

namespace {

namespace fs = std::filesystem;

// Writes each relation the view passes as a line of the data file; a line that cannot be
// written stops the run (told once by the file).
class MailMergeProcess final : public rt::ui::ProcessManager {
public:
  MailMergeProcess(rt::ui::Window& w, rt::View& view, ovlogic::MergeFile& file, bool contact, char adres,
                   std::string own_country, const std::function<void()>& after_row)
      : ProcessManager(w, "MailmergeRelatie", view, *Access::RELATIE),
        file_(file),
        contact_(contact),
        adres_(adres),
        own_country_(std::move(own_country)),
        after_row_(after_row) {
    set_percent_suffix(" Voltooid");
  }

  rt::ui::Next take_record() override {
    if (!file_.add(ovlogic::merge_line_of_relation(contact_, adres_, own_country_, contact_))) {
      failed_ = true;
      return rt::ui::Next::Close;
    }
    if (after_row_) after_row_();
    return rt::ui::Next::Default;
  }

  bool failed() const { return failed_; }

private:
  ovlogic::MergeFile& file_;
  bool contact_;
  char adres_;
  std::string own_country_;
  const std::function<void()>& after_row_;
  bool failed_ = false;
};

// The key of RELATIE that starts with the order's first field after the kind (which the view
// fixes), for the progress to follow; none where no key does (the rows are then counted first).
const rt::Key* progress_key(const std::vector<rt::data::OrderPart>& order) {
  const int soort = REL.SOORT.number() - 1;
  for (const rt::data::OrderPart& part : order) {
    if (part.field == soort) continue;
    for (const rt::Key* k : REL.keys())
      if (!k->parts().empty() && k->parts().front().field->number() - 1 == part.field) return k;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

void mail_merge_relatie(std::string_view kind, std::string_view contact, std::string_view sort, std::string_view adres,
                        const RelatieKeuze& keuze, std::string_view sjabloon, const std::function<void()>& after_row,
                        int rows_per_cycle) {
  const rt::OpenGuard tables({Access::RELATIE, Access::PERSOON, Access::LAND});
  if (!tables) return;  // told
  ovlogic::MergeFile file;
  if (!file.open()) return;  // told; nothing written, the file goes with the writer

  const std::string soort(rt::rtrim(kind));
  rt::View view(*Access::RELATIE);
  // The kind without case, as the print orders' keys hold it, and the order by its declared
  // key: each page is then sought in the key's index instead of the kind's rows being sorted.
  view.filter(
      rt::Filter::all({rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, soort, true), relatie_keuze_conditions(keuze)}));
  const char sort_letter = sort.empty() ? ' ' : sort.front(), adres_letter = adres.empty() ? ' ' : adres.front();
  const std::vector<rt::data::OrderPart> order = relatie_print_order(sort_letter, adres_letter);
  if (const rt::KeyDef* key = relatie_print_key(sort_letter, adres_letter)) view.order(key);
  else if (!order.empty()) view.order(order);
  // The contact person comes with the relation's row instead of being read on its own for each.
  const bool with_contact = !rt::rtrim(contact).empty();
  if (with_contact) view.join(*Access::PERSOON, PER.NummerKey, {"CONTACTPERSOON"});

  rt::ui::WindowSpec spec = rt::ui::progress_window_spec("Exporteren naar Microsoft Word", "Bewerking afbreken");
  rt::ui::Window w(std::move(spec));
  MailMergeProcess process(w, view, file, with_contact, adres.empty() ? ' ' : adres.front(),
                           ovlogic::own_country(), after_row);
  process.set_settings(Ovmaster::settings());
  process.set_rows_per_cycle(rows_per_cycle);
  if (const rt::Key* key = progress_key(order)) process.set_progress_key(*key);
  process.run();
  file.close();

  // A cancel or a failed line merges nothing; no relation passing: nothing, without a word.
  if (process.outcome() != rt::ui::ProcessManager::Outcome::Completed || process.failed() || file.lines() == 0) return;

  std::vector<rt::office::TemplateRecord> records = ovlogic::read_merge_file(file.path());
  if (static_cast<std::int64_t>(records.size()) != file.lines()) {
    ovlogic::tell_failure("Het gegevensbestand voor het samenvoegen kan niet worden gelezen.");
    return;
  }
  const fs::path source{std::string(rt::rtrim(sjabloon))};
  const fs::path target = ovlogic::new_document_path(source);
  const rt::office::TemplateResult merged = rt::office::merge_template(source, target, std::move(records));
  file.remove();
  if (!merged.ok) {
    std::error_code ec;
    fs::remove(target, ec);  // never half a document
    ovlogic::tell_failure(merged.message);
    return;
  }
  Ovlogic::OPENDOCUMENT("", target.string());
}

}  // namespace ovmaster

void MailMergeRelatie(std::string_view kind, std::string_view contact, std::string_view sort, std::string_view adres,
                      const ovmaster::RelatieKeuze& keuze, std::string_view sjabloon) {
  ovmaster::mail_merge_relatie(kind, contact, sort, adres, keuze, sjabloon, {}, 0);
}
