/*
 * Writes a purchase order as XML in two forms: the INSBOU003 message for a supplier's EDI intake
 * and our own order format. Each writer is used in the same order: header once, line for each
 * order line, then finish. They take their data from the table buffers, so IKO, REL, AFL, BTC and
 * VZW must be loaded before the header, and REG, PRI and ART before each line. The calls are
 * chained with &&, so the first failed write skips the rest of its chain. They treat faults
 * differently: the message collects missing codes and is dropped as a whole at the finish, while
 * the order XML reports a failed write at once.
 */
#include "ovprint/purchase_order_xml.h"

#include <system_error>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovprint/document_frame.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"

namespace ovprint {

namespace {

namespace fs = std::filesystem;

std::string text_of(const rt::FieldBase& f) { return clip(f.get_text()); }

// The key's fields must stand in the file's buffer beforehand. A file that cannot be opened and a
// record that is not found both give false.
bool read_by(rt::FileManager* file, const rt::Key& key) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = false});
  return use && file->try_fetch(key) == rt::data::Status::Ok;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// INSBOU003

bool Insbou003Writer::header(const fs::path& target) {
  // Starts clean, so a fault from an earlier message does not condemn this one.
  line_failed_ = false;
  XmlFileWriter& x = xml_;
  // The own administration as a party. It is the buyer, and also the delivery party when the goods
  // are not delivered directly to a customer.
  const auto own = [&x] {
    return x.element("GLN", clip(GLO::AANGEVERGLN.get())) && x.element("Name", clip(GLO::AANGEVERNAAM.get())) &&
           x.element("StreetAndNumber", clip(GLO::AANGEVERADRES.get())) &&
           x.element("City", clip(GLO::AANGEVERPLAATS.get())) &&
           x.element("PostalCode", clip(GLO::AANGEVERPOSTCODE.get())) &&
           x.element("Country", clip(GLO::AANGEVERLAND.get()));
  };
  // The attributes must follow the opening of Order before any element is written, because XML
  // allows them only in the start tag.
  bool ok = x.create(target) && x.open("Order") &&
            x.attribute("xmlns:xs", "http://www.w3.org/2001/XMLSchema") &&
            x.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance") &&
            x.attribute("xsi:noNamespaceSchemaLocation", "Order_insbou003.xsd") && x.element("OrderType", "220") &&
            x.element("OrderNumber", std::to_string(IKO.NUMMER.value())) &&
            x.element("OrderDate", xml_date(static_cast<rt::DateNum>(IKO.DATUM))) && x.element("ScenarioTypeCode", "X2");
  // An order without a delivery date leaves the whole block out instead of writing an empty date.
  if (ok && static_cast<rt::DateNum>(IKO.LEVERDATUM) != 0)
    ok = x.open("DeliveryDateTimeInformation") && x.element("RequiredDeliveryDate", xml_date(static_cast<rt::DateNum>(IKO.LEVERDATUM))) &&
         x.close();
  ok = ok && x.element("FreeText", text_of(VZW.OMSCHRIJVING)) && x.open("Buyer") && own() && x.close() &&
       x.open("Supplier") && x.element("GLN", text_of(REL.ID)) && x.element("Name", text_of(REL.NAAM));
  if (ok && !text_of(REL.NAAMEXTRA).empty()) ok = x.element("Name2", text_of(REL.NAAMEXTRA));
  ok = ok && x.element("StreetAndNumber", text_of(REL.ADRES)) && x.element("City", text_of(REL.PLAATS)) &&
       x.element("PostalCode", text_of(REL.POSTCODE)) && x.element("Country", text_of(REL.LAND)) && x.close() &&
       x.open("DeliveryParty");
  // For a direct delivery the goods go to the customer's address from AFL, which is written
  // without a GLN. Otherwise the own party is repeated, GLN included.
  if (ok && IKO.DIRECTELEVERING.value() != 0) {
    ok = x.element("Name", text_of(AFL.NAAM)) &&
         x.element("StreetAndNumber", Ovlogic::FORMATADRESREGEL(text_of(AFL.ADRES), static_cast<std::int32_t>(AFL.HUISNUMMER.value()),
                                                                text_of(AFL.TOEVOEGING))) &&
         x.element("City", text_of(AFL.PLAATS)) && x.element("PostalCode", text_of(AFL.POSTCODE)) &&
         x.element("Country", text_of(AFL.LAND));
  } else if (ok) {
    ok = own();
  }
  // Closes DeliveryParty and leaves Order open, because the order lines go inside it.
  return ok && x.close();
}

std::string Insbou003Writer::line(const rt::Decimal& outstanding) {
  // The line number also goes to the writer as the place of each value, such as "regel 3".
  const std::string number = xml_number(REG.INKOOPREGEL.value());
  const std::string place = "regel " + number;
  XmlFileWriter& x = xml_;
  std::string problem;
  // A line in fault is still checked to its end, so each fault of the order is told; the file
  // is dropped at the finish.
  bool ok = x.open("OrderLine") && x.element("LineNumber", number, place) &&
            x.element("OrderedQuantity", xml_number(outstanding), place) &&
            x.element("LineIdentitfication", number, place) && x.open("TradeItemIdentification");
  // The EAN is kept as a number, which loses leading zeros. The format restores them to 13 digits:
  // 871234567890 becomes 0871234567890. A double holds whole numbers of this size exactly.
  if (ART.EAN.get_real() != 0) {
    char gtin[32];
    std::snprintf(gtin, sizeof gtin, "%013.0f", ART.EAN.get_real());
    ok = ok && x.element("GTIN", gtin, place);
  } else {
    problem = "Geen EAN op regel " + number;
  }
  if (const std::string code = text_of(PRI.BESTELCODE); !code.empty()) {
    ok = ok && x.element("SuppliersTradeItemIdentification", code, place);
  } else if (problem.empty()) {
    problem = "Geen bestelcode op regel " + number;
  } else {
    // Both faults go into one text, parted by "|": "Geen EAN op regel 3|Geen bestelcode op regel
    // 3".
    problem += "|Geen bestelcode op regel " + number;
  }
  // The two closes at the end belong to AdditionalItemIdentification and to the
  // TradeItemIdentification around it.
  ok = ok && x.open("AdditionalItemIdentification") &&
       x.element("TradeItemDescription", text_of(REG.OMSCHRIJVING), place) && x.close() && x.close();
  // The line's own date goes before the order's. With neither the block is left out.
  const rt::DateNum due = static_cast<rt::DateNum>(REG.LEVERDATUM) != 0 ? static_cast<rt::DateNum>(REG.LEVERDATUM) : static_cast<rt::DateNum>(IKO.LEVERDATUM);
  if (ok && due != 0)
    ok = x.open("DeliveryDateTimeInformation") && x.element("RequiredDeliveryDate", xml_date(due), place) && x.close();
  ok = ok && x.close();
  // One line without an EAN or supplier's code marks the whole message, and finish then drops it.
  if (!problem.empty()) line_failed_ = true;
  (void)ok;  // a failed write is told at the finish, through error()
  return problem;
}

bool Insbou003Writer::finish() {
  // Nothing is committed when a line was in fault, so the supplier does not get an order with
  // codes missing.
  if (line_failed_) {
    xml_.abandon();
    return false;
  }
  // The close ends the Order element that header left open. If it fails, the commit is not tried.
  return xml_.close() && xml_.commit();
}

// ------------------------------------------------------------------------------------------
// The order XML

bool OrderXmlWriter::header(const fs::path& target) {
  XmlFileWriter& x = xml_;
  const std::string version = CON::VERSIE.to_string();
  // In this file we are the customer: the number is the one in the supplier's relation record and
  // the name is that of our administration. REL must therefore hold the supplier here.
  bool ok = x.create(target) &&
            x.comment(std::string(CON::APPLICATIE) + " Versie " + version + " Build " + std::to_string(CON::BUILD)) &&
            x.open("order") && x.attribute("TimeStamp", xml_timestamp_now()) &&
            x.element("klantnummer", text_of(REL.KLANTNUMMER)) && x.element("klantnaam", clip(GLO::ADMINNAME.get())) &&
            x.element("ordernummer", std::to_string(IKO.NUMMER.value())) && x.element("valuta", text_of(IKO.VALUTA)) &&
            x.element("orderdatum", xml_date(static_cast<rt::DateNum>(IKO.DATUM)));
  if (ok && static_cast<rt::DateNum>(IKO.LEVERDATUM) != 0) ok = x.element("leverdatum", xml_date(static_cast<rt::DateNum>(IKO.LEVERDATUM)));
  ok = ok && x.element("referentie", text_of(IKO.REFERENTIE)) && x.element("opmerking", text_of(IKO.OPMERKING)) &&
       x.element("betalingsconditiecode", std::to_string(IKO.BETALINGSCONDITIE.value())) &&
       x.element("betalingsconditieomschrijving", text_of(BTC.OMSCHRIJVING)) &&
       x.element("verzendwijzecode", std::to_string(IKO.VERZENDWIJZE.value())) &&
       x.element("verzendwijzeomschrijving", text_of(VZW.OMSCHRIJVING));
  if (ok && IKO.DIRECTELEVERING.value() != 0) {
    std::string name = text_of(AFL.NAAM), name_extra = text_of(AFL.NAAMEXTRA);
    // A delivery address without a name of its own takes the customer's. If the customer cannot be
    // read, both names go out as AFL had them.
    if (name.empty()) {
      // The customer's names, read into the relation buffer and the supplier read back after.
      const auto supplier = IKO.RELATIE.value();
      REL.NUMMER = IKO.AFNEMER.value();
      if (read_by(Access::RELATIE, REL.NummerKey)) {
        name = text_of(REL.NAAM);
        name_extra = text_of(REL.NAAMEXTRA);
      }
      // Reading the supplier again replaces the whole REL buffer with the stored record, so
      // changes the caller made only in the buffer are lost. If the read fails, REL at least
      // carries the supplier's number again.
      REL.NUMMER = supplier;
      if (!read_by(Access::RELATIE, REL.NummerKey)) REL.NUMMER = supplier;
    }
    ok = x.open("directelevering") && x.element("afnemer", std::to_string(IKO.AFNEMER.value())) &&
         x.element("afnemeradres", std::to_string(IKO.AFNEMERADRES.value())) && x.element("naam", name) &&
         x.element("naamextra", name_extra) && x.element("adres", text_of(AFL.ADRES)) &&
         x.element("postcode", text_of(AFL.POSTCODE)) && x.element("plaats", text_of(AFL.PLAATS)) &&
         x.element("landcode", text_of(AFL.LAND)) && x.element("telefoon", text_of(AFL.TELEFOON)) &&
         x.element("telefax", text_of(AFL.TELEFAX)) && x.close();
  }
  // Leaves both order and orderregels open for the lines; finish closes the two.
  return ok && x.open("orderregels");
}

bool OrderXmlWriter::line(std::string_view extended_description) {
  XmlFileWriter& x = xml_;
  const std::string place = "regel " + xml_number(REG.INKOOPREGEL.value());
  bool ok = x.open("regel");
  // Our code and the supplier's code are each left out when blank, so a line may carry either,
  // both or none.
  if (ok && !text_of(REG.ARTIKEL).empty()) ok = x.element("artikel", text_of(REG.ARTIKEL), place);
  if (ok && !text_of(PRI.BESTELCODE).empty()) ok = x.element("uwcode", text_of(PRI.BESTELCODE), place);
  ok = ok && x.element("omschrijving", text_of(REG.OMSCHRIJVING), place);
  // Written only when the line's flag asks for it, and cut to its first 1000 characters.
  if (ok && REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
    ok = x.element("omschrijvingextra", extended_description.substr(0, 1000), place);
  // This is the full ordered quantity, also where the printed line shows what is still
  // outstanding.
  ok = ok && x.element("aantal", xml_number(REG.BESTELD.value()), place) &&
       x.element("eenheid", text_of(REG.EENHEID), place);
  // A unit price factor of 1 changes nothing and is left out. Otherwise the factor goes with "V"
  // when the multiply flag is set and "D" when it is not.
  if (ok && REG.EENHEIDPRIJS.value() != rt::Decimal(1))
    ok = x.element("eenheidprijs", xml_number(REG.EENHEIDPRIJS.value()), place) &&
         x.element("eenheidfactor", REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0 ? "V" : "D", place);
  ok = ok && x.element("prijs", xml_number(REG.PRIJS.value()), place);
  if (ok && !REG.KORTING.value().is_zero()) ok = x.element("kortingspercentage", xml_number(REG.KORTING.value()), place);
  ok = ok && x.element("bedrag", xml_number(REG.BEDRAG.value()), place);
  // Only a date that differs from the order's is written, so a line without one follows the date
  // in the head.
  if (ok && static_cast<rt::DateNum>(REG.LEVERDATUM) != static_cast<rt::DateNum>(IKO.LEVERDATUM))
    ok = x.element("leverdatum", xml_date(static_cast<rt::DateNum>(REG.LEVERDATUM)), place);
  return ok && x.close();
}

// The first close ends orderregels and the second order. The file is committed only when both
// succeeded.
bool OrderXmlWriter::finish() { return xml_.close() && xml_.close() && xml_.commit(); }

}  // namespace ovprint
