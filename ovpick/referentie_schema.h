#pragma once
// The reference chart of accounts (REFERENTIEGROOTBOEKSCHEMA): its lookup, which the ledger
// account form calls with GLOBALREQUEST 4 (on GLOBALRESPONSE 1 the chosen code is in the
// table's record buffer, on 2 the buffer is as it was), and its form. The lookup also
// maintains the chart (right 2) and starts the XML export and import of all of it.

#include <string_view>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

namespace ovpick {

// What the lookup's "Importeren" and "Exporteren" run, on the lookup's thread.
struct ReferentieSchemaExchange {
  void (*import_file)() = nullptr;
  void (*export_file)() = nullptr;
};

// The declarations, on the calling thread's buffer and managers. The lookup's buttons run
// ImportReferentieGrootboekschema and ExportReferentieGrootboekschema unless told otherwise.
rt::ui::ListDecl referentie_schema_select(std::string_view argument = {});
rt::ui::ListDecl referentie_schema_select(const ReferentieSchemaExchange& exchange);
rt::ui::FormDecl referentie_schema_form();

}  // namespace ovpick

// The lookup: select (4), maintenance (0), view only (6).
void SelectReferentieGrootboekschema();
// The form: insert (1), change (2), delete (3), view (6).
void UpdateReferentieGrootboekschema();
