/*
 * Defines UpdateReferentieGrootboekschema as a call that returns at once and opens no form.
 */
#include "ovpick/referentie_schema.h"

void UpdateReferentieGrootboekschema() {}
