// Until the journals are declared: the lookup answers Cancelled.
#include "ovcodes/finance/dagboek.h"
#include "ovlogic/windows.h"

void BrowseDagboek() { ovlogic::set_response(rt::ui::Response::Cancelled); }
