#pragma once
// The carriers' web services for the parcels of one packing slip: a GLS label (outbound or the
// shop return of the same parcel), a SendParcel shipment, and the cancellation of a GLS label.
// Each request is written in the member order the service expects, sent through runtime/net
// with the server's certificate and name checked, and its reply read member by member; a
// label the service made is kept as a ZENDING row of its own (and for GLS its PDF in the label
// folder), each row in a short transaction of its own. A label that was made but cannot be
// kept is cancelled at the carrier again, or the message names its tracking ID, so that no
// label exists at the carrier unrecorded and unsaid.
//
// The slip, its customer, contact person and delivery address are in VKP, REL, PER and AFL's
// buffers (fetch_slip_parties); the carrier settings in the session globals.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace ovtrade::calloff {

// The carriers of VZW:Vervoerder and ZND:Vervoerder.
inline constexpr std::uint8_t carrier_none = 0, carrier_dhlforyou = 1, carrier_europlus = 2, carrier_gls = 3;

// Where the slip's parcels go, from the buffers.
struct Addressee {
  std::string name, name2, street, suffix, postcode, place, country, phone, email;
  std::int32_t house_number = 0;
  std::string first_name = ".", surname = ".";
  std::string contact;  // empty: no contact person
};

// Fetches the slip `slip` and its customer, contact person and delivery address into their
// buffers (each cleared when the slip names none); false when the slip is not there.
bool fetch_slip_parties(std::int32_t slip);
// The addressee of the slip in the buffers.
Addressee addressee_from_buffers();

// One GLS label of parcel `parcel` (1 to 8).
struct GlsLabel {
  int parcel = 1;
  int weight = 0;  // whole kg
  std::string ship_type = "P";
  std::string unit_type;
  std::string link_type = "U";
  bool return_label = false;
};

// The request bodies, exactly as sent (UTF-8).
std::string gls_label_body(const Addressee& to, const GlsLabel& label);
std::string sendparcel_body(const Addressee& to, int piece, int labels, std::string_view carrier_code);
std::string gls_delete_body(std::string_view unit_no);
// A body as the debug tab shows it: the values of passwords, keys and secrets masked.
std::string masked(std::string_view body);

// What one window keeps over its requests: the last request and reply as shown in its debug
// tabs, and the cancel of the request under way.
struct ShipmentContext {
  std::string sent, received;
  std::atomic<bool> cancel{false};
};

// The requests. Each answers the one message for the user (empty: the label is kept); the
// caller shows it.
std::string request_gls_label(ShipmentContext& context, const Addressee& to, const GlsLabel& label);
std::string request_sendparcel(ShipmentContext& context, const Addressee& to, int piece, int labels,
                               std::uint8_t carrier);

// Cancels the GLS label `unit_no` at the carrier: true when the carrier took it back (status
// 200, or its message code "V032": the label is gone there already); else `why` says why not.
bool cancel_gls_label(std::string_view unit_no, std::string& why);

// Whether the label file name a reply's uniqueNo gives is safe: letters, digits, "-" and "_".
bool safe_unique_no(std::string_view unique_no);

// The label's row text of the kind column ("Pakket", "Vracht (shop return)"); empty for the
// rows of other carriers.
std::string label_kind(std::uint8_t carrier, std::string_view soort, std::string_view type);

// The reply member `name`: the first of that name at any depth, in the order of the text; a
// text as it stands, a number as written; empty when absent.
std::string reply_member(std::string_view reply, std::string_view name);

}  // namespace ovtrade::calloff

// Cancels the label of the ZENDING row in ZND's buffer at its carrier after asking, and deletes
// the row and its label file once the carrier has taken it back.
void ZENDINGAFMELDEN();
