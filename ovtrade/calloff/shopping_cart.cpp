/*
 * Lets the user adjust the description in a one-tab settings window, then queues the document for
 * the portal's sync. PresetUploadShoppingCart creates the cart, which the form's entry edits and
 * both callbacks read. The saved callback tests the direct sync first, then updates
 * VKO.REFERENTIE, then calls the producer. VKO must hold the document before the window opens.
 */
#include "ovtrade/calloff/shopping_cart.h"

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/ui/kit/settings_form.h"

namespace ovtrade::calloff {

const char* const cart_not_sent =
    "De bestellijst is niet verzonden: de koppeling met het onlinebestelsysteem staat niet aan.";

rt::ui::SettingsFormDecl shopping_cart_window(const std::shared_ptr<ShoppingCart>& cart) {
  namespace ui = rt::ui;
  // Building the declaration resets the description, so text typed into this cart earlier gives
  // way to the reference.
  cart->description = rt::rtrimmed(VKO.REFERENTIE);
  ui::SettingsFormDecl d{.procedure = "PresetUploadShoppingCart",
                         .caption = "Bestellijst uploaden naar Onlinebestelsysteem"};
  d.ok_tip = "Bestellijst verzenden en venster sluiten";
  d.tabs = {ui::tab("Algemeen",
                    {ui::string("?String1", "Alle (online) artikelen van deze offerte worden als"),
                     ui::string("?String2", "bestellijst naar het onlinebestelsysteem gezonden."),
                     ui::prompt("Omschrijving:"), ui::entry("?LOC:Omschrijving", ui::bind(cart->description), "@s40")})};
  // An empty description keeps the window, the focus on it, without a message.
  d.check = [cart] {
    return rt::rtrimmed(cart->description).empty() ? ui::refuse("?LOC:Omschrijving") : ui::passed();
  };
  d.saved = [cart] {
    // Without the portal's direct sync the producer queues nothing: say so rather than
    // pretend the list went out, and leave the document's reference alone.
    if (B2B::DIRECTSYNC.load() == 0) {
      ovlogic::tell({.title = "Bestellijst", .text = cart_not_sent, .icon = rt::MessageIcon::Exclamation});
      return;
    }
    // Trailing blanks are left out on both sides, so a padded but otherwise equal reference leaves
    // the buffer untouched.
    if (rt::rtrimmed(cart->description) != rt::rtrimmed(VKO.REFERENTIE))
      VKO.REFERENTIE = cart->description;
    // Runs after the assignment, so VKO already carries the new reference here.
    ovbase::sync_producers()->B2BUPDATETABEL("PRE_SHOP_CART", 1);
  };
  return d;
}

}  // namespace ovtrade::calloff

void PresetUploadShoppingCart() {
  auto cart = std::make_shared<ovtrade::calloff::ShoppingCart>();
  ovlogic::run_window({}, Ovtrade::settings(), [&](const rt::ui::Call& call) {
    return rt::ui::run_settings_form(ovtrade::calloff::shopping_cart_window(cart), call);
  });
}
