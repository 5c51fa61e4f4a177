#pragma once
// The web shop's producers: each builds one message in the envelope of web_envelope.h and
// queues it in WEBSYNCOUT; nothing is sent here (the console's send run does that).
//
// WEBUPDATETABEL queues one record of a table from the table's buffer on the calling thread,
// for the tables whose message needs nothing but that record and the files it shows (uploaded
// first, but not for a delete):
// - always: "BTW" (VAT codes), "BTC" (payment conditions), "VZW" (shipping methods), "PER"
//   (contact persons), "GRP" (groups), "MRK" (brands), "CAT" and "SC1" to "SC3" (the web
//   categories of each level), "GRA_silence";
// - for an article on the web shop as last written: "PRV" (sales prices), "ACG" (an article's
//   categories), "GRA" (related articles, both on the web shop);
// - for a customer with a web contact person: "REL" (the customer), "AFL" (delivery
//   addresses), "FAV" (favourites) and "PRA" (price agreements), the last two also for the
//   article they name;
// - "VRD" (stock) for a row of the web warehouse while the shop shows stock.
// Another code queues nothing here. It runs only while web_change_queueing_on() (queue.h), and
// follows every message it queued with the cache reset. The service requests below have no
// gate of their own and report nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ovbase/dictionary/sync_producers.h"
#include "runtime/core/decimal.h"

namespace ovbase::connectors {

void WEBUPDATETABEL(std::string_view code, std::uint8_t action);

// "Artikel toevoegen" and so on: an article with its category links, sales prices, related
// articles, the price agreements and favourites of customers with a web contact person, after
// uploading its images and own data sheet (not for a removal, action "3"). An article no longer
// stored goes with the values of the thread's buffer. When it was queued, each related-article
// row that names it as the related article follows, unjudged ("GRA_silence"); whatever happened,
// the search re-index (not for a removal) and the cache reset.
void WEBUPDATEARTIKEL(std::string_view article, std::string_view action);
// "Aanmelden account voor <name>" (action "1", with a new password in the message and the row)
// or "Afmelden account voor <name>" (the row's password "Afmelden"): the web account of a
// contact person (its number as text), with the customer, its delivery addresses still in use,
// its agreements over groups and articles on the shop and its favourites of articles on the
// shop. A removal that was queued frees the person's login e-mail. The cache reset follows.
void WEBUPDATERELATIE(std::string_view person, std::string_view action);
// A whole number from 0 below `bound`, every one equally likely, from the system's randomness.
std::uint32_t web_random_below(std::uint32_t bound);

// "Bestand uploaden": the file in blocks of web_upload_block bytes, read one at a time, each in
// MIME Base64 with the file's bare name, one batch code, its number from 1 and whether it is
// the last (a file of whole blocks ends with an empty one). Data sheets (".pdf" in any capitals)
// are looked for in GLO:MAPDATASHEET, other files in GLO:MAPAFBEELDING, then under the name as
// given. A file in the register WEBBESTAND, one whose blocks still wait in the queue (status 1
// to 5), or one found nowhere, queues nothing and says nothing. The file enters the register
// when its last block has been delivered (web_upload_delivered); one whose upload failed half
// way or was given up is sent again, whole, at the next call.
inline constexpr std::size_t web_upload_block = 1048576;
void WEBUPDATEBESTAND(std::string_view name);
// For the sender, once a row of WEBSYNCOUT is confirmed: when its message is the last block of
// a file upload, the file enters the register WEBBESTAND (today, now). Any other message does
// nothing. False when the register could not be written.
bool web_upload_delivered(std::string_view message);

// "Reset cache webserver": the shop rebuilds its caches.
void WEBSERVERRESETCACHE();
// "Indexeer artikel zoekinfo": the shop rebuilds the search information of one article.
void WEBSERVERREINDEXSEARCH(std::string_view article);
// "Genereer productcategorie": the shop rebuilds its category tree.
void WEBSERVERCATAGORIE();

// A value of a payload: a number through a picture in point mode ("n_12.2b" gives "1234.50"),
// with its leading blanks removed unless `keep_blanks`.
std::string web_number(std::string_view picture, const rt::Decimal& value, bool keep_blanks = false);
// A text field as the service expects it: with its fixed length, padded with blanks.
std::string web_fixed(std::string_view value, int length);
// A file as a payload names it: without its folder, whether that was written with "\" or "/"
// ("Afbeeldingen\merk.png" and "/data/merk.png" both give "merk.png").
std::string web_file_name(std::string_view path);
// The text of a payment-method code: "R" "Op rekening", "I" "Automatisch incasso", "C" "Contant",
// "P" "Pin", "B" "Onder rembours", "D" "iDeal", anything else "?".
std::string web_payment_method(std::string_view code);

// The producers as the change triggers reach them (set_sync_producers).
class WebShopProducers : public SyncProducers {
public:
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override {
    connectors::WEBUPDATETABEL(table, action);
  }
  void WEBUPDATEARTIKEL(std::string_view article, std::string_view action) override {
    connectors::WEBUPDATEARTIKEL(article, action);
  }
  void WEBUPDATERELATIE(std::string_view person, std::string_view action) override {
    connectors::WEBUPDATERELATIE(person, action);
  }
};

}  // namespace ovbase::connectors
