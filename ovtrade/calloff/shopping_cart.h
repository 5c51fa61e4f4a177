#pragma once
// Sends the lines of the quote or order in VKO's buffer to the ordering portal as an order list
// for the document's contact person, under a description that starts as its reference. Called
// by the order form on its thread; the form saves a changed reference with the order.

#include <memory>
#include <string>

namespace rt::ui {
struct SettingsFormDecl;
}

namespace ovtrade::calloff {

struct ShoppingCart {
  std::string description;
};

// Said when the portal's direct sync is off: nothing goes out then, and the reference stays.
extern const char* const cart_not_sent;

rt::ui::SettingsFormDecl shopping_cart_window(const std::shared_ptr<ShoppingCart>& cart);

}  // namespace ovtrade::calloff

void PresetUploadShoppingCart();
