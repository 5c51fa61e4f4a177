#pragma once
// The constants of the program: its name and version, and the tips that many windows share.

#include <cstdint>
#include <string_view>

#include "runtime/core/decimal.h"

namespace CON {

inline constexpr std::string_view APPLICATIE = "Ovrim";  // captions, messages, settings sections
inline const rt::Decimal VERSIE = rt::Decimal::from_scaled(273, 2);
inline constexpr std::int16_t BUILD = 2675;
inline constexpr std::string_view VERSIEEXTENSIE = "c";  // shown after the version number
inline constexpr std::uint8_t GLS = 3;                   // carrier number of the GLS parcel carrier

inline constexpr std::string_view SELECTDATE = "Selecteer een datum";
inline constexpr std::string_view SELECTLAYOUT = "Selecteer een lay-out";
inline constexpr std::string_view SELECTPRINTER = "Selecteer een printer";
inline constexpr std::string_view EXPORTEXCEL = "Exporteren naar Microsoft Excel";

// Shown in the information window.
inline constexpr std::string_view AUTEURSRECHT =
    "Dit programma en de bijbehorende documentatie zijn auteursrechtelijk beschermd. Niets uit "
    "Ovrim mag zonder voorafgaande schriftelijke toestemming van de makers worden verveelvoudigd "
    "of openbaar gemaakt.";
inline constexpr std::string_view COPYRIGHT = "Copyright © de makers van Ovrim";
inline constexpr std::string_view AUTEUR = "De makers van Ovrim";

}  // namespace CON
