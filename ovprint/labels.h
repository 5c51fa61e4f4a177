#pragma once
// Labels on the label printer, a page each, as designed on the label page of 192 by 52 dialog
// units (about 89 by 28 mm): the labels of an article and the parcels of a packing slip. A user
// layout (kind "E" for the article label, "V" for the shipping label) restyles the designs'
// numbered controls and adds its own.
//
// The designs' controls, by number (the layout designer's label templates copy them):
//
//   Article label, band DETAIL (layout rows 1-8)    Shipping label, band DETAIL (rows 1-10)
//   1  ART:CODE                                     1  ?ADRESLABEL, the delivery address
//   2  LOC:PRIJS, right-aligned                     2  "Pakbon:"
//   3  ART:OMSCHRIJVING                             3  VKP:NUMMER
//   4  ART:OMSCHRIJVINGUITGEBREID                   4  "Collo:"
//   5  ?TBARCODE, the EAN's digits in Code 39       5  LOC:TELLER
//                                                   6  "van"
//                                                   7  VKP:COLLI
//   8  the band DETAIL itself                       10 the band DETAIL itself
//
// A layout's band row (kind 0) numbered 8, or 10, names the layout band whose added controls
// go on the label.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/report/report.h"

// A label per parcel `first` to `last` of the packing slip in the VERKOOPPAKBON buffer, each
// with the delivery address, "Pakbon:" and the slip's number, "Collo:" n "van" VKP:COLLI;
// straight to the current printer. `layout` (kind "V"): 0 prints the design.
void ReportPakbonEtiket(std::uint8_t layout, std::int16_t first, std::int16_t last);

// `copies` labels of article `code` (empty: the article of the order line in the REGEL buffer,
// with the line's texts): code, price, description, extended description and the EAN as a
// Code 39 barcode; `text` and the article's UFI code for a layout's MOD:TEKST and MOD:UFI. With
// a code and a `price_kind` the price in `currency` ("A" the advice price, another letter the
// sales price). The preview first unless `skip_preview`. The caller's ARTIKEL and VOORRAAD
// buffers are left as they were.
void ReportArtikelEtiket(std::string_view code, std::string_view price_kind, std::string_view currency,
                         std::string_view text, std::uint8_t layout, std::int16_t copies, std::uint8_t skip_preview);

namespace ovprint {

// The label page's dialog units in the report's thousandths of an inch.
int label_x(int dialog_units);
int label_y(int dialog_units);

// The price as the article label prints it: the currency sign, a blank and the amount with
// two decimals and a decimal comma ("€ 3,95").
std::string label_price_text(std::string_view sign, const rt::Decimal& amount);
// The UFI code in four groups of four joined by hyphens, blanks where it is short.
std::string label_ufi(std::string_view ufi);

}  // namespace ovprint
