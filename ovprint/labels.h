#pragma once
// Labels on the label printer, a page each, in their plain form until the label layouts give
// them their designed look: the parcels of a packing slip and the labels of an article.

#include <cstdint>
#include <string_view>

// A label per parcel `first` to `last` of the packing slip in the VERKOOPPAKBON buffer, each
// with the delivery address, the slip's number and "Collo:" n "van" VKP:Colli; straight to the
// label printer. `layout` (kind "V") is the label layouts' and not used here.
void ReportPakbonEtiket(std::uint8_t layout, std::int16_t first, std::int16_t last);

// `count` labels of article `code` (empty: the article of the line in the REGEL buffer):
// code, description, EAN and `text`; with a code a price in `currency` when `price_kind` asks
// for one ("A" the advice price, another non-blank value the standard sales price). The
// preview first unless `skip_preview`. `layout` (kind "E") is the label layouts'.
void ReportArtikelEtiket(std::string_view code, std::string_view price_kind, std::string_view currency,
                         std::string_view text, std::uint8_t layout, std::int16_t count, std::uint8_t skip_preview);
