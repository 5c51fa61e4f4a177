// The portal's EDI messages: the invoice (INV_) and the despatch (SHIPMENT_), with the message
// identifier and the GTIN they share, and the progress run the electronic documents share.

#include <cmath>
#include <cstdio>
#include <limits>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/money.h"
#include "ovlogic/windows.h"
#include "ovprint/document_frame.h"
#include "ovprint/electronic_documents.h"
#include "ovprint/xml_file.h"
#include "runtime/core/date.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovprint {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view edi_alphabet = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view edi_xs = "http://www.w3.org/2001/XMLSchema";
constexpr std::string_view edi_xsi = "http://www.w3.org/2001/XMLSchema-instance";

// Guards g_id_source only. GETMESSAGEID copies the function under this lock and calls the copy
// after releasing it, so a source that itself calls set_message_id_source does not deadlock.
std::mutex g_id_mutex;
std::function<std::uint32_t()> g_id_source;

// Runs one callback for each record of the view. A callback that answers false closes the run and
// sets `failed`, which is how run_document_lines tells a refused line from the other ways a run
// can end. The callback is held by reference, so it must outlive the process.
class LinesProcess final : public rt::ui::ProcessManager {
public:
  LinesProcess(rt::ui::Window& w, std::string procedure, rt::View& view, rt::FileManager& primary,
               const std::function<bool()>& line)
      : ProcessManager(w, std::move(procedure), view, primary), line_(line) {}
  bool failed = false;
  rt::ui::Next take_record() override {
    if (line_()) return rt::ui::Next::Default;
    failed = true;
    return rt::ui::Next::Close;
  }

private:
  const std::function<bool()>& line_;
};

// Returns nothing, so that the void procedures below can tell the user and leave in one `return
// edi_tell(...)`.
void edi_tell(std::string title, std::string text) {
  rt::message_service()->show({.title = std::move(title), .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

std::string edi_text(const rt::FieldBase& f) { return clip(f.get_text()); }
std::string edi_first(const rt::FieldBase& f, int n) { return clip(rt::fit_string(f.get_text(), n)); }

// yyyymmdd; empty for no date.
std::string edi_date(std::int32_t d) {
  if (d <= 0) return {};
  char buf[16];
  // The zero padding keeps the text at eight characters: 5 March 2024 gives "20240305".
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", rt::year_of(d), rt::month_of(d), rt::day_of(d));
  return buf;
}

// A GLN or GTIN as a whole number, 0 for none.
std::string edi_whole(double v) {
  // Written as !(v > 0) so that NaN is refused along with zero and negatives; infinity is stopped
  // by isfinite, because llround has no usable result for either. A 13 or 14 digit code lies below
  // 2^53, so the double holds it exactly, and going through long long keeps decimals out of the
  // text.
  if (!(v > 0) || !std::isfinite(v)) return "0";
  return std::to_string(static_cast<long long>(std::llround(v)));
}
// The leading digits of a text as a whole number ("8712345678906" from "8712345678906 x").
std::string edi_digits(std::string_view text) {
  // Stops at the first character that is no digit, so "871 234" gives "871" and a text that starts
  // with a letter or a blank gives "0". Leading zeros are dropped down to the last digit: "00871"
  // becomes "871" and "000" becomes "0". Callers can therefore compare with "0" to find out that
  // there is no number.
  std::string digits;
  for (const char c : rt::rtrim(text)) {
    if (c < '0' || c > '9') break;
    digits += c;
  }
  while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  return digits.empty() ? "0" : digits;
}

bool fetch(rt::FileManager* file, const rt::Key& key, rt::Record& buffer) {
  return document_read_or_clear(file, key, buffer);
}

// One VAT row of the invoice, copied out of the VKB buffer so that line() and finish() can use it
// after the file has been released.
struct EdiVatRow {
  std::int16_t code = 0;
  rt::Decimal percentage, base, vat;
};
// Positions on the invoice number and reads on until another invoice's row turns up, so it relies
// on the key keeping the rows of one invoice together. The result is empty when the file does not
// open or the invoice has no rows. It changes the VKB buffer.
std::vector<EdiVatRow> edi_vat_rows(std::int32_t invoice) {
  std::vector<EdiVatRow> rows;
  rt::FileManager& file = *Access::VERKOOPFACTUURBTW;
  const rt::OpenGuard use(&file, {.report = false, .keep_position = false});
  if (!use) return rows;
  VKB.clear();
  VKB.FACTUUR = invoice;
  file.set_from(VKB.FactuurKey);
  while (file.try_next() == rt::data::Status::Ok && VKB.FACTUUR.value() == invoice)
    rows.push_back({static_cast<std::int16_t>(VKB.BTWCODE.value()), VKB.PERCENTAGE.value(), VKB.BEDRAG.value(),
                    VKB.BEDRAGBTW.value()});
  return rows;
}

std::string application_comment() { return "Application: " + std::string(CON::APPLICATIE) + " v" + xml_number(CON::VERSIE); }

// Attributes belong to the start tag, so this must follow directly on open() of the element that
// carries them, before a comment or child is written.
bool time_stamp_and_schemas(XmlFileWriter& xml) {
  return xml.attribute("TimeStamp", xml_timestamp_now()) && xml.attribute("xmlns:xs", edi_xs) &&
         xml.attribute("xmlns:xsi", edi_xsi);
}

// ---------------------------------------------------------------------------------------
// The invoice message.

class EdiInvoice {
public:
  // The order of calls is prepare() once, line() for each REG record, then finish(); when one of
  // them fails the caller abandons `xml`. prepare() leaves the invoice, customer, packing slip and
  // delivery address in the shared buffers VKF, REL, VKP and AFL, and head() and finish() read
  // them there, so nothing in between may load another record into those buffers.
  EdiInvoice(std::int32_t id, bool test) : id_(id), test_(test) {}

  // Why no message can be made, or nothing.
  std::string prepare();
  bool line();
  bool finish();
  XmlFileWriter xml;
  fs::path target;

private:
  bool head();
  // Judged by the totals and not by the VAT rows: 100.00 excluding and 121.00 including gives "N",
  // equal totals give "Y". The test is on inequality, so a credit of -100.00 and -121.00 also
  // gives "N".
  std::string duty_free_head() const { return VKF.TOTAALEXCLUSIEF.value() != VKF.TOTAALINCLUSIEF.value() ? "N" : "Y"; }

  std::int32_t id_;
  bool test_;
  std::string message_id_;
  // Set as soon as head() starts, so that the head is tried once. If it is still false in
  // finish(), no line has come by.
  bool head_written_ = false;
  // Rounding unit for the discount amount in finish(); 0 when the currency is not found.
  rt::Decimal rounding_;
  std::vector<EdiVatRow> vat_;
};

// Gives the Dutch reason for the caller to show, or an empty text when the message can be written.
// The file is created as the very last step, so a refusal over the settings, the invoice or its
// lines leaves nothing in the export folder.
std::string EdiInvoice::prepare() {
  if (rt::upper(clip(EDI::PORTAAL.get())) != "T")
    return "Er is geen EDI-portaal ingesteld dat facturen ontvangt; het EDI-bericht is niet gemaakt.";
  if (clip(EDI::MAPEXPORT.get()).empty()) return "Er is geen EDI-exportmap ingesteld; het EDI-bericht is niet gemaakt.";
  VKF.clear();
  VKF.ID = id_;
  if (!document_read(Access::VERKOOPFACTUUR, VKF.IDkey)) return "De factuur is niet gevonden.";
  REL.clear();
  REL.NUMMER = VKF.RELATIE.value();
  fetch(Access::RELATIE, REL.NummerKey, REL);
  // The rounding unit of the invoice's own currency, not whatever the buffer held.
  VAL.clear();
  VAL.CODE = VKF.VALUTA.get_text();
  rounding_ = fetch(Access::VALUTA, VAL.CodeKey, VAL) ? VAL.AFRONDING.value() : rt::Decimal(0);
  vat_ = edi_vat_rows(id_);
  // The first line's packing slip and its delivery address.
  {
    rt::FileManager& file = *Access::REGEL;
    const rt::OpenGuard use(&file, {.report = false, .keep_position = false});
    if (!use) return "De regels van de factuur kunnen niet worden gelezen.";
    REG.clear();
    REG.VERKOOPFACTUUR = id_;
    // The search starts at this invoice with the highest possible packing slip number. When the
    // invoice has no lines, the record read next belongs to another invoice or there is none, and
    // the check below catches both.
    REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
    file.set_from(REG.FactuurKey);
    if (file.try_next() != rt::data::Status::Ok || REG.VERKOOPFACTUUR.value() != id_)
      return "Factuur " + std::to_string(VKF.NUMMER.value()) + " heeft geen regels; het EDI-bericht is niet gemaakt.";
  }
  VKP.clear();
  VKP.NUMMER = REG.VERKOOPPAKBON.value();
  AFL.clear();
  // The address is looked up under the slip's own relation and address number together. Without a
  // slip or an address number AFL stays cleared, and head() then writes the customer's own address
  // as the delivery address.
  if (REG.VERKOOPPAKBON.value() != 0 && fetch(Access::VERKOOPPAKBON, VKP.NummerKey, VKP) &&
      VKP.AFLEVERADRES.value() != 0) {
    AFL.RELATIE = VKP.RELATIE.value();
    AFL.NUMMER = VKP.AFLEVERADRES.value();
    fetch(Access::AFLEVERADRES, AFL.RelatieKey, AFL);
  }
  if (REG.VERKOOPPAKBON.value() == 0) VKP.clear();
  // A slip without a delivery date lends its own date. Without a slip both are zero and edi_date()
  // gives an empty text.
  if (static_cast<std::int32_t>(VKP.LEVERDATUM) == 0) VKP.LEVERDATUM = static_cast<std::int32_t>(VKP.DATUM);
  // A free name; the existence check is the only guard the portal's folder has.
  for (int tries = 0; tries < 100; ++tries) {
    target = fs::path(clip(EDI::MAPEXPORT.get())) / ("INV_" + GETMESSAGEID() + ".XML");
    // The overload with an error code does not throw. If the folder cannot be examined, exists()
    // answers false, the loop ends and create() below is left to report the trouble.
    std::error_code ec;
    if (!fs::exists(target, ec)) break;
  }
  // Drops the four characters of "INV_", so the reference inside the message is the same 16
  // character identifier that the file name carries.
  const std::string id = target.stem().string().substr(4);
  if (!xml.create(target)) return "Fout: " + xml.error() + " " + target.string();
  message_id_ = id;
  return {};
}

// Runs at the first line, on the buffers prepare() filled. The writes are chained with &&, so the
// first one that fails skips the rest and the order of the calls is the order of the elements in
// the file.
bool EdiInvoice::head() {
  head_written_ = true;
  // Both numbers have to be there: the slip must name an address and the AFL buffer must hold one.
  // Otherwise the customer's address is used.
  const bool has_delivery = VKP.AFLEVERADRES.value() != 0 && AFL.NUMMER.value() != 0;
  bool ok = xml.open("Messages") && time_stamp_and_schemas(xml) && xml.comment(application_comment()) &&
            xml.open("Message") && xml.element("MessageStandard", "TRANSUSXML") &&
            xml.element("MesssageReference", message_id_) && xml.element("MessageType", "8");
  if (ok && test_) ok = xml.element("IsTestMessage", "Y");
  // The sign of the total including VAT decides: -12.10 makes it "CRE", while zero and above make
  // it "NOR".
  ok = ok && xml.element("InvoiceType", VKF.TOTAALINCLUSIEF.value() < rt::Decimal(0) ? "CRE" : "NOR") &&
       xml.element("InvoiceNumber", std::to_string(VKF.NUMMER.value())) &&
       xml.element("InvoiceDate", edi_date(static_cast<std::int32_t>(VKF.DATUM))) && xml.element("IsDutyFree", duty_free_head()) &&
       xml.element("InvoiceReference", edi_first(VKF.OPMERKING, 35)) &&
       xml.element("DeliveryDate", edi_date(static_cast<std::int32_t>(VKP.LEVERDATUM))) &&
       xml.element("SupplierGLN", edi_digits(GLO::AANGEVERGLN.get())) &&
       xml.element("SupplierVATNumber", clip(GLO::AANGEVERBTWNUMMER.get())) &&
       xml.element("Supplier", clip(GLO::AANGEVERNAAM.get())) &&
       xml.element("SupplierAddress", Ovlogic::FORMATADRESREGEL(GLO::AANGEVERADRES.get(), GLO::AANGEVERHUISNUMMER.load(),
                                                                GLO::AANGEVERTOEVOEGING.get())) &&
       xml.element("SupplierCity", clip(GLO::AANGEVERPLAATS.get())) &&
       xml.element("SupplierZipcode", clip(GLO::AANGEVERPOSTCODE.get())) &&
       xml.element("SuppierCountry", clip(GLO::AANGEVERLAND.get())) &&
       xml.element("BuyerGLN", edi_whole(REL.GLN.get_real()));
  if (ok && !edi_text(REL.BTWREGNR).empty()) ok = xml.element("BuyerVATNumber", edi_text(REL.BTWREGNR));
  ok = ok && xml.element("Buyer", edi_text(REL.NAAM)) &&
       xml.element("BuyerAddress", Ovlogic::FORMATADRESREGEL(REL.ADRES.get_text(), REL.HUISNUMMER.value(),
                                                             REL.TOEVOEGING.get_text())) &&
       xml.element("BuyerCity", edi_text(REL.PLAATS)) && xml.element("BuyerZipcode", edi_text(REL.POSTCODE)) &&
       xml.element("BuyerCountry", edi_text(REL.LAND));
  if (!ok) return false;
  if (has_delivery) {
    if (AFL.GLN.get_real() > 0) ok = xml.element("DeliveryPartyGLN", edi_whole(AFL.GLN.get_real()));
    // A delivery address without a name of its own takes the customer's name, but keeps its own
    // street and city.
    ok = ok && xml.element("DeliveryParty", edi_text(AFL.NAAM).empty() ? edi_text(REL.NAAM) : edi_text(AFL.NAAM)) &&
         xml.element("DeliveryPartyAddress", Ovlogic::FORMATADRESREGEL(AFL.ADRES.get_text(), AFL.HUISNUMMER.value(),
                                                                       AFL.TOEVOEGING.get_text())) &&
         xml.element("DeliveryPartyCity", edi_text(AFL.PLAATS)) &&
         xml.element("DeliveryPartyZipcode", edi_text(AFL.POSTCODE)) &&
         xml.element("DeliveryPartyCountry", edi_text(AFL.LAND));
  } else {
    if (REL.GLN.get_real() > 0) ok = xml.element("DeliveryPartyGLN", edi_whole(REL.GLN.get_real()));
    ok = ok && xml.element("DeliveryPartyAddress", Ovlogic::FORMATADRESREGEL(REL.ADRES.get_text(), REL.HUISNUMMER.value(),
                                                                             REL.TOEVOEGING.get_text())) &&
         xml.element("DeliveryPartyCity", edi_text(REL.PLAATS)) &&
         xml.element("DeliveryPartyZipcode", edi_text(REL.POSTCODE)) &&
         xml.element("DeliveryPartyCountry", edi_text(REL.LAND));
  }
  if (!ok) return false;
  const std::string id_text(REL.ID.get_text());
  // Takes up to 13 characters from the seventh of REL.ID on, as far as they are digits:
  // "ABCDEF8712345678906" gives 8712345678906. An ID of six characters or fewer, or one without a
  // digit at that place, gives "0". The customer's own GLN is then used, together with the VAT
  // number if there is one.
  const std::string invoicee = id_text.size() > 6 ? edi_digits(std::string_view(id_text).substr(6, 13)) : "0";
  if (invoicee != "0") {
    ok = xml.element("InvoiceeGLN", invoicee);
  } else {
    ok = xml.element("InvoiceeGLN", edi_whole(REL.GLN.get_real()));
    if (ok && !edi_text(REL.BTWREGNR).empty()) ok = xml.element("InvoiceeVATNumber", edi_text(REL.BTWREGNR));
  }
  const std::string currency = edi_text(VKF.VALUTA);
  // Only the code EUS, in upper or lower case, is turned into EUR; other codes go out as the
  // invoice has them.
  ok = ok && xml.element("CurrencyCode", rt::upper(currency) == "EUS" ? "EUR" : currency) &&
       xml.element("DueDate", edi_date(static_cast<std::int32_t>(VKF.VERVALDATUM)));
  if (ok && !VKF.VERZENDKOSTEN.value().is_zero())
    ok = xml.open("InvoiceCharge") && xml.element("ChargeAmount", xml_number(VKF.VERZENDKOSTEN.value())) &&
         xml.element("ChargeCode", "HD") && xml.element("IsDutyFree", duty_free_head()) && xml.close();
  return ok;
}

// Writes the article of the record now in REG. False ends the run through LinesProcess. The head
// is written before the test for text lines, so an invoice with nothing but text lines still gets
// its head and totals.
bool EdiInvoice::line() {
  if (!head_written_ && !head()) return false;
  // Text lines carry no article.
  if (edi_text(REG.ARTIKEL).empty() && REG.BEDRAG.value().is_zero()) return true;
  // The rate comes from the invoice's VAT rows by code. A code that has no row leaves 0, and the
  // line is then written as duty free, without a percentage.
  rt::Decimal percentage(0);
  for (const EdiVatRow& r : vat_)
    if (r.code == REG.BTWCODE.value()) percentage = r.percentage;
  const std::string place = "regel " + xml_number(REG.VERKOOPPAKBONREGEL.value());
  const rt::Decimal quantity = REG.GELEVERD.value();
  // The net price is worked back from the line amount, so a discount in that amount is in the
  // price too: 10.00 for 3 pieces gives 3.33. The test on zero prevents a division by zero on a
  // line with an amount but no quantity.
  const rt::Decimal net = quantity.is_zero() ? rt::Decimal(0) : ovlogic::ROUND(REG.BEDRAG.value() / quantity, ovlogic::cent());
  bool ok = xml.open("Article") && xml.element("ArticleCodeSupplier", edi_text(REG.ARTIKEL), place) &&
            xml.element("GTIN", edi_whole(GETEAN(REG.ARTIKEL.get_text()))) &&
            xml.element("ArticleDescription", edi_first(REG.OMSCHRIJVING, 35), place) &&
            xml.element("LineNumber", xml_number(REG.VERKOOPPAKBONREGEL.value())) &&
            xml.element("DeliveredQuantity", xml_number(quantity)) &&
            xml.element("ArticleGrossPrice", xml_number(REG.PRIJS.value()));
  if (ok && !percentage.is_zero())
    ok = xml.element("VATPercentage", xml_number(percentage)) && xml.element("IsDutyFree", "N");
  else if (ok)
    ok = xml.element("IsDutyFree", "Y");
  ok = ok && xml.element("InvoicedQuantity", xml_number(quantity)) && xml.element("ArticleNetPrice", xml_number(net)) &&
       xml.element("NetLineAmount", xml_number(REG.BEDRAG.value()));
  if (ok && !REG.KORTING.value().is_zero())
    ok = xml.open("ArticleDiscount") && xml.element("DiscountPecentage", xml_number(REG.KORTING.value())) && xml.close();
  return ok && xml.close();
}

// Refuses when no line was handed over, because the totals would otherwise be written without a
// head before them. It reads VKF again, so that buffer must still hold the invoice.
bool EdiInvoice::finish() {
  if (!head_written_) return false;
  bool ok = xml.open("InvoiceTotals");
  const rt::Decimal subtotal = VKF.SUBTOTAAL.value();
  // KORTING is a percentage of the subtotal: 5 on 200.00 gives 10.00, rounded to the unit of the
  // invoice's currency. The element is left out when there is no discount.
  if (ok && VKF.KORTING.value() != 0)
    ok = xml.element("DiscountAmount",
                     xml_number(ovlogic::ROUND(subtotal * rt::Decimal(VKF.KORTING.value()) / rt::Decimal(100), rounding_)));
  if (ok && !VKF.VERZENDKOSTEN.value().is_zero()) ok = xml.element("ChargeAmount", xml_number(VKF.VERZENDKOSTEN.value()));
  ok = ok && xml.element("NetLineAmount", xml_number(subtotal)) &&
       xml.element("InvoiceAmount", xml_number(VKF.TOTAALINCLUSIEF.value())) &&
       xml.element("VATBaseAmount", xml_number(VKF.TOTAALEXCLUSIEF.value())) &&
       xml.element("VATAmount", xml_number(VKF.TOTAALINCLUSIEF.value() - VKF.TOTAALEXCLUSIEF.value())) &&
       xml.element("IsDutyFree", duty_free_head()) && xml.close();
  // One block for each VAT row, with the base and VAT as stored. A rate of zero is marked duty
  // free here, independently of duty_free_head().
  for (const EdiVatRow& r : vat_)
    ok = ok && xml.open("InvoiceVATTotals") && xml.element("IsDutyFree", r.percentage.is_zero() ? "Y" : "N") &&
         xml.element("VATPercentage", xml_number(r.percentage)) && xml.element("VATBaseAmount", xml_number(r.base)) &&
         xml.element("VATAmount", xml_number(r.vat)) && xml.close();
  // The commit happens only when everything before it was written; after a false answer the caller
  // abandons the file.
  return ok && xml.commit();
}

// ---------------------------------------------------------------------------------------
// The despatch message.

class EdiDespatch {
public:
  // head() comes once before the first line(), and finish() after the last. Unlike the invoice,
  // the caller decides when the head is written, so an order without lines to deliver never
  // creates a file.
  bool head();
  bool line(int number);
  bool finish() { return xml.commit(); }
  XmlFileWriter xml;
  fs::path target;
  std::string error;
};

// Creates the file and writes everything up to the opened Lines element. The order and the
// customer are taken from the VKO and REL buffers as they stand, so both must hold the right
// records before the run; only the delivery address and the shipping method are read here.
bool EdiDespatch::head() {
  // Set in advance so that each early return leaves a reason behind. It is cleared only at the
  // end, and the caller takes a text in it as a failed head.
  error = "Bestand kon niet worden aangemaakt";
  const std::string folder = clip(EDI::MAPEXPORT.get());
  if (folder.empty()) return false;
  const std::string id = GETMESSAGEID();
  target = fs::path(folder) / ("SHIPMENT_" + id + ".XML");
  std::error_code ec;
  // A single name is tried here; one that already exists counts as a failure and that file is left
  // alone.
  if (fs::exists(target, ec) || !xml.create(target)) return false;
  AFL.clear();
  if (VKO.AFLEVERADRES.value() != 0) {
    AFL.RELATIE = VKO.RELATIE.value();
    AFL.NUMMER = VKO.AFLEVERADRES.value();
    fetch(Access::AFLEVERADRES, AFL.RelatieKey, AFL);
  }
  VZW.clear();
  VZW.NUMMER = VKO.VERZENDWIJZE.value();
  fetch(Access::VERZENDWIJZE, VZW.NummerKey, VZW);
  // House number 0 means none and gives an empty element instead of "0".
  const auto house = [](std::int32_t n) { return n == 0 ? std::string() : std::to_string(n); };
  const bool delivery = VKO.AFLEVERADRES.value() != 0 && AFL.NUMMER.value() != 0;
  // The name and its extension switch together: an address without a name shows the customer's
  // name and extension, while street, number and postcode still come from the address itself.
  const bool delivery_names = delivery && !edi_text(AFL.NAAM).empty();
  bool ok = xml.comment(application_comment()) && xml.open("Message") && time_stamp_and_schemas(xml) &&
            xml.element("Type", "SHIPMENT") && xml.open("Sender") &&
            xml.element("GLN", edi_digits(GLO::AANGEVERGLN.get())) && xml.element("Name", clip(GLO::AANGEVERNAAM.get())) &&
            xml.close() && xml.open("Recipient") && xml.element("GLN", edi_whole(EDI::PAKLIJSTGLN.load())) &&
            xml.close() && xml.open("Supplier") && xml.element("GLN", edi_digits(GLO::AANGEVERGLN.get())) &&
            xml.element("Name", clip(GLO::AANGEVERNAAM.get())) && xml.close() && xml.open("Customer") &&
            xml.element("Name", edi_text(REL.NAAM)) && xml.element("NameExtension", edi_text(REL.NAAMEXTRA)) &&
            xml.element("Street", edi_text(REL.ADRES)) && xml.element("HouseNumber", house(REL.HUISNUMMER.value())) &&
            xml.element("Suffix", edi_text(REL.TOEVOEGING)) && xml.element("Country", edi_text(REL.LAND)) &&
            xml.close() && xml.open("DeliveryAddress") &&
            xml.element("Name", delivery_names ? edi_text(AFL.NAAM) : edi_text(REL.NAAM)) &&
            xml.element("NameExtension", delivery_names ? edi_text(AFL.NAAMEXTRA) : edi_text(REL.NAAMEXTRA)) &&
            xml.element("Street", delivery ? edi_text(AFL.ADRES) : edi_text(REL.ADRES)) &&
            xml.element("HouseNumber", house(delivery ? AFL.HUISNUMMER.value() : REL.HUISNUMMER.value())) &&
            xml.element("Suffix", delivery ? edi_text(AFL.TOEVOEGING) : edi_text(REL.TOEVOEGING)) &&
            xml.element("Zipcode", delivery ? edi_text(AFL.POSTCODE) : edi_text(REL.POSTCODE)) &&
            xml.element("Country", delivery ? edi_text(AFL.LAND) : edi_text(REL.LAND)) && xml.close() &&
            xml.open("Order") && xml.element("Number", std::to_string(VKO.NUMMER.value())) &&
            xml.element("Date", xml_date(static_cast<std::int32_t>(VKO.DATUM))) &&
            xml.element("DeliveryDate", xml_date(static_cast<std::int32_t>(VKO.LEVERDATUM))) &&
            xml.element("Reference", edi_text(VKO.REFERENTIE)) && xml.element("Remark", edi_text(VKO.OPMERKING)) &&
            xml.element("Carrier", edi_text(VZW.OMSCHRIJVING)) && xml.close() && xml.open("Lines");
  if (!ok) {
    error = "Bestand kon niet worden aangemaakt: " + xml.error();
    return false;
  }
  error.clear();
  return true;
}

bool EdiDespatch::line(int number) {
  const std::string place = "regel " + std::to_string(number);
  // Has to run before the chain below, because UnitWeight takes ART.GEWICHT from the record this
  // call leaves in the buffer.
  const double gtin = GETEAN(REG.ARTIKEL.get_text());
  // GETEAN leaves the article in the buffer, or a cleared one.
  return xml.open("Line") && xml.element("Number", std::to_string(number)) &&
         xml.element("Article", edi_text(REG.ARTIKEL), place) && xml.element("Description", edi_text(REG.OMSCHRIJVING), place) &&
         xml.element("DescriptionExtented", clip(REG.OMSCHRIJVINGUITGEBREID.get_text()), place) &&
         xml.element("GTIN", edi_whole(gtin)) && xml.element("Quantity", xml_number(REG.GELEVERD.value())) &&
         xml.element("Unit", edi_text(REG.EENHEID), place) && xml.element("UnitWeight", xml_number(ART.GEWICHT.value())) &&
         xml.close();
}

}  // namespace

// An empty function brings back the random identifiers. A GETMESSAGEID call that is already under
// way finishes with the source it copied.
void set_message_id_source(std::function<std::uint32_t()> source) {
  const std::lock_guard lock(g_id_mutex);
  g_id_source = std::move(source);
}

// Shows a progress window with a cancel button while `line` is called for each record of the view.
// An empty view also counts as Completed, so callers must notice for themselves that no line came
// by: the invoice does so in EdiInvoice::finish(), the despatch with its counter.
LinesRun run_document_lines(std::string caption, std::string procedure, rt::View& view, rt::FileManager& primary,
                            const std::function<bool()>& line) {
  rt::ui::Window w(rt::ui::progress_window_spec(std::move(caption), "Annuleren"));
  LinesProcess process(w, std::move(procedure), view, primary, line);
  process.set_percent_suffix(" Voltooid");
  // Ticks of a hundredth: a document's few lines are done at once, and "Annuleren" still
  // answers between two of them.
  process.set_timer(1);
  process.run();
  // Comes before the outcome, because a refused line ends the run by closing it, and that must be
  // answered as Failed whatever outcome the process reports.
  if (process.failed) return LinesRun::Failed;
  switch (process.outcome()) {
    case rt::ui::ProcessManager::Outcome::Completed:
    case rt::ui::ProcessManager::Outcome::NoRecords:
      return LinesRun::Completed;
    case rt::ui::ProcessManager::Outcome::Cancelled:
      return LinesRun::Cancelled;
    default:
      return LinesRun::Failed;
  }
}

}  // namespace ovprint

// Gives 16 characters from the 34 of the alphabet, about 3 x 10^24 possibilities. It does not
// check whether an identifier was used before; the callers test that against the file name.
std::string GETMESSAGEID() {
  std::function<std::uint32_t()> source;
  {
    const std::lock_guard lock(ovprint::g_id_mutex);
    source = ovprint::g_id_source;
  }
  std::string id;
  if (source) {
    // The source is called once per character and its number is reduced to a place in the
    // alphabet: 10 gives "A", and 35 gives "1" because 35 modulo 34 is 1.
    for (int i = 0; i < 16; ++i) id += ovprint::edi_alphabet[source() % ovprint::edi_alphabet.size()];
    return id;
  }
  // Each thread has its own generator, seeded once, so drawing needs no lock.
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, ovprint::edi_alphabet.size() - 1);
  for (int i = 0; i < 16; ++i) id += ovprint::edi_alphabet[pick(random)];
  return id;
}

// Answers the article's EAN, or 0 when the article is unknown or has none. It works through the
// shared ART buffer and leaves the requested article there, or a cleared record, so what a caller
// had in ART before is lost.
double GETEAN(std::string_view article) {
  // Copied before ART is cleared, so that a text pointing into that buffer would survive.
  const std::string code(rt::rtrim(article));
  ART.clear();
  ART.CODE = code;
  if (!ovprint::document_read(Access::ARTIKEL, ART.CodeKey)) {
    ART.clear();
    return 0;
  }
  if (ART.EAN.get_real() != 0) return ART.EAN.get_real();
  // An article "1234-S" without an EAN borrows the one of "1234". The length test keeps a bare
  // "-S" from looking up an empty code.
  if (code.size() > 2 && code.ends_with("-S")) {
    double ean = 0;
    ART.clear();
    ART.CODE = code.substr(0, code.size() - 2);
    if (ovprint::document_read(Access::ARTIKEL, ART.CodeKey)) ean = ART.EAN.get_real();
    // Reads the requested article back, so that the caller finds the fields of "1234-S" in ART,
    // such as its weight, and not those of "1234".
    ART.clear();
    ART.CODE = code;
    if (!ovprint::document_read(Access::ARTIKEL, ART.CodeKey)) ART.clear();
    return ean;
  }
  return 0;
}

void ProcessEDIverkoopFactuur(std::int32_t invoiceId, std::uint8_t test) {
  using namespace ovprint;
  ovlogic::take_request();
  // Set first, so that every early return below answers Cancelled; only the last line changes it
  // to Completed.
  ovlogic::set_response(rt::ui::Response::Cancelled);
  const rt::OpenGuard open({Access::VERKOOPFACTUUR, Access::REGEL, Access::RELATIE, Access::VERKOOPPAKBON,
                            Access::AFLEVERADRES, Access::VERKOOPFACTUURBTW, Access::ARTIKEL, Access::VALUTA},
                           {.report = false, .keep_position = true});
  if (!open) return edi_tell("Fout", "De bestanden van de factuur kunnen niet worden geopend.");
  // Only the value 1 makes a test message; any other number makes an ordinary one.
  EdiInvoice message(invoiceId, test == 1);
  if (const std::string why = message.prepare(); !why.empty()) return edi_tell("Fout", why);
  rt::View lines(*Access::REGEL);
  lines.order(&REG.FactuurKey);
  lines.filter(rt::Filter::where(REG.VERKOOPFACTUUR, rt::Filter::Op::Eq, invoiceId));
  // Kept in a named std::function because LinesProcess holds a reference to it during the whole
  // run.
  const std::function<bool()> each = [&] { return message.line(); };
  const LinesRun run = run_document_lines("Processing Records", "ProcessEDIverkoopFactuur", lines, *Access::REGEL, each);
  if (run == LinesRun::Cancelled) {
    message.xml.abandon();
    return edi_tell("Geannuleerd", "Het EDI-bericht van de factuur is niet gemaakt.");
  }
  if (run != LinesRun::Completed || !message.finish()) {
    // The reason is copied before abandon() touches the writer. It can be empty, for instance when
    // no line came by and finish() refused, and the text about unreadable lines is then shown.
    const std::string why = message.xml.error();
    message.xml.abandon();
    return edi_tell("Fout", "Fout: " + (why.empty() ? std::string("de regels konden niet worden gelezen") : why) + " " +
                                message.target.string());
  }
  ovlogic::set_response(rt::ui::Response::Completed);
}

void ProcessPaklijstEDI(std::int32_t orderNumber) {
  using namespace ovprint;
  ovlogic::take_request();
  ovlogic::set_response(rt::ui::Response::Cancelled);
  const rt::OpenGuard open({Access::AFLEVERADRES, Access::VERZENDWIJZE, Access::RELATIE, Access::VERKOOPORDER,
                            Access::REGEL, Access::ARTIKEL},
                           {.report = false, .keep_position = true});
  if (!open) return edi_tell("Fout", "Bestand kon niet worden aangemaakt");
  EdiDespatch message;
  int counter = 0;
  rt::View lines(*Access::REGEL);
  lines.order(&REG.OrderKey);
  // Takes the lines of this order that are not on a packing slip yet and have a delivered quantity
  // above zero.
  lines.filter(rt::Filter::all({rt::Filter::where(REG.VERKOOPORDER, rt::Filter::Op::Eq, orderNumber),
                                rt::Filter::where(REG.VERKOOPPAKBON, rt::Filter::Op::Eq, 0),
                                rt::Filter::where(REG.GELEVERD, rt::Filter::Op::Gt, 0)}));
  const std::function<bool()> each = [&] {
    // The counter is raised only after the head has succeeded, so the head is written once and the
    // lines are numbered from 1. When the head fails the counter stays 0.
    if (counter == 0 && !message.head()) return false;
    return message.line(++counter);
  };
  const LinesRun run = run_document_lines("Paklijst EDI", "ProcessPaklijstEDI", lines, *Access::REGEL, each);
  if (run == LinesRun::Cancelled) {
    message.xml.abandon();
    return edi_tell("Geannuleerd", "Het EDI-bericht van de levering is niet gemaakt.");
  }
  // Must be tested before the counter: a failed head also leaves the counter at 0, and the user
  // would otherwise be told that there are no lines to deliver.
  if (!message.error.empty()) {
    message.xml.abandon();
    return edi_tell("Fout", message.error);
  }
  // Without a line the head never ran, so there is no file to abandon.
  if (counter == 0) return edi_tell("Geen levering", "Er zijn geen regels gevonden om uit te leveren");
  if (run != LinesRun::Completed || !message.finish()) {
    const std::string why = message.xml.error();
    message.xml.abandon();
    return edi_tell("Fout", "Bestand kon niet worden aangemaakt" + (why.empty() ? std::string() : ": " + why));
  }
  ovlogic::set_response(rt::ui::Response::Completed);
}
