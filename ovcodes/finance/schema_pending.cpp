// Until the chart of accounts is declared: the lookup answers Cancelled.
#include "ovcodes/finance/schema.h"
#include "ovlogic/windows.h"

void BrowseSchema(std::string_view) { ovlogic::set_response(rt::ui::Response::Cancelled); }
