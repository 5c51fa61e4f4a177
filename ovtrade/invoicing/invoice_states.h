#pragma once
// The states of a sales invoice (VKF:STATUS) and its flags, as every invoice window, list, run
// and the posting name them.

#include <cstdint>

namespace ovtrade::invoicing {

struct InvoiceStatus {
  // Being entered or collecting delivered order lines; VKF:NUMMER is 0.
  static constexpr std::uint8_t open = 0;
  // Periodic templates, copied into a new open invoice by the periodic run, never posted.
  static constexpr std::uint8_t weekly = 4;
  static constexpr std::uint8_t monthly = 5;
  static constexpr std::uint8_t quarterly = 6;
  static constexpr std::uint8_t yearly = 7;
  // Templates are selected by this range everywhere (8 is in it, though nothing sets it).
  static constexpr std::uint8_t templates_first = 4;
  static constexpr std::uint8_t templates_last = 8;
  // Numbered, dated and posted; only the posting sets it.
  static constexpr std::uint8_t final_ = 9;

  static constexpr bool is_template(std::uint8_t status) {
    return status >= templates_first && status <= templates_last;
  }
};

// VKF:BLOKKADE: nonzero keeps an open invoice from being posted by the lists and runs; the
// posting sets it back to 0.
inline constexpr std::uint8_t invoice_not_blocked = 0;
// VKF:MARKER: the lists' colour flag, 0 (none) to 6.
inline constexpr std::uint8_t invoice_no_marker = 0;
inline constexpr std::uint8_t invoice_marker_last = 6;

}  // namespace ovtrade::invoicing
