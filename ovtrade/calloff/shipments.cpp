/*
 * Builds the JSON requests to GLS and SendParcel, sends them and turns the replies into ZENDING
 * rows, or into one Dutch message for the user. A run starts with fetch_slip_parties filling the
 * global buffers; addressee_from_buffers condenses them into an Addressee, from which a body
 * builder writes the request. The request functions post it, check the reply step by step and only
 * then store anything. The buffers are shared state: VKP must still hold the slip while a request
 * is built and its row filled, and the request functions overwrite ZND. Cancelling runs the other
 * way: first the carrier, then the file, then the row.
 */
#include "ovtrade/calloff/shipments.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "ovbase/connectors/carrier_client.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/calloff/shipment_wait.h"
#include "runtime/core/base64.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/net/http.h"
#include "runtime/net/json_writer.h"
#include "runtime/office/desktop_open.h"

namespace ovtrade::calloff {

namespace connectors = ovbase::connectors;

namespace shipments_detail {

using rt::data::Status;

using connectors::CarrierReply;

// A label's PDF is some tens of kilobytes; a reply past this is no label reply.
constexpr std::size_t reply_limit = 8 * 1024 * 1024;

std::string cut(std::string_view s, int n) { return rt::fit_string(rt::rtrimmed(s), n); }

// Drops blanks throughout the text, not only at its ends, so a postcode kept as "1234 AB" goes out
// as "1234AB".
std::string no_blanks(std::string_view s) {
  std::string out;
  for (const char c : s)
    if (c != ' ') out += c;
  return out;
}

// GLS's account with the administration's subscription key, a sealed setting.
connectors::CarrierAccount gls() {
  return connectors::gls_account(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "GLSsubscriptionkey"));
}

// Hands over the address of the context's cancel flag, so the window can stop the request while it
// runs; the context must therefore outlive the call.
rt::net::HttpReply gls_post(ShipmentContext& context, std::string_view path, std::string body) {
  return connectors::carrier_post(gls(), path, std::move(body), reply_limit, &context.cancel);
}

// The SendParcel counterpart of gls_post: the whole URL comes from a setting and the timeouts are
// set here.
rt::net::HttpReply post(ShipmentContext& context, std::string url, std::string body, std::string content_type) {
  rt::net::HttpPost p{.url = std::move(url), .body = std::move(body), .content_type = std::move(content_type),
                      .max_reply = reply_limit};
  // The connect timeout is only ever lowered to the set wait, never raised above its default,
  // while the idle timeout simply becomes that wait.
  p.connect_timeout = std::min(p.connect_timeout, request_wait());
  p.idle_timeout = request_wait();
  return rt::net::http_post(p, &context.cancel);
}

// What the debug tab shows of a reply: a label's Base64 is cut short.
std::string shown_reply(std::string_view body) {
  // For display only; the callers read their members from the full body. A reply of 5000 bytes
  // shows its first 4000, followed by "... (5000 bytes)".
  constexpr std::size_t shown = 4000;
  if (body.size() <= shown) return std::string(body);
  return std::string(body.substr(0, shown)) + "... (" + std::to_string(body.size()) + " bytes)";
}



// Writes the label under a temporary name, checks what was written and gives it its own name.
// Empty when kept; else why not.
std::string keep_label_file(const std::filesystem::path& file, const std::string& pdf) {
  // A failure to create the folder is not reported here: opening the temporary file then fails
  // too, and the check after the close gives the message.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The suffix is added after the full name, giving "X.PDF.tmp" in the same folder, so the later
  // rename stays within one directory and no half-written file ever carries the final name.
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    // Closed before the test, because buffered bytes may reach the disk only now and a full disk
    // would otherwise go unnoticed.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return "het labelbestand " + file.string() + " kan niet worden geschreven";
    }
  }
  // On an error file_size returns the largest possible value and sets ec, so a file that cannot be
  // read back also ends up here.
  if (std::filesystem::file_size(temporary, ec) != pdf.size() || ec) {
    std::filesystem::remove(temporary, ec);
    return "het labelbestand " + file.string() + " is niet volledig geschreven";
  }
  // A file that already has the final name is replaced.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return "het labelbestand " + file.string() + " kan niet worden geschreven";
  }
  return {};
}

// Inserts the row in ZND's buffer in a transaction of its own; empty when stored.
std::string insert_row() {
  // Covers ZENDING alone and is opened only after the carrier has answered, so it does not stay
  // open during a network request.
  rt::Transaction tx({Access::ZENDING});
  if (tx.status() != Status::Ok) return "de zending kan niet worden opgeslagen (" + tx.error_text() + ")";
  if (Access::ZENDING->try_insert() != Status::Ok) {
    const std::string why = Access::ZENDING->refused_text();
    tx.rollback();
    return "de zending kan niet worden opgeslagen" + (why.empty() ? std::string() : " (" + why + ")");
  }
  // The row counts as stored only once the commit succeeds; a failure here is reported like a
  // refused insert, so the caller can undo the label.
  if (tx.commit() != Status::Ok) return "de zending kan niet worden opgeslagen (" + tx.error_text() + ")";
  return {};
}

// A GLS label that was made but cannot be kept: taken back at the carrier, or named.
std::string not_kept(std::string_view unique_no, const std::string& why) {
  // Stays empty when there is no code to cancel with; otherwise cancel_gls_label fills it with the
  // reason for a refusal, which ends up in brackets behind the message.
  std::string cancel_why;
  if (!unique_no.empty() && cancel_gls_label(unique_no, cancel_why))
    return "Label aangemaakt maar niet opgeslagen: " + why + ".|Het label is bij GLS weer afgemeld.";
  return "Label aangemaakt maar niet opgeslagen: " + why + ".|Het label met Track & Trace-code " +
         std::string(unique_no) + " bestaat bij GLS nog" +
         (cancel_why.empty() ? std::string(".") : " (" + cancel_why + ").");
}

// Copies the name and address into ZND, where customer_address reads them back; call this first,
// or the request carries whatever the buffer held before.
void customer_fields_to_row(const Addressee& to) {
  ZND.NAAM = to.name;
  ZND.STRAAT = to.street;
  ZND.HUISNUMMER = to.house_number;
  ZND.TOEVOEGING = to.suffix;
  ZND.LAND = to.country;
  ZND.POSTCODE = to.postcode;
  ZND.PLAATS = to.place;
}

// Name, street and place come from ZND, but the second name, contact, phone and email come from
// the Addressee, as customer_fields_to_row does not put those in the row.
void customer_address(rt::net::JsonWriter& w, const Addressee& to, bool with_name2) {
  // Trimmed once more after the cut, since a name cut at 30 can end in a blank.
  w.text("Name1", rt::rtrimmed(rt::fit_string(rt::rtrimmed(ZND.NAAM.str()), 30)));
  if (with_name2 && !to.name2.empty()) w.text("Name2", rt::rtrimmed(rt::fit_string(to.name2, 30)));
  w.text("Street", rt::rtrimmed(ZND.STRAAT.str()))
      .text("HouseNo", std::to_string(ZND.HUISNUMMER.value()))
      .text("HouseNoExt", rt::rtrimmed(ZND.TOEVOEGING.str()))
      .text("CountryCode", rt::rtrimmed(ZND.LAND.str()))
      .text("ZipCode", rt::rtrimmed(ZND.POSTCODE.str()))
      .text("City", rt::rtrimmed(ZND.PLAATS.str()));
  if (!to.contact.empty()) w.text("Contact", rt::rtrimmed(rt::fit_string(to.contact, 30)));
  w.text("Phone", to.phone).text("Email", to.email);
}

}  // namespace shipments_detail

using namespace shipments_detail;

// The wait itself is kept by the connectors; post asks for it on each call, so a change applies
// from the next SendParcel request.
std::chrono::milliseconds request_wait() { return connectors::carrier_wait(); }
void set_request_wait(std::chrono::milliseconds wait) { connectors::set_carrier_wait(wait); }

// Only a missing slip makes this fail. A customer, person or address that cannot be found leaves
// its buffer cleared and the answer true. On false, REL, PER and AFL are not touched and still
// hold the parties of an earlier slip.
bool fetch_slip_parties(std::int32_t slip) {
  VKP.clear();
  VKP.NUMMER = slip;
  if (Access::VERKOOPPAKBON->try_fetch(VKP.NummerKey) != Status::Ok) return false;
  REL.clear();
  REL.NUMMER = VKP.RELATIE.value();
  if (Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
  // Cleared even when the slip names no person, so that the person of the slip fetched before does
  // not linger.
  PER.clear();
  if (VKP.PERSOON.value() != 0) {
    PER.NUMMER = VKP.PERSOON.value();
    if (Access::PERSOON->try_fetch(PER.NummerKey) != Status::Ok) PER.clear();
  }
  AFL.clear();
  if (VKP.AFLEVERADRES.value() != 0) {
    // The key combines customer and address number, so both must be filled before the fetch.
    AFL.RELATIE = VKP.RELATIE.value();
    AFL.NUMMER = VKP.AFLEVERADRES.value();
    if (Access::AFLEVERADRES->try_fetch(AFL.RelatieKey) != Status::Ok) AFL.clear();
  }
  return true;
}

// Relies on fetch_slip_parties having just filled the buffers. Phone and email are each chosen on
// their own: the delivery address first, then the contact person, then the customer. With a phone
// but no email at the delivery address, the email comes from the person, or failing that from the
// customer.
Addressee addressee_from_buffers() {
  Addressee a;
  // The slip must name the person and the fetch must have found it; after a failed fetch the
  // buffer is cleared and its number no longer counts. The delivery address is tested the same
  // way.
  const bool person = VKP.PERSOON.value() != 0 && PER.NUMMER.value() != 0;
  const bool delivery = VKP.AFLEVERADRES.value() != 0 && AFL.NUMMER.value() != 0;
  const std::string person_phone = person ? rt::rtrimmed(PER.TELEFOON.str()) : std::string();
  const std::string person_mail = person ? rt::rtrimmed(PER.EMAIL.str()) : std::string();
  const std::string own_phone = !person_phone.empty() ? person_phone : rt::rtrimmed(REL.TELEFOON.str());
  const std::string own_mail = !person_mail.empty() ? person_mail : rt::rtrimmed(REL.EMAIL.str());
  if (delivery) {
    const std::string name = rt::rtrimmed(AFL.NAAM.str());
    a.name = !name.empty() ? name : rt::rtrimmed(REL.NAAM.str());
    // The second name follows the source of the first, so a delivery name is never paired with the
    // customer's second name, even when its own is empty.
    a.name2 = !name.empty() ? rt::rtrimmed(AFL.NAAMEXTRA.str()) : rt::rtrimmed(REL.NAAMEXTRA.str());
    // The address is taken as a whole from AFL; an empty field is not filled from the customer,
    // which would mix two addresses.
    a.street = rt::rtrimmed(AFL.ADRES.str());
    a.house_number = static_cast<std::int32_t>(AFL.HUISNUMMER.value());
    a.suffix = rt::rtrimmed(AFL.TOEVOEGING.str());
    a.postcode = no_blanks(rt::rtrimmed(AFL.POSTCODE.str()));
    a.place = rt::rtrimmed(AFL.PLAATS.str());
    a.country = rt::rtrimmed(AFL.LAND.str());
    const std::string phone = rt::rtrimmed(AFL.TELEFOON.str()), mail = rt::rtrimmed(AFL.EMAIL.str());
    a.phone = !phone.empty() ? phone : own_phone;
    a.email = !mail.empty() ? mail : own_mail;
  } else {
    a.name = rt::rtrimmed(REL.NAAM.str());
    a.name2 = rt::rtrimmed(REL.NAAMEXTRA.str());
    a.street = rt::rtrimmed(REL.ADRES.str());
    a.house_number = static_cast<std::int32_t>(REL.HUISNUMMER.value());
    a.suffix = rt::rtrimmed(REL.TOEVOEGING.str());
    a.postcode = no_blanks(rt::rtrimmed(REL.POSTCODE.str()));
    a.place = rt::rtrimmed(REL.PLAATS.str());
    a.country = rt::rtrimmed(REL.LAND.str());
    a.phone = own_phone;
    a.email = own_mail;
  }
  // Without a person the first name and surname keep the "." they start with, and the contact
  // stays empty so that customer_address leaves it out.
  if (person) {
    a.first_name = rt::rtrimmed(PER.VOORNAAM.str());
    a.surname = rt::rtrimmed(PER.NAAM.str());
    a.contact = rt::rtrimmed(Ovlogic::GETCONTACTPERSOON());
  }
  return a;
}

// Besides building the text this fills the name and address fields of ZND, which request_gls_label
// later stores; clearing ZND between the two would lose them from the row.
std::string gls_label_body(const Addressee& to, const GlsLabel& label) {
  // The row keeps the whole values; the request takes them from it, the names cut to 30.
  customer_fields_to_row(to);
  const std::string reference = rt::rtrimmed(VKP.REFERENTIE.str());
  rt::net::JsonWriter w;
  w.open_object()
      .text("username", rt::rtrimmed(GLO::GLSUSER.get()))
      .text("password", rt::rtrimmed(GLO::GLSPASSWORD.get()))
      .text("shippingSystemName", CON::APPLICATIE)
      .text("systemVersion", CON::VERSIE.to_string())
      .text("shiptype", label.ship_type)
      .text("reference", rt::rtrimmed(rt::fit_string(reference, 20)))
      .text("labelType", "pdf")
      .text("trackingLinkType", label.link_type)
      .open_object("Addresses");
  // An outbound label has the customer as delivery address. A return turns this round: the
  // customer becomes the pickup address, without second name, and the sender from the session
  // globals becomes the destination.
  if (!label.return_label) {
    w.open_object("DeliveryAddress");
    customer_address(w, to, true);
    w.close();
  } else {
    w.open_object("pickupAddress");
    customer_address(w, to, false);
    w.close();
    w.open_object("deliveryAddress")
        .text("name1", rt::rtrimmed(GLO::AANGEVERNAAM.get()))
        .text("street", rt::rtrimmed(GLO::AANGEVERADRES.get()))
        .text("houseNo", std::to_string(GLO::AANGEVERHUISNUMMER.load()))
        .text("HouseNoExt", rt::rtrimmed(GLO::AANGEVERTOEVOEGING.get()))
        .text("zipCode", rt::rtrimmed(GLO::AANGEVERPOSTCODE.get()))
        .text("city", rt::rtrimmed(GLO::AANGEVERPLAATS.get()))
        .text("countryCode", rt::rtrimmed(GLO::AANGEVERLAND.get()))
        .text("phone", rt::rtrimmed(GLO::AANGEVERTELEFOON.get()))
        .text("email", rt::rtrimmed(GLO::AANGEVEREMAIL.get()))
        .close();
  }
  w.close();
  // A return writes the reference a second time, now at full length, next to the one cut to 20
  // above.
  if (label.return_label) w.boolean("sendLabelsByEmail", false).text("reference", reference);
  // The slip number and parcel number together tell the parcels of one slip apart: parcel 2 of
  // slip 1234 becomes "1234-2".
  w.open_array("Units").open_object().text("unitId", std::to_string(VKP.NUMMER.value()) + "-" + std::to_string(label.parcel));
  // The unit type is sent only with ship type "F"; for others the value in the label is ignored.
  if (label.ship_type == "F") w.text("unitType", label.unit_type);
  w.number("weight", std::to_string(label.weight)).close().close();
  w.close();
  return w.str();
}

// Takes the address straight from the Addressee and leaves ZND alone. A slip without a reference
// sends its own number instead, so the shipment can still be traced to the slip.
std::string sendparcel_body(const Addressee& to, int piece, int labels, std::string_view carrier_code) {
  const std::string reference = rt::rtrimmed(VKP.REFERENTIE.str());
  rt::net::JsonWriter w;
  w.open_object()
      .text("api_key", rt::rtrimmed(GLO::SENDPARCELKEY.get()))
      .text("api_secret", rt::rtrimmed(GLO::SENDPARCELSECRET.get()))
      .text("to_company", to.name)
      .text("to_name", to.first_name)
      .text("to_lastname", to.surname)
      .text("to_street", to.street)
      .text("to_hsnr", std::to_string(to.house_number))
      .text("to_hsnr_add", to.suffix)
      .text("to_zip", to.postcode)
      .text("to_city", to.place)
      .text("to_country", to.country)
      .text("to_email", to.email)
      .text("to_phone", to.phone)
      .text("amount_labels", std::to_string(labels))
      .text("piecenumber", std::to_string(piece))
      .text("carrier", carrier_code)
      .text("reference", !reference.empty() ? reference : std::to_string(VKP.NUMMER.value()))
      .close();
  return w.str();
}

std::string gls_delete_body(std::string_view unit_no) {
  rt::net::JsonWriter w;
  w.open_object()
      .text("unitNo", rt::rtrimmed(unit_no))
      .text("username", rt::rtrimmed(GLO::GLSUSER.get()))
      .text("password", rt::rtrimmed(GLO::GLSPASSWORD.get()))
      .text("shiptype", "P")
      .close();
  return w.str();
}

// Expects the compact form "name":"value" with no blank after the colon. Each occurrence is
// masked, and the mask has a fixed length, so it does not show how long the value was; an empty
// value stays empty.
std::string masked(std::string_view body) {
  // On the text as written, not through a JSON library, which would fold a repeated member.
  std::string out(body);
  for (const char* secret : {"password", "api_key", "api_secret"}) {
    const std::string lead = "\"" + std::string(secret) + "\":\"";
    for (std::size_t at = out.find(lead); at != std::string::npos; at = out.find(lead, at + 1)) {
      const std::size_t from = at + lead.size();
      // Looks for the closing quote while stepping over a backslash together with the character
      // after it, so a password written as a\"b is masked whole and not just up to the escaped
      // quote.
      std::size_t end = from;
      while (end < out.size() && out[end] != '"') end += out[end] == '\\' ? 2 : 1;
      if (end > from) out.replace(from, end - from, "********");
    }
  }
  return out;
}

// The code becomes a file name in the label folder, so the dot and the slashes are refused along
// with everything else outside the set: "AB-12_c" passes, "../x" stops at its first character.
// Empty or longer than 30 is refused too.
bool safe_unique_no(std::string_view unique_no) {
  if (unique_no.empty() || unique_no.size() > 30) return false;
  for (const char c : unique_no)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

// Any kind other than "P" counts as freight: "F" with type "SR" gives "Vracht (shop return)".
std::string label_kind(std::uint8_t carrier, std::string_view soort, std::string_view type) {
  if (carrier != carrier_gls) return {};
  std::string text = rt::rtrimmed(soort) == "P" ? "Pakket" : "Vracht";
  if (rt::rtrimmed(type) == "SR") text += " (shop return)";
  return text;
}

// Parses the whole reply on each call; code that needs several members keeps one CarrierReply
// instead.
std::string reply_member(std::string_view reply, std::string_view name) { return CarrierReply(reply).get(name); }

// Checks transport, readability, status, tracking code, label data and folder in that order, then
// writes the file and last the row. From the moment the status is 200 the label exists at GLS, so
// each later failure has to leave through not_kept.
std::string request_gls_label(ShipmentContext& context, const Addressee& to, const GlsLabel& label) {
  // Must come before the body is built, because gls_label_body puts the customer's fields into
  // this same buffer.
  ZND.clear();
  const std::string body = gls_label_body(to, label);
  context.sent = masked(body);
  // Emptied before sending, so that after a failed connection the debug tab does not show the
  // reply to an earlier request.
  context.received.clear();
  const rt::net::HttpReply r =
      gls_post(context, "/Label/Create?api-version=1.0", body);
  if (!r.error.empty()) return "Geen juiste response: " + r.error;
  context.received = shown_reply(r.body);
  const CarrierReply reply(r.body);
  if (std::string why = connectors::carrier_unreadable(r, reply, "status"); !why.empty()) return why;
  const std::string status = reply.get("status");
  if (status != "200") {
    const std::string said = reply.get("message");
    return "Fout van de server, code " + status + (said.empty() ? std::string() : ": " + rt::fit_string(said, 200));
  }

  const std::string unique_no = reply.get("uniqueNo");
  // Checked before the code is used in a path. A code that is refused but not empty is still used
  // to cancel the label.
  if (!safe_unique_no(unique_no)) return not_kept(unique_no, "de Track & Trace-code \"" + unique_no + "\" is ongeldig");
  const std::optional<std::string> pdf = rt::from_base64(reply.get("label"));
  if (!pdf || pdf->empty()) return not_kept(unique_no, "het antwoord bevat geen label");
  const std::string folder = rt::rtrimmed(GLO::GLSMAP.get());
  if (folder.empty()) return not_kept(unique_no, "er is geen map voor labels ingesteld");
  const std::filesystem::path file = std::filesystem::path(folder) / (unique_no + ".PDF");

  // The row as written (the customer's fields are in it already).
  ZND.PAKBON = VKP.NUMMER.value();
  ZND.VERVOERDER = carrier_gls;
  ZND.SOORT = rt::fit_string(label.ship_type, 1);
  ZND.TYPE = label.return_label ? "SR" : "";
  ZND.STATUS = label.return_label ? 11 : 10;
  ZND.MESSAGEID = reply.get("unitNo");
  ZND.TRACKINGID = unique_no;
  ZND.TRACKINGURL = reply.get("unitTrackingLink");
  ZND.LINKPDF = file.string();
  // The file goes first, so that a stored row points to a label that was written.
  if (std::string why = keep_label_file(file, *pdf); !why.empty()) return not_kept(unique_no, why);
  if (std::string why = insert_row(); !why.empty()) {
    // Without a row nothing refers to the PDF any more, so it is removed before the label is
    // cancelled.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return not_kept(unique_no, why);
  }
  return {};
}

// Unlike the GLS request this fills ZND only after success, without name and address, and keeps a
// link to the label instead of a file. When the row cannot be stored nothing is cancelled; the
// message names the tracking code so the user can act on it.
std::string request_sendparcel(ShipmentContext& context, const Addressee& to, int piece, int labels,
                               std::uint8_t carrier) {
  // Every carrier other than dhlforyou is sent as europlus, so the caller must pass one of these
  // two.
  const char* code = carrier == carrier_dhlforyou ? "dhlforyou" : "europlus";
  const std::string body = sendparcel_body(to, piece, labels, code);
  context.sent = masked(body);
  context.received.clear();
  const rt::net::HttpReply r = post(context, rt::rtrimmed(GLO::SENDPARCELURL.get()), body, "application/json");
  if (!r.error.empty()) return "Uw zending kon niet worden aangemeld.|Geen juiste response: " + r.error;
  context.received = shown_reply(r.body);
  const CarrierReply reply(r.body);
  if (std::string why = connectors::carrier_unreadable(r, reply, "result"); !why.empty())
    return "Uw zending kon niet worden aangemeld.|" + why;
  const std::string result = reply.get("result");
  // Anything but "success" is itself the carrier's reason and is shown cut to 80 characters; an
  // empty one gets a fixed text.
  if (result != "success") {
    const std::string said = rt::fit_string(result, 80);
    return "Uw zending kon niet worden aangemeld.|" + (said.empty() ? std::string("De vervoerder gaf geen reden.") : said);
  }
  ZND.clear();
  ZND.PAKBON = VKP.NUMMER.value();
  ZND.VERVOERDER = carrier;
  ZND.MESSAGEID = reply.get("id");
  ZND.TRACKINGID = reply.get("tracking_number");
  ZND.TRACKINGURL = reply.get("tracking_url");
  ZND.LINKPDF = reply.get("pdf_label_url_a6");
  if (std::string why = insert_row(); !why.empty())
    return "Label aangemaakt maar niet opgeslagen: " + why + ".|De zending met Track & Trace-code " +
           rt::rtrimmed(ZND.TRACKINGID.str()) + " bestaat bij de vervoerder.";
  return {};
}

// Called both by the user's cancellation and by not_kept. On false, why holds the message for the
// user.
bool cancel_gls_label(std::string_view unit_no, std::string& why) {
  // A context of its own has its cancel flag down, so a window that has already cancelled its
  // request does not also stop the clean-up, and the texts in its debug tabs stay as they are.
  ShipmentContext own;
  const rt::net::HttpReply r = gls_post(own, "/Label/Delete", gls_delete_body(unit_no));
  if (!r.error.empty()) {
    why = "Geen juiste response: " + r.error;
    return false;
  }
  const CarrierReply reply(r.body);
  const std::string message = reply.get("message");
  // Tested before readability and status, so that a label already gone at GLS counts as cancelled
  // whatever status comes with it. This lets a cancellation be repeated after only the local part
  // failed.
  if (message.starts_with("V032")) return true;
  if (why = connectors::carrier_unreadable(r, reply, "status"); !why.empty()) return false;
  if (reply.get("status") == "200") return true;
  why = "GLS weigert het afmelden, code " + reply.get("status") +
        (message.empty() ? std::string() : ": " + rt::fit_string(message, 200));
  return false;
}

}  // namespace ovtrade::calloff

// Works on the row that is in ZND when it is called. If the carrier refuses, neither file nor row
// is touched, so the label can still be found and cancelled later.
void ZENDINGAFMELDEN() {
  using namespace ovtrade::calloff;
  using rt::data::Status;
  if (!ovlogic::ask({.title = "Bevestiging",
                     .text = "Weet u zeker dat u het geselecteerde label wilt verwijderen?",
                     .icon = rt::MessageIcon::Question,
                     .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return;
  const auto fail = [](const std::string& text) {
    ovlogic::tell({.title = "Fout", .text = text, .icon = rt::MessageIcon::Exclamation});
  };
  // Copied out now, because the search below clears ZND and reads other rows into it.
  const std::string tracking = rt::rtrimmed(ZND.TRACKINGID.str());
  const std::string label = rt::rtrimmed(ZND.LINKPDF.str());
  const std::int64_t slip = ZND.PAKBON.value();
  // Decided before any request goes out: only GLS labels can be cancelled from here.
  if (ZND.VERVOERDER.value() != carrier_gls) {
    fail("Een zending van SendParcel kan hier niet worden afgemeld.|Het label blijft staan.");
    return;
  }
  std::string why;
  if (!cancel_gls_label(tracking, why)) {
    fail(why);
    return;
  }
  // Only a file inside the label folder is ever removed.
  if (const std::filesystem::path file = rt::office::file_within(label, GLO::GLSMAP.get()); !file.empty()) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  // The row, found again by its slip and tracking ID, in a transaction of its own.
  rt::Transaction tx({Access::ZENDING});
  // Becomes true only when the row was found and deleted, and stays so only if the commit
  // succeeds; every other outcome ends in the message that GLS has cancelled but the row remains.
  bool gone = false;
  if (tx.status() == Status::Ok) {
    ZND.clear();
    ZND.PAKBON = slip;
    // Starts at the first row of the slip and reads on until the slip number changes. A slip can
    // have a row per parcel, so rows with another tracking code are passed over and the search
    // stops at the first match.
    Access::ZENDING->set_from(ZND.PakbonKey);
    while (Access::ZENDING->try_next() == Status::Ok && ZND.PAKBON.value() == slip) {
      if (rt::rtrimmed(ZND.TRACKINGID.str()) != tracking) continue;
      gone = Access::ZENDING->try_delete_record() == Status::Ok;
      break;
    }
    // The commit is attempted only after a successful delete; a transaction still active after a
    // failure is rolled back.
    gone = gone && tx.commit() == Status::Ok;
    if (!gone && tx.active()) tx.rollback();
  }
  if (!gone)
    fail("Het label " + tracking + " is bij GLS afgemeld, maar de regel kon niet worden verwijderd.");
}
