#pragma once
// The three lists of one relation that its form prints or writes into a sheet: the customer's
// own article codes, the price agreements and the supplier's purchase prices. One family: each
// member is an options window and its report, and differs from the others by the table below
// its declaration (relatie_rapporten.cpp).

#include <cstdint>
#include <string_view>

#include "runtime/core/decimal.h"

namespace ovlogic {
struct TableReport;
}
namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovmaster {

enum class RelatieRapport : std::uint8_t { Artikel, Afspraken, Inkoopprijzen };

// The options window of a member for relation `relation`; its choices start anew each time.
rt::ui::PrintOptionsDecl relatie_rapport_preset(RelatieRapport member, std::int32_t relation);
// The same with the relation as its callers pass it by name ("400").
rt::ui::PrintOptionsDecl relatie_artikel_preset(std::string_view relation);
rt::ui::PrintOptionsDecl relatie_afspraken_preset(std::string_view relation);
rt::ui::PrintOptionsDecl relatie_inkoopprijzen_preset(std::string_view relation);

// The member's report over the rows of `relation`, whose record the RELATIE buffer holds.
// staffel: the quantity-step columns of the sheet; marge: the margin columns.
ovlogic::TableReport relatie_rapport(RelatieRapport member, std::int32_t relation, bool staffel, bool marge);

// A purchase price less its discount in percent, to the cent.
rt::Decimal netto_inkoopprijs(const rt::Decimal& bruto, const rt::Decimal& korting);

// The margin of an agreement's price over the article's warehouse price, in the agreement's
// currency: the warehouse price divided by the currency's rate where the currency is not the
// administration's. None where the price is 0, or a foreign currency has no rate.
struct AfspraakMarge {
  bool known = false;
  rt::Decimal vvp, bedrag, procent;
};
AfspraakMarge afspraak_marge(const rt::Decimal& prijs, const rt::Decimal& magazijnprijs, bool eigen_valuta,
                             bool valuta_bekend, const rt::Decimal& koers);

}  // namespace ovmaster

// The options windows of the relation form's three print buttons, for relation `relation`.
void PresetRelatieArtikel(std::int32_t relation);
void PresetRelatieAfspraken(std::int32_t relation);
void PresetRelatieInkoopprijzen(std::int32_t relation);

// The reports; output "E" writes the sheet, anything else prints. The relation's record is
// read when the RELATIE buffer holds another; every buffer the report reads through is as it
// was when it returns.
void ReportRelatieArtikel(std::int32_t relation, std::string_view output);
void ReportRelatieAfspraken(std::int32_t relation, std::string_view output, std::uint8_t staffel, std::uint8_t marge);
void ReportRelatieInkoopprijzen(std::int32_t relation, std::string_view output, std::uint8_t staffel);
