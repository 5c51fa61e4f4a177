#include "ovtrade/purchasing/receipt.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/numbering.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovtrade/purchasing/purchase_line.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovtrade::purchasing {

using rt::Decimal;
using rt::data::Status;

namespace {

Decimal receipt_round2(const Decimal& d) { return ovlogic::ROUND(d, ovlogic::cent()); }

std::string setting(std::string_view key) { return trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)); }

// What the receipt takes of a line's article, read with the lines: whether it keeps stock, its
// group's accounts, its warehouse price (as the receipt moves it), units and the supplier's
// order ratio (read once an article, when first needed).
struct ArticleFacts {
  bool found = false, stock = false, multiply = false;
  std::int32_t stock_account = 0, cost_account = 0;
  Decimal warehouse, price_unit;
  std::string unit;
  std::optional<std::int64_t> ratio;
  bool group_found = false;  // its group was read with it, in the receipt's transaction
  rt::RecordPosition stored;  // the article whole as read (or last written), when read whole
  int lines_left = 0;         // the order's lines of the article not booked yet
};

// The order's stored lines in line order (each as read, to be taken up for its write) and
// their articles with their groups, in one read.
struct OrderLines {
  std::vector<rt::RecordPosition> lines;
  std::map<std::string, ArticleFacts> articles;
};

const REGEL& line_at(const rt::RecordPosition& at) { return static_cast<const REGEL&>(*at.values); }

// The supplier's order ratios of the order's articles (IKO's buffer holds the order) in one
// read over the supplier's prices from the first article to the last, a question per article
// being what a receipt of many lines cannot afford. It stops once it has read well past what
// the order's articles need: the articles not reached by then are asked one by one.
void read_order_ratios(OrderLines& order) {
  constexpr std::size_t few = 8;
  constexpr int page = 256;
  const auto relation = static_cast<std::int32_t>(IKO.RELATIE.value());
  const std::string valuta = trimmed(IKO.VALUTA.get_text());
  if (order.articles.size() < few || relation == 0 || valuta.empty()) return;
  // By the codes' sort form, the same for two codes the key holds as one: a row is found by one
  // byte-wise search, where a search in the collation's order compared each code a dozen times.
  std::map<std::string, std::pair<const std::string*, ArticleFacts*>> wanted;
  const auto nocase_less = [](const auto& a, const auto& b) { return rt::collate_nocase(a.first, b.first) < 0; };
  const auto lowest = std::min_element(order.articles.begin(), order.articles.end(), nocase_less);
  const auto highest = std::max_element(order.articles.begin(), order.articles.end(), nocase_less);
  for (auto& [code, facts] : order.articles) wanted.emplace(rt::nocase_sort_key(code), std::pair{&code, &facts});
  const std::unique_ptr<rt::Record> kept = PRI.clone();
  rt::View view(*Access::PRIJSINKOOP);
  view.order(&PRI.RelatieKey);
  view.fields({&PRI.RELATIE, &PRI.ARTIKEL, &PRI.VALUTA, &PRI.BESTELVERHOUDING});
  PRI.clear();
  PRI.RELATIE = relation;
  view.range(1);
  view.filter(0, "ARTIKEL", rt::data::Condition::Op::Ge, lowest->first, true);
  view.filter(0, "ARTIKEL", rt::data::Condition::Op::Le, highest->first, true);
  view.filter(0, "VALUTA", rt::data::Condition::Op::Eq, valuta, true);
  const std::size_t most = 4 * wanted.size() + page;
  std::size_t read = 0;
  std::string reached;
  bool complete = false;
  Status st = view.open();
  if (st == Status::Ok) st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& row = static_cast<const PRIJSINKOOP&>(view.row(i));
      reached = trimmed(row.ARTIKEL.get_text());
      if (const auto it = wanted.find(rt::nocase_sort_key(reached)); it != wanted.end() && !it->second.second->ratio)
        it->second.second->ratio = row.BESTELVERHOUDING.value();
    }
    read += static_cast<std::size_t>(view.size());
    if (view.size() < page) {
      complete = true;
      break;
    }
    if (read >= most) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  PRI.copy_from(*kept);
  if (st != Status::Ok && st != Status::NoRecord && st != Status::RecordNotAvailable) {
    // Asked one by one after all.
    for (auto& [key, wanted_article] : wanted) wanted_article.second->ratio.reset();
    return;
  }
  // Those the read passed without finding have none: 0, as a question for each would answer.
  for (auto& [key, wanted_article] : wanted) {
    auto& [code, facts] = wanted_article;
    if (!facts->ratio && (complete || rt::collate_nocase(*code, reached) < 0)) facts->ratio = 0;
  }
}

OrderLines order_lines(std::int32_t id, bool whole_articles) {
  // Read a page at a time with the article and its group joined: a question per line or per
  // article costs more than the booking of it.
  constexpr int page = 256;
  OrderLines out;
  rt::View view(*Access::REGEL);
  view.order(&REG.InkoopKey);
  const int article_table = view.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
  const int group_table = view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"}, false, article_table);
  // The line whole (its position is taken up for its write), of the group what the receipt asks,
  // of the article as much: whole where the receipt writes articles, so that it writes them as
  // read here.
  if (whole_articles)
    view.fields({&GRP.NUMMER, &GRP.REKENING, &GRP.REKENINGKOSTEN});
  else
    view.fields({&ART.CODE, &ART.GROEP, &ART.VOORRAAD, &ART.MAGAZIJNPRIJS, &ART.EENHEIDPRIJS,
                 &ART.EENHEIDPRIJSVERMENIGVULDIGING, &ART.EENHEID, &GRP.NUMMER, &GRP.REKENING, &GRP.REKENINGKOSTEN});
  REG.clear();
  REG.INKOOPID = id;
  view.range(1);
  Status st = view.open();
  if (st == Status::Ok) st = view.first(page);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      out.lines.push_back(view.position(i));
      const std::string code = trimmed(line_at(out.lines.back()).ARTIKEL.get_text());
      if (code.empty()) continue;
      if (const auto known = out.articles.find(code); known != out.articles.end()) {
        ++known->second.lines_left;
        continue;
      }
      const auto& a = static_cast<const ARTIKEL&>(view.joined(article_table, i));
      const auto& g = static_cast<const GROEP&>(view.joined(group_table, i));
      ArticleFacts f;
      f.lines_left = 1;
      f.found = !a.CODE.is_blank();
      if (f.found) {
        f.stock = a.VOORRAAD.value() != 0;
        f.stock_account = static_cast<std::int32_t>(g.REKENING.value());
        f.cost_account = static_cast<std::int32_t>(g.REKENINGKOSTEN.value());
        f.warehouse = a.MAGAZIJNPRIJS.value();
        f.price_unit = a.EENHEIDPRIJS.value();
        f.multiply = a.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0;
        f.unit = std::string(a.EENHEID.get_text());
        f.group_found = view.joined_found(group_table, i);
        if (whole_articles) f.stored = view.joined_position(article_table, i);
      }
      out.articles.emplace(code, std::move(f));
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  read_order_ratios(out);
  return out;
}

// The supplier's order ratio of the article of the line in REG's buffer, read once a receipt.
std::int64_t order_ratio(ArticleFacts& f) {
  if (!f.ratio) f.ratio = supplier_terms(false).ratio;
  return *f.ratio;
}

bool fetch_article(const std::string& code);

// The article whole into ART's buffer as its current record: as read with the lines (or last
// written by this receipt), else asked of the store.
bool take_article(const std::string& code, const ArticleFacts& facts) {
  if (facts.stored && Access::ARTIKEL->try_take(facts.stored) == Status::Ok) return true;
  return fetch_article(code);
}

// Writes the article in ART's buffer; its group was read in this transaction with the lines
// when `facts` says so, and is not asked for again. What is written is what a later write of
// the article takes up.
Status write_article(ArticleFacts& facts) {
  const Status st = facts.group_found ? Access::ARTIKEL->try_update_found({&ART.GROEP}) : Access::ARTIKEL->try_update();
  // Kept for a later line of the article alone: a copy of the whole article costs about what
  // its write does.
  facts.stored = st == Status::Ok && facts.lines_left > 0 ? Access::ARTIKEL->position() : rt::RecordPosition{};
  return st;
}

bool fetch_article(const std::string& code) {
  ART.clear();
  ART.CODE = code;
  if (!code.empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) return true;
  ART.clear();
  return false;
}

std::string account_name(std::int32_t account) {
  SCH.clear();
  SCH.NUMMER = account;
  return Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok ? trimmed(SCH.NAAM.get_text()) : std::string();
}

JournalPreview preview_of(OrderLines& order, const ReceiptChoices& choices);

// One receipt run: the walk over the lines with what it keeps, then the journal, the header and
// the backorder, each stopping at the first error.
class ReceiptRun {
public:
  // `deferred`: the writes of the lines and the backorder go to a data server together, their
  // answers awaited once (see Connection::defer_write_answers).
  ReceiptRun(const ReceiptChoices& c, bool deferred) : c_(c), deferred_(deferred) {}

  ReceiptOutcome run();
  // A write sent without its answer found a duplicate key: the run is worth once more with
  // each write answered, where the mixed price's history row moves on to a free moment.
  bool duplicate_deferred() const { return duplicate_deferred_; }

private:
  bool fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }
  void defer_writes() {
    if (deferred_ && connection_ != nullptr) connection_->defer_write_answers();
  }
  // The answers of the writes sent together; a failure among them is the run's, as `text`.
  bool answer_writes(const std::string& text) {
    if (!deferred_ || connection_ == nullptr) return true;
    const Status st = connection_->answer_deferred_writes();
    if (st == Status::Ok) return true;
    if (st == Status::DuplicateKey) duplicate_deferred_ = true;
    return fail(text);
  }
  bool book_lines();
  bool book_each_line();
  bool update_price_list();
  bool mix_price(const std::string& article, ArticleFacts& facts, const Decimal& quantity, const Decimal& unit_cost);
  bool journal();
  bool close_order();
  bool backorder();

  ReceiptChoices c_;
  bool deferred_ = false, duplicate_deferred_ = false;
  rt::data::Connection* connection_ = nullptr;
  // The last moment of a mixed price's history row per article in this run: a later line of
  // the article takes the next, so that rows sent together never meet.
  std::map<std::string, rt::TimeNum> mixed_at_;
  OrderLines order_;  // the order's lines and articles as stored when the run began, read once
  JournalPreview preview_;
  std::string error_;
  std::vector<std::unique_ptr<rt::Record>> backorder_lines_;
  std::map<std::pair<std::string, std::uint8_t>, Decimal> moved_;  // technical change per pair
  std::unique_ptr<rt::Record> header_;
  rt::DateNum old_delivery_ = 0;
  // What the claims at the end take as read: the index rows read for the mixed prices and the
  // order ratios read with the lines (the transaction writes neither before the claims).
  ovlogic::ClaimsKnown known_;
  ovlogic::StockIndex index_;  // the index rows read for the mixed prices, through one view
  ReceiptOutcome out_;
};

bool ReceiptRun::update_price_list() {
  // The line's price in the supplier's order unit and the order's currency: before conversion.
  const bool exists = !PRI.ARTIKEL.is_blank();
  const Decimal price = REG.PRIJS.value();
  if (!exists) {
    if (price.is_zero()) return true;
    PRI.clear();
    PRI.RELATIE = IKO.RELATIE.value();
    PRI.VALUTA = trimmed(IKO.VALUTA.get_text());
    PRI.ARTIKEL = trimmed(REG.ARTIKEL.get_text());
    PRI.STAFFELS = "G";
  }
  rt::FieldBase* field = nullptr;
  switch (REG.STAFFEL.value()) {
    case 0:
    case 1: field = &PRI.PRIJS; break;
    case 2: field = &PRI.PRIJS2; break;
    case 3: field = &PRI.PRIJS3; break;
    case 4: field = &PRI.PRIJS4; break;
    default: return true;
  }
  auto& stored = static_cast<rt::Dec<11, 2>&>(*field);
  if (exists && stored.value() == price) return true;
  stored = price;
  PRI.MUTATIEDATUM = rt::today();
  // A price the store refuses is told and passed over: this write waits for its answer.
  if (!answer_writes("Orderregel " + REG.INKOOPREGEL.value().normalized().to_string() + " kan niet worden verwerkt"))
    return false;
  const Status st = exists ? Access::PRIJSINKOOP->try_update() : Access::PRIJSINKOOP->try_insert();
  defer_writes();
  if (st != Status::Ok)
    out_.notices.push_back({.title = "Inkoopprijs", .text = "Fout: " + Access::PRIJSINKOOP->refused_text(),
                            .icon = rt::MessageIcon::Exclamation});
  return true;
}

bool ReceiptRun::mix_price(const std::string& article, ArticleFacts& facts, const Decimal& quantity,
                           const Decimal& unit_cost) {
  const std::string refused = "Mengprijs kan niet worden toegepast voor artikel :" + article;
  // Read whole only now, for its write.
  if (!take_article(article, facts) || ART.VOORRAAD.value() == 0) {
    out_.notices.push_back({.title = "Mengprijs", .text = refused, .icon = rt::MessageIcon::Exclamation});
    return true;
  }
  // The technical stock over every warehouse with this receipt's lines so far: the index rows,
  // which the receipt brings up to date only at its end, and what it moved of the article.
  if (!index_) {
    // The rows of every stock article of the order, read together: a receipt mixes the price
    // of most of them, and a question for each cost the data server a round trip.
    std::vector<std::string> stock_articles;
    for (const auto& [code, f] : order_.articles)
      if (f.found && f.stock) stock_articles.push_back(code);
    index_ = ovlogic::stock_index(std::move(stock_articles), &known_.index);
  }
  const std::optional<ovlogic::StockFigures> index = index_(article);
  if (!index) return fail("De voorraad kan niet worden gelezen.");
  Decimal stock = index->technical;
  for (auto it = moved_.lower_bound({article, 0}); it != moved_.end() && it->first.first == article; ++it)
    stock += it->second;
  const Decimal before = stock - quantity;
  if (before.sign() < 0 || stock.sign() < 0) return fail("Mengprijs niet mogelijk bij negatieve voorraad");
  const Decimal old = ART.MAGAZIJNPRIJS.value();
  const Decimal value = receipt_round2(before * old) + receipt_round2(quantity.abs() * unit_cost);
  const Decimal mixed = receipt_round2(value / (quantity.abs() + before));
  ART.MAGAZIJNPRIJS = mixed;
  GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
  if (write_article(facts) != Status::Ok) {
    out_.notices.push_back({.title = "Mengprijs", .text = refused, .icon = rt::MessageIcon::Stop});
    return true;
  }
  // A later line of the article books against the price mixed here.
  facts.warehouse = mixed;
  // Two lines of one article in one receipt are two rows: a second of the same moment moves on.
  rt::TimeNum time = rt::clock_time();
  if (const auto last = mixed_at_.find(article); last != mixed_at_.end() && time <= last->second) time = last->second + 1;
  for (int attempt = 0; attempt < 100; ++attempt, ++time) {
    AMM.clear();
    AMM.ARTIKEL = article;
    AMM.DATUM = rt::today();
    AMM.TIJD = time;
    AMM.MAGAZIJNPRIJSOUD = old;
    AMM.MAGAZIJNPRIJSNIEUW = mixed;
    const Status st = Access::ARTIKELMUTATIEMAGAZIJNPRIJS->try_insert();
    if (st == Status::Ok) {
      mixed_at_[article] = time;
      return true;
    }
    if (st != Status::DuplicateKey) break;
  }
  return fail("Artikel " + article + " Fout: " + Access::ARTIKELMUTATIEMAGAZIJNPRIJS->refused_text());
}

bool ReceiptRun::book_lines() {
  defer_writes();
  if (!book_each_line()) {
    (void)answer_writes(error_);
    return false;
  }
  return answer_writes("De orderregels kunnen niet worden verwerkt.");
}

bool ReceiptRun::book_each_line() {
  for (const rt::RecordPosition& stored : order_.lines) {
    if (line_at(stored).MAGAZIJNDATUM.get_int() != 0) continue;
    REG.copy_from(*stored.values);
    const std::string number = REG.INKOOPREGEL.value().normalized().to_string();
    if (REG.GELEVERD.value().is_zero() && !REG.BESTELD.value().is_zero()) {
      backorder_lines_.push_back(REG.clone());
      continue;
    }
    if (!REG.BACKORDER.value().is_zero()) backorder_lines_.push_back(REG.clone());
    // Read in this transaction: the line as read is the current record, without asking again.
    if (Access::REGEL->try_take(stored) != Status::Ok) return fail("Orderregel " + number + " kan niet worden verwerkt");
    const std::string article = trimmed(REG.ARTIKEL.get_text());
    if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
    if (!article.empty()) {
      ArticleFacts& facts = order_.articles[article];
      --facts.lines_left;
      const bool stock = facts.found && facts.stock;
      if (stock) REG.MAGAZIJNPRIJS = facts.warehouse;
      // The price list's update writes the supplier's row, which it needs current in PRI.
      if (c_.price_list) facts.ratio = supplier_terms(false).ratio;
      if (c_.price_list && !update_price_list()) return false;
      // The amount from the price as ordered, before the conversion rounds it: 10/12 × 24 is 20.00.
      REG.BEDRAG = ovlogic::line_amount(REG, REG.GELEVERD.value(), ovlogic::cent());
      const std::int64_t ratio = order_ratio(facts);
      const Decimal ordered_price = REG.PRIJS.value();
      if (ratio != 0 && ratio != 1) {
        const Decimal r(static_cast<long long>(ratio));
        REG.BESTELD = REG.BESTELD.value() * r;
        REG.BACKORDER = REG.BACKORDER.value() * r;
        REG.GELEVERD = REG.GELEVERD.value() * r;
        REG.PRIJS = receipt_round2(REG.PRIJS.value() / r);
        REG.EENHEID = facts.unit;
      }
      std::optional<Decimal> to_mix;
      Decimal unit_cost;
      if (stock) {
        // Per stock unit from the price as ordered, rounded once.
        unit_cost = ovlogic::cost_per_stock_unit(ordered_price, REG.KORTING.value(), c_.rate, ratio);
        if (unit_cost != REG.MAGAZIJNPRIJS.value()) {
          if (c_.mix) {
            to_mix = REG.GELEVERD.value();
          } else if (c_.mutation && take_article(article, facts)) {
            ART.MUTATIEPRIJS = unit_cost;
            GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
            if (write_article(facts) == Status::Ok) out_.mutation_changed = true;
          }
        }
        const auto pair = std::pair{article, static_cast<std::uint8_t>(REG.MAGAZIJN.value())};
        if (pair.second != 0) moved_[pair] += REG.GELEVERD.value();
      }
      REG.MAGAZIJNDATUM = c_.date;
      if (Access::REGEL->try_update() != Status::Ok) return fail("Orderregel " + number + " kan niet worden verwerkt");
      if (to_mix && !mix_price(article, facts, *to_mix, unit_cost)) return false;
    } else {
      // A text line is priced on what came in, whatever price unit it carries.
      ovlogic::LineAmount per_piece = ovlogic::line_figures(REG, REG.GELEVERD.value());
      per_piece.price_unit = Decimal(1);
      per_piece.multiply = false;
      REG.BEDRAG = ovlogic::line_amount(per_piece, ovlogic::cent());
      REG.MAGAZIJNDATUM = c_.date;
      if (Access::REGEL->try_update() != Status::Ok) return fail("Orderregel " + number + " kan niet worden verwerkt");
    }
  }
  return true;
}

bool ReceiptRun::journal() {
  IKO.GEBOEKT = Decimal(0);
  IKO.KOERS = Decimal(0);
  std::vector<ovlogic::LedgerLine> lines;
  Decimal booked;
  int n = 0;
  for (const PreviewEntry& e : preview_.entries) {
    lines.push_back({.number = Decimal(++n), .account = e.account, .amount = e.amount});
    if (e.account == c_.to_receive_account) booked += e.amount;
  }
  if (!lines.empty()) {
    if (Access::DAGBOEKJOURNAAL->prime_record() != rt::Severity::Benign)
      return fail("Journaalpost kan niet worden toegevoegd.");
    DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(c_.date));
    DBJ.DAGBOEK = c_.journal;
    DBJ.STUKNUMMER = 0;
    DBJ.VALUTA = GLO::ADMINVALUTA.get();
    DBJ.KOERS = Decimal(1);
    // The counter account the entry form keeps in a memorial entry's header, so that its OK
    // changes nothing of it.
    const char kind = ovlogic::journal_kind(c_.journal);
    if (kind == 'M' || kind == 'O')
      if (const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account(kind, c_.journal, 0))
        DBJ.REKENING = *closing;
    DBJ.DATUM = c_.date;
    DBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(c_.date));
    DBJ.OMSCHRIJVING = c_.description.substr(0, 30);
    const ovlogic::Outcome<std::int32_t> posted = ovlogic::post_journal_entry(
        lines, {.document = "Journaalpost kan niet worden toegevoegd.", .line = "Journaalregel kan niet worden toegevoegd."});
    if (!posted) return fail(posted.message);
  }
  IKO.GEBOEKT = booked;
  if (rt::year_of(c_.date) > 2016) {
    TOF.clear();
    TOF.INKOOPORDER = IKO.ID.value();
    TOF.RELATIE = IKO.RELATIE.value();
    TOF.REKENING = c_.to_receive_account;
    TOF.GEBOEKT = booked;
    TOF.PROJECT = GLO::DOSSIERINKOOP.load() != 0 ? IKO.PROJECT.value() : 0;
    if (Access::TEONTVANGENFACTUREN->try_insert() != Status::Ok)
      return fail("Lijst te ontvangen facturen kan niet worden bijgewerkt.");
  }
  return true;
}

bool ReceiptRun::close_order() {
  const std::unique_ptr<rt::Record> values = IKO.clone();
  if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok) return fail("Order kan niet worden afgehandeld.");
  IKO.copy_from(*values);
  old_delivery_ = static_cast<rt::DateNum>(IKO.LEVERDATUM.get_int());
  IKO.STATUS = status_processed;
  IKO.LEVERDATUM = c_.date;
  if (GLO::RESETVLAGINKOOPORDER.load() != 0) IKO.MARKER = 0;
  if (!IKO.GEBOEKT.value().is_zero() || c_.moment == 'M') IKO.KOERS = c_.rate;
  IKO.FACTUUR = 0;
  if (Access::INKOOPORDER->try_update() != Status::Ok) return fail("Order kan niet worden afgehandeld.");
  header_ = IKO.clone();
  return true;
}

bool ReceiptRun::backorder() {
  if (backorder_lines_.empty()) return true;
  const std::int32_t old_id = static_cast<std::int32_t>(IKO.ID.value());
  // The sequence number is one byte: a 256th document under one number does not fit.
  if (IKO.VOLGNUMMER.value() >= 255) return fail("Er kan geen backorder worden aangemaakt.");
  IKO.VOLGNUMMER = IKO.VOLGNUMMER.value() + 1;
  IKO.STATUS = status_to_receive;
  IKO.LEVERDATUM = old_delivery_;
  IKO.GEBOEKT = Decimal(0);
  IKO.ID = 0;
  const ovlogic::Outcome<std::int64_t> made =
      ovlogic::insert_numbered(*Access::INKOOPORDER, IKO.IDkey, {.checked = false});
  if (!made) return fail("Er kan geen backorder worden aangemaakt.");
  const std::int64_t new_id = IKO.ID.value();
  out_.backorder_id = new_id;
  const Decimal step = currency_step();
  defer_writes();
  for (const std::unique_ptr<rt::Record>& listed : backorder_lines_) {
    REG.copy_from(*listed);
    REG.INKOOPID = new_id;
    REG.REEDSGELEVERD = REG.REEDSGELEVERD.value() + REG.GELEVERD.value();
    REG.GELEVERD = Decimal(0);
    REG.MAGAZIJNDATUM = 0;
    REG.MAGAZIJNPRIJS = Decimal(0);
    if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
    REG.BEDRAG = ovlogic::line_amount(REG, REG.BESTELD.value() - REG.REEDSGELEVERD.value(), step);
    if (Access::REGEL->try_insert() != Status::Ok) {
      (void)answer_writes("");
      return fail("Backorderregel " + REG.INKOOPREGEL.value().normalized().to_string() + " kan niet worden aangemaakt.");
    }
  }
  if (!answer_writes("Er kan geen backorder worden aangemaakt.")) return false;
  // The order's note goes with it.
  MMS.clear();
  MMS.CODE = "IKO";
  MMS.ID = old_id;
  if (Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey) == Status::Ok) {
    MMS.ID = new_id;
    if (Access::MEMOSYSTEEM->try_insert() != Status::Ok) return fail("Er kan geen backorder worden aangemaakt.");
  }
  return true;
}

ReceiptOutcome ReceiptRun::run() {
  const std::unique_ptr<rt::Record> order = IKO.clone();
  const std::int32_t id = static_cast<std::int32_t>(IKO.ID.value());
  const auto supplier = static_cast<std::int32_t>(IKO.RELATIE.value());
  const std::string currency = trimmed(IKO.VALUTA.get_text());
  std::vector<rt::FileManager*> tables = {Access::REGEL, Access::INKOOPORDER, Access::ARTIKEL,
                                          Access::ARTIKELMUTATIEMAGAZIJNPRIJS, Access::PRIJSINKOOP, Access::VOORRAAD,
                                          Access::MEMOSYSTEEM};
  if (c_.moment == 'M')
    tables.insert(tables.end(), {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::TEONTVANGENFACTUREN});
  {
    rt::Transaction tx(std::span<rt::FileManager* const>(tables), std::chrono::seconds(1));
    if (tx.status() != Status::Ok) {
      fail("Er kan geen transactieframe worden gestart.");
    } else {
      connection_ = Access::REGEL->connection();
      // The lines are read inside the transaction, so that each is written as read, without
      // being asked for again; the journal's preview is of the same reading.
      {
        const std::unique_ptr<rt::Record> line_kept = REG.clone();
        order_ = order_lines(id, c_.mix || c_.mutation);
        REG.copy_from(*line_kept);
      }
      if (c_.moment == 'M') preview_ = preview_of(order_, c_);
      std::set<std::pair<std::string, std::uint8_t>> pairs_before;
      for (const rt::RecordPosition& stored : order_.lines) {
        const REGEL& line = line_at(stored);
        if (line.MAGAZIJN.value() != 0)
          pairs_before.emplace(trimmed(line.ARTIKEL.get_text()), static_cast<std::uint8_t>(line.MAGAZIJN.value()));
      }
      const bool done = book_lines() && (c_.moment != 'M' || journal()) && close_order() && backorder();
      std::set<std::pair<std::string, std::uint8_t>> pairs = pairs_before;
      for (const auto& [pair, quantity] : moved_) pairs.insert(pair);
      // Every pair the order's lines name or the receipt moved, with what it moved: the claims
      // of all of them read through one view.
      std::map<std::pair<std::string, std::uint8_t>, Decimal> changes;
      for (const auto& pair : pairs) {
        const auto moved = moved_.find(pair);
        changes.emplace(pair, moved != moved_.end() ? moved->second : Decimal(0));
      }
      // The ratios read for the lines are those the claims ask of the backorder's lines.
      for (const auto& [code, facts] : order_.articles)
        if (facts.ratio) known_.ratios.emplace(std::make_tuple(supplier, currency, code), *facts.ratio);
      // The lines and articles as read are booked by now: let go before the claims read theirs,
      // which then take the same memory again instead of growing the heap by as much (the
      // first receipt of a session pays for every page of heap it touches first).
      order_ = OrderLines{};
      backorder_lines_.clear();
      index_ = nullptr;
      const bool claims = done && ovlogic::refresh_stock_claims(changes, nullptr, &known_);
      if (done && !claims) fail("De voorraad kan niet worden bijgewerkt.");
      if (!done || !claims) tx.rollback();
      else if (tx.commit() != Status::Ok) fail("De ontvangst kan niet worden vastgelegd.");
      else out_.written = true;
      out_.pairs = pairs;
    }
  }
  // The buffer holds the processed order, or the order as it came when nothing was kept.
  if (out_.written) IKO.copy_from(*header_);
  else IKO.copy_from(*order);
  if (!out_.written) {
    out_.error = error_;
    out_.backorder_id = 0;
    out_.mutation_changed = false;
  }
  const std::uint8_t realtime = GLO::REALTIMESYNCVOORRAADINDEX.load();
  if (realtime != 0)
    for (const auto& [article, warehouse] : out_.pairs) (void)Ovlogic::GETVOORRAADNEW(warehouse, article, 0, 0, realtime);
  return std::move(out_);
}

}  // namespace

ReceiptChoices receipt_defaults() {
  ReceiptChoices c;
  c.date = GLO::BOEKINGSDATUM.load();
  const std::string moment = setting("InkoopVoorraadFinancieel");
  c.moment = !moment.empty() && (moment.front() == 'M' || moment.front() == 'm') ? 'M' : 'I';
  c.to_receive_account = static_cast<std::int32_t>(admin_number("RekeningTeOntvangenFacturen"));
  c.journal = static_cast<std::uint8_t>(admin_number(c.moment == 'M' ? "DagboekMemo" : "DagboekInkopen"));
  c.description = "Inkooporder " + std::to_string(IKO.NUMMER.value());
  if (IKO.VOLGNUMMER.value() != 0) {
    const std::string shown = shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value());
    c.description = "Inkooporder " + shown;
  }
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(trimmed(IKO.VALUTA.get_text()));
  c.rate = rate ? rate->rate : Decimal(1);
  return c;
}

namespace {

JournalPreview preview_of(OrderLines& order, const ReceiptChoices& choices) {
  JournalPreview p;
  const std::unique_ptr<rt::Record> line_kept = REG.clone();
  const std::unique_ptr<rt::Record> terms_kept = PRI.clone();
  const auto add = [&p](std::int32_t account, const Decimal& amount, bool always_new) {
    if (!always_new)
      for (PreviewEntry& e : p.entries)
        if (e.account == account) {
          e.amount += amount;
          return;
        }
    p.entries.push_back({.account = account, .amount = amount});
  };
  for (const rt::RecordPosition& stored : order.lines) {
    const REGEL& line = line_at(stored);
    const std::string article = trimmed(line.ARTIKEL.get_text());
    if (line.MAGAZIJNDATUM.get_int() != 0 || line.GELEVERD.value().is_zero() || article.empty()) continue;
    REG.copy_from(line);
    ArticleFacts& a = order.articles[article];
    // Its warehouse price per order unit: times the supplier's order ratio.
    Decimal warehouse = a.warehouse;
    if (a.stock) {
      const std::int64_t ratio = order_ratio(a);
      if (ratio != 0) warehouse = receipt_round2(warehouse * Decimal(static_cast<long long>(ratio)));
    }
    const Decimal purchase = receipt_round2(ovlogic::line_amount(REG, REG.GELEVERD.value(), ovlogic::cent()) * choices.rate);
    Decimal amount;
    std::int32_t account = 0;
    if (a.stock) {
      account = a.stock_account;
      amount = ovlogic::warehouse_value(warehouse, REG.GELEVERD.value(), a.price_unit, a.multiply);
      if (amount != purchase) {
        if (choices.mix) amount = purchase;
        else p.difference += purchase - amount;
      }
    } else {
      account = a.cost_account;
      amount = purchase;
    }
    add(account, amount, false);
    p.total += amount;
  }
  if (!p.difference.is_zero()) {
    p.total += p.difference;
    add(static_cast<std::int32_t>(admin_number("RekeningPrijsverschillen")), p.difference, true);
  }
  if (!p.total.is_zero()) add(choices.to_receive_account, -p.total, true);
  std::erase_if(p.entries, [](const PreviewEntry& e) { return e.amount.is_zero(); });
  for (PreviewEntry& e : p.entries) e.name = account_name(e.account);
  REG.copy_from(*line_kept);
  PRI.copy_from(*terms_kept);
  return p;
}

}  // namespace

JournalPreview journal_preview(const ReceiptChoices& choices) {
  const std::unique_ptr<rt::Record> line_kept = REG.clone();
  const rt::FileManager::State position = Access::REGEL->save_state();
  OrderLines order = order_lines(static_cast<std::int32_t>(IKO.ID.value()), false);
  REG.copy_from(*line_kept);
  Access::REGEL->restore_state(position);
  return preview_of(order, choices);
}

ReceiptOutcome book_receipt(const ReceiptChoices& choices) {
  ReceiptRun run(choices, true);
  ReceiptOutcome out = run.run();
  if (out.written || !run.duplicate_deferred()) return out;
  return ReceiptRun(choices, false).run();
}

rt::Message receipt_failure(const std::string& error) {
  std::string text = std::string(rt::rtrim(error));
  const std::string again = ", probeer opnieuw.";
  if (text.size() < again.size() || text.compare(text.size() - again.size(), again.size(), again) != 0) text += again;
  return {.title = "Fout tijdens verwerking", .text = text, .icon = rt::MessageIcon::Stop};
}

}  // namespace ovtrade::purchasing
