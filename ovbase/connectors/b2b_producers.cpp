/*
 * Turns database records into portal messages and puts them on the outgoing queue. B2BUPDATETABEL
 * sets up a Call, picks a branch by table code and lets it write items through the Call, whose
 * store then finishes the envelope and queues it. A single record is taken from the thread's
 * global buffers, so the caller must have it loaded; a bulk call walks the table through those
 * same buffers and may store several messages on the way. Failures are collected in the Call and
 * shown once at the end. B2BUPDATERELATIE and B2BUPDATEARTIKEL chain such calls for a record and
 * its dependants, in an order that depends on the action.
 */
#include "ovbase/connectors/b2b_producers.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/connectors/account_password.h"
#include "ovbase/connectors/b2b_envelope.h"
#include "ovbase/connectors/b2b_files.h"
#include "ovbase/connectors/queue.h"
#include "ovbase/connectors/web_producers.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "runtime/core/base64.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"

namespace ovbase::connectors {

namespace {

using rt::data::Status;

// A bulk message is closed before it could outgrow what the portal takes: the largest item (an
// article with both memos) stays far below this margin.
constexpr std::size_t bulk_margin = 256 * 1024;

std::string number(std::int64_t v) { return std::to_string(v); }
std::string decimal(const rt::Decimal& v) { return v.to_string(); }
// The formatted date can carry leading blanks, which are taken off so that the element holds just
// the date.
std::string date(std::int64_t d) {
  const std::string shown = rt::format_date("d12b", static_cast<rt::DateNum>(d));
  return std::string(rt::ltrim(shown));
}
std::string picture(std::string_view p, const rt::Decimal& v) { return rt::format_point(p, v); }
// A whole number kept as a real (EAN, statistics and HS codes).
std::string whole(double v) {
  // Rounding an infinity or a NaN to an integer has no defined result, so those go out as "0".
  if (!std::isfinite(v)) return "0";
  return std::to_string(std::llround(v));
}
std::string text(const rt::FieldBase& f) { return std::string(f.get_text()); }
std::string memo(const rt::FieldBase& f, int most) { return rt::fit_string(f.get_text(), most); }
std::string yes_no(std::int64_t v) { return v != 0 ? "Yes" : "No"; }
std::string trimmed(std::string_view s) { return std::string(rt::rtrim(s)); }
// A line number as people write it: "3", "3.5".
std::string line_number(const rt::Decimal& v) {
  // Zeros are stripped only behind a decimal point: "3.50" becomes "3.5" and "3.00" becomes "3",
  // while "10" has no point and keeps its zero.
  std::string s = v.to_string();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// ------------------------------------------------------------------------------------------
// One call of B2BUPDATETABEL: its arguments, its filters and the message being built.

struct Failures {
  // The text of the first failure. Later ones only raise the count, so a walk that fails on many
  // messages still gives one reason to show.
  std::string first;
  int count = 0;
  void add(std::string text) {
    if (count++ == 0) first = std::move(text);
  }
};

// Holds the state of one request from its arguments to the last stored message. It can't be
// copied, because it keeps tables open and closes them in its destructor; a copy would close them
// twice.
class Call {
public:
  std::string code;
  // As the branches use it: 1 adds, 2 updates and 3 deletes. The number also goes into the
  // envelope of each message.
  int action = 0;
  // The key is kept as given for CONFIG, where it names a setting, and in capitals without
  // trailing blanks for the comparisons with "ALL", "RR-ART", "RR-REL" and "NPW".
  std::string key, key_upper, value;
  std::uint8_t warehouse = 0;
  // True when the table is walked. The old keys kept by the forms are then left out, and split may
  // divide the items over several messages.
  bool bulk = false;
  // Set for "RR-ART" and "RR-REL". A filter narrows the walk to one article or customer and also
  // makes the matching portal check pass without a lookup.
  std::optional<std::string> article_filter;
  std::optional<std::int32_t> relation_filter;
  // Set by the branches for persons and for one configuration item; store decides from it what
  // goes into the password field of the queue row.
  std::string password;
  std::string description;
  Failures failures;
  int messages = 0;  // the messages with content this call tried to store

  Call() = default;
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // Only tables that really opened are closed. A borrowed manager gets its close here as well, to
  // match the try_open done in fetch.
  ~Call() {
    for (Lookup& l : lookups_)
      if (l.opened) l.manager->close();
    if (along_ && along_->opened) along_->file.close();
    if (queue_ && queue_->opened) queue_->file.close();
  }

  // The record of `buffer` whose key equals what the caller put there, into the buffer. The
  // table is opened once for the call: a walk asks it again and again.
  bool fetch(rt::Record& buffer, const rt::Key& key) {
    // Lookups are told apart by the address of the buffer, not by table name, since the result has
    // to land in exactly that buffer.
    Lookup* found = nullptr;
    for (Lookup& l : lookups_)
      if (&l.manager->buffer() == &buffer) found = &l;
    if (found == nullptr) {
      Lookup l;
      l.manager = rt::find_file_manager(buffer.def().label());
      // The thread's own manager is used only when it works on this very buffer. Otherwise a
      // private one is made, which the Lookup owns.
      if (l.manager == nullptr || &l.manager->buffer() != &buffer) {
        l.own = std::make_unique<rt::FileManager>(buffer);
        l.manager = l.own.get();
      }
      // A failed open is remembered too: the entry stays in the list with opened false, and later
      // fetches on this buffer return false without trying the table again.
      l.opened = l.manager->try_open() == Status::Ok;
      lookups_.push_back(std::move(l));
      // The pointer is taken after the push, because growing the vector moves its elements. The
      // managers themselves stay where they are, as own holds them on the heap.
      found = &lookups_.back();
    }
    return found->opened && found->manager->try_fetch(key) == Status::Ok;
  }

  // Starts a message: the envelope up to `Action`, and the list element when one is named.
  bool start(std::string list = {}) {
    // The list name is kept so that split can begin the next message with the same element. The
    // argument is passed by value, which makes start(list_) work on a copy while list_ is being
    // replaced.
    list_ = std::move(list);
    has_content_ = false;
    items_ = 0;
    size_ = 0;
    envelope_ = std::make_unique<PortalEnvelope>();
    if (!envelope_->start_message(code, action) || (!list_.empty() && !envelope_->open(list_))) {
      // Without an envelope the writing methods do nothing and store returns false, so a branch or
      // walk can go on without testing for this after each step.
      envelope_.reset();
      failures.add("Er kan geen bericht worden aangemaakt");
      return false;
    }
    return true;
  }
  bool started() const { return envelope_ != nullptr; }
  // What was written counts as the message's content (an element that is no item).
  void content() { has_content_ = true; }
  // In bulk, whether each warehouse is published, as read once in the call.
  std::vector<std::pair<std::uint8_t, bool>> warehouses;
  // A walk in article order (prices, stock, texts, category links): the articles are read
  // alongside it in the same order, each once, rather than fetched one by one.
  bool article_order = false;

  // The article of that code into the ARTIKEL buffer from the articles read alongside; false
  // when they do not have it (the caller fetches it).
  bool article_alongside(std::string_view code) {
    // Works as a merge of two sorted lists. With the articles at "A10" and the walk asking for
    // "A12", it reads on until it meets "A12" or passes it. A second row for "A12" reads nothing,
    // and a code that was skipped or lies behind gives false. The walk must therefore ask for its
    // codes in ascending order.
    if (!article_order) return false;
    if (!along_) {
      // The articles are read into a buffer of their own, so that reading ahead does not disturb
      // ART, which receives a copy only on a match.
      along_ = std::make_unique<Alongside>();
      along_->valid = along_->file.try_open() == Status::Ok;
      along_->opened = along_->valid;
      if (along_->valid) {
        along_->file.set(&along_->buffer.CodeKey);
        along_->file.set_read_ahead(rt::FileManager::max_read_ahead);
        // Reads the first article, so that the comparison below has a record to look at. At the
        // end of the table valid turns false and stays so, and each later request falls back to
        // the caller's fetch.
        along_->valid = along_->file.try_next() == Status::Ok;
      }
    }
    // In the key's own order: an article the walk passed is not read again.
    while (along_->valid && rt::collate_nocase(along_->buffer.CODE.get_text(), code) < 0)
      along_->valid = along_->file.try_next() == Status::Ok;
    if (!along_->valid || rt::collate_nocase(along_->buffer.CODE.get_text(), code) != 0) return false;
    ART.copy_from(along_->buffer);
    return true;
  }

  bool v(std::string_view name, std::string_view t) {
    // An estimate of the space the element takes: twice the name plus 5 for the opening and
    // closing tag, the text, and a quarter more for characters that need escaping. "Id" with 8
    // characters counts as 4 + 5 + 8 + 2 = 19. It only steers split; store measures the finished
    // message.
    size_ += 2 * name.size() + 5 + t.size() + t.size() / 4;
    return envelope_ && envelope_->value(name, t);
  }
  bool open(std::string_view name) { return envelope_ && envelope_->open(name); }
  bool close() { return envelope_ && envelope_->close(); }

  // An item: its element around what `fill` writes.
  void item(std::string_view name, const std::function<void()>& fill) {
    // The callback runs at once, between the opening and the closing of the element, so it may
    // safely refer to local variables of the branch. Without an envelope it is not run at all.
    if (!envelope_) return;
    open(name);
    fill();
    close();
    has_content_ = true;
    ++items_;
  }

  // In bulk: the message so far is stored and the next begun once it holds `most` items (0: no
  // count of its own) or could outgrow the limit.
  void split(int most) {
    // Called after a complete item, so a message is not broken off in the middle of one. With a
    // limit of 100, a walk over 250 items gives messages of 100, 100 and 50. When the walk ends
    // right after a split, the fresh message has no content and the final store drops it.
    if (!bulk || !envelope_) return;
    if ((most > 0 && items_ >= most) || size_ + bulk_margin >= portal_message_limit) {
      store();
      start(list_);
    }
  }

  // Stores the message (nothing when no item went in); true when a row was inserted.
  bool store();

private:
  // Here manager is the pointer to use. It points either to own or to a manager that belongs to
  // the thread, in which case own stays empty.
  struct Lookup {
    rt::FileManager* manager = nullptr;
    std::unique_ptr<rt::FileManager> own;
    bool opened = false;
  };
  std::vector<Lookup> lookups_;
  // The buffer must be declared before the file, since members are initialised in that order and
  // the file is built on the buffer. The same holds for Queue below.
  struct Alongside {
    ARTIKEL buffer;
    rt::FileManager file{buffer};
    bool valid = false, opened = false;
  };
  std::unique_ptr<Alongside> along_;
  struct Queue {
    B2BSYNCOUT row;
    rt::FileManager file{row};
    bool opened = false;
  };
  std::unique_ptr<Queue> queue_;
  // Present only between start and store; its absence is how the other methods know that no
  // message is being built.
  std::unique_ptr<PortalEnvelope> envelope_;
  std::string list_;
  // Kept apart from the number of items, because a message can have content without an item, as
  // the one for a file does.
  bool has_content_ = false;
  int items_ = 0;
  std::size_t size_ = 0;
};

// Finishes the message, tests it and puts it on the queue. Each way it can fail, other than having
// no message or no content, adds to failures, so the caller needs the result only to know whether
// a row was made.
bool Call::store() {
  if (!envelope_) return false;
  // Taken out of the member first, so that the Call holds no message any more whichever way this
  // method returns.
  std::unique_ptr<PortalEnvelope> done = std::move(envelope_);
  const std::optional<std::string> text = done->finish();
  // A branch may start a message and then find its only record unfit for the portal. That is no
  // failure, so nothing is counted or reported.
  if (!has_content_) return false;
  // Counted before the tests that follow, so that a message which fails them is part of the total
  // that show_failures names.
  ++messages;
  if (!text) {
    failures.add("Er kan geen bericht worden aangemaakt");
    return false;
  }
  // The real size is what counts here. The size kept during writing is an estimate, and a message
  // for a single record is not split at all.
  if (text->size() > portal_message_limit) {
    failures.add("Het bericht is te groot voor de portal");
    return false;
  }
  const bool version22 = B2B::VERSIE22ACTIEF.load() != 0;
  std::string stored_password;
  std::int32_t contact = 0;
  // The "*" goes onto the row in either version and without a contact. A real password is stored,
  // together with the number of the contact in PER, only while VERSIE22ACTIEF is off; otherwise
  // both fields stay empty.
  if (password == "*") {
    stored_password = "*";
  } else if (!rt::rtrim(password).empty() && !version22) {
    stored_password = password;
    contact = PER.NUMMER;
  }
  // A buffer of its own: the thread's may hold the row a console shows. Opened once for the
  // call (a walk stores many messages) and closed at its end.
  if (!queue_) {
    queue_ = std::make_unique<Queue>();
    queue_->opened = queue_->file.try_open() == Status::Ok;
  }
  rt::FileManager& queue = queue_->file;
  const Queued q = queue_message(queue, {.description = rt::fit_string(description, 40),
                                         .message = *text,
                                         .contact = contact,
                                         .password = stored_password});
  // A message that was queued converts to true. Of the faults, NoNumber means that there is no row
  // number to mention, so only the other text ends with an ID.
  if (q) return true;
  if (q.fault == QueueFault::NoNumber)
    failures.add("Er kan geen wachtrijbericht worden aangemaakt. Fout: " + trimmed(q.detail));
  else
    failures.add("Bericht kan niet in wachtrij worden geplaatst. Fout: " + trimmed(q.detail) + " (ID: " +
                 std::to_string(q.number) + ")");
  return false;
}

// ------------------------------------------------------------------------------------------
// The portal checks. The fetches load the thread's buffers.

bool article_check(Call& c, std::string_view article) {
  // With a filter the caller asked for this one article itself, so its rows pass. ART is not
  // touched either, which B2BUPDATEARTIKEL relies on when it asks for one dependant table after
  // another.
  if (c.article_filter) return true;
  // The cheapest source comes first: the article already in ART, then the one read alongside, and
  // a fetch by code only when neither has it. An article that can't be found fails the check, and
  // its row is left out.
  if (rt::rtrim(ART.CODE.get_text()) != rt::rtrim(article) && !c.article_alongside(article)) {
    ART.clear();
    ART.CODE = std::string(article);
    if (!c.fetch(ART, ART.CodeKey)) return false;
  }
  // Tests ONLINEVORIG, whereas the walk in branch_articles selects on ONLINE.
  return ART.ONLINEVORIG != 0;
}

bool customer_check(Call& c, std::int32_t relation) {
  if (c.relation_filter) return true;
  // Consecutive rows of the same customer find the record still in the buffer and need no fetch.
  if (REL.NUMMER != relation) {
    REL.clear();
    REL.NUMMER = relation;
    if (!c.fetch(REL, REL.NummerKey)) return false;
  }
  return REL.ONLINEVORIG != 0;
}

bool warehouse_check(Call& c, std::uint8_t warehouse) {
  // In a bulk delete rows of any warehouse pass, so no lookup is needed.
  if (c.bulk && c.action == 3) return true;
  // A walk over the stock asks the same few warehouses again and again.
  if (c.bulk)
    for (const auto& [number, published] : c.warehouses)
      if (number == warehouse) return published;
  // The answer is remembered in bulk only, and also when the warehouse does not exist, which
  // counts as not published.
  MAG.clear();
  MAG.NUMMER = warehouse;
  const bool published = c.fetch(MAG, MAG.NummerKey) && MAG.ONLINE != 0;
  if (c.bulk) c.warehouses.emplace_back(warehouse, published);
  return published;
}

// ------------------------------------------------------------------------------------------
// Walks: the table read once in the order of `key`, each row in the thread's buffer; from the
// values `from` puts in the buffer (none: the first row), until `same` says the row belongs to
// another article or customer.

template <class T>
void walk(T& buffer, const rt::Key* key, const std::function<void()>& from, const std::function<bool()>& same,
          const std::function<void()>& each) {
  // A manager of its own on the thread's buffer: each row replaces the record that was there, so
  // values a caller still needs must be copied before the walk. A table that can't be opened is
  // passed over without a failure.
  rt::FileManager file(buffer);
  if (file.try_open() != Status::Ok) return;
  // Cleared before the start values go in, so that the remaining key fields are blank or zero and
  // the walk begins at the first row of the article or customer.
  buffer.clear();
  if (from && key != nullptr) {
    from();
    file.set_from(*key);
  } else {
    file.set(key);
  }
  file.set_read_ahead(rt::FileManager::max_read_ahead);
  while (file.try_next() == Status::Ok) {
    // Stops at the first row of another article or customer instead of skipping it. This is right
    // only when the key begins with the field that same compares, as the rows then lie together.
    if (same && !same()) break;
    each();
  }
  file.close();
}

// ------------------------------------------------------------------------------------------
// The items

void article_item(Call& c) {
  // The record comes from ART, so it has to be loaded before the call. The settings NOOEM and
  // NOEAN leave their element out altogether rather than sending it empty.
  c.item("Article", [&] {
    c.v("Id", text(ART.CODE));
    c.v("Keyword", text(ART.ZOEKCODE));
    if (B2B::NOOEM.load() == 0) c.v("OEM", text(ART.OEM));
    // The EAN is kept as a real, so it is rounded to a whole number before the picture is applied.
    if (B2B::NOEAN.load() == 0) c.v("EAN", picture("n_14b", rt::Decimal(static_cast<long long>(std::llround(ART.EAN.get_real())))));
    c.v("GroupId", number(ART.GROEP));
    c.v("BrandId", number(ART.MERK));
    c.v("Description", text(ART.OMSCHRIJVING));
    if (ART.OMSCHRIJVINGUITGEBREIDWEB != 0) c.v("DescriptionExtended", memo(ART.OMSCHRIJVINGUITGEBREID, 1000));
    c.v("ProductInfo", memo(ART.PRODUCTINFORMATIE, 4000));
    c.v("Unit", text(ART.EENHEID));
    c.v("PackingUnit", number(ART.EENHEIDVERPAKKING));
    c.v("PriceUnit", decimal(ART.EENHEIDPRIJS.value()));
    c.v("PriceUnitCalc", number(ART.EENHEIDPRIJSVERMENIGVULDIGING));
    c.v("PriceOnRequest", number(ART.WEBPOA));
    // Element names are part of the message and go out exactly as spelled here. Changing the
    // spelling of one changes what the portal receives.
    c.v("Waranty", number(ART.GARANTIE));
    c.v("Volume", decimal(ART.VOLUME.value()));
    c.v("Weigt", decimal(ART.GEWICHT.value()));
    c.v("StatCode", whole(ART.STATISTIEKCODE.get_real()));
    c.v("HScode", whole(ART.HSCODE.get_real()));
    c.v("FollowUpArticle", text(ART.VERVOLGARTIKEL));
    c.v("FollowUpQuantity", number(ART.VERVOLGAANTAL));
    c.v("StockArticle", number(ART.VOORRAAD));
    c.v("TopArticle", number(ART.WEBTOP));
    // File names go through web_file_name here, and branch_file does the same with the path of the
    // file for its ImageName.
    c.v("Image1", web_file_name(ART.AFBEELDING1.get_text()));
    c.v("Image2", web_file_name(ART.AFBEELDING2.get_text()));
    c.v("Image3", web_file_name(ART.AFBEELDING3.get_text()));
    c.v("DataSheet", web_file_name(ART.DATASHEET.get_text()));
  });
}

void address_item(Call& c) {
  c.item("Address", [&] {
    c.v("CustomerId", number(AFL.RELATIE));
    c.v("IndexNumber", number(AFL.NUMMER));
    c.v("Name", text(AFL.NAAM));
    c.v("NameExtended", text(AFL.NAAMEXTRA));
    c.v("Street", text(AFL.ADRES));
    c.v("Number", number(AFL.HUISNUMMER));
    c.v("Suffix", text(AFL.TOEVOEGING));
    c.v("Zip", text(AFL.POSTCODE));
    c.v("City", text(AFL.PLAATS));
    c.v("CountryId", text(AFL.LAND));
    // The old key is sent as a pair as soon as either half differs. With 120 and 1 kept and the
    // record now at 120 and 2, both old elements go out, as 120 and 1. A kept customer number of 0
    // means that no old key was kept.
    if (!c.bulk && B2B::SAVEADRESRELATIE != 0 &&
        (B2B::SAVEADRESRELATIE != AFL.RELATIE || B2B::SAVEADRESNUMMER != AFL.NUMMER)) {
      c.v("CustomerIdOld", number(B2B::SAVEADRESRELATIE));
      c.v("IndexNumberOld", number(B2B::SAVEADRESNUMMER));
    }
  });
}

template <class T>
void category_item(Call& c, const T& r) {
  // Serves four record types, CAT and SC1 to SC3, which is possible because they use the same
  // field names.
  c.item("Category", [&] {
    c.v("Id", number(r.NUMMER));
    c.v("Link", number(r.LINK));
    c.v("Description", text(r.OMSCHRIJVING));
    c.v("DescriptionExtended", memo(r.OMSCHRIJVINGUITGEBREID, 400));
    c.v("SortOrder", number(r.SORTERING));
    c.v("Level", number(r.NIVEAU));
  });
}

// The old one of a numeric key, when the form kept one and it is not the record's.
void id_old(Call& c, std::int64_t saved, std::int64_t now) {
  // A kept 7 with the record now at 9 sends 7 as the old id. A kept 0 means there was none, and in
  // bulk the kept value says nothing about the rows of the walk.
  if (!c.bulk && saved != 0 && saved != now) c.v("IdOld", number(saved));
}
void id_old(Call& c, const std::string& saved, std::string_view now) {
  // The same rule for text keys, where blank takes the place of 0. Trailing blanks don't count, so
  // "EUR" and "EUR  " are equal.
  if (!c.bulk && !rt::rtrim(saved).empty() && rt::rtrim(saved) != rt::rtrim(now)) c.v("IdOld", trimmed(saved));
}

bool agreement_key_kept() {
  // The key has four parts, and an agreement may leave some of them empty. One filled part is
  // enough to show that the form kept a key.
  const PriceAgreementKey& k = B2B::SAVEPRIJSAFRPAAKKEY;
  return k.SAVERELATIE != 0 || k.SAVEGROEP != 0 || !rt::rtrim(k.SAVEARTIKEL).empty() || !rt::rtrim(k.SAVEVALUTA).empty();
}

void condition_item(Call& c) {
  c.item("Condition", [&] {
    c.v("ArticleId", text(PRA.ARTIKEL));
    c.v("CurrencyId", text(PRA.VALUTA));
    c.v("CustomerId", number(PRA.RELATIE));
    c.v("GroupId", number(PRA.GROEP));
    c.v("Price", decimal(PRA.PRIJS.value()));
    c.v("Discount", decimal(PRA.KORTING.value()));
    c.v("GraduationLevel", number(PRA.STAFFEL));
    c.v("Graduation", text(PRA.STAFFELS));
    // The second to fourth price steps lie in separate fields and are lined up here, so that index
    // 0 writes the elements ending in 2 and index 2 those ending in 4.
    const rt::FieldBase* steps[3] = {&PRA.STAFFEL2, &PRA.STAFFEL3, &PRA.STAFFEL4};
    const rt::Decimal prices[3] = {PRA.PRIJS2.value(), PRA.PRIJS3.value(), PRA.PRIJS4.value()};
    const rt::Decimal discounts[3] = {PRA.KORTING2.value(), PRA.KORTING3.value(), PRA.KORTING4.value()};
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 2);
      c.v("GraduationQuantity" + n, number(steps[i]->get_int()));
      c.v("GraduationPrice" + n, decimal(prices[i]));
      c.v("GraduationDiscount" + n, decimal(discounts[i]));
    }
    const PriceAgreementKey& k = B2B::SAVEPRIJSAFRPAAKKEY;
    // When one part of the key changed, all four old parts are sent, as only together do they
    // identify the agreement that was replaced.
    if (!c.bulk && agreement_key_kept() &&
        (k.SAVERELATIE != PRA.RELATIE || k.SAVEGROEP != PRA.GROEP ||
         rt::rtrim(k.SAVEARTIKEL) != rt::rtrim(PRA.ARTIKEL.get_text()) ||
         rt::rtrim(k.SAVEVALUTA) != rt::rtrim(PRA.VALUTA.get_text()))) {
      c.v("ArticleIdOld", trimmed(k.SAVEARTIKEL));
      c.v("CurrencyIdOld", trimmed(k.SAVEVALUTA));
      c.v("CustomerIdOld", number(k.SAVERELATIE));
      c.v("GroupIdold", number(k.SAVEGROEP));
    }
  });
}

void price_item(Call& c) {
  c.item("Item", [&] {
    c.v("ArticleId", text(PRV.ARTIKEL));
    c.v("CurrencyId", text(PRV.VALUTA));
    c.v("Price", decimal(PRV.PRIJS.value()));
    c.v("Discount", decimal(PRV.KORTING.value()));
    c.v("RetailPrice", decimal(PRV.ADVIESPRIJS.value()));
    c.v("PromotionalPrice", decimal(PRV.ACTIEPRIJS.value()));
    c.v("PromotionalStartDate", date(PRV.ACTIEDATUMIN));
    c.v("PromotionalEndDate", date(PRV.ACTIEDATUMUIT));
    c.v("Graduation", text(PRV.STAFFELS));
    // The same layout of steps as in condition_item, taken from the price record: the number in
    // each element name is the index plus 2.
    const rt::FieldBase* steps[3] = {&PRV.STAFFEL2, &PRV.STAFFEL3, &PRV.STAFFEL4};
    const rt::Decimal prices[3] = {PRV.PRIJS2.value(), PRV.PRIJS3.value(), PRV.PRIJS4.value()};
    const rt::Decimal discounts[3] = {PRV.KORTING2.value(), PRV.KORTING3.value(), PRV.KORTING4.value()};
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 2);
      c.v("GraduationQuantity" + n, number(steps[i]->get_int()));
      c.v("GraduationPrice" + n, decimal(prices[i]));
      c.v("GraduationDiscount" + n, decimal(discounts[i]));
    }
  });
}

void detail_item(Call& c) {
  c.item("Detail", [&] {
    // The portal's order number comes from VKO and the rest from REG, so the order of the line
    // must be loaded as well. portal_order_of_line has done that before the branch runs.
    c.v("Id", number(VKO.ONLINE));
    c.v("OrderNumber", number(REG.VERKOOPORDER));
    c.v("LineNumber", decimal(REG.VERKOOPORDERREGEL.value()));
    c.v("ArticleId", text(REG.ARTIKEL));
    c.v("Description", text(REG.OMSCHRIJVING));
    c.v("DescritionExtended", memo(REG.OMSCHRIJVINGUITGEBREID, 1000));
    c.v("Unit", text(REG.EENHEID));
    c.v("UnitPrice", decimal(REG.EENHEIDPRIJS.value()));
    c.v("UnitPriceMethod", number(REG.EENHEIDPRIJSVERMENIGVULDIGING));
    c.v("QuantityOrdered", decimal(REG.BESTELD.value()));
    c.v("QuantityDelivery", decimal(REG.GELEVERD.value()));
    c.v("QuantityBackorder", decimal(REG.BACKORDER.value()));
    c.v("QuantityDeliveredBefore", decimal(REG.REEDSGELEVERD.value()));
    c.v("Graduation", number(REG.STAFFEL));
    c.v("Price", decimal(REG.PRIJS.value()));
    c.v("Discount", decimal(REG.KORTING.value()));
    c.v("Amount", decimal(REG.BEDRAG.value()));
    c.v("Hide", number(REG.VERBERGEN));
    c.v("PackingListNumber", number(REG.VERKOOPPAKBON));
    const rt::Decimal saved = B2B::SAVEREGELNUMMER;
    // A kept line number of zero means there was none. The old number is written through a
    // picture, whose leading blanks are removed, while the current one is written as a plain
    // decimal.
    if (!c.bulk && !saved.is_zero() && saved != REG.VERKOOPORDERREGEL.value())
    {
      const std::string shown = picture("n_7.2", saved);
      c.v("LineNumberOld", std::string(rt::ltrim(shown)));
    }
  });
}

void customer_item(Call& c) {
  c.item("Customer", [&] {
    c.v("Id", number(REL.NUMMER));
    c.v("GroupId", number(REL.GROEP));
    c.v("Name", text(REL.NAAM));
    c.v("NameExtended", text(REL.NAAMEXTRA));
    c.v("Street", text(REL.ADRES));
    c.v("Number", number(REL.HUISNUMMER));
    c.v("Suffix", text(REL.TOEVOEGING));
    c.v("Zip", text(REL.POSTCODE));
    c.v("City", text(REL.PLAATS));
    c.v("PostalStreet", text(REL.ADRES2));
    c.v("PostalNumber", number(REL.HUISNUMMER2));
    c.v("PostalSuffix", text(REL.TOEVOEGING2));
    c.v("PostalZip", text(REL.POSTCODE2));
    c.v("PostalCity", text(REL.PLAATS2));
    c.v("CountryId", text(REL.LAND));
    // An empty language falls back to "NL". Currency, payment term and shipping method fall back
    // in the same way to the settings of the administration, with 0 meaning that the customer has
    // no choice of its own.
    c.v("LanguageId", REL.TAAL.get_text().empty() ? "NL" : text(REL.TAAL));
    c.v("CurrencyId", REL.VALUTA.get_text().empty() ? rt::rtrimmed(GLO::ADMINVALUTA.get()) : text(REL.VALUTA));
    c.v("PaymentTermId", number(REL.BETALINGSCONDITIE != 0 ? REL.BETALINGSCONDITIE.value() : GLO::BETALINGSCONDITIE.load()));
    c.v("ShippingMethodId", number(REL.VERZENDWIJZE != 0 ? REL.VERZENDWIJZE.value() : GLO::VERZENDWIJZE.load()));
    c.v("NoShippingcost", number(REL.GEENVERZENDKOSTEN));
    c.v("DefaultDeliveryAddressId", number(REL.AFLEVERADRES));
    c.v("DeliveryStop", number(REL.LEVERINGSSTOP));
    c.v("Graduation", number(REL.STAFFEL));
    c.v("Discount", decimal(REL.KORTING.value()));
    c.v("DiscountOrder", number(REL.KORTINGORDERFACTUUR));
  });
}

void person_item(Call& c) {
  c.item("Person", [&] {
    c.v("Id", number(PER.NUMMER));
    c.v("CustomerId", number(PER.RELATIE));
    c.v("Lastname", text(PER.NAAM));
    c.v("Firstname", text(PER.VOORNAAM));
    c.v("Initials", text(PER.VOORLETTERS));
    c.v("Middles", text(PER.TUSSENVOEGSEL));
    c.v("Gender", text(PER.GESLACHT));
    c.v("Hold", yes_no(PER.ONLINEHOLD));
    c.v("PriceInfo", yes_no(PER.ONLINEPRIJS));
    c.v("Email", text(PER.EMAILLOGIN));
    // The element is present only when branch_persons set a password or a sign-in word, so an
    // update and a bulk walk leave it out.
    if (!rt::rtrim(c.password).empty()) c.v("Password", c.password);
  });
}

// The contact's name as the console lists it: initials, the infix when there is one, surname.
std::string person_name() {
  std::string name = trimmed(PER.VOORLETTERS.get_text()) + " ";
  // The infix brings its own blank: "J.", "van" and "Dam" give "J. van Dam", and without an infix
  // the result is "J. Dam" with a single blank.
  if (!rt::rtrim(PER.TUSSENVOEGSEL.get_text()).empty()) name += trimmed(PER.TUSSENVOEGSEL.get_text()) + " ";
  name += trimmed(PER.NAAM.get_text());
  return rt::fit_string(name, 40);
}

// ------------------------------------------------------------------------------------------
// The branches: the list element, the items and the description of each table code.

void branch_articles(Call& c) {
  // The pattern that most branches follow: start the message, write the record in the buffer and
  // return, or walk the table in bulk. The last message is left open on purpose, as B2BUPDATETABEL
  // stores it.
  if (!c.start("Articles")) return;
  if (!c.bulk) {
    c.description = "Artikel " + text(ART.CODE);
    article_item(c);
    return;
  }
  c.description = "Artikelen";
  walk(ART, &ART.CodeKey, {}, {}, [&] {
    // The ONLINE test applies to the walk only; a single article goes out as it is in the buffer.
    if (ART.ONLINE == 0) return;
    article_item(c);
    c.split(portal_articles_per_message);
  });
}

void branch_article_categories(Call& c) {
  if (!c.start("ArticleCategory")) return;
  const auto link = [&] {
    // Returning from here skips only this row; a walk goes on with the next one. For a single
    // record it leaves the message without content, and store then drops it.
    if (!article_check(c, ACG.ARTIKEL.get_text())) return;
    c.item("Link", [&] {
      c.v("ArticleId", text(ACG.ARTIKEL));
      c.v("CategoryId", number(ACG.CATEGORIE));
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Koppeling artikel " + text(ACG.ARTIKEL);
    link();
    return;
  }
  c.description = "Koppeling artikelen/categorieën";
  if (c.article_filter) {
    // The start value is set inside the walk, after the buffer has been cleared. The comparison
    // ignores trailing blanks, so a trimmed filter still matches the stored code.
    const std::string filter = *c.article_filter;
    walk(ACG, &ACG.ArtikelKey, [&] { ACG.ARTIKEL = filter; },
         [&] { return rt::rtrim(ACG.ARTIKEL.get_text()) == rt::rtrim(filter); }, link);
  } else {
    // Only the full walk turns this on, as its key runs through the articles in ascending order. A
    // filtered walk has no use for it, because article_check then passes without reading ART.
    c.article_order = true;
    walk(ACG, &ACG.ArtikelKey, {}, {}, link);
  }
}

void branch_addresses(Call& c) {
  if (!c.start("Delivery")) return;
  if (!c.bulk) {
    c.description = "Afleveradres klant " + number(AFL.RELATIE);
    // An address of a customer that is not on the portal writes nothing, and the message that was
    // started is dropped.
    if (customer_check(c, AFL.RELATIE)) address_item(c);
    return;
  }
  c.description = "Afleveradressen";
  const auto each = [&] {
    if (c.relation_filter && AFL.RELATIE != *c.relation_filter) return;
    if (!customer_check(c, AFL.RELATIE)) return;
    address_item(c);
    c.split(0);
  };
  if (c.relation_filter) {
    // The addresses of one customer lie together in the key: read from the first of them.
    const std::int32_t filter = *c.relation_filter;
    walk(AFL, &AFL.RelatieKey, [&] { AFL.RELATIE = filter; }, [&] { return AFL.RELATIE == filter; }, each);
  } else {
    walk(AFL, &AFL.RelatieKey, {}, {}, each);
  }
}

void branch_file(Call& c) {
  const std::string path = trimmed(BBS.BESTAND.get_text());
  std::error_code ec;
  // These tests come before the message is started, so a missing file leaves nothing to store and
  // reports no failure.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return;
  if (size > portal_file_limit()) {
    // The register refuses such a file too, but the file may have grown since. This failure is
    // shown without a count of messages, as none was built.
    c.failures.add(portal_file_too_large_text(path));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string content(static_cast<std::size_t>(size), '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // Fewer bytes than measured means that the file changed while it was being read; half a file is
  // not sent.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) return;
  if (!c.start("File")) return;
  c.description = "Bestand " + text(BBS.NAAM);
  const std::string name = web_file_name(path);
  const std::size_t dot = name.rfind('.');
  // The file's elements stand directly in `File`.
  c.v("ImageName", name);
  // The type is the part after the last dot, as "jpg" for "foto.jpg", and empty for a name without
  // a dot.
  c.v("ImageType", dot == std::string::npos ? std::string() : name.substr(dot + 1));
  c.v("ImageBinary", rt::base64(content));
  // No item was written, so the message has to be marked as filled; store would otherwise drop it.
  c.content();
}

void branch_payment_terms(Call& c) {
  if (!c.start("PaymentTerms")) return;
  const auto term = [&] {
    // Terms that are not for sales are skipped, both in the walk and when one is saved on its own.
    if (BTC.VERKOOP == 0) return;
    c.item("Term", [&] {
      c.v("Id", number(BTC.CODE));
      c.v("Description", text(BTC.OMSCHRIJVING));
      c.v("Type", text(BTC.BETAALWIJZE));
      id_old(c, B2B::SAVEBETALINGSCONDITIE, BTC.CODE);
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Betalingsconditie " + number(BTC.CODE);
    term();
    return;
  }
  c.description = "Betalingscondities";
  walk(BTC, &BTC.CodeKey, {}, {}, term);
}

void branch_vat(Call& c) {
  if (!c.start("VatSales")) return;
  const auto vat = [&] {
    // Only codes of kind "V" go to the portal. The test stands in the shared step, so it holds for
    // a single record as well.
    if (rt::rtrim(BTW.SOORT.get_text()) != "V") return;
    c.item("Vat", [&] {
      c.v("Id", number(BTW.CODE));
      c.v("Description", text(BTW.OMSCHRIJVING));
      c.v("Percentage", decimal(BTW.PERCENTAGE.value()));
      id_old(c, B2B::SAVEBTW, BTW.CODE);
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "BTW-code " + number(BTW.CODE);
    vat();
    return;
  }
  c.description = "BTW-codes";
  walk(BTW, &BTW.CodeKey, {}, {}, vat);
}

void branch_categories(Call& c) {
  if (!c.start("Categories")) return;
  if (!c.bulk) {
    // The code tells which buffer holds the category that was edited. SC1, SC2 and SC3 each have
    // their own, and the remaining code, CAT, uses the table's normal buffer.
    c.description = "Productcategorie";
    if (c.code == "SC1") category_item(c, SC1);
    else if (c.code == "SC2") category_item(c, SC2);
    else if (c.code == "SC3") category_item(c, SC3);
    else category_item(c, CAT);
    return;
  }
  c.description = "Productcategorieën";
  // One file holds every level.
  walk(CAT, &CAT.NummerKey, {}, {}, [&] {
    category_item(c, CAT);
    c.split(0);
  });
}

void branch_related(Call& c) {
  if (!c.start("RelatedProducts")) return;
  const auto link = [&] {
    c.item("Link", [&] {
      c.v("ParentId", text(GRA.GERELATEERD));
      c.v("ChildId", text(GRA.ARTIKEL));
      c.v("Ranking", number(GRA.VOLGORDE));
      // The key as it was, when the form changed it.
      const std::string& parent = B2B::SAVEGERELATEERDPARENT;
      const std::string& child = B2B::SAVEGERELATEERDCHILD;
      // The halves are compared together: when just the child changed, the old parent goes out as
      // well, although it equals the current one. A half that was kept blank is left out.
      const bool changed = rt::rtrim(parent) != rt::rtrim(GRA.GERELATEERD.get_text()) ||
                           rt::rtrim(child) != rt::rtrim(GRA.ARTIKEL.get_text());
      if (!c.bulk && changed) {
        if (!rt::rtrim(parent).empty()) c.v("ParentIdOld", trimmed(parent));
        if (!rt::rtrim(child).empty()) c.v("ChildIdOld", trimmed(child));
      }
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Gerelateerd " + trimmed(GRA.ARTIKEL.get_text()) + " - " + trimmed(GRA.GERELATEERD.get_text());
    link();
    return;
  }
  c.description = "Gerelateerde producten";
  if (c.article_filter) {
    // The filter selects the links that have the article as parent; links where it is the child
    // are not part of this walk.
    const std::string filter = *c.article_filter;
    walk(GRA, &GRA.GerelateerdKey, [&] { GRA.GERELATEERD = filter; },
         [&] { return rt::rtrim(GRA.GERELATEERD.get_text()) == rt::rtrim(filter); }, link);
  } else {
    walk(GRA, &GRA.GerelateerdKey, {}, {}, link);
  }
}

void branch_groups(Call& c) {
  if (!c.start("Groups")) return;
  const auto group = [&] {
    const std::string_view kind = rt::rtrim(GRP.SOORT.get_text());
    // Groups of these two kinds are left out, whether walked or saved on their own.
    if (kind == "C" || kind == "P") return;
    c.item("Group", [&] {
      c.v("Id", number(GRP.NUMMER));
      c.v("Name", text(GRP.NAAM));
      c.v("Type", text(GRP.SOORT));
      c.v("VatId", number(GRP.BTWCODE));
      c.v("Graduation", number(GRP.AFSPRAAKSTAFFEL));
      c.v("DiscountOrderline", decimal(GRP.AFSPRAAKKORTING.value()));
      c.v("DiscountOrder", decimal(GRP.AFSPRAAKFACTUURKORTING.value()));
      c.v("Image", web_file_name(GRP.AFBEELDING.get_text()));
      c.v("Datesheet", web_file_name(GRP.DATASHEET.get_text()));
      id_old(c, B2B::SAVEGROEP, GRP.NUMMER);
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Groep " + number(GRP.NUMMER);
    group();
    return;
  }
  c.description = "Groepen";
  walk(GRP, &GRP.NummerKey, {}, {}, group);
}

void branch_countries(Call& c) {
  if (!c.start("Countries")) return;
  const auto country = [&] {
    c.item("Country", [&] {
      c.v("Id", text(LND.CODE));
      c.v("Name", text(LND.NAAM));
      // The code is text, so this uses the id_old that compares strings and ignores trailing
      // blanks.
      id_old(c, B2B::SAVELAND, LND.CODE.get_text());
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Land " + text(LND.CODE);
    country();
    return;
  }
  c.description = "Landen";
  walk(LND, &LND.CodeKey, {}, {}, country);
}

void branch_brands(Call& c) {
  if (!c.start("Brands")) return;
  const auto brand = [&] {
    c.item("Brand", [&] {
      c.v("Id", number(MRK.NUMMER));
      c.v("Name", text(MRK.NAAM));
      c.v("Image", web_file_name(MRK.AFBEELDING.get_text()));
      id_old(c, B2B::SAVEMERK, MRK.NUMMER);
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Merk " + number(MRK.NUMMER);
    brand();
    return;
  }
  c.description = "Merken";
  walk(MRK, &MRK.NummerKey, {}, {}, brand);
}

void branch_persons(Call& c) {
  if (!c.start("Contacts")) return;
  if (!c.bulk) {
    // Adding and removing a contact each need a value in the password field. With VERSIE22ACTIEF
    // on these are the fixed words for signing in and out; otherwise adding generates a password,
    // which store also keeps on the queue row. An update leaves the field empty, and so no
    // password is sent.
    if (B2B::VERSIE22ACTIEF.load() != 0)
      c.password = c.action == 1 ? "SignIn" : c.action == 3 ? "SignOut" : "";
    else
      c.password = c.action == 1 ? GENEREERWACHTWOORD() : c.action == 3 ? "afmelden" : "";
    const std::string name = person_name();
    // The key "NPW" changes only the description in the queue; the message itself is built in the
    // same way as for other keys.
    if (c.key_upper == "NPW") c.description = "Nieuw wachtwoord voor " + name;
    else c.description = (c.action == 1 ? "Aanmelden " : c.action == 2 ? "Bijwerken " : "Afmelden ") + name;
    person_item(c);
    return;
  }
  c.description = "Contactpersonen";
  walk(PER, &PER.NummerKey, {}, {}, [&] {
    // Contacts that are not online or belong to no relation are skipped in the walk. Each one that
    // remains goes out without a password.
    if (PER.ONLINE == 0 || PER.RELATIE == 0) return;
    person_item(c);
    c.split(0);
  });
}

void branch_agreements(Call& c) {
  if (!c.start("PricelistConditional")) return;
  const auto condition = [&] {
    // An agreement can be made for an article, a customer, both or neither. Only the parts that
    // are filled in are checked, so one without an article does not fail for lack of it.
    if (!rt::rtrim(PRA.ARTIKEL.get_text()).empty() && !article_check(c, PRA.ARTIKEL.get_text())) return;
    if (PRA.RELATIE != 0 && !customer_check(c, PRA.RELATIE)) return;
    condition_item(c);
    c.split(portal_prices_per_message);
  };
  if (!c.bulk) {
    c.description = "Prijs-/kortingsafspraak";
    condition();
    return;
  }
  c.description = "Prijs-/kortingsafspraken";
  // Each filter has its own key, so that the wanted rows lie together. With the article filter the
  // article check passes at once, but the customer of each row is still checked.
  if (c.article_filter) {
    const std::string filter = *c.article_filter;
    walk(PRA, &PRA.ArtikelKey, [&] { PRA.ARTIKEL = filter; },
         [&] { return rt::rtrim(PRA.ARTIKEL.get_text()) == rt::rtrim(filter); }, condition);
  } else if (c.relation_filter) {
    const std::int32_t filter = *c.relation_filter;
    walk(PRA, &PRA.RelatieKey, [&] { PRA.RELATIE = filter; }, [&] { return PRA.RELATIE == filter; }, condition);
  } else {
    // Neither a key nor start values are given. Because this walk promises no article order,
    // article_order stays off and the articles are found through the buffer or a fetch.
    walk(PRA, nullptr, {}, {}, condition);
  }
}

void branch_prices(Call& c) {
  if (!c.start("Pricelist")) return;
  const auto price = [&] {
    if (!article_check(c, PRV.ARTIKEL.get_text())) return;
    price_item(c);
    // Prices have a limit of their own per message, besides the one on size that split applies to
    // all tables.
    c.split(portal_prices_per_message);
  };
  if (!c.bulk) {
    c.description = "Verkoopprijs " + text(PRV.ARTIKEL);
    price();
    return;
  }
  c.description = "Prijzen";
  if (c.article_filter) {
    const std::string filter = *c.article_filter;
    walk(PRV, &PRV.ArtikelKey, [&] { PRV.ARTIKEL = filter; },
         [&] { return rt::rtrim(PRV.ARTIKEL.get_text()) == rt::rtrim(filter); }, price);
  } else {
    // The price key runs by article, so the articles can be read alongside and several prices of
    // one article cost a single read.
    c.article_order = true;
    walk(PRV, &PRV.ArtikelKey, {}, {}, price);
  }
}

// The order of a line, into the VERKOOPORDER buffer; false when it did not come from the portal.
bool portal_order_of_line(Call& c) {
  if (REG.VERKOOPORDER == 0) return false;
  // The order is fetched only when VKO holds another one, so saving several lines of an order in a
  // row reads it once.
  if (VKO.NUMMER != REG.VERKOOPORDER) {
    const std::int32_t order = REG.VERKOOPORDER;
    VKO.clear();
    VKO.NUMMER = order;
    if (!c.fetch(VKO, VKO.NummerKey)) return false;
  }
  // A line whose order has no portal number is not sent. The same field is the Id in the message
  // for the line.
  return VKO.ONLINE != 0;
}

void branch_order_lines(Call& c) {
  if (!c.start("Order")) return;
  if (!c.bulk) {
    c.description = "Verkooporder " + number(REG.VERKOOPORDER) + " regel " + line_number(REG.VERKOOPORDERREGEL.value());
    detail_item(c);
    return;
  }
  // Taken from VKO, which the guard in B2BUPDATETABEL has just loaded, as the walk clears REG. VKO
  // keeps its record during the walk, and detail_item reads the portal number from it for each
  // line.
  const std::int32_t order = VKO.NUMMER;
  c.description = "Verkooporder " + number(order) + " (regels)";
  walk(REG, &REG.OrderKey, [&] { REG.VERKOOPORDER = order; }, [&] { return REG.VERKOOPORDER == order; }, [&] {
    detail_item(c);
    c.split(0);
  });
}

void branch_customers(Call& c) {
  if (!c.start("Customers")) return;
  if (!c.bulk) {
    c.description = "Klant " + number(REL.NUMMER);
    customer_item(c);
    return;
  }
  c.description = "Klanten";
  walk(REL, &REL.NummerKey, {}, {}, [&] {
    // The walk takes only relations of kind "D" that are online. A single customer is not tested
    // here.
    if (rt::rtrim(REL.SOORT.get_text()) != "D" || REL.ONLINE == 0) return;
    customer_item(c);
    c.split(0);
  });
}

void branch_article_texts(Call& c) {
  if (!c.start("Descriptions")) return;
  const auto description = [&] {
    if (!article_check(c, TLA.ARTIKEL.get_text())) return;
    c.item("Article", [&] {
      c.v("ArticleId", text(TLA.ARTIKEL));
      c.v("Language", text(TLA.TAAL));
      c.v("Keyword", text(TLA.ZOEKCODE));
      c.v("Description", text(TLA.OMSCHRIJVING));
      c.v("DescriptionExtended", memo(TLA.OMSCHRIJVINGUITGEBREID, 1000));
      c.v("ProductInfo", memo(TLA.PRODUCTINFORMATIE, 4000));
      c.v("Unit", text(TLA.EENHEID));
      c.v("DataSheet", web_file_name(TLA.DATASHEET.get_text()));
    });
    c.split(0);
  };
  if (!c.bulk) {
    // The description names the language before the article, so that the texts of one article can
    // be told apart in the queue.
    c.description = text(TLA.TAAL) + " omschrijving " + text(TLA.ARTIKEL);
    description();
    return;
  }
  c.description = "Artikel omschrijvingen";
  if (c.article_filter) {
    const std::string filter = *c.article_filter;
    walk(TLA, &TLA.ArtikelKey, [&] { TLA.ARTIKEL = filter; },
         [&] { return rt::rtrim(TLA.ARTIKEL.get_text()) == rt::rtrim(filter); }, description);
  } else {
    // The texts lie in article order, so that an article with several languages is looked up once.
    c.article_order = true;
    walk(TLA, &TLA.ArtikelKey, {}, {}, description);
  }
}

void branch_category_texts(Call& c) {
  if (!c.start("Descriptions")) return;
  const auto description = [&] {
    c.item("Category", [&] {
      c.v("CategoryId", number(TLC.CATEGORIE));
      c.v("Language", text(TLC.TAAL));
      c.v("Description", text(TLC.OMSCHRIJVING));
      c.v("DescriptionExtended", memo(TLC.OMSCHRIJVINGUITGEBREID, 400));
    });
    // There is no limit on the number of items here: 0 leaves the size as the only reason to begin
    // a new message.
    c.split(0);
  };
  if (!c.bulk) {
    c.description = text(TLC.TAAL) + " " + trimmed(TLC.OMSCHRIJVING.get_text());
    description();
    return;
  }
  c.description = "Categorie omschrijvingen";
  walk(TLC, &TLC.CategorieKey, {}, {}, description);
}

void branch_currencies(Call& c) {
  if (!c.start("Currencies")) return;
  const auto currency = [&] {
    c.item("Currency", [&] {
      c.v("Id", text(VAL.CODE));
      c.v("Name", text(VAL.NAAM));
      c.v("Sign", text(VAL.MUNT));
      id_old(c, B2B::SAVEVALUTA, VAL.CODE.get_text());
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Valuta " + text(VAL.CODE);
    currency();
    return;
  }
  c.description = "Valutasoorten";
  walk(VAL, &VAL.CodeKey, {}, {}, currency);
}

void branch_order(Call& c) {
  if (!c.start("Order")) return;
  // No walk is needed, because VKO is one of the codes in single_only: the order in the buffer is
  // sent whatever the key says.
  c.description = "Verkooporder " + number(VKO.NUMMER);
  c.item("Header", [&] {
    c.v("Id", number(VKO.ONLINE));
    c.v("OrderNumber", number(VKO.NUMMER));
    c.v("CustomerId", number(VKO.RELATIE));
    c.v("ContactId", number(VKO.PERSOON));
    c.v("CurrencyId", text(VKO.VALUTA));
    c.v("PaymentTermId", number(VKO.BETALINGSCONDITIE));
    c.v("OrderDate", date(VKO.DATUM));
    c.v("DeliveryDate", date(VKO.LEVERDATUM));
    c.v("DeliveryAddress", number(VKO.AFLEVERADRES));
    c.v("ShippingMethodId", number(VKO.VERZENDWIJZE));
    c.v("Discount", number(VKO.KORTING));
    c.v("Reference", text(VKO.REFERENTIE));
    c.v("Status", number(VKO.STATUS));
    c.v("OnHold", number(VKO.BLOKKADE));
  });
}

void branch_stock(Call& c) {
  if (!c.start("Stock")) return;
  const auto stock = [&] {
    // A warehouse of 0 stands for all of them. The argument narrows a walk only; a single record
    // goes by its own warehouse.
    if (c.bulk && c.warehouse != 0 && VRD.MAGAZIJN != c.warehouse) return;
    // Tested before the article, since in bulk the answer is usually remembered, while the article
    // may need a read.
    if (!warehouse_check(c, VRD.MAGAZIJN)) return;
    if (!article_check(c, VRD.ARTIKEL.get_text())) return;
    c.item("Article", [&] {
      c.v("ArticleId", text(VRD.ARTIKEL));
      c.v("WarehouseId", number(VRD.MAGAZIJN));
      // What is left after the quantity sold: 12 in stock with 5 sold gives 7. The result is not
      // held at zero, so 3 with 5 sold goes out as -2.
      c.v("Quantity", decimal(VRD.AANTAL.value() - VRD.VERKOPEN.value()));
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Voorraad artikel " + text(VRD.ARTIKEL);
    stock();
    return;
  }
  c.description = "Voorraad";
  if (c.article_filter) {
    const std::string filter = *c.article_filter;
    walk(VRD, &VRD.ArtikelKey, [&] { VRD.ARTIKEL = filter; },
         [&] { return rt::rtrim(VRD.ARTIKEL.get_text()) == rt::rtrim(filter); }, stock);
  } else {
    c.article_order = true;
    walk(VRD, &VRD.ArtikelKey, {}, {}, stock);
  }
}

void branch_shipping(Call& c) {
  if (!c.start("ShippingMethods")) return;
  const auto method = [&] {
    c.item("Method", [&] {
      c.v("Id", number(VZW.NUMMER));
      c.v("Description", text(VZW.OMSCHRIJVING));
      c.v("Cost", picture("n_10.2b", VZW.VERZENDKOSTEN.value()));
      c.v("CostExpire", picture("n_10.2b", VZW.VERZENDKOSTENVERVALLEN.value()));
      c.v("VatId", picture("n3b", rt::Decimal(static_cast<long long>(VZW.BTWCODE.value()))));
      c.v("WebOption", number(VZW.WEB));
      // The number is the key of the shipping method, so a changed number sends the one kept by
      // the form as the old id.
      id_old(c, B2B::SAVEVERZENDWIJZE, VZW.NUMMER);
    });
    c.split(0);
  };
  if (!c.bulk) {
    c.description = "Verzendwijze " + number(VZW.NUMMER);
    method();
    return;
  }
  c.description = "Verzendwijzen";
  walk(VZW, &VZW.NummerKey, {}, {}, method);
}

void branch_config(Call& c) {
  // Without a name there is no setting to send. Returning before start leaves nothing to store,
  // and so no failure is shown.
  if (rt::rtrim(c.key).empty()) return;
  if (!c.start("Items")) return;
  c.description = "Configuratie instelling";
  // The mark makes store put "*" on the queue row for this setting, without the number of a
  // contact.
  if (rt::rtrim(c.key) == "SystemUserPassword") c.password = "*";
  c.item("Config", [&] {
    c.v("Id", trimmed(c.key));
    c.v("Value", c.value);
  });
}

void branch_cart(Call& c) {
  // Started without a list element: the cart and its items stand next to each other directly under
  // the action.
  if (!c.start()) return;
  c.description = "Bestellijst " + text(VKO.REFERENTIE);
  // Written with open and close instead of item, so the heading alone does not count as content. A
  // cart without any line that qualifies is therefore not queued.
  c.open("Cart");
  c.v("PersonId", number(VKO.PERSOON));
  c.v("Description", text(VKO.REFERENTIE));
  c.close();
  // Copied before the walk, so that the start value and the stop test use the same number
  // throughout.
  const std::int32_t order = VKO.NUMMER;
  walk(REG, &REG.OrderKey, [&] { REG.VERKOOPORDER = order; }, [&] { return REG.VERKOOPORDER == order; }, [&] {
    // Hidden lines and sub-lines (a number with a fraction) are no part of the cart.
    if (REG.VERBERGEN != 0) return;
    if (!(REG.VERKOOPORDERREGEL.value() % rt::Decimal(1)).is_zero()) return;
    c.item("Item", [&] {
      c.v("LineNumber", line_number(REG.VERKOOPORDERREGEL.value()));
      c.v("ArticleId", text(REG.ARTIKEL));
      c.v("Quantity", decimal(REG.BESTELD.value()));
    });
  });
}

using Branch = void (*)(Call&);

// The match is exact, capitals included. An unknown code gives a null pointer, on which
// B2BUPDATETABEL returns without a message. The four category codes share one branch, which looks
// at the code again.
Branch branch_of(std::string_view code) {
  static const struct {
    std::string_view code;
    Branch branch;
  } branches[] = {
      {"ART", branch_articles},      {"ACG", branch_article_categories}, {"AFL", branch_addresses},
      {"BBS", branch_file},          {"BTC", branch_payment_terms},      {"BTW", branch_vat},
      {"CAT", branch_categories},    {"SC1", branch_categories},         {"SC2", branch_categories},
      {"SC3", branch_categories},    {"GRA", branch_related},            {"GRP", branch_groups},
      {"LND", branch_countries},     {"MRK", branch_brands},             {"PER", branch_persons},
      {"PRA", branch_agreements},    {"PRV", branch_prices},             {"REG", branch_order_lines},
      {"REL", branch_customers},     {"TLA", branch_article_texts},      {"TLC", branch_category_texts},
      {"VAL", branch_currencies},    {"VKO", branch_order},              {"VRD", branch_stock},
      {"VZW", branch_shipping},      {"CONFIG", branch_config},          {"PRE_SHOP_CART", branch_cart},
  };
  for (const auto& b : branches)
    if (b.code == code) return b.branch;
  return nullptr;
}

// Codes whose one item is built from the buffer whatever the key asks.
bool single_only(std::string_view code) {
  // For CONFIG the key is the name of a setting, so even a setting called "ALL" must not turn the
  // call into a walk.
  return code == "BBS" || code == "VKO" || code == "CONFIG" || code == "PRE_SHOP_CART";
}

// With a delete, a buffer that holds no real record queues nothing.
bool deleted_record_missing(std::string_view code) {
  // Each table is judged by a field that a real record has filled in. Tables not listed here are
  // taken to hold a record, and their delete goes through.
  const auto blank = [](const rt::FieldBase& f) { return rt::rtrim(f.get_text()).empty(); };
  if (code == "AFL") return blank(AFL.ADRES);
  if (code == "BTC") return blank(BTC.OMSCHRIJVING);
  if (code == "BTW") return blank(BTW.OMSCHRIJVING);
  if (code == "GRP") return blank(GRP.NAAM);
  if (code == "MRK") return blank(MRK.NAAM);
  if (code == "VZW") return blank(VZW.OMSCHRIJVING);
  if (code == "GRA") return blank(GRA.ARTIKEL) || blank(GRA.GERELATEERD);
  return false;
}

// The files of a record sent on its own, handed to the register after its message.
void upload_files_of(std::string_view code) {
  // Blank fields are skipped. Registering a file can itself queue a message through the register's
  // triggers, which is why this runs only after the record's own message has been stored. The
  // files of an article are handled in B2BUPDATEARTIKEL.
  const auto upload = [](const rt::FieldBase& f) {
    if (!rt::rtrim(f.get_text()).empty()) B2BCHECKBESTAND(rt::rtrimmed(f.get_text()));
  };
  if (code == "CAT") {
    upload(CAT.AFBEELDING);
  } else if (code == "GRP") {
    upload(GRP.AFBEELDING);
    upload(GRP.DATASHEET);
  } else if (code == "MRK") {
    upload(MRK.AFBEELDING);
  } else if (code == "TLA") {
    upload(TLA.DATASHEET);
  }
}

// The first failure of the call; of a call split over several messages also how many of them
// were not queued, since only those are missing at the portal.
void show_failures(const Call& c) {
  const Failures& f = c.failures;
  if (f.count == 0) return;
  std::string reason = trimmed(f.first);
  // With 5 messages of which 2 failed, the count "2 van de 5" is added behind the first reason. A
  // call with one message shows the reason alone.
  if (c.messages > 1)
    reason += "|" + std::to_string(f.count) + " van de " + std::to_string(c.messages) +
              " berichten zijn niet in de wachtrij geplaatst.";
  report_queue_failure(reason);
}

}  // namespace

// The entry point for one table. For a single record the thread's buffer must hold the record to
// send; "ALL" walks the table, and "RR-ART" and "RR-REL" limit the walk to the article in ART or
// the customer in REL.
void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view key, std::string_view value,
                    std::uint8_t warehouse) {
  // With direct synchronisation off, nothing is built or reported, and the tables stay unread.
  if (B2B::DIRECTSYNC.load() == 0) return;
  Call c;
  c.code = std::string(table);
  c.action = action;
  c.key = std::string(key);
  c.key_upper = rt::upper(rt::rtrim(key));
  c.value = std::string(value);
  c.warehouse = warehouse;
  const bool bulk_asked = c.key_upper == "ALL" || c.key_upper == "RR-ART" || c.key_upper == "RR-REL";
  // A code that works on one record stays single even when the key asks for a walk, so it also
  // keeps the treatment of a single record further on.
  c.bulk = bulk_asked && !single_only(c.code);
  // The guards look at the record in the buffer, which a walk over the table does not need.
  if (action == 3 && !c.bulk && deleted_record_missing(c.code)) return;
  // Applies in bulk as well: REG must hold a line of the wanted order, and the check loads that
  // order into VKO, from which the branch takes the number to walk.
  if (c.code == "REG" && !portal_order_of_line(c)) return;
  // The filters are copied out of the buffers before the branch runs, because a walk and its
  // checks read other records into them.
  if (c.key_upper == "RR-ART") c.article_filter = trimmed(ART.CODE.get_text());
  if (c.key_upper == "RR-REL") c.relation_filter = REL.NUMMER;
  const Branch branch = branch_of(c.code);
  if (branch == nullptr) return;
  branch(c);
  // Stores the message that the branch left open. When the branch began none, or wrote nothing
  // into it, this gives false and no files are registered.
  const bool stored = c.store();
  // In bulk the buffer no longer stands for one chosen record, so files are registered only after
  // a single one.
  if (stored && !c.bulk) upload_files_of(c.code);
  show_failures(c);
}

// REL must hold the customer. Adding sends the customer before its agreements and addresses;
// deleting goes the other way round, so that the customer is removed last. Other actions do
// nothing here.
void B2BUPDATERELATIE(std::uint8_t action) {
  if (B2B::DIRECTSYNC.load() == 0) return;
  if (action == 1) {
    B2BUPDATETABEL("REL", 1);
    // The customer filter reads the number from REL again in each call. This works because
    // customer_check passes on the filter and leaves REL as it is.
    B2BUPDATETABEL("PRA", 1, "RR-REL");
    B2BUPDATETABEL("AFL", 1, "RR-REL");
  } else if (action == 3) {
    B2BUPDATETABEL("PRA", 3, "RR-REL");
    B2BUPDATETABEL("AFL", 3, "RR-REL");
    B2BUPDATETABEL("REL", 3);
  }
}

// ART must hold the article, and it has to stay there through all the calls, as each of them takes
// its filter from ART.CODE. An update sends only the article and its files, not the dependants.
void B2BUPDATEARTIKEL(std::uint8_t action) {
  if (B2B::DIRECTSYNC.load() == 0) return;
  static constexpr std::string_view dependants[] = {"ACG", "GRA", "PRA", "PRV", "TLA", "VRD"};
  // The walks of the dependants read other tables into the thread's buffers; the article's
  // files are taken before them.
  const std::string files[] = {rt::rtrimmed(ART.AFBEELDING1.get_text()), rt::rtrimmed(ART.AFBEELDING2.get_text()),
                               rt::rtrimmed(ART.AFBEELDING3.get_text()), rt::rtrimmed(ART.DATASHEET.get_text())};
  const auto upload = [&] {
    // A file is registered once the article's message has been handled, and an unchanged one
    // queues nothing. Blank names are passed over.
    for (const std::string& f : files)
      if (!f.empty()) B2BCHECKBESTAND(f);
  };
  if (action == 1) {
    B2BUPDATETABEL("ART", 1);
    for (std::string_view d : dependants) B2BUPDATETABEL(d, 1, "RR-ART");
    upload();
  } else if (action == 3) {
    // The dependants are deleted while their article still exists at the portal, and the article
    // follows as the last message. Its files are not offered to the register.
    for (std::string_view d : dependants) B2BUPDATETABEL(d, 3, "RR-ART");
    B2BUPDATETABEL("ART", 3);
  } else {
    B2BUPDATETABEL("ART", action);
    upload();
  }
}

}  // namespace ovbase::connectors
