// The UBL 2.1 invoice: EN 16931 with the Dutch rules (NLCIUS), written beside the invoice's
// PDF. Its figures are those of the one VAT calculation (ovlogic::document_vat); the stored
// totals must agree with it, so that what the customer's software adds up is what we booked.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <tuple>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/money.h"
#include "ovlogic/windows.h"
#include "ovprint/document_frame.h"
#include "ovprint/electronic_documents.h"
#include "ovprint/xml_file.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovprint {

namespace {

namespace fs = std::filesystem;
using rt::Decimal;

// The UBL 2.1 document namespaces, the standard's own names: a reader matches them byte for
// byte. One root, so that the document's three namespaces and its schema location agree.
const std::string ubl_namespace = "urn:oasis:names:specification:ubl:schema:xsd:";
// Stays below ubl_namespace: within one source file globals are initialised in order of
// definition, and this one is built from that string.
const std::string ubl_invoice_namespace = ubl_namespace + "Invoice-2";
constexpr std::string_view ubl_customization = "urn:cen.eu:en16931:2017#compliant#urn:fdc:nen.nl:nlcius:v1.0";

// Takes a field's text through clip, so the emptiness tests further down work on the same text
// that is written to the file.
std::string ubl_text(const rt::FieldBase& f) { return clip(f.get_text()); }
// The comparison is made on the rounded text, so a tiny negative such as -0.004 that would print
// as -0.00 is written as 0.00, while -0.01 keeps its sign. Quantities pass through here as well as
// money.
std::string ubl_amount(const Decimal& v) { return v.round(2).to_string() == "-0.00" ? "0.00" : v.round(2).to_string(); }

// A VAT category of the breakdown: its code letter, rate and the reason of an exemption.
struct UblCategory {
  // The letter is half of what tells two groups apart; the rate is the other half. The reason
  // plays no part in that, and a group shows the reason of the first VAT code that opened it.
  std::string id;
  Decimal percent;
  std::string reason;
};
// One cac:TaxSubtotal of the file. Base and VAT are sums over the VAT entries that share a letter
// and a rate, so two codes that are both S at 21 percent come out as one group.
struct UblGroup {
  UblCategory category;
  Decimal base, vat;
};

// Writes one invoice, in a fixed order of calls: set target, then prepare, head, line for each
// invoice line, and finish. The record buffers are shared state: prepare fills VKF, REL, BTC, VZW
// and AFL and head reads them again, so nothing may load another record into them in between. The
// methods that write return false as soon as the writer fails, and the reason is then in
// xml.error().
class UblInvoice {
public:
  // Reads the invoice and checks it; why no file can be made, or nothing.
  std::string prepare(std::int32_t id, const fs::path& pdf);
  bool head();
  bool line();
  // Closes the Invoice root that head leaves open for the lines. The commit is not reached when
  // that close fails.
  bool finish() { return xml.close() && xml.commit(); }

  XmlFileWriter xml;
  // Set by the caller before prepare, which creates the file under this name.
  fs::path target;

private:
  bool tax_category(const char* element, const UblCategory& c, bool with_reason);
  // The customer's country carries the list's agency, the supplier's and the delivery's do not.
  bool address(std::string_view street, std::string_view city, std::string_view zone, std::string_view country,
               std::string_view element = "cac:PostalAddress", bool agency = false);
  // The amount is written as given and the charge flag tells its direction, so callers turn the
  // sign of a surcharge first. A null base leaves out cbc:BaseAmount.
  bool allowance(bool charge, const std::string& reason, const Decimal& amount, const Decimal* base,
                 const UblCategory& c);
  // Every amount carries currency_, so this works after prepare has read it and made sure it is
  // not empty.
  bool money(std::string_view name, const Decimal& v) {
    return xml.open(name) && xml.attribute("currencyID", currency_) && text(ubl_amount(v)) && xml.close();
  }
  bool text(std::string_view v) { return xml.text(v); }

  std::int32_t id_ = 0;
  fs::path pdf_;
  std::string currency_;
  // The fresh calculation, not the stored totals. Once prepare has found the two equal, head
  // writes its totals from here.
  ovlogic::VatTotals vat_;
  // From VAT code to category, filled from the same entries as groups_. The lines, discounts and
  // shipping costs look their category up here.
  std::map<std::int16_t, UblCategory> by_code_;
  std::vector<UblGroup> groups_;
  // The VAT code under which the calculation put the shipping costs; head needs it for the
  // category of that charge.
  std::int16_t shipping_code_ = 0;
  std::string customer_name_;
  // Whether the PDF itself goes into the file as base64.
  bool embed_ = false;
  // A day number like the other dates, where zero or less counts as not filled in.
  std::int32_t delivery_date_ = 0;
};

// The category of a VAT code for this customer.
UblCategory category_of(std::int16_t code, const Decimal& percent, bool foreign_eu, bool abroad) {
  // The order of the tests decides: reverse charge wins over exemption, and both win over the
  // rate. Where the customer lives counts just for a zero rate without either flag. So 21 percent
  // for a customer in another EU country stays S, while 0 percent gives K there, G outside the EU
  // and Z at home. The lookup replaces whatever was in the BTW buffer.
  BTW.clear();
  BTW.CODE = code;
  document_read_or_clear(Access::BTWCODE, BTW.CodeKey, BTW);
  if (BTW.VERLEGD.value() != 0) return {"AE", percent, "Btw verlegd"};
  if (BTW.ONBELAST.value() != 0) return {"E", percent, "Vrijgesteld van btw"};
  if (!percent.is_zero()) return {"S", percent, {}};
  if (foreign_eu) return {"K", percent, "Intracommunautaire levering"};
  if (abroad) return {"G", percent, "Export buiten de EU"};
  return {"Z", percent, {}};
}

bool has_country_prefix(std::string_view vat) {
  // Checks for two letters with something after them, not whether they name a country: NL alone
  // fails, NL1 passes. The casts are needed because isalpha is undefined for a negative char.
  return vat.size() > 2 && std::isalpha(static_cast<unsigned char>(vat[0])) &&
         std::isalpha(static_cast<unsigned char>(vat[1]));
}

// The customer's name as the file names him: his name and its extra line.
std::string customer_name() {
  std::string name(rt::rtrim(REL.NAAM.get_text()));
  if (!ubl_text(REL.NAAMEXTRA).empty()) name += " " + ubl_text(REL.NAAMEXTRA);
  return name;
}

}  // namespace

// Names what the parties' data lack for a UBL file, from the settings and from the REL and VKF
// buffers, so the caller loads the customer and the invoice first. Both the check before sending
// and prepare use it, which keeps the two from asking for different things. An empty list means
// that nothing is missing.
std::vector<std::string> ubl_party_gaps() {
  const std::string own = " (Administratie voorkeuren, tabblad Algemeen)";
  const std::string customer = " (debiteur " + std::to_string(REL.NUMMER.value()) + ", tabblad Algemeen)";
  std::vector<std::string> missing;
  if (clip(GLO::AANGEVERNAAM.get()).empty()) missing.push_back("de eigen bedrijfsnaam" + own);
  // Street, town and postcode give one message together, however many of them are empty.
  if (clip(GLO::AANGEVERADRES.get()).empty() || clip(GLO::AANGEVERPLAATS.get()).empty() ||
      clip(GLO::AANGEVERPOSTCODE.get()).empty())
    missing.push_back("het eigen adres" + own);
  if (clip(GLO::AANGEVERLAND.get()).empty()) missing.push_back("het eigen land" + own);
  if (!has_country_prefix(clip(GLO::AANGEVERBTWNUMMER.get()))) missing.push_back("het eigen btw-nummer met landcode" + own);
  // The number is stored as an integer, so zero stands for not filled in.
  if (GLO::AANGEVERKVK.load() <= 0) missing.push_back("het eigen KvK-nummer" + own);
  // A payable invoice says where to pay.
  if (VKF.TOTAALINCLUSIEF.value() > Decimal(0) && clip(GLO::AANGEVERIBAN.get()).empty())
    missing.push_back("het eigen IBAN" + own);
  const std::string country = rt::upper(ubl_text(REL.LAND));
  if (clip(customer_name()).empty()) missing.push_back("de naam van de klant (debiteur " + std::to_string(REL.NUMMER.value()) + ")");
  if (country.empty()) missing.push_back("het land van de klant" + customer);
  // A Chamber of Commerce number is asked of Dutch customers only; for others head leaves the
  // element out when there is none.
  if (country == "NL" && REL.KVK.value() <= 0) missing.push_back("het KvK-nummer van de klant" + customer);
  return missing;
}

// Expects the invoice in VKF. The mail settings are checked for each invoice, the UBL data just
// for a customer whose setting asks for a digital copy. Returns true without a message when
// nothing is missing, otherwise shows all gaps in one message and returns false.
bool check_invoice_send(bool by_mail_client) {
  std::vector<std::string> missing = ovlogic::smtp_setting_gaps(by_mail_client ? 1 : 0);
  {
    // The caller's window goes on with the relation it had in the buffer.
    const std::unique_ptr<rt::Record> kept = REL.clone();
    // The customer is read afresh from the invoice's own relation number, because the buffer may
    // hold another one.
    REL.clear();
    REL.NUMMER = VKF.RELATIE.value();
    document_read_or_clear(Access::RELATIE, REL.NummerKey, REL);
    if (REL.KOPIEFACTUURDIGITAAL.value() != 0)
      for (std::string& gap : ubl_party_gaps()) missing.push_back(std::move(gap));
    // Put back before any return and before the message, so the caller finds its relation again
    // whatever the outcome.
    REL.copy_from(*kept);
  }
  if (missing.empty()) return true;
  std::string text = "De factuur kan niet worden verzonden. Vul eerst aan:";
  for (const std::string& m : missing) text += "|- " + m;
  rt::message_service()->show({.title = "Factuur verzenden", .text = text, .icon = rt::MessageIcon::Stop});
  return false;
}

namespace {

// Works from cheap checks to the file itself: load the records, collect gaps, recalculate and
// compare, group the VAT, walk the lines, and create the file last. Missing data are gathered into
// one message, whereas a figure that does not agree ends the work at once with its own message.
std::string UblInvoice::prepare(std::int32_t id, const fs::path& pdf) {
  id_ = id;
  pdf_ = pdf;
  VKF.clear();
  VKF.ID = id;
  // Without the invoice there is nothing to do. The results of the related reads below are not
  // tested here; an absent customer shows up later as missing name and country.
  if (!document_read(Access::VERKOOPFACTUUR, VKF.IDkey)) return "De factuur is niet gevonden.";
  const std::string number = std::to_string(VKF.NUMMER.value());
  REL.clear();
  REL.NUMMER = VKF.RELATIE.value();
  document_read_or_clear(Access::RELATIE, REL.NummerKey, REL);
  BTC.clear();
  BTC.CODE = VKF.BETALINGSCONDITIE.value();
  document_read_or_clear(Access::BETALINGSCONDITIE, BTC.CodeKey, BTC);
  VZW.clear();
  VZW.NUMMER = VKF.VERZENDWIJZE.value();
  document_read_or_clear(Access::VERZENDWIJZE, VZW.NummerKey, VZW);
  currency_ = ubl_text(VKF.VALUTA);

  // What the rules need and the records lack, named all at once.
  std::vector<std::string> missing = ubl_party_gaps();
  const std::string own_country = rt::upper(clip(GLO::AANGEVERLAND.get()));
  customer_name_ = customer_name();
  const std::string country = rt::upper(ubl_text(REL.LAND));
  if (static_cast<std::int32_t>(VKF.DATUM) <= 0) missing.push_back("de factuurdatum");
  // Either one will do: the due date or a description of the payment terms. Head writes whichever
  // is there, or both.
  if (static_cast<std::int32_t>(VKF.VERVALDATUM) <= 0 && ubl_text(BTC.OMSCHRIJVING).empty())
    missing.push_back("de vervaldatum of de betalingsconditie");
  if (currency_.empty()) missing.push_back("de valuta");

  // The figures: the one calculation over the stored lines, which the stored totals must match.
  const ovlogic::Outcome<ovlogic::VatDocument> document = ovlogic::invoice_vat_document();
  // A calculation that fails returns its own message, and the gaps collected so far are not shown
  // with it.
  if (!document) return document.message;
  const ovlogic::Outcome<ovlogic::VatTotals> totals = ovlogic::document_vat(*document);
  if (!totals) return totals.message;
  vat_ = *totals;
  shipping_code_ = document->shipping_code;
  // Compared exactly, without a tolerance: a difference of one cent is enough to refuse the file.
  if (vat_.subtotal != VKF.SUBTOTAAL.value() || vat_.total_excl != VKF.TOTAALEXCLUSIEF.value() ||
      vat_.total_incl != VKF.TOTAALINCLUSIEF.value())
    return "De totalen van factuur " + number + " kloppen niet met haar regels; bereken de factuur opnieuw.";
  {
    // Code, percentage, base and VAT of each stored row, in the order of the key, to be held
    // against the calculation row by row.
    std::vector<std::tuple<std::int16_t, Decimal, Decimal, Decimal>> stored;
    rt::FileManager& file = *Access::VERKOOPFACTUURBTW;
    const rt::OpenGuard use(&file, {.report = false, .keep_position = false});
    VKB.clear();
    VKB.FACTUUR = id;
    file.set_from(VKB.FactuurKey);
    // The key runs on into the next invoice, so the loop ends at the first row with another
    // invoice number. Rows without base and VAT are dropped here and below, so an empty row on one
    // side alone is no difference.
    while (file.try_next() == rt::data::Status::Ok && VKB.FACTUUR.value() == id)
      if (!VKB.BEDRAG.value().is_zero() || !VKB.BEDRAGBTW.value().is_zero())
        stored.emplace_back(VKB.BTWCODE.value(), VKB.PERCENTAGE.value(), VKB.BEDRAG.value(), VKB.BEDRAGBTW.value());
    std::vector<std::tuple<std::int16_t, Decimal, Decimal, Decimal>> computed;
    for (const ovlogic::VatEntry& e : vat_.entries)
      if (!e.base.is_zero() || !e.vat.is_zero()) computed.emplace_back(e.code, e.percentage, e.base, e.vat);
    // Comparing vectors also compares order: the same rows in another sequence count as a
    // mismatch.
    if (stored != computed)
      return "De btw-specificatie van factuur " + number + " klopt niet met haar regels; bereken de factuur opnieuw.";
  }

  LND.clear();
  LND.CODE = country;
  // A country that is not in the table counts as outside the EU. The home country may be marked as
  // EU too, which is why the flag is combined with abroad below.
  const bool eu = document_read(Access::LAND, LND.CodeKey) && LND.EU.value() != 0;
  // An empty country is not treated as abroad. It has already been noted as a gap, so no file
  // comes of it.
  const bool abroad = !country.empty() && country != own_country;
  for (const ovlogic::VatEntry& e : vat_.entries) {
    const UblCategory c = category_of(e.code, e.percentage, abroad && eu, abroad && !eu);
    by_code_[e.code] = c;
    // Letter and rate must both match: exempt at 0 percent and zero-rated at 0 percent remain two
    // groups, E and Z.
    auto g = std::find_if(groups_.begin(), groups_.end(), [&](const UblGroup& x) {
      return x.category.id == c.id && x.category.percent == c.percent;
    });
    // push_back may move the vector's elements, so the iterator is taken anew and points at the
    // group just added.
    if (g == groups_.end()) groups_.push_back({c, Decimal(0), Decimal(0)}), g = groups_.end() - 1;
    g->base += e.base;
    g->vat += e.vat;
  }
  const std::string customer_vat = ubl_text(REL.BTWREGNR);
  bool needs_customer_vat = false;
  // An intra-community supply needs the customer's VAT number. Reverse charge does too, unless the
  // customer is Dutch and has a Chamber of Commerce number to be known by.
  for (const UblGroup& g : groups_)
    if (g.category.id == "K" || (g.category.id == "AE" && !(country == "NL" && REL.KVK.value() > 0)))
      needs_customer_vat = true;
  if (needs_customer_vat && !has_country_prefix(customer_vat)) missing.push_back("het btw-nummer van de klant met landcode");
  // Head writes the VAT number whenever it is filled in, so one without a country code is a gap
  // even where none is required. The last condition keeps it from being reported twice.
  if (!customer_vat.empty() && !has_country_prefix(customer_vat) && !needs_customer_vat)
    missing.push_back("de landcode in het btw-nummer van de klant");

  // The lines: at least one, each of a known category.
  std::size_t lines = 0;
  {
    rt::FileManager& file = *Access::REGEL;
    const rt::OpenGuard use(&file, {.report = false, .keep_position = false});
    REG.clear();
    REG.VERKOOPFACTUUR = id;
    // Reading starts at the largest packing slip number and goes forward from there, which counts
    // on FactuurKey running down through the slips of an invoice.
    REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
    file.set_from(REG.FactuurKey);
    VKP.clear();
    while (file.try_next() == rt::data::Status::Ok && REG.VERKOOPFACTUUR.value() == id) {
      // Remembers the packing slip for the delivery date. The test comes before hidden lines are
      // skipped, so a hidden line ahead of the first visible one can supply the number, and a
      // later one with a slip replaces it until a visible line has been counted.
      if (lines == 0 && REG.VERKOOPPAKBON.value() != 0) VKP.NUMMER = REG.VERKOOPPAKBON.value();
      if (REG.VERBERGEN.value() != 0) continue;
      ++lines;
      // A line with an amount must have a category from the calculation. A line of zero, such as a
      // text line, may lack one; line() then gives it that of the first group.
      if (!REG.BEDRAG.value().is_zero() && !by_code_.contains(REG.BTWCODE.value()))
        return "Regel " + xml_number(REG.VERKOOPPAKBONREGEL.value()) + " van factuur " + number +
               " heeft geen btw-code; er is geen UBL-bestand gemaakt.";
    }
  }
  // The test on groups_ matters beyond the message: line() calls groups_.front(), which needs at
  // least one element.
  if (lines == 0 || groups_.empty()) missing.push_back("een regel met een bedrag");
  if (!missing.empty()) {
    std::string text = "Voor het UBL-bestand van factuur " + number + " ontbreekt:";
    for (const std::string& m : missing) text += "|- " + m;
    return text;
  }
  // The invoice date is the fallback. A packing slip replaces it with its delivery date or, if
  // that is empty, its own date.
  delivery_date_ = static_cast<std::int32_t>(VKF.DATUM);
  if (VKP.NUMMER.value() != 0 && document_read(Access::VERKOOPPAKBON, VKP.NummerKey))
    delivery_date_ = static_cast<std::int32_t>(VKP.LEVERDATUM) > 0 ? static_cast<std::int32_t>(VKP.LEVERDATUM)
                     : static_cast<std::int32_t>(VKP.DATUM) > 0   ? static_cast<std::int32_t>(VKP.DATUM)
                                               : delivery_date_;
  // Cleared in each case, so that a zero AFL.NUMMER tells head there is no separate delivery
  // address to use, also when the invoice names one that cannot be read.
  AFL.clear();
  if (VKF.AFLEVERADRES.value() != 0) {
    AFL.RELATIE = VKF.RELATIE.value();
    AFL.NUMMER = VKF.AFLEVERADRES.value();
    if (!document_read(Access::AFLEVERADRES, AFL.RelatieKey)) AFL.clear();
  }
  embed_ = REL.KOPIEFACTUURDIGITAAL.value() == 2;
  // Checked before the file is created, since head reads the PDF halfway through writing.
  if (embed_) {
    std::error_code ec;
    if (!fs::is_regular_file(pdf, ec))
      return "Het PDF-bestand " + pdf.string() + " van factuur " + number + " ontbreekt; er is geen UBL-bestand gemaakt.";
  }
  // The last step, so each refusal above comes before anything is written to disk.
  if (!xml.create(target)) return "Het UBL-bestand " + target.string() + " kan niet worden gemaakt: " + xml.error();
  return {};
}

bool UblInvoice::address(std::string_view street, std::string_view city, std::string_view zone,
                         std::string_view country, std::string_view element, bool agency) {
  // Street, town and postcode are left out when empty; the country is written in every case. The
  // three closes at the end belong to the code, the country and the address element.
  bool ok = xml.open(element);
  if (ok && !street.empty()) ok = xml.element("cbc:StreetName", street);
  if (ok && !city.empty()) ok = xml.element("cbc:CityName", city);
  if (ok && !zone.empty()) ok = xml.element("cbc:PostalZone", zone);
  ok = ok && xml.open("cac:Country") && xml.open("cbc:IdentificationCode") && xml.attribute("listID", "ISO3166-1:Alpha2");
  if (ok && agency) ok = xml.attribute("listAgencyID", "6");
  return ok && text(rt::upper(country)) && xml.close() && xml.close() && xml.close();
}

bool UblInvoice::tax_category(const char* element, const UblCategory& c, bool with_reason) {
  // The line's category names its list "5305", the document's "UNCL5305".
  const bool line = std::string_view(element) == "cac:ClassifiedTaxCategory";
  bool ok = xml.open(element) && xml.open("cbc:ID") && xml.attribute("schemeID", line ? "5305" : "UNCL5305") && text(c.id) &&
            xml.close() && xml.element("cbc:Percent", c.percent.round(2).to_string());
  // Just the VAT breakdown asks for the reason; lines, allowances and charges show the letter and
  // rate alone.
  if (ok && with_reason && !c.reason.empty()) ok = xml.element("cbc:TaxExemptionReason", c.reason);
  return ok && xml.open("cac:TaxScheme") && xml.open("cbc:ID") && xml.attribute("schemeID", "UN/ECE5153") &&
         xml.attribute("schemeAgencyID", "6") && text("VAT") && xml.close() && xml.close() && xml.close();
}

bool UblInvoice::allowance(bool charge, const std::string& reason, const Decimal& amount, const Decimal* base,
                           const UblCategory& c) {
  bool ok = xml.open("cac:AllowanceCharge") && xml.element("cbc:ChargeIndicator", charge ? "true" : "false") &&
            xml.element("cbc:AllowanceChargeReason", reason) && money("cbc:Amount", amount);
  // A discount by percentage passes the amount it was taken from; shipping costs have none and
  // pass null.
  if (ok && base) ok = money("cbc:BaseAmount", *base);
  return ok && tax_category("cac:TaxCategory", c, false) && xml.close();
}

// Writes everything that precedes the lines and leaves the Invoice root open. The UBL schema fixes
// the sequence of the elements, so blocks cannot be moved around freely. The totals also come
// before the lines, which is why they are taken from prepare's calculation and not added up in
// line().
bool UblInvoice::head() {
  const std::string number = std::to_string(VKF.NUMMER.value());
  // Customer number and invoice number, so customer 1042 with invoice 2500017 gives 1042/2500017.
  // It serves as the note, as the payment reference, and as the buyer reference when the invoice
  // has none of its own.
  const std::string note = std::to_string(VKF.RELATIE.value()) + "/" + number;
  const std::string reference = ubl_text(VKF.REFERENTIE);
  bool ok = xml.open("Invoice") && xml.attribute("xmlns", ubl_invoice_namespace) &&
            xml.attribute("xmlns:cac", ubl_namespace + "CommonAggregateComponents-2") &&
            xml.attribute("xmlns:cbc", ubl_namespace + "CommonBasicComponents-2") &&
            xml.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance") &&
            xml.attribute("xsi:schemaLocation",
                          ubl_invoice_namespace + " http://docs.oasis-open.org/ubl/os-UBL-2.1/xsd/maindoc/UBL-Invoice-2.1.xsd") &&
            xml.element("cbc:UBLVersionID", "2.1") && xml.element("cbc:CustomizationID", ubl_customization) &&
            xml.element("cbc:ProfileID", std::string(CON::APPLICATIE).substr(0, 5) + xml_number(CON::VERSIE) +
                                             std::string(CON::VERSIEEXTENSIE).substr(0, 1)) &&
            xml.element("cbc:ID", number) && xml.element("cbc:IssueDate", xml_date(static_cast<std::int32_t>(VKF.DATUM)));
  // Without a due date the element is left out; prepare has then made sure that there is a
  // description of the payment terms.
  if (ok && static_cast<std::int32_t>(VKF.VERVALDATUM) > 0) ok = xml.element("cbc:DueDate", xml_date(static_cast<std::int32_t>(VKF.VERVALDATUM)));
  ok = ok && xml.open("cbc:InvoiceTypeCode") && xml.attribute("listID", "UNCL1001") &&
       xml.attribute("listAgencyID", "6") && text("380") && xml.close() && xml.element("cbc:Note", note) &&
       xml.element("cbc:TaxPointDate", xml_date(static_cast<std::int32_t>(VKF.DATUM))) && xml.open("cbc:DocumentCurrencyCode") &&
       xml.attribute("listID", "ISO 4217 Alpha") && xml.attribute("listAgencyID", "6") && text(currency_) &&
       xml.close() && xml.element("cbc:BuyerReference", reference.empty() ? note : reference);
  if (ok && embed_)
    ok = xml.open("cac:AdditionalDocumentReference") && xml.element("cbc:ID", pdf_.filename().string()) &&
         xml.element("cbc:DocumentType", "PrimaryImage") && xml.open("cac:Attachment") &&
         xml.open("cbc:EmbeddedDocumentBinaryObject") && xml.attribute("mimeCode", "application/pdf") &&
         xml.attribute("filename", pdf_.filename().string()) && xml.base64_of(pdf_) && xml.close() && xml.close() &&
         xml.close();
  // The supplier.
  ok = ok && xml.open("cac:AccountingSupplierParty") && xml.open("cac:Party") && xml.open("cac:PartyName") &&
       xml.element("cbc:Name", clip(GLO::AANGEVERNAAM.get())) && xml.close() &&
       address(Ovlogic::FORMATADRESREGEL(GLO::AANGEVERADRES.get(), GLO::AANGEVERHUISNUMMER.load(),
                                          GLO::AANGEVERTOEVOEGING.get()),
               clip(GLO::AANGEVERPLAATS.get()), clip(GLO::AANGEVERPOSTCODE.get()), clip(GLO::AANGEVERLAND.get())) &&
       xml.open("cac:PartyTaxScheme") && xml.element("cbc:CompanyID", rt::upper(clip(GLO::AANGEVERBTWNUMMER.get()))) &&
       xml.open("cac:TaxScheme") && xml.element("cbc:ID", "VAT") && xml.close() && xml.close() &&
       xml.open("cac:PartyLegalEntity") && xml.element("cbc:RegistrationName", clip(GLO::AANGEVERNAAM.get())) &&
       xml.open("cbc:CompanyID") && xml.attribute("schemeID", "0106") && text([] {
         char kvk[16];
         // Padded to eight digits, because the integer has lost any leading zero: 1234567 is
         // written as 01234567.
         std::snprintf(kvk, sizeof kvk, "%08d", static_cast<int>(GLO::AANGEVERKVK.load()));
         return std::string(kvk);
       }()) &&
       xml.close() && xml.close() && xml.close() && xml.close();
  // The customer.
  const auto either = [](const rt::FieldBase& second, std::string first) {
    // Each field falls back by itself, so a filled second street with an empty second town is
    // combined with the first town.
    const std::string s = ubl_text(second);
    return s.empty() ? first : s;
  };
  const std::string country = rt::upper(ubl_text(REL.LAND));
  ok = ok && xml.open("cac:AccountingCustomerParty") && xml.open("cac:Party") && xml.open("cac:PartyName") &&
       xml.element("cbc:Name", customer_name_) && xml.close() &&
       address(either(REL.ADRES2, Ovlogic::FORMATADRESREGEL(REL.ADRES.get_text(), REL.HUISNUMMER.value(),
                                                            REL.TOEVOEGING.get_text())),
               either(REL.PLAATS2, ubl_text(REL.PLAATS)), either(REL.POSTCODE2, ubl_text(REL.POSTCODE)), country,
               "cac:PostalAddress", true);
  if (ok && !ubl_text(REL.BTWREGNR).empty())
    ok = xml.open("cac:PartyTaxScheme") && xml.element("cbc:CompanyID", rt::upper(ubl_text(REL.BTWREGNR))) &&
         xml.open("cac:TaxScheme") && xml.element("cbc:ID", "VAT") && xml.close() && xml.close();
  // The legal entity is written for each customer, with its registration number inside only when
  // there is one.
  ok = ok && xml.open("cac:PartyLegalEntity") && xml.element("cbc:RegistrationName", customer_name_);
  if (ok && REL.KVK.value() > 0) {
    char kvk[16];
    std::snprintf(kvk, sizeof kvk, "%08d", static_cast<int>(REL.KVK.value()));
    ok = xml.open("cbc:CompanyID") && xml.attribute("schemeID", "0106") && text(kvk) && xml.close();
  }
  ok = ok && xml.close();
  if (ok && !ubl_text(REL.TELEFOON).empty())
    ok = xml.open("cac:Contact") && xml.element("cbc:Telephone", ubl_text(REL.TELEFOON)) && xml.close();
  ok = ok && xml.close() && xml.close();
  // The delivery.
  const bool other_address = VKF.AFLEVERADRES.value() != 0 && AFL.NUMMER.value() != 0;
  // With a separate address an empty country becomes the customer's. Without one the customer's
  // first address is used, not the second address that the customer party above prefers.
  ok = ok && xml.open("cac:Delivery") && xml.element("cbc:ActualDeliveryDate", xml_date(delivery_date_)) &&
       xml.open("cac:DeliveryLocation") &&
       (other_address
            ? address(Ovlogic::FORMATADRESREGEL(AFL.ADRES.get_text(), AFL.HUISNUMMER.value(), AFL.TOEVOEGING.get_text()),
                      ubl_text(AFL.PLAATS), ubl_text(AFL.POSTCODE), ubl_text(AFL.LAND).empty() ? country : ubl_text(AFL.LAND),
                      "cac:Address")
            : address(Ovlogic::FORMATADRESREGEL(REL.ADRES.get_text(), REL.HUISNUMMER.value(), REL.TOEVOEGING.get_text()),
                      ubl_text(REL.PLAATS), ubl_text(REL.POSTCODE), country, "cac:Address")) &&
       xml.close() && xml.close();
  // How to pay: a credit transfer to our account (the Dutch rules take 30, 48, 49, 57, 58, 59).
  const std::string iban = clip(GLO::AANGEVERIBAN.get());
  // ubl_party_gaps refuses an invoice above zero without an IBAN, so this block is skipped only
  // for a zero or negative total.
  if (ok && !iban.empty()) {
    const std::string way = rt::upper(ubl_text(BTC.BETAALWIJZE));
    const std::string code = way == "I" || way == "D" ? "49" : way == "P" ? "48" : "30";
    ok = xml.open("cac:PaymentMeans") && xml.open("cbc:PaymentMeansCode") && xml.attribute("listID", "UNCL4461") &&
         xml.attribute("listAgencyID", "6") && text(code) && xml.close();
    if (ok && static_cast<std::int32_t>(VKF.VERVALDATUM) > 0) ok = xml.element("cbc:PaymentDueDate", xml_date(static_cast<std::int32_t>(VKF.VERVALDATUM)));
    ok = ok && xml.element("cbc:PaymentID", note) && xml.open("cac:PayeeFinancialAccount") && xml.open("cbc:ID") &&
         xml.attribute("schemeID", "IBAN") && text(iban) && xml.close();
    if (ok && !clip(GLO::AANGEVERBIC.get()).empty())
      ok = xml.open("cac:FinancialInstitutionBranch") && xml.element("cbc:ID", clip(GLO::AANGEVERBIC.get())) && xml.close();
    ok = ok && xml.close() && xml.close();
  }
  if (ok && !ubl_text(BTC.OMSCHRIJVING).empty())
    ok = xml.open("cac:PaymentTerms") && xml.element("cbc:Note", ubl_text(BTC.OMSCHRIJVING)) && xml.close();
  // The document's discount per VAT code as the calculation gave it (a negative percentage is
  // a surcharge), then the shipping costs. A total is written whenever an allowance or charge
  // is, also where they cancel out to zero (a surcharge on returns beside shipping costs): the
  // receiver checks the total against the elements.
  const Decimal k(VKF.KORTING.value());
  Decimal allowances(0), charges(0);
  bool any_allowance = false, any_charge = false;
  for (const ovlogic::VatEntry& e : vat_.entries) {
    // After a failed write the remaining entries are passed over, so ok keeps the failure.
    if (!ok || e.discount.is_zero()) continue;
    const bool surcharge = k < Decimal(0);
    // The sign moves into the charge flag. With a KORTING of -5 and a discount of -10.00 on lines
    // of 200.00, this writes a charge of 10.00 with the reason +5% and a base of 200.00.
    const Decimal amount = surcharge ? -e.discount : e.discount;
    (surcharge ? charges : allowances) += amount;
    (surcharge ? any_charge : any_allowance) = true;
    ok = allowance(surcharge, (surcharge ? "+" + xml_number(-k) : "-" + xml_number(k)) + "%", amount, &e.lines,
                   by_code_[e.code]);
  }
  // Shipping joins the same total of charges as the surcharges, and so must be handled before the
  // totals below are written.
  if (ok && !vat_.shipping.is_zero()) {
    charges += vat_.shipping;
    any_charge = true;
    const std::string reason = ubl_text(VZW.OMSCHRIJVING);
    ok = allowance(true, reason.empty() ? "Verzendkosten" : reason, vat_.shipping, nullptr, by_code_[shipping_code_]);
  }
  // The breakdown, one per category and rate.
  ok = ok && xml.open("cac:TaxTotal") && money("cbc:TaxAmount", vat_.vat);
  // The groups add up the same entries that prepare compared with the stored VAT rows.
  for (const UblGroup& g : groups_)
    ok = ok && xml.open("cac:TaxSubtotal") && money("cbc:TaxableAmount", g.base) && money("cbc:TaxAmount", g.vat) &&
         tax_category("cac:TaxCategory", g.category, true) && xml.close();
  ok = ok && xml.close() && xml.open("cac:LegalMonetaryTotal") && money("cbc:LineExtensionAmount", vat_.subtotal) &&
       money("cbc:TaxExclusiveAmount", vat_.total_excl) && money("cbc:TaxInclusiveAmount", vat_.total_incl);
  if (ok && any_allowance) ok = money("cbc:AllowanceTotalAmount", allowances);
  if (ok && any_charge) ok = money("cbc:ChargeTotalAmount", charges);
  // The payable amount is the full total including VAT; no earlier payment is deducted. The close
  // ends cac:LegalMonetaryTotal, not the root.
  return ok && money("cbc:PayableAmount", vat_.total_incl) && xml.close();
}

// Writes the line that is now in the REG buffer. Hidden lines report success without writing, as
// they must not stop the run; prepare leaves them out of its count in the same way.
bool UblInvoice::line() {
  if (REG.VERBERGEN.value() != 0) return true;
  const std::string place = "regel " + xml_number(REG.VERKOOPPAKBONREGEL.value());
  Decimal quantity = REG.GELEVERD.value();
  Decimal price = REG.PRIJS.value();
  // An empty unit counts as 1, so that it changes neither the price nor the base quantity.
  const Decimal unit = REG.EENHEIDPRIJS.value().is_zero() ? Decimal(1) : REG.EENHEIDPRIJS.value();
  const bool multiply = REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0;
  // The line before its discount, the base of the allowance.
  ovlogic::LineAmount undiscounted = ovlogic::line_figures(REG, quantity);
  undiscounted.discount = Decimal(0);
  // Worked out while quantity still has its stored sign: line_figures takes the record itself,
  // whose price is unchanged, so turning the quantity first would turn the sign of the gross
  // amount.
  const Decimal gross = ovlogic::line_amount(undiscounted, ovlogic::cent());
  // A price is never negative: the quantity carries the sign.
  if (price < Decimal(0)) price = -price, quantity = -quantity;
  // With a price of 2.50 and a unit of 12, multiplying gives a price of 30.00. Without multiplying
  // the price stays 2.50 and the base quantity of 12 further down says that it is for twelve.
  if (multiply) price = price * unit;
  const auto found = by_code_.find(REG.BTWCODE.value());
  // The fallback is reached just by lines of zero, as prepare refuses a line with an amount whose
  // code has no category.
  const UblCategory category = found != by_code_.end() ? found->second : groups_.front().category;
  bool ok = xml.open("cac:InvoiceLine") &&
            xml.element("cbc:ID", std::to_string(REG.VERKOOPPAKBON.value()) + "-" +
                                      xml_number(REG.VERKOOPPAKBONREGEL.value())) &&
            xml.open("cbc:InvoicedQuantity") && xml.attribute("unitCode", "ZZ") && text(ubl_amount(quantity)) &&
            xml.close() && money("cbc:LineExtensionAmount", REG.BEDRAG.value());
  // Taken as a difference instead of from the percentage, so that gross less discount is exactly
  // the line amount: 33.33 gross and 30.00 booked give 3.33.
  const Decimal discount = gross - REG.BEDRAG.value();
  // A percentage too small to change the amount by a cent writes no element.
  if (ok && !REG.KORTING.value().is_zero() && !discount.is_zero()) {
    // A negative KORTING is a surcharge: with 100.00 gross and 105.00 booked the difference is
    // -5.00, written as a charge of 5.00.
    const bool surcharge = REG.KORTING.value() < Decimal(0);
    ok = xml.open("cac:AllowanceCharge") && xml.element("cbc:ChargeIndicator", surcharge ? "true" : "false") &&
         xml.element("cbc:AllowanceChargeReason", surcharge ? "Price surcharge" : "Price discount") &&
         xml.element("cbc:MultiplierFactorNumeric", xml_number(REG.KORTING.value().abs())) &&
         money("cbc:Amount", surcharge ? -discount : discount) && money("cbc:BaseAmount", gross) && xml.close();
  }
  const std::string extended = clip(REG.OMSCHRIJVINGUITGEBREID.get_text());
  ok = ok && xml.open("cac:Item");
  if (ok && !extended.empty()) ok = xml.element("cbc:Description", extended, place);
  const std::string name = ubl_text(REG.OMSCHRIJVING);
  // An item must have a name, so an empty description falls back to the article code and then to a
  // dash.
  ok = ok && xml.element("cbc:Name", name.empty() ? ubl_text(REG.ARTIKEL).empty() ? "-" : ubl_text(REG.ARTIKEL) : name, place);
  if (ok && !ubl_text(REG.ARTIKEL).empty())
    ok = xml.open("cac:SellersItemIdentification") && xml.element("cbc:ID", ubl_text(REG.ARTIKEL), place) && xml.close();
  ok = ok && tax_category("cac:ClassifiedTaxCategory", category, false) && xml.close() && xml.open("cac:Price") &&
       money("cbc:PriceAmount", price);
  // After multiplying, the unit is already in the price; writing it here as well would count it
  // twice.
  if (ok && !multiply && unit != Decimal(1)) {
    ok = xml.open("cbc:BaseQuantity") && xml.attribute("unitCode", "ZZ") && text(xml_number(unit)) && xml.close();
  }
  return ok && xml.close() && xml.close();
}

// Shows why there is no file. It leaves the response alone, so the caller's Cancelled stands.
void ubl_tell(std::string text) {
  rt::message_service()->show({.title = "Maak UBL factuur", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

}  // namespace

}  // namespace ovprint

// Makes the UBL file beside the given PDF, from opening the tables to committing the XML. Each way
// out before the end shows a message and leaves the response at Cancelled.
void ProcessVerkoopFactuurUBL(std::int32_t invoiceId, std::string_view pdfFile) {
  using namespace ovprint;
  ovlogic::take_request();
  // Set beforehand, so that no early return has to think of it; the last line alone changes it to
  // Completed.
  ovlogic::set_response(rt::ui::Response::Cancelled);
  const std::string pdf(rt::rtrim(pdfFile));
  if (pdf.empty()) return ubl_tell("Er is geen bestandsnaam voor het UBL-bestand opgegeven.");
  fs::path target(pdf);
  // Same folder and name with another extension: facturen/1001.pdf gives facturen/1001.xml.
  target.replace_extension(".xml");
  // Set before any check, so it holds the intended name also when no file is made.
  BST::EXPORT = target.string();
  const rt::OpenGuard open({Access::VERKOOPFACTUUR, Access::REGEL, Access::RELATIE, Access::VERKOOPPAKBON,
                            Access::AFLEVERADRES, Access::BETALINGSCONDITIE, Access::BTWCODE, Access::VERZENDWIJZE,
                            Access::VERKOOPFACTUURBTW, Access::LAND, Access::VALUTA},
                           {.report = false, .keep_position = true});
  if (!open) return ubl_tell("De bestanden van de factuur kunnen niet worden geopend.");
  UblInvoice invoice;
  invoice.target = target;
  // No abandon here: prepare creates the file as its last step, so a refusal means that none was
  // opened for writing.
  if (const std::string why = invoice.prepare(invoiceId, pdf); !why.empty()) return ubl_tell(why);
  if (!invoice.head()) {
    // Fetched before abandon, so that the message does not depend on what the writer keeps
    // afterwards.
    const std::string why = invoice.xml.error();
    invoice.xml.abandon();
    return ubl_tell("Het UBL-bestand " + target.string() + " kan niet worden gemaakt: " + why);
  }
  rt::View lines(*Access::REGEL);
  // The same key as in prepare, so the lines are written in the order in which they were checked.
  lines.order(&REG.FactuurKey);
  lines.filter(rt::Filter::where(REG.VERKOOPFACTUUR, rt::Filter::Op::Eq, invoiceId));
  const std::function<bool()> each = [&] { return invoice.line(); };
  const LinesRun run = run_document_lines("Maak UBL factuur", "ProcessVerkoopFactuurUBL", lines, *Access::REGEL, each);
  // Stopping is not a write error, so it has its own message without a reason from the writer.
  if (run == LinesRun::Cancelled) {
    invoice.xml.abandon();
    return ubl_tell("Het UBL-bestand van de factuur is niet gemaakt.");
  }
  // The order of the two tests matters: finish, and with it the commit, is not called after an
  // incomplete run, so a file with part of the lines is never put in place.
  if (run != LinesRun::Completed || !invoice.finish()) {
    // An empty reason means that the writer did not fail, and the message then blames the reading
    // of the lines.
    const std::string why = invoice.xml.error();
    invoice.xml.abandon();
    return ubl_tell("Het UBL-bestand " + target.string() + " kan niet worden gemaakt: " +
                    (why.empty() ? std::string("de regels konden niet worden gelezen") : why));
  }
  ovlogic::set_response(rt::ui::Response::Completed);
}
