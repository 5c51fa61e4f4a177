#include "ovprint/purchase_order_xml.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlstring.h>
#include <libxml/xmlwriter.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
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

const xmlChar* xml_chars(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// What XML 1.0 cannot carry, not even as a character reference.
bool xml_control(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Why `text` cannot go into the file, or nothing.
std::string unfit(std::string_view text) {
  for (const unsigned char c : text)
    if (xml_control(c)) return "het stuurteken " + std::to_string(static_cast<int>(c)) + " kan niet in een XML-bestand";
  const std::string s(text);
  if (!s.empty() && xmlCheckUTF8(xml_chars(s)) == 0) return "de tekst is geen geldige UTF-8";
  return {};
}

void start_libxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

struct XmlFileWriter::Output {
  std::FILE* file = nullptr;
  xmlTextWriterPtr writer = nullptr;
  bool write_failed = false;

  static int write(void* context, const char* buffer, int len) {
    auto* self = static_cast<Output*>(context);
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(len), self->file) != static_cast<std::size_t>(len)) {
      self->write_failed = true;
      return -1;
    }
    return len;
  }
  static int close(void*) { return 0; }  // the file is closed by its owner

  ~Output() {
    if (writer != nullptr) xmlFreeTextWriter(writer);
    if (file != nullptr) std::fclose(file);
  }
};

XmlFileWriter::XmlFileWriter() = default;
XmlFileWriter::~XmlFileWriter() { abandon(); }

bool XmlFileWriter::fail(std::string why) {
  error_ = std::move(why);
  abandon();
  return false;
}

void XmlFileWriter::abandon() {
  out_.reset();
  if (!temporary_.empty()) {
    std::error_code ec;
    fs::remove(temporary_, ec);
    temporary_.clear();
  }
}

bool XmlFileWriter::create(const fs::path& target) {
  start_libxml();
  abandon();
  error_.clear();
  target_ = target;
  // A name of our own beside the target, made exclusively: two runs at once never share it.
  std::random_device seed;
  std::mt19937_64 random(seed());
  out_ = std::make_unique<Output>();
  for (int attempt = 0; attempt < 16 && out_->file == nullptr; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", static_cast<unsigned long long>(random() & 0xffffffffu));
    temporary_ = target;
    temporary_ += suffix;
    out_->file = std::fopen(temporary_.string().c_str(), "wbx");
  }
  if (out_->file == nullptr) {
    temporary_.clear();
    return fail("het bestand kan niet worden aangemaakt");
  }
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(&Output::write, &Output::close, out_.get(), nullptr);
  if (buffer == nullptr) return fail("onvoldoende geheugen");
  out_->writer = xmlNewTextWriter(buffer);  // owns the buffer from here on
  if (out_->writer == nullptr) {
    xmlOutputBufferClose(buffer);
    return fail("onvoldoende geheugen");
  }
  xmlTextWriterPtr w = out_->writer;
  if (xmlTextWriterSetIndent(w, 1) < 0 || xmlTextWriterSetIndentString(w, BAD_CAST "  ") < 0 ||
      xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr) < 0)
    return fail("het bestand kan niet worden geschreven");
  return true;
}

bool XmlFileWriter::comment(std::string_view text) {
  if (!out_) return false;
  const std::string t(text);
  if (const std::string why = unfit(t); !why.empty()) return fail(why);
  return xmlTextWriterWriteComment(out_->writer, xml_chars(t)) >= 0 || fail("het bestand kan niet worden geschreven");
}

bool XmlFileWriter::open(std::string_view name) {
  if (!out_) return false;
  return xmlTextWriterStartElement(out_->writer, xml_chars(std::string(name))) >= 0 ||
         fail("het bestand kan niet worden geschreven");
}

bool XmlFileWriter::attribute(std::string_view name, std::string_view value) {
  if (!out_) return false;
  const std::string v(value);
  if (const std::string why = unfit(v); !why.empty()) return fail(std::string(name) + ": " + why);
  return xmlTextWriterWriteAttribute(out_->writer, xml_chars(std::string(name)), xml_chars(v)) >= 0 ||
         fail("het bestand kan niet worden geschreven");
}

bool XmlFileWriter::element(std::string_view name, std::string_view value, std::string_view place) {
  if (!out_) return false;
  const std::string v(value);
  if (const std::string why = unfit(v); !why.empty())
    return fail((place.empty() ? std::string() : std::string(place) + ", ") + std::string(name) + ": " + why);
  // The writer escapes & < > and quotes itself.
  return xmlTextWriterWriteElement(out_->writer, xml_chars(std::string(name)), xml_chars(v)) >= 0 ||
         fail("het bestand kan niet worden geschreven");
}

bool XmlFileWriter::close() {
  if (!out_) return false;
  return xmlTextWriterEndElement(out_->writer) >= 0 || fail("het bestand kan niet worden geschreven");
}

bool XmlFileWriter::commit() {
  if (!out_) return false;
  xmlTextWriterPtr w = out_->writer;
  if (xmlTextWriterEndDocument(w) < 0 || xmlTextWriterFlush(w) < 0 || out_->write_failed)
    return fail("het bestand kan niet worden geschreven");
  xmlFreeTextWriter(w);
  out_->writer = nullptr;
  const bool closed = std::fclose(out_->file) == 0;
  out_->file = nullptr;
  if (!closed || out_->write_failed) return fail("het bestand kan niet worden geschreven");
  std::error_code ec;
  fs::rename(temporary_, target_, ec);
  if (ec) return fail("het bestand kan niet worden vervangen");
  temporary_.clear();
  out_.reset();
  return true;
}

std::string xml_number(const rt::Decimal& value) {
  std::string s = value.to_string();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string xml_date(std::int32_t date) {
  if (date <= 0) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", rt::year_of(date), rt::month_of(date), rt::day_of(date));
  return buf;
}

std::string xml_timestamp_now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

namespace {

std::string text_of(const rt::FieldBase& f) { return clip(f.get_text()); }

bool read_by(rt::FileManager* file, const rt::Key& key) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = false});
  return use && file->try_fetch(key) == rt::data::Status::Ok;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// INSBOU003

bool Insbou003Writer::header(const fs::path& target) {
  line_failed_ = false;
  XmlFileWriter& x = xml_;
  const auto own = [&x] {
    return x.element("GLN", clip(GLO::AANGEVERGLN.get())) && x.element("Name", clip(GLO::AANGEVERNAAM.get())) &&
           x.element("StreetAndNumber", clip(GLO::AANGEVERADRES.get())) &&
           x.element("City", clip(GLO::AANGEVERPLAATS.get())) &&
           x.element("PostalCode", clip(GLO::AANGEVERPOSTCODE.get())) &&
           x.element("Country", clip(GLO::AANGEVERLAND.get()));
  };
  bool ok = x.create(target) && x.open("Order") &&
            x.attribute("xmlns:xs", "http://www.w3.org/2001/XMLSchema") &&
            x.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance") &&
            x.attribute("xsi:noNamespaceSchemaLocation", "Order_insbou003.xsd") && x.element("OrderType", "220") &&
            x.element("OrderNumber", std::to_string(IKO.NUMMER.value())) &&
            x.element("OrderDate", xml_date(static_cast<rt::DateNum>(IKO.DATUM))) && x.element("ScenarioTypeCode", "X2");
  if (ok && static_cast<rt::DateNum>(IKO.LEVERDATUM) != 0)
    ok = x.open("DeliveryDateTimeInformation") && x.element("RequiredDeliveryDate", xml_date(static_cast<rt::DateNum>(IKO.LEVERDATUM))) &&
         x.close();
  ok = ok && x.element("FreeText", text_of(VZW.OMSCHRIJVING)) && x.open("Buyer") && own() && x.close() &&
       x.open("Supplier") && x.element("GLN", text_of(REL.ID)) && x.element("Name", text_of(REL.NAAM));
  if (ok && !text_of(REL.NAAMEXTRA).empty()) ok = x.element("Name2", text_of(REL.NAAMEXTRA));
  ok = ok && x.element("StreetAndNumber", text_of(REL.ADRES)) && x.element("City", text_of(REL.PLAATS)) &&
       x.element("PostalCode", text_of(REL.POSTCODE)) && x.element("Country", text_of(REL.LAND)) && x.close() &&
       x.open("DeliveryParty");
  if (ok && IKO.DIRECTELEVERING.value() != 0) {
    ok = x.element("Name", text_of(AFL.NAAM)) &&
         x.element("StreetAndNumber", Ovlogic::FORMATADRESREGEL(text_of(AFL.ADRES), static_cast<std::int32_t>(AFL.HUISNUMMER.value()),
                                                                text_of(AFL.TOEVOEGING))) &&
         x.element("City", text_of(AFL.PLAATS)) && x.element("PostalCode", text_of(AFL.POSTCODE)) &&
         x.element("Country", text_of(AFL.LAND));
  } else if (ok) {
    ok = own();
  }
  return ok && x.close();
}

std::string Insbou003Writer::line(const rt::Decimal& outstanding) {
  const std::string number = xml_number(REG.INKOOPREGEL.value());
  const std::string place = "regel " + number;
  XmlFileWriter& x = xml_;
  std::string problem;
  // A line in fault is still checked to its end, so each fault of the order is told; the file
  // is dropped at the finish.
  bool ok = x.open("OrderLine") && x.element("LineNumber", number, place) &&
            x.element("OrderedQuantity", xml_number(outstanding), place) &&
            x.element("LineIdentitfication", number, place) && x.open("TradeItemIdentification");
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
    problem += "|Geen bestelcode op regel " + number;
  }
  ok = ok && x.open("AdditionalItemIdentification") &&
       x.element("TradeItemDescription", text_of(REG.OMSCHRIJVING), place) && x.close() && x.close();
  const rt::DateNum due = static_cast<rt::DateNum>(REG.LEVERDATUM) != 0 ? static_cast<rt::DateNum>(REG.LEVERDATUM) : static_cast<rt::DateNum>(IKO.LEVERDATUM);
  if (ok && due != 0)
    ok = x.open("DeliveryDateTimeInformation") && x.element("RequiredDeliveryDate", xml_date(due), place) && x.close();
  ok = ok && x.close();
  if (!problem.empty()) line_failed_ = true;
  (void)ok;  // a failed write is told at the finish, through error()
  return problem;
}

bool Insbou003Writer::finish() {
  if (line_failed_) {
    xml_.abandon();
    return false;
  }
  return xml_.close() && xml_.commit();
}

// ------------------------------------------------------------------------------------------
// The order XML

bool OrderXmlWriter::header(const fs::path& target) {
  XmlFileWriter& x = xml_;
  const std::string version = CON::VERSIE.to_string();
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
    if (name.empty()) {
      // The customer's names, read into the relation buffer and the supplier read back after.
      const auto supplier = IKO.RELATIE.value();
      REL.NUMMER = IKO.AFNEMER.value();
      if (read_by(Access::RELATIE, REL.NummerKey)) {
        name = text_of(REL.NAAM);
        name_extra = text_of(REL.NAAMEXTRA);
      }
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
  return ok && x.open("orderregels");
}

bool OrderXmlWriter::line(std::string_view extended_description) {
  XmlFileWriter& x = xml_;
  const std::string place = "regel " + xml_number(REG.INKOOPREGEL.value());
  bool ok = x.open("regel");
  if (ok && !text_of(REG.ARTIKEL).empty()) ok = x.element("artikel", text_of(REG.ARTIKEL), place);
  if (ok && !text_of(PRI.BESTELCODE).empty()) ok = x.element("uwcode", text_of(PRI.BESTELCODE), place);
  ok = ok && x.element("omschrijving", text_of(REG.OMSCHRIJVING), place);
  if (ok && REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
    ok = x.element("omschrijvingextra", extended_description.substr(0, 1000), place);
  ok = ok && x.element("aantal", xml_number(REG.BESTELD.value()), place) &&
       x.element("eenheid", text_of(REG.EENHEID), place);
  if (ok && REG.EENHEIDPRIJS.value() != rt::Decimal(1))
    ok = x.element("eenheidprijs", xml_number(REG.EENHEIDPRIJS.value()), place) &&
         x.element("eenheidfactor", REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0 ? "V" : "D", place);
  ok = ok && x.element("prijs", xml_number(REG.PRIJS.value()), place);
  if (ok && !REG.KORTING.value().is_zero()) ok = x.element("kortingspercentage", xml_number(REG.KORTING.value()), place);
  ok = ok && x.element("bedrag", xml_number(REG.BEDRAG.value()), place);
  if (ok && static_cast<rt::DateNum>(REG.LEVERDATUM) != static_cast<rt::DateNum>(IKO.LEVERDATUM))
    ok = x.element("leverdatum", xml_date(static_cast<rt::DateNum>(REG.LEVERDATUM)), place);
  return ok && x.close();
}

bool OrderXmlWriter::finish() { return xml_.close() && xml_.close() && xml_.commit(); }

}  // namespace ovprint
