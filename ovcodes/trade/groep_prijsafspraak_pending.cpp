// Until the group price agreements are declared: the form answers Cancelled.
#include "ovcodes/trade/groep_prijsafspraak.h"
#include "ovlogic/windows.h"

void UpdateGroepPrijsAfspraak() { ovlogic::set_response(rt::ui::Response::Cancelled); }
