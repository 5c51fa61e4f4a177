// Until the VAT codes are declared: the lookup answers Cancelled.
#include "ovcodes/finance/btw.h"
#include "ovlogic/windows.h"

void BrowseBtw(std::string_view) { ovlogic::set_response(rt::ui::Response::Cancelled); }
