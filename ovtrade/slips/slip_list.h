#pragma once
// The list of packing slips ("Pakbonnen"): every slip of the administration, newest first, of
// one year while its filter is on, one customer's or one shipping method's, and for a user held
// to his own orders only those of his own territory. It shows slips and opens the slip window,
// the copy print, the slip list report and the reference form; it changes nothing itself.

namespace rt::ui {
struct ListDecl;
}

namespace ovtrade::slips {

// The tabs, by place.
enum SlipTab : unsigned { slip_tab_general, slip_tab_customer, slip_tab_shipping };

// The declaration on the calling thread's buffers and managers.
rt::ui::ListDecl slip_list();

}  // namespace ovtrade::slips

// The list on a thread of its own, from the frame's menu.
void BrowseVerkoopPakbon();
