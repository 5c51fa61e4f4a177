/*
 * Defines the relation wizard's entry point with an empty body, so a call returns at once and
 * leaves GLOBALRESPONSE as it was.
 */
#include "ovpick/relatie_wizard.h"

void UpdateRelatieWizard(std::string_view) {}
