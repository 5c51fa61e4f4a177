/*
 * Turns a change of a local row into a JSON message for the shop and puts it in the outgoing
 * queue. WCUPDATETABEL checks the switches and hands the table code and action to branch, which
 * reads the changed row from the thread's buffers (ART, PRV, VRD and so on), so the caller must
 * have that row in its buffer. Local numbers become shop ids through a WcMapping opened for the
 * one call. Objects the shop does not know are left out of lists, and a price, stock or category
 * link of an unknown article queues nothing. Apart from reading tables, the only outside effects
 * of that path are the queue row and, on failure, a message box.
 */
#include "ovbase/connectors/wc_producers.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/wc_mapping.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/status.h"

namespace ovbase::connectors {

namespace {

using Json = nlohmann::ordered_json;
using rt::data::Status;

std::string trimmed(const rt::FieldBase& f) { return rt::rtrimmed(f.get_text()); }

// Trailing blanks and case do not count, so "ab1 " matches "AB1". The key scans below use this to
// notice that they have run on into the rows of another code.
bool same_code(std::string_view a, std::string_view b) { return rt::collate_nocase(rt::rtrim(a), rt::rtrim(b)) == 0; }

// The image address the shop fetches: the configured base and the bare file name.
std::string image_link(std::string_view stored) {
  // The two parts are joined as they stand, so any separator between them has to come from the
  // configured base.
  return rt::rtrimmed(WC::AFBEELDINGLINK.get()) + web_file_name(stored);
}

// The article of that code, from the thread's buffer when it holds it, else read into `own`.
const ARTIKEL* article_of(std::string_view code, ARTIKEL& own) {
  // The result points at ART or at `own`, so `own` must live as long as the pointer is used. Null
  // means that the file did not open or the code was not found.
  if (same_code(ART.CODE.get_text(), code)) return &ART;
  rt::FileManager articles(own);
  if (articles.try_open() != Status::Ok) return nullptr;
  own.CODE = std::string(rt::rtrim(code));
  const Status found = articles.try_fetch(own.CodeKey);
  articles.close();
  return found == Status::Ok ? &own : nullptr;
}

// The article's mapped categories in the order of its links, then its brand where brands are
// categories of the shop.
Json category_list(std::string_view code, std::int64_t brand, WcMapping& mapping) {
  Json list = Json::array();
  ARTIKELCATEGORIE link;
  rt::FileManager links(link);
  if (links.try_open() == Status::Ok) {
    link.ARTIKEL = std::string(rt::rtrim(code));
    // Starting from category 0 places the scan at the article's lowest link; it ends at the first
    // row of another article.
    link.CATEGORIE = 0;
    links.set_from(link.ArtikelKey);
    // The numbers are gathered first and looked up once the link file is closed, which keeps the
    // scan apart from the reads in the mapping.
    std::vector<std::int64_t> categories;
    while (links.try_next() == Status::Ok && same_code(link.ARTIKEL.get_text(), code))
      categories.push_back(link.CATEGORIE);
    links.close();
    // A category without a mapping row yields 0 and is skipped: links 3, 7 and 9 with only 7
    // unknown give two entries.
    for (const std::int64_t c : categories)
      if (const std::int32_t id = mapping.category(c)) list.push_back(Json{{"id", id}});
  }
  if (brand != 0 && WC::MERKALSCATEGORIE.load() != 0)
    if (const std::int32_t id = mapping.brand(brand)) list.push_back(Json{{"id", id}});
  return list;
}

// The shop ids of the articles related to this one, in their order.
Json upsell_list(std::string_view code, WcMapping& mapping) {
  Json list = Json::array();
  GERELATEERDARTIKEL related;
  rt::FileManager rows(related);
  if (rows.try_open() != Status::Ok) return list;
  // The given code is matched against GERELATEERD, and the ARTIKEL of each matching row is what
  // goes into the list.
  related.GERELATEERD = std::string(rt::rtrim(code));
  related.VOLGORDE = 0;
  rows.set_from(related.GerelateerdKey);
  std::vector<std::string> articles;
  while (rows.try_next() == Status::Ok && same_code(related.GERELATEERD.get_text(), code))
    articles.push_back(trimmed(related.ARTIKEL));
  rows.close();
  for (const std::string& a : articles)
    if (const std::int32_t id = mapping.article(a)) list.push_back(id);
  return list;
}

// The article's sales price in the administration's currency into `price`; false when it has none.
bool read_price(std::string_view code, PRIJSVERKOOP& price) {
  rt::FileManager prices(price);
  if (prices.try_open() != Status::Ok) return false;
  price.ARTIKEL = std::string(rt::rtrim(code));
  // The same currency that the PRV branch lets through, so a full product and a single price
  // change speak of the same price.
  price.VALUTA = GLO::ADMINVALUTA.get();
  const Status found = prices.try_fetch(price.ArtikelKey);
  prices.close();
  return found == Status::Ok;
}

// The stock figure of the article in the shop's warehouse; "0" without a stock row.
std::string stock_of(std::string_view code) {
  VOORRAAD stock;
  rt::FileManager rows(stock);
  if (rows.try_open() != Status::Ok) return "0";
  stock.ARTIKEL = std::string(rt::rtrim(code));
  stock.MAGAZIJN = WC::MAGAZIJN.load();
  const Status found = rows.try_fetch(stock.ArtikelKey);
  rows.close();
  // The difference of the two quantities goes through wc_stock, as in the VRD branch, so both
  // messages give the same figure for the same row.
  return found == Status::Ok ? wc_stock(stock.AANTAL.value(), stock.VERKOPEN.value()) : std::string("0");
}

// The four price members of a price row (none: zero values, sent as empty texts).
void price_block(Json& body, const PRIJSVERKOOP* price) {
  // The discount is worked into the regular price only; the sale price goes out as stored. Amounts
  // and dates of zero become empty texts, the same as for a missing row.
  body["regular_price"] = price ? wc_amount(wc_discounted(price->PRIJS.value(), price->KORTING.value())) : "";
  body["sale_price"] = price ? wc_amount(price->ACTIEPRIJS.value()) : "";
  body["date_on_sale_from"] = price ? wc_date(static_cast<rt::DateNum>(price->ACTIEDATUMIN.get_int())) : "";
  body["date_on_sale_to"] = price ? wc_date(static_cast<rt::DateNum>(price->ACTIEDATUMUIT.get_int())) : "";
}

// Builds the product body from the ART buffer. A member that is left out differs from one sent
// empty: what is absent here is simply not part of the message, while an empty text is a value
// given to the shop.
Json product(std::uint8_t action, WcMapping& mapping) {
  const std::string code = trimmed(ART.CODE);
  Json body = Json::object();
  body["sku"] = code;
  body["name"] = trimmed(ART.OMSCHRIJVING);
  // A create (action 1) carries the text whatever the switch says; an update includes it only with
  // the switch on. The text is limited to 4000 characters.
  if (action == 1 || WC::PRODUCTINFOSYNC.load() != 0)
    body["description"] = rt::rtrimmed(rt::fit_string(ART.PRODUCTINFORMATIE.get_text(), 4000));
  // The extended description goes as the switch for it says, as the product information does.
  if (action == 1 || WC::UITGEBREIDSYNC.load() != 0)
    body["short_description"] = ART.OMSCHRIJVINGUITGEBREIDWEB != 0
                                    ? rt::rtrimmed(rt::fit_string(ART.OMSCHRIJVINGUITGEBREID.get_text(), 1000))
                                    : std::string();
  body["type"] = "simple";
  body["status"] = "publish";
  body["tax_status"] = "taxable";
  // With WEBPOA set, the price members are absent altogether, whereas an article without a price
  // row sends all four as empty texts.
  if (ART.WEBPOA == 0) {
    PRIJSVERKOOP price;
    price_block(body, read_price(code, price) ? &price : nullptr);
  }
  if (ART.VOORRAAD != 0 && WC::VOORRAADSYNC.load() != 0) {
    body["manage_stock"] = true;
    body["stock_quantity"] = stock_of(code);
  } else {
    body["manage_stock"] = false;
  }
  // An empty list is left out here, unlike in the ACG branch, which sends it on purpose.
  if (Json categories = category_list(code, ART.MERK, mapping); !categories.empty())
    body["categories"] = std::move(categories);
  if (WC::AFBEELDINGSYNC.load() != 0) {
    // The shop replaces the images of a product with those it is sent: once one of them
    // changed, all three go, so that the unchanged ones stay in the shop.
    const rt::FieldBase* images[3] = {&ART.AFBEELDING1, &ART.AFBEELDING2, &ART.AFBEELDING3};
    // The saved names are only trimmed, not passed through web_file_name, so they must already be
    // bare file names for the comparison to hold.
    const std::string saved[3] = {WC::SAVEAFBEELDING1, WC::SAVEAFBEELDING2, WC::SAVEAFBEELDING3};
    bool changed = false;
    for (int i = 0; i < 3; ++i)
      if (web_file_name(images[i]->get_text()) != rt::rtrim(saved[i])) changed = true;
    Json list = Json::array();
    if (changed)
      for (const rt::FieldBase* image : images)
        if (!rt::strip(image->get_text()).empty()) list.push_back(Json{{"src", image_link(image->get_text())}});
    if (!list.empty()) body["images"] = std::move(list);
  }
  if (Json upsells = upsell_list(code, mapping); !upsells.empty()) body["upsell_ids"] = std::move(upsells);
  return body;
}

// A template because CAT, SC1, SC2 and SC3 are separate buffers that share these field names.
template <class T>
Json category(const T& c, WcMapping& mapping) {
  Json body = Json::object();
  body["name"] = trimmed(c.OMSCHRIJVING);
  body["slug"] = "cat_" + std::to_string(c.NUMMER.value());
  body["description"] = rt::rtrimmed(rt::fit_string(c.OMSCHRIJVINGUITGEBREID.get_text(), 400));
  // A LINK of 0 means no parent. A parent that has no shop id yet is left out too, and the
  // category is then sent without one.
  if (c.LINK != 0)
    if (const std::int32_t parent = mapping.category(c.LINK)) body["parent"] = std::to_string(parent);
  body["menu_order"] = std::to_string(c.SORTERING.value());
  if (!rt::strip(c.AFBEELDING.get_text()).empty() && WC::AFBEELDINGSYNC.load() != 0)
    body["images"] = Json::array({Json{{"src", image_link(c.AFBEELDING.get_text())}}});
  return body;
}

// One row as a branch leaves it.
struct Message {
  // A message names its object in one of two ways: `id` holds the shop's number for prices, stock,
  // category links and orders, while `local` holds the local key for articles, brands and
  // categories, whose `id` stays 0.
  std::string table;
  std::uint8_t action = 0;
  std::int32_t id = 0;
  std::string local;
  std::string description;
  std::optional<Json> body;  // none: no body (a product or brand delete)
};

template <class T>
std::optional<Message> category_message(std::string_view table, const T& c, std::uint8_t action, WcMapping& mapping) {
  Message m{.table = std::string(table),
            .action = action,
            .local = std::to_string(c.NUMMER.value()),
            .description = "Categorie " + trimmed(c.OMSCHRIJVING)};
  // A delete carries an empty object, which is queued as "{}", where an article delete has no body
  // and is queued as an empty text.
  m.body = action == 3 ? Json::object() : category(c, mapping);
  return m;
}

// Chooses the message by table code. An empty result means there is nothing to queue: an unknown
// table, another currency or warehouse, or an object without a shop id. Actions 1, 2 and 3 are
// create, update and delete; 5 is used for orders only.
std::optional<Message> branch(std::string_view table, std::uint8_t action, WcMapping& mapping) {
  if (table == "ART") {
    Message m{.table = "ART", .action = action, .local = trimmed(ART.CODE), .description = "Artikel " + trimmed(ART.CODE)};
    if (action == 1 || action == 2) m.body = product(action, mapping);
    return m;
  }
  if (table == "PRV") {
    // The shop keeps one price, in the administration's currency.
    if (!same_code(PRV.VALUTA.get_text(), GLO::ADMINVALUTA.get())) return std::nullopt;
    const std::int32_t id = mapping.article(PRV.ARTIKEL.get_text());
    if (id == 0) return std::nullopt;
    // A price belongs to a product the shop already has, so even a new or deleted price row is
    // sent as an update (2) of that product. Stock and category links below work the same way.
    Message m{.table = "PRV", .action = 2, .id = id, .description = "Verkoopprijs artikel " + trimmed(PRV.ARTIKEL)};
    Json body = Json::object();
    if (action == 3) {
      // Empty texts take the price away; a zero would offer the article for nothing.
      body["regular_price"] = "";
      body["sale_price"] = "";
      body["date_on_sale_from"] = "";
      body["date_on_sale_to"] = "";
    } else {
      price_block(body, &PRV);
    }
    m.body = std::move(body);
    return m;
  }
  if (table == "VRD") {
    // Stock in other warehouses is no concern of the shop, whose figure comes from the one
    // configured warehouse.
    if (VRD.MAGAZIJN != WC::MAGAZIJN.load()) return std::nullopt;
    const std::int32_t id = mapping.article(VRD.ARTIKEL.get_text());
    if (id == 0) return std::nullopt;
    Message m{.table = "VRD", .action = 2, .id = id, .description = "Voorraad artikel " + trimmed(VRD.ARTIKEL)};
    Json body = Json::object();
    if (action == 3) {
      // A deleted stock row counts as zero, the answer stock_of gives when there is no row.
      body["stock_quantity"] = "0";
    } else {
      body["manage_stock"] = true;
      body["stock_quantity"] = wc_stock(VRD.AANTAL.value(), VRD.VERKOPEN.value());
    }
    m.body = std::move(body);
    return m;
  }
  if (table == "ACG") {
    const std::string code = trimmed(ACG.ARTIKEL);
    const std::int32_t id = mapping.article(code);
    if (id == 0) return std::nullopt;
    ARTIKEL own;
    // The article is needed for its brand, which may be one of the categories in the list. If it
    // cannot be read, the brand counts as 0 and only the linked categories are sent.
    const ARTIKEL* article = article_of(code, own);
    Message m{.table = "ACG", .action = 2, .id = id, .description = "Categorie artikel " + code};
    // The whole list, also when it is empty: an article taken out of its last category leaves
    // it in the shop too.
    m.body = Json{{"categories", category_list(code, article ? article->MERK.value() : 0, mapping)}};
    return m;
  }
  if (table == "MRK") {
    Message m{.table = "MRK",
              .action = action,
              .local = std::to_string(MRK.NUMMER.value()),
              .description = "Merk " + trimmed(MRK.NAAM)};
    if (action == 2) {
      if (mapping.brand(MRK.NUMMER) == 0) m.action = 1;  // a brand never sent is created now
      Json body = Json::object();
      body["name"] = trimmed(MRK.NAAM);
      body["description"] = trimmed(MRK.NAAM);
      body["slug"] = "brand_" + std::to_string(MRK.NUMMER.value());
      if (!rt::strip(MRK.AFBEELDING.get_text()).empty() && WC::AFBEELDINGSYNC.load() != 0)
        body["images"] = Json::array({Json{{"src", image_link(MRK.AFBEELDING.get_text())}}});
      m.body = std::move(body);
    }
    return m;
  }
  if (table == "CAT") return category_message(table, CAT, action, mapping);
  if (table == "SC1") return category_message(table, SC1, action, mapping);
  if (table == "SC2") return category_message(table, SC2, action, mapping);
  if (table == "SC3") return category_message(table, SC3, action, mapping);
  if (table == "WCI") {
    // The order row holds the id itself, so the mapping is not consulted.
    const std::int32_t id = static_cast<std::int32_t>(WCI.ID.value());
    if (id == 0) return std::nullopt;
    Message m{.table = "WCI", .action = action, .id = id, .description = "Order " + std::to_string(id)};
    if (action == 5 || action == 3) {
      m.body = Json{{"status", action == 5 ? "completed" : "canceled"}};
      m.description += action == 5 ? "  verwerkt" : "  geannuleerd";
      // Changed only on the message: the choices above test the `action` parameter, which keeps
      // its original value.
      m.action = 2;
    } else {
      m.body = Json::object();
    }
    return m;
  }
  return std::nullopt;
}

}  // namespace

// Rounding comes before the test for zero, so 0.004 gives an empty text and not a price of
// nothing.
std::string wc_amount(const rt::Decimal& value) {
  if (value.round(2).is_zero()) return {};
  const std::string text = rt::format_point("n_15.2", value);
  return rt::stripped(text);
}

// The discount is a percentage: a price of 80 with 25 gives 80 * (1 - 0.25) = 60. Without a
// discount the price comes back unrounded.
rt::Decimal wc_discounted(const rt::Decimal& price, const rt::Decimal& discount) {
  if (discount.is_zero()) return price;
  return (price * (rt::Decimal(1) - discount / rt::Decimal(100))).round(2);
}

std::string wc_date(rt::DateNum date) {
  if (date == 0) return {};
  const std::string text = rt::format_date("d12b", date);
  return rt::stripped(text);
}

// Gives a whole number as text: 5.4 on hand with 2 sold leaves 3.4 and gives "3". A shortage stays
// negative, so 2 less 5 gives "-3", but 0.3 less 0.6 rounds to a negative zero, which is turned
// into "0".
std::string wc_stock(const rt::Decimal& on_hand, const rt::Decimal& sold) {
  const std::string s = (on_hand - sold).round(0).to_string();
  return s == "-0" ? "0" : s;
}

// Call this while the thread's buffer still holds the changed row. The switches are tested before
// the mapping is opened, so a disabled sync costs no file access.
void WCUPDATETABEL(std::string_view table, std::uint8_t action) {
  if (WC::DIRECTSYNC.load() == 0) return;
  if (table == "VRD" && WC::VOORRAADSYNC.load() == 0) return;
  if (table == "MRK" && action == 3 && rt::strip(MRK.NAAM.get_text()).empty()) return;
  WcMapping mapping;
  const std::optional<Message> m = branch(table, action, mapping);
  if (!m) return;
  // A compact dump in which invalid UTF-8 is replaced; with the default handler, dump would throw
  // on such a text. No body gives an empty text.
  const std::string text =
      m->body ? m->body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) : std::string();
  // A buffer of its own: the thread's may hold the row a console shows.
  WCOUT row;
  rt::FileManager queue(row);
  // The callback receives a plain Record, and the cast relies on that being `row`, the buffer
  // `queue` was built on. It holds `m` by reference, so `m` must outlive the call.
  const Queued q = queue_message(queue, {.description = m->description, .message = text, .fill = [&m](rt::Record& r) {
                                           auto& w = static_cast<WCOUT&>(r);
                                           w.TABEL = m->table;
                                           w.ACTIE = m->action;
                                           w.ID = m->id;
                                           w.OVRIMID = m->local;
                                         }});
  // Success and a missing number both end quietly. Any other fault is shown to the user, as the
  // caller gets no result back.
  if (q || q.fault == QueueFault::NoNumber) return;
  rt::message_service()->show({.title = "Verwerking WooCommerce",
                               .text = "Fout: " + q.detail,
                               .icon = rt::MessageIcon::Stop,
                               .buttons = rt::MessageButtons::Ok});
}

// Derives AUTH from the stored pair, so it has to run again after KEY or SECRET changes. The two
// are stripped and joined with a colon before encoding, the form HTTP Basic authentication uses;
// if either is empty, AUTH is cleared.
void WCCREATEAUTH() {
  const std::string key = rt::stripped(WC::KEY.get()), secret = rt::stripped(WC::SECRET.get());
  // Without a key pair nothing is sent: the sender says that the key is not set.
  WC::AUTH = key.empty() || secret.empty() ? std::string() : rt::base64(key + ":" + secret);
}

void WCSYNC() {}

}  // namespace ovbase::connectors
