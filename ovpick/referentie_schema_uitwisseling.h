#pragma once
// The reference chart of accounts as an XML file ("RGS20.XML" in the administration's folder):
// written from the table and read back into it.

void ExportReferentieGrootboekschema();
void ImportReferentieGrootboekschema();
