#include "ovcodes/trade/land.h"

// The print options window and its report come with the code-table reports; until then the
// print button of the list opens nothing.
void PresetLand() {}
