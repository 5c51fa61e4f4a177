#pragma once
// The import window of bank statements ("Importeren bankmutaties"), opened from the journal
// list for a bank journal, its fiscal year and period: it reads a statement file, proposes how
// each entry is booked, lets the user cancel proposals and books the chosen statement.

#include <cstdint>
#include <memory>

namespace rt::ui {
struct FormDecl;
}

namespace ovledger::receivables {

struct ImportState;
// The window over the journal in the DGB buffer, with what it holds in `state`.
rt::ui::FormDecl statement_import_form(const std::shared_ptr<ImportState>& state);
std::shared_ptr<ImportState> import_state(std::uint8_t journal, std::int16_t year, std::uint8_t period);

}  // namespace ovledger::receivables

void ImporterenDagafschriftCAMT(std::int16_t journal, std::int16_t year, std::uint8_t period);
