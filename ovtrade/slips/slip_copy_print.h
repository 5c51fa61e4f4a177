#pragma once
// "Afdrukken (kopie) pakbon": a packing slip printed again, on a printer or as an e-mail, with
// its shipping labels first when asked, each on its own printer. Works on the slip in VKP's
// buffer with its customer in REL's.

#include <cstdint>

namespace rt::ui {
struct PrintOptionsDecl;
}

namespace ovtrade::slips {

rt::ui::PrintOptionsDecl slip_copy_window(std::int32_t slip);

}  // namespace ovtrade::slips

void PresetKopiePakbon(std::int32_t slip);
