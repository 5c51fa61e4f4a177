/*
 * Satisfies callers of the export and the import with empty bodies.
 */
#include "ovpick/referentie_schema_uitwisseling.h"

void ExportReferentieGrootboekschema() {}
void ImportReferentieGrootboekschema() {}
