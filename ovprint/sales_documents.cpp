#include "ovprint/sales_documents.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/money.h"
#include "ovprint/plain_document.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovprint {

namespace {

using rt::Decimal;
using rt::data::Status;

std::string date_text(rt::DateNum d) { return d == 0 ? std::string() : rt::format_date("@d6-", d); }

std::string contact_of(std::int32_t person) { return person != 0 ? std::to_string(person) : std::string(); }

// Hands each stored line of a range of REGEL to `take`, in the key's order, while `in_range`
// holds; REG's buffer and reading position are put back afterwards. False when the lines
// cannot be read.
bool each_line(const rt::Key& key, const std::function<void()>& set_start, const std::function<bool()>& in_range,
               const std::function<void()>& take) {
  const rt::OpenGuard use(Access::REGEL, {.report = true, .keep_position = true});
  if (!use) return false;
  REG.clear();
  set_start();
  Access::REGEL->set_from(key);
  while (Access::REGEL->try_next() == Status::Ok && in_range()) take();
  return true;
}

// The extended description as a row of its own under its line, where the line prints it.
void add_extended(PlainDocument& d, std::size_t description_column) {
  const std::string extended(rt::rtrim(REG.OMSCHRIJVINGUITGEBREID.get_text()));
  if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0 || extended.empty()) return;
  std::vector<Cell> row(d.columns.size());
  row[description_column].text = extended;
  d.lines.push_back(std::move(row));
}

// Paper, or with an address a mail; the packing slip and the invoice write over an earlier file.
Delivery by_address(std::string_view address, std::int32_t relation, std::string file_name, std::int32_t number,
                    std::string mail_text) {
  const std::string to(rt::rtrim(address));
  return {.output = to.empty() ? "P" : "M",
          .skip_preview = true,
          .recipient = to,
          .relation = relation,
          .file_name = std::move(file_name),
          .number = number,
          .keep_earlier = false,
          .mail_text_setting = std::move(mail_text)};
}

}  // namespace

}  // namespace ovprint

void ReportPakbon(std::uint8_t layout, std::uint8_t copy, std::uint8_t, std::string_view address) {
  using namespace ovprint;
  PlainDocument d;
  d.title = "Pakbon";
  d.copy = copy != 0;
  d.address = Ovlogic::GETADRESLABEL(VKP.RELATIE.value(), "B", VKP.AFLEVERADRES.value(), contact_of(VKP.PERSOON.value()));
  d.fields = {{"Pakbon:", std::to_string(VKP.NUMMER.value())},
              {"Datum:", date_text(VKP.DATUM)},
              {"Leverdatum:", date_text(VKP.LEVERDATUM)},
              {"Klant:", VKP.RELATIE.value() != 0 ? std::to_string(VKP.RELATIE.value()) : std::string()},
              {"Referentie:", std::string(VKP.REFERENTIE.get_text())},
              {"Colli:", std::to_string(std::max<int>(VKP.COLLI.value(), 1))}};
  d.columns = {{"Artikel", 26, false}, {"Omschrijving", 0, false}, {"Besteld", 20, true},
               {"Geleverd", 20, true}, {"Backorder", 22, true},    {"Eenheid", 18, false}};
  const auto slip = static_cast<std::int32_t>(VKP.NUMMER.value());
  const bool read = each_line(
      REG.PakbonKey, [slip] { REG.VERKOOPPAKBON = slip; }, [slip] { return REG.VERKOOPPAKBON.value() == slip; },
      [&] {
        if (REG.VERBERGEN.value() != 0) return;
        d.lines.push_back({{std::string(REG.ARTIKEL.get_text()), {}},
                           {std::string(REG.OMSCHRIJVING.get_text()), {}},
                           figure(REG.BESTELD.value(), 2, true),
                           figure(REG.GELEVERD.value(), 2, true),
                           figure(REG.BACKORDER.value(), 2, true),
                           {std::string(REG.EENHEID.get_text()), {}}});
        add_extended(d, 1);
      });
  if (!read) return;
  deliver(d, by_address(address, static_cast<std::int32_t>(VKP.RELATIE.value()), document_name(layout, "P", "Pakbon"), slip, "DocPakbon"));
}
