/*
 * Defines UpdateArtikelWizard with an empty body: a call returns at once.
 */
#include "ovpick/artikel_wizard.h"

void UpdateArtikelWizard() {}
