#include "ovtrade/orders/processing.h"
#include "ovtrade/orders/order_rights.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/language_texts.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/numbering.h"
#include "ovlogic/periods.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovtrade::orders {

namespace {

using rt::Decimal;
using rt::data::Status;


// A customer's provisional invoices (no number yet, status 0) by delivery address: the open
// invoice an order may join is found in this range, whatever number of invoices the customer
// was sent before.
const std::string provisional_invoices = rt::declared_sort<VERKOOPFACTUUR>({"RELATIE", "NUMMER", "STATUS", "AFLEVERADRES"});
constexpr std::chrono::seconds transaction_wait{5};

std::string without_blanks(std::string_view text) {
  const std::size_t from = text.find_first_not_of(' ');
  return from == std::string_view::npos ? std::string() : std::string(rt::rtrim(text.substr(from)));
}

// A line number as the messages write it: 3, 3.01.
std::string line_number_text(const Decimal& number) { return number.normalized().to_string(); }

bool is_main_line_number(const Decimal& number) { return number.truncate(0) == number; }

// The tables a run opens; ProcessingTables keeps the same open over a caller's run of orders.
void open_processing_tables(std::optional<rt::OpenGuard>& guard) {
  guard.emplace(std::initializer_list<rt::OpenGuard::Table>{
                    Access::VERKOOPORDER, Access::VERKOOPPAKBON, Access::VERKOOPFACTUUR, Access::REGEL,
                    Access::SERIENUMMER, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::VOORRAAD,
                    Access::VOORSCHOTNOTA, Access::RELATIE, Access::ARTIKEL, Access::MAGAZIJN, Access::GROEP,
                    Access::VALUTA, Access::SCHEMA, Access::DAGBOEK, Access::VERZENDWIJZE, Access::BASISJAAR,
                    Access::BETALINGSCONDITIE},
                rt::OpenGuard::Options{.report = false, .keep_position = false});
}

using StockPair = std::pair<std::string, std::uint8_t>;

// What the run takes from an article: read once, in the pre-check, for all its lines.
struct ArticleFacts {
  bool found = false;
  bool stock = false;
  Decimal warehouse_price{0};
  Decimal price_unit{0};
  bool multiply = false;
  std::int16_t warranty = 0;
  std::int16_t group = 0;
};

struct OrderReads;

class ProcessingRun {
public:
  ProcessingRun(const ProcessArguments& a, const Asker& ask) : a_(a), ask_(ask) {}

  ProcessOutcome go();

private:
  // ---- the steps ----
  bool read_settings();
  bool pre_check();
  bool reread_warehouse_prices();
  bool packing_slip();
  bool invoice();
  bool open_invoice();
  bool new_invoice();
  bool lines();
  bool one_line(const Decimal& number, const std::map<Decimal, rt::RecordPosition>& stored);
  bool warranty(const ArticleFacts& article, bool delivered);
  bool backorder_line();
  bool write_backorders();
  bool read_advances();
  bool advance_deduction();
  bool order_status();
  bool claims();
  bool memo_journal();
  void after_commit();

  bool fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }
  bool add_to_journal(std::int32_t account, const Decimal& amount);
  void read_terms();
  std::vector<const rt::FieldBase*> found(const rt::FieldBase& customer, const rt::FieldBase& currency,
                                          const rt::FieldBase& terms) const;
  const ArticleFacts& article(const std::string& code);
  std::optional<ovlogic::ShippingCosts> shipping();
  // The views ProcessingTables keeps, or the run's own.
  OrderReads& reads();

  const ProcessArguments& a_;
  const Asker& ask_;
  std::string error_;
  std::vector<rt::Message> messages_;

  // Settings.
  bool book_materials_ = false;
  std::int32_t material_account_ = 0;
  bool hide_backorders_ = false;
  bool warranty_from_date_ = false;
  std::uint8_t memo_journal_ = 0;

  // Working values.
  ovlogic::CurrencyRate currency_;
  std::string invoice_coin_;
  // The order's currency and payment condition were found (its customer always is, or the run
  // stops before it writes).
  bool currency_found_ = false;
  bool terms_found_ = false;
  std::int32_t invoice_ = 0;
  std::int32_t reserved_invoice_ = 0;
  bool backorder_remains_ = false;
  Decimal last_line_{0}, next_order_line_{0}, slip_line_{0};
  Decimal order_amount_{0};
  std::uint8_t first_vat_code_ = 0;
  Decimal advances_{0};
  std::vector<Decimal> to_process_;
  std::map<std::int32_t, Decimal> journal_;  // account -> amount
  std::vector<StockPair> touched_;                // stock moved: refreshed after the run
  std::set<StockPair> claimed_;                   // claims to recompute in the run
  // What the run's lines moved of each pair, and the first of them, written with the claims.
  struct Moved {
    Decimal quantity{0};
    std::string line;
  };
  std::map<StockPair, Moved> moved_;
  // The backorder copies of the run's lines, written after the lines.
  std::vector<std::unique_ptr<rt::Record>> backorders_;
  // Read once a run, however many lines name them.
  std::map<std::string, ArticleFacts> articles_;
  std::set<std::int64_t> warehouses_;
  ovlogic::CheckedAccounts accounts_;  // account -> expired
  ovlogic::CostAccountsLookup cost_accounts_;
  // What the shipping costs and the cost accounts take of the customer, from the run's read of
  // it before the transaction: the order names it, and the run takes it as found (see found()).
  ovlogic::RelationFacts customer_;
  std::uint8_t status_ = 0;
  std::unique_ptr<OrderReads> own_reads_;
};

// The views a run reads its order's rows through. ProcessingTables keeps one set over a
// caller's orders, so that the records their rows are read into are made once rather than at
// every order (a line and an article are wide records: making them cost more than all the
// checks together). Each order still reads its rows anew: every row it is given is as stored
// now, the run's own writes and other workstations' included.
struct OrderReads : ProcessingTables::Kept {
  OrderReads();
  // The order's lines with their articles, each with the fields the pre-check and facts_of
  // take, the others blank.
  rt::View lines;
  int articles = 0;  // the articles' table in `lines`
  // The order's lines whole, as the transaction writes them.
  rt::View stored;
  rt::View advances;
};

OrderReads::OrderReads() : lines(*Access::REGEL), stored(*Access::REGEL), advances(*Access::VOORSCHOTNOTA) {
  articles = lines.join(*Access::ARTIKEL, ART.CodeKey, {"ARTIKEL"});
  lines.fields({&REG.ARTIKEL, &REG.VERKOOPORDERREGEL, &REG.VERKOOPPAKBON, &REG.GELEVERD, &REG.BEDRAG, &REG.MAGAZIJN,
                &REG.BTWCODE, &ART.CODE, &ART.VOORRAAD, &ART.MAGAZIJNPRIJS, &ART.EENHEIDPRIJS,
                &ART.EENHEIDPRIJSVERMENIGVULDIGING, &ART.GARANTIE, &ART.GROEP});
}

// The slot of the views ProcessingTables keeps on this thread; none without one.
thread_local std::unique_ptr<ProcessingTables::Kept>* kept_order_reads = nullptr;

// Every row of the order in `view`'s table (by `key`, whose first component is the order's
// number), in key order, each given to `take` with its index in the page.
template <class Row, class Take>
bool each_row_of_order(rt::View& view, Row& buffer, rt::Key Row::*key, rt::Long Row::*order_field,
                       std::int32_t order, Take take) {
  view.order(&(buffer.*key));
  buffer.clear();
  buffer.*order_field = order;
  view.range(1);
  constexpr int page = 200;
  Status st = view.open();
  if (st == Status::Ok) st = view.first(page);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) take(i);
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  return st == Status::Ok;
}

// Every line of the order, in line order, each given to `take` as read with its article (a
// cleared record where the code names none): the lines and their articles in one question.
template <class Take>
bool each_order_line(OrderReads& reads, std::int32_t order, Take take) {
  const rt::View& view = reads.lines;
  return each_row_of_order(reads.lines, REG, &REGEL::OrderKey, &REGEL::VERKOOPORDER, order, [&](int i) {
    take(static_cast<const REGEL&>(view.row(i)), static_cast<const ARTIKEL&>(view.joined(reads.articles, i)));
  });
}

OrderReads& ProcessingRun::reads() {
  if (kept_order_reads == nullptr) {
    if (!own_reads_) own_reads_ = std::make_unique<OrderReads>();
    return *own_reads_;
  }
  if (!*kept_order_reads) *kept_order_reads = std::make_unique<OrderReads>();
  return static_cast<OrderReads&>(**kept_order_reads);
}

ArticleFacts facts_of(const ARTIKEL& a) {
  return {.found = true,
          .stock = a.VOORRAAD.value() != 0,
          .warehouse_price = a.MAGAZIJNPRIJS.value(),
          .price_unit = a.EENHEIDPRIJS.value(),
          .multiply = a.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0,
          .warranty = static_cast<std::int16_t>(a.GARANTIE.value()),
          .group = static_cast<std::int16_t>(a.GROEP.value())};
}

// The warehouse prices the delivered lines are valued at, read again inside the transaction:
// a revaluation that committed after the pre-check gave some article a new price, and no
// delivery may be valued at the old one once it did. One read of the lines with their articles.
bool ProcessingRun::reread_warehouse_prices() {
  const bool read = each_order_line(reads(), a_.order, [&](const REGEL& l, const ARTIKEL& joined) {
    const auto known = articles_.find(l.ARTIKEL.str());
    if (known == articles_.end() || joined.CODE.str().empty()) return;
    known->second.warehouse_price = joined.MAGAZIJNPRIJS.value();
    known->second.price_unit = joined.EENHEIDPRIJS.value();
    known->second.multiply = joined.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0;
  });
  if (!read) return fail("Orderegels kunnen niet worden gelezen.");
  return true;
}

// What the order's advance invoices still hold, to be deducted on this run's invoice.
bool ProcessingRun::read_advances() {
  rt::View& view = reads().advances;
  const bool read =
      each_row_of_order(view, VSN, &VOORSCHOTNOTA::VerkoopOrderKey, &VOORSCHOTNOTA::VERKOOPORDER, a_.order,
                        [&](int i) { advances_ += static_cast<const VOORSCHOTNOTA&>(view.row(i)).VOORSCHOT.value(); });
  if (!read) return fail("Mindering voorschot kan niet worden verwerkt.");
  return true;
}

bool ProcessingRun::read_settings() {
  // The run's settings in one question, read once for the run.
  const Ovlogic::BasisRows settings =
      Ovlogic::read_basis_rows(GLO::ADMIN.load(), {"MateriaalVerbruikPakbon", "RekeningProductie", "RekeningSluitMateriaal",
                                                   "HideBackorderregels", "Garantiedatum", "Dagboekmemo"});
  const auto text = [&](std::string_view key) { return without_blanks(settings.get(key)); };
  const auto number = [&](std::string_view key) -> std::int64_t {
    const std::optional<Decimal> n = Decimal::parse(text(key));
    return n ? n->to_int() : 0;
  };
  book_materials_ = number("MateriaalVerbruikPakbon") == 0;
  material_account_ =
      static_cast<std::int32_t>(number(VKO.PRODUCTIEORDER.value() != 0 ? "RekeningProductie" : "RekeningSluitMateriaal"));
  hide_backorders_ = number("HideBackorderregels") != 0;
  warranty_from_date_ = rt::upper(text("Garantiedatum")) == "P";
  memo_journal_ = static_cast<std::uint8_t>(number("Dagboekmemo"));
  return true;
}

bool ProcessingRun::pre_check() {
  const bool may_not_credit = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_to_credit) != 0;
  bool nothing_delivered = true;
  bool materials = false;
  const bool read = each_order_line(reads(), a_.order, [&](const REGEL& l, const ARTIKEL& joined) {
    if (!error_.empty()) return;
    if (!l.ARTIKEL.str().empty() && !articles_.contains(l.ARTIKEL.str()))
      articles_.emplace(l.ARTIKEL.str(), joined.CODE.str().empty() ? ArticleFacts{} : facts_of(joined));
    last_line_ = l.VERKOOPORDERREGEL.value();
    if (l.VERKOOPPAKBON.value() != 0) return;
    if ((l.GELEVERD.value().sign() < 0 || l.BEDRAG.value().sign() < 0) && may_not_credit) {
      fail("U bent niet bevoegd om te crediteren.");
      return;
    }
    order_amount_ += l.BEDRAG.value();
    const std::string where = " op regel " + line_number_text(l.VERKOOPORDERREGEL.value());
    if (!l.ARTIKEL.str().empty()) {
      const ArticleFacts& facts = article(l.ARTIKEL.str());
      if (!facts.found) {
        fail("U heeft een ongeldige artikelcode opgegeven" + where);
        return;
      }
      if (facts.stock) {
        const std::int64_t warehouse = l.MAGAZIJN.value();
        if (warehouse != 0 && !warehouses_.contains(warehouse)) {
          MAG.clear();
          MAG.NUMMER = warehouse;
          if (Access::MAGAZIJN->try_fetch(MAG.NummerKey) == Status::Ok) warehouses_.insert(warehouse);
        }
        if (!warehouses_.contains(warehouse)) {
          fail("U heeft een ongeldig magazijn opgegeven" + where);
          return;
        }
        if (l.GELEVERD.value().sign() != 0 && !facts.warehouse_price.is_zero()) materials = true;
      }
    }
    if (l.GELEVERD.value().sign() != 0) nothing_delivered = false;
    if (l.BTWCODE.value() != 0 && first_vat_code_ == 0) first_vat_code_ = static_cast<std::uint8_t>(l.BTWCODE.value());
    if (l.VERKOOPORDERREGEL.value() <= last_line_) to_process_.push_back(l.VERKOOPORDERREGEL.value());
  });
  if (!read && error_.empty()) return fail("Orderegels kunnen niet worden gelezen.");
  if (!error_.empty()) return false;
  order_amount_ = ovlogic::ROUND((Decimal(1) - Decimal(VKO.KORTING.value()) / Decimal(100)) * order_amount_,
                                 ovlogic::cent());
  if (nothing_delivered) return fail("Er vindt geen levering plaats, mogelijk alles in backorder.");

  // The order's currency is read once: its rate here, its coin for a new invoice.
  VAL.clear();
  VAL.CODE = VKO.VALUTA.str();
  currency_found_ = !VKO.VALUTA.str().empty() && Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok;
  invoice_coin_ = currency_found_ ? VAL.MUNT.str() : GLO::ADMINMUNT.get();
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate =
      currency_found_ ? ovlogic::currency_rate(VAL) : ovlogic::currency_rate(VKO.VALUTA.str());
  if (!rate) return fail(rate.message);
  if (!read_advances()) return false;
  currency_ = *rate;

  // The memo entry's fiscal year, before anything is written: a year the administration does
  // not keep would leave the slip booked without its materials.
  if (book_materials_ && materials) {
    const int year = rt::year_of(a_.date);
    BAJ.clear();
    BAJ.NUMMER = GLO::ADMIN.load();
    BAJ.JAAR = year;
    rt::View years(*Access::BASISJAAR);
    years.order(&BAJ.BoekjaarKey);
    years.range(2);
    const bool kept = years.open() == Status::Ok && years.first(1) == Status::Ok && years.size() == 1;
    years.close();
    if (!kept) return fail("Het boekjaar " + std::to_string(year) + " bestaat niet in deze administratie.");
  }
  return true;
}

std::optional<ovlogic::ShippingCosts> ProcessingRun::shipping() {
  const ovlogic::Outcome<ovlogic::ShippingCosts> costs = ovlogic::shipping_costs(
      customer_, static_cast<std::uint8_t>(VKO.VERZENDWIJZE.value()), order_amount_, VKO.VERZENDKOSTEN.value());
  if (!costs) {
    fail(costs.message);
    return std::nullopt;
  }
  return *costs;
}

bool ProcessingRun::packing_slip() {
  rt::FileManager& slips = *Access::VERKOOPPAKBON;
  // The slip's number is the window's: no proposal is asked for.
  slips.prime_unnumbered();
  VKP.NUMMER = a_.slip;
  VKP.DATUM = a_.date;
  VKP.LEVERDATUM = a_.delivery;
  VKP.RELATIE = VKO.RELATIE.value();
  VKP.PERSOON = VKO.PERSOON.value();
  VKP.AFLEVERADRES = VKO.AFLEVERADRES.value();
  VKP.VERZENDWIJZE = VKO.VERZENDWIJZE.value();
  VKP.PROJECT = VKO.PROJECT.value();
  VKP.REFERENTIE = VKO.REFERENTIE.str();
  VKP.OPMERKING = VKO.OPMERKING.str();
  VKP.COLLI = a_.parcels;
  VKP.GEWICHT = GLO::GEWICHT.round(0).to_int();
  VKP.VOLUME = GLO::VOLUME;
  // A number typed in the window is the carrier's; the material account marks the slip only
  // when none was typed.
  const std::string typed = without_blanks(a_.parcel_number);
  if (typed.empty() && material_account_ != 0 && VKO.PRODUCTIEORDER.value() == 0)
    VKP.PAKKETNUMMER = "SluitRek." + std::to_string(material_account_);
  else
    VKP.PAKKETNUMMER = a_.parcel_number;
  const ovlogic::Outcome<std::int64_t> numbered =
      ovlogic::insert_numbered(slips, VKP.NummerKey, {.attempts = 1, .typed = a_.slip});
  if (!numbered) return fail("Er kan geen pakbon worden aangemaakt.");
  return true;
}

bool ProcessingRun::invoice() {
  if (VKO.PRODUCTIEORDER.value() != 0) return true;
  if (a_.collective == 1 || a_.collective == 2) {
    if (open_invoice()) {
      invoice_ = static_cast<std::int32_t>(VKF.ID.value());
      if (VKO.STATUS.value() == 4) {
        const std::optional<ovlogic::ShippingCosts> costs = shipping();
        if (!costs) return false;
        VKF.VERZENDKOSTEN = VKF.VERZENDKOSTEN.value() + costs->costs;
        if (!costs->costs.is_zero()) VKF.VERZENDWIJZE = VKO.VERZENDWIJZE.value();
        if (Access::VERKOOPFACTUUR->try_update_found(found(VKF.RELATIE, VKF.VALUTA, VKF.BETALINGSCONDITIE)) !=
            Status::Ok)
          return fail("Factuur kan niet worden bijgewerkt.");
      }
      if (a_.block != 0 && VKF.BLOKKADE.value() == 0) {
        VKF.BLOKKADE = a_.block;
        if (Access::VERKOOPFACTUUR->try_update_found(found(VKF.RELATIE, VKF.VALUTA, VKF.BETALINGSCONDITIE)) !=
            Status::Ok)
          return fail("Factuur kan niet worden geblokkeerd.");
      }
      return true;
    }
    if (!error_.empty()) return false;
  }
  return new_invoice();
}

// The customer's open invoice the order may join, reserved and read again; false when none.
bool ProcessingRun::open_invoice() {
  const auto fits = [&](const VERKOOPFACTUUR& f) {
    if (f.NUMMER.value() != 0 || f.STATUS.value() != 0) return false;
    if (f.KORTING.value() != VKO.KORTING.value() || rt::upper(f.VALUTA.str()) != rt::upper(VKO.VALUTA.str()))
      return false;
    if (a_.collective == 2 ? f.VERKOOPORDER.value() != VKO.NUMMER.value()
                           : f.VERKOOPORDER.value() != 0 && f.VERKOOPORDER.value() != VKO.NUMMER.value())
      return false;
    // An invoice carries one advance deduction: an order with advances to deduct passes over
    // an invoice that has one already.
    if (advances_.sign() > 0) {
      VSN.clear();
      VSN.VERKOOPFACTUUR = f.ID.value();
      if (Access::VOORSCHOTNOTA->try_fetch(VSN.VerkoopFactuurKey) == Status::Ok) return false;
    }
    return true;
  };
  std::vector<std::int32_t> candidates;
  {
    rt::View view(*Access::VERKOOPFACTUUR);
    view.order(Access::VERKOOPFACTUUR->def().find_key(provisional_invoices));
    VKF.clear();
    VKF.RELATIE = VKO.RELATIE.value();
    view.range(3);
    if (view.open() != Status::Ok) return fail("Factuur kan niet worden bijgewerkt.");
    // From the highest delivery address down.
    if (view.last(100) == Status::Ok)
      for (int i = view.size() - 1; i >= 0; --i) {
        const auto& f = static_cast<const VERKOOPFACTUUR&>(view.row(i));
        if (fits(f)) candidates.push_back(static_cast<std::int32_t>(f.ID.value()));
      }
    view.close();
  }
  for (const std::int32_t id : candidates) {
    if (!ovlogic::reserve_quietly("VKF", id)) continue;
    VKF.clear();
    VKF.ID = id;
    if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok && fits(VKF)) {
      reserved_invoice_ = id;
      return true;
    }
    Ovlogic::UPDATEIPHOLD("VKF", id, 3);
  }
  return false;
}

bool ProcessingRun::new_invoice() {
  rt::FileManager& invoices = *Access::VERKOOPFACTUUR;
  // Numbered where it is inserted: no proposal is asked for.
  if (invoices.prime_unnumbered() != rt::Severity::Benign) return fail("Er kan geen factuur worden aangemaakt.");
  VKF.NUMMER = 0;
  VKF.RELATIE = VKO.RELATIE.value();
  VKF.AFLEVERADRES = VKO.AFLEVERADRES.value();
  VKF.VALUTA = VKO.VALUTA.str();
  VKF.MUNT = invoice_coin_;
  VKF.KOERS = 0;
  VKF.RAYON = VKO.RAYON.str();
  if (a_.collective != 1) {
    VKF.REFERENTIE = VKO.REFERENTIE.str();
    VKF.OPMERKING = VKO.OPMERKING.str();
    if (GLO::DOSSIERORDER.load() != 0 && VKO.PROJECT.value() != 0) VKF.PROJECT = VKO.PROJECT.value();
  }
  VKF.BETALINGSCONDITIE = VKO.BETALINGSCONDITIE.value();
  VKF.VERZENDWIJZE = VKO.VERZENDWIJZE.value();
  VKF.KORTING = VKO.KORTING.value();
  if (VKO.STATUS.value() == 4) {
    const std::optional<ovlogic::ShippingCosts> costs = shipping();
    if (!costs) return false;
    VKF.VERZENDKOSTEN = costs->costs;
  }
  if (a_.collective == 2) VKF.VERKOOPORDER = VKO.NUMMER.value();
  VKF.BLOKKADE = a_.block;
  VKF.STATUS = 0;
  const std::vector<const rt::FieldBase*> read = found(VKF.RELATIE, VKF.VALUTA, VKF.BETALINGSCONDITIE);
  const ovlogic::Outcome<std::int64_t> id =
      ovlogic::insert_numbered(invoices, VKF.IDkey, {.never_reuse = true, .mark_key = "NummerVKF:ID", .found = read});
  if (!id) return fail("Er kan geen factuur worden aangemaakt.");
  invoice_ = static_cast<std::int32_t>(*id);
  return true;
}

// The order's payment condition, read in the transaction for the rules of its writes.
void ProcessingRun::read_terms() {
  BTC.clear();
  BTC.CODE = VKO.BETALINGSCONDITIE.value();
  terms_found_ = Access::BETALINGSCONDITIE->try_fetch(BTC.CodeKey) == Status::Ok;
}

// Of a write's customer, currency and payment condition, those that hold the order's values,
// which the run found: the rules take them as found rather than look them up again. The
// customer and currency were read before the transaction, but cannot have gone since: no one
// removes them while an order names them, and the order's own write in this transaction fails
// if the order changed after the run read it.
std::vector<const rt::FieldBase*> ProcessingRun::found(const rt::FieldBase& customer, const rt::FieldBase& currency,
                                                       const rt::FieldBase& terms) const {
  std::vector<const rt::FieldBase*> out;
  if (customer.equals(VKO.RELATIE)) out.push_back(&customer);
  if (currency_found_ && currency.equals(VKO.VALUTA)) out.push_back(&currency);
  if (terms_found_ && terms.equals(VKO.BETALINGSCONDITIE)) out.push_back(&terms);
  return out;
}

bool ProcessingRun::add_to_journal(std::int32_t account, const Decimal& amount) {
  if (!accounts_.contains(account)) {
    SCH.clear();
    SCH.NUMMER = account;
    if (account == 0 || Access::SCHEMA->try_fetch(SCH.NummerKey) != Status::Ok)
      return fail("U heeft een ongeldige grootboekrekening opgegeven");
    accounts_.emplace(account, SCH.VERVALLEN.value() != 0);
  }
  journal_[account] += amount;
  return true;
}

const ArticleFacts& ProcessingRun::article(const std::string& code) {
  const auto known = articles_.find(code);
  if (known != articles_.end()) return known->second;
  ArticleFacts facts;
  ART.clear();
  ART.CODE = code;
  if (!code.empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok) facts = facts_of(ART);
  return articles_.emplace(code, facts).first->second;
}

bool ProcessingRun::warranty(const ArticleFacts& article, bool delivered) {
  const bool from_article = article.warranty != 0;
  if (!from_article && !delivered) return true;
  std::vector<std::string> numbers;
  {
    rt::View view(*Access::SERIENUMMER);
    view.order(&SER.VerkoopKey);
    SER.clear();
    SER.VERKOOPORDER = REG.VERKOOPORDER.value();
    SER.VERKOOPREGEL = REG.VERKOOPORDERREGEL.value();
    view.range(2);
    if (view.open() == Status::Ok && view.first(1000) == Status::Ok)
      for (int i = 0; i < view.size(); ++i) numbers.push_back(static_cast<const SERIENUMMER&>(view.row(i)).NUMMER.str());
    view.close();
  }
  for (const std::string& number : numbers) {
    SER.clear();
    SER.NUMMER = number;
    if (Access::SERIENUMMER->try_fetch(SER.NummerKey) != Status::Ok) continue;
    if (from_article) {
      SER.VERKOOPGARANTIE = article.warranty;
      SER.VERKOOPGARANTIEDATUM = ovlogic::warranty_end(a_.date, article.warranty);
    }
    if (delivered) SER.VERKOOPGARANTIEDATUM = ovlogic::warranty_end(a_.date, static_cast<int>(SER.VERKOOPGARANTIE.value()));
    if (Access::SERIENUMMER->try_update() != Status::Ok)
      return fail(from_article ? "Serienummer administratie kan niet worden bijgewerkt."
                               : "Garantie vervaldatum kan niet worden bijgewerkt");
  }
  return true;
}

bool ProcessingRun::one_line(const Decimal& number, const std::map<Decimal, rt::RecordPosition>& stored) {
  const auto at = stored.find(number);
  if (at == stored.end() || Access::REGEL->try_take(at->second) != Status::Ok || REG.VERKOOPPAKBON.value() != 0)
    return true;
  const std::string line = line_number_text(number);
  const bool wholly_open = REG.BACKORDER.value().sign() != 0 && REG.GELEVERD.value().is_zero();
  if (hide_backorders_ && wholly_open) {
    backorder_remains_ = true;
    return true;
  }
  const ArticleFacts& art = article(REG.ARTIKEL.str());
  const bool stock = art.stock;
  if (!REG.ARTIKEL.str().empty() && REG.MAGAZIJN.value() != 0)
    claimed_.insert({REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value())});

  const ovlogic::Outcome<Decimal> slip_line = ovlogic::next_line_number(slip_line_, !is_main_line_number(number));
  if (!slip_line) return fail(slip_line.message);
  slip_line_ = *slip_line;
  REG.VERKOOPFACTUUR = wholly_open ? 0 : invoice_;
  REG.VERKOOPPAKBON = a_.slip;
  REG.VERKOOPPAKBONREGEL = slip_line_;
  const bool delivered = REG.GELEVERD.value().sign() != 0;
  if (warranty_from_date_ && !warranty(art, delivered)) return false;
  if (!stock) REG.MAGAZIJN = 0;

  if (delivered) {
    REG.MAGAZIJNPRIJS = ovlogic::warehouse_value(art.warehouse_price, REG.GELEVERD.value(), art.price_unit, art.multiply);
    if (stock) {
      REG.MAGAZIJNDATUM = a_.date;
      if (!REG.MAGAZIJNPRIJS.value().is_zero()) {
        const ovlogic::CostAccounts accounts =
            cost_accounts_.of(static_cast<std::int32_t>(VKO.RELATIE.value()), art.group);
        const std::int32_t onto = material_account_ != 0 ? material_account_ : accounts.cost;
        if (!add_to_journal(onto, REG.MAGAZIJNPRIJS.value()) ||
            !add_to_journal(accounts.stock, -REG.MAGAZIJNPRIJS.value()))
          return false;
      }
      // The line in the buffer tells the index which way the stock moves; the index row takes
      // the movements of all the run's lines with its claims, in one write.
      const StockPair pair{REG.ARTIKEL.str(), static_cast<std::uint8_t>(REG.MAGAZIJN.value())};
      Moved& moved = moved_[pair];
      if (moved.line.empty()) moved.line = line;
      moved.quantity += ovlogic::stock_direction(REG) < 0 ? -REG.GELEVERD.value() : REG.GELEVERD.value();
      claimed_.insert(pair);
      if (std::find(touched_.begin(), touched_.end(), pair) == touched_.end()) touched_.push_back(pair);
    }
  }
  if (REG.PRIJS.value().sign() != 0) {
    if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = 1;
    REG.BEDRAG = ovlogic::line_amount(REG, REG.GELEVERD.value(), currency_.rounding);
  }
  if (Access::REGEL->try_update() != Status::Ok) return fail("Orderegel " + line + " kan niet worden verwerkt.");
  if (REG.BACKORDER.value().sign() != 0) return backorder_line();
  return true;
}

bool ProcessingRun::backorder_line() {
  const ovlogic::Outcome<Decimal> next =
      ovlogic::next_line_number(next_order_line_, !is_main_line_number(REG.VERKOOPORDERREGEL.value()));
  if (!next) return fail(next.message);
  next_order_line_ = *next;
  REG.VERKOOPORDERREGEL = next_order_line_;
  REG.VERKOOPPAKBON = 0;
  REG.VERKOOPPAKBONREGEL = 0;
  REG.VERKOOPFACTUUR = 0;
  REG.REEDSGELEVERD = REG.REEDSGELEVERD.value() + REG.GELEVERD.value();
  REG.GELEVERD = 0;
  REG.BEDRAG = ovlogic::line_amount(REG, REG.BESTELD.value() - REG.REEDSGELEVERD.value(), currency_.rounding);
  REG.MAGAZIJNPRIJS = 0;
  REG.MAGAZIJNDATUM = 0;
  backorders_.push_back(REG.make());
  backorders_.back()->copy_from(REG);
  backorder_remains_ = true;
  return true;
}

// The copies go together once the lines are written: a data server takes them without an
// answer for each, and a failure among them is still told as theirs.
bool ProcessingRun::write_backorders() {
  if (backorders_.empty()) return true;
  rt::data::Connection* connection = Access::REGEL->connection();
  if (connection != nullptr) connection->defer_write_answers();
  bool written = true;
  for (const std::unique_ptr<rt::Record>& copy : backorders_) {
    REG.copy_from(*copy);
    if (Access::REGEL->try_insert() != Status::Ok) {
      written = false;
      break;
    }
  }
  if (connection != nullptr && connection->answer_deferred_writes() != Status::Ok) written = false;
  return written || fail("Er kan geen backorder worden aangemaakt.");
}

bool ProcessingRun::lines() {
  next_order_line_ = last_line_;
  // The order's lines as the transaction finds them, read at once and each taken up as if
  // fetched by its number.
  std::map<Decimal, rt::RecordPosition> stored;
  rt::View& view = reads().stored;
  if (!each_row_of_order(view, REG, &REGEL::OrderKey, &REGEL::VERKOOPORDER, a_.order, [&](int i) {
        stored.emplace(static_cast<const REGEL&>(view.row(i)).VERKOOPORDERREGEL.value(), view.position(i));
      }))
    return fail("Orderegels kunnen niet worden gelezen.");
  // The lines' writes go to a data server together, without an answer for each; a failure
  // among them is told as the first line's of the run.
  rt::data::Connection* connection = Access::REGEL->connection();
  if (connection != nullptr) connection->defer_write_answers();
  for (const Decimal& number : to_process_)
    if (!one_line(number, stored)) return false;
  if (connection != nullptr && connection->answer_deferred_writes() != Status::Ok)
    return fail("Orderegel " + (to_process_.empty() ? std::string("0") : line_number_text(to_process_.front())) +
                " kan niet worden verwerkt.");
  return write_backorders();
}

// The advances of the order are deducted once, on the invoice of the run that finds them still
// open; a production order has no invoice and keeps its advances.
bool ProcessingRun::advance_deduction() {
  if (invoice_ == 0) return true;
  const Decimal sum = advances_;
  if (sum.sign() <= 0) return true;
  REL.clear();
  REL.NUMMER = VKO.RELATIE.value();
  GRP.clear();
  if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok && REL.GROEP.value() != 0) {
    GRP.NUMMER = REL.GROEP.value();
    if (Access::GROEP->try_fetch(GRP.NummerKey) != Status::Ok) GRP.clear();
  }
  REG.clear();
  REG.VERKOOPFACTUUR = invoice_;
  REG.VERKOOPPAKBONREGEL = 1;
  REG.OMSCHRIJVING = Ovlogic::GETTEKSTTAAL("", "Mindering voorschot", static_cast<std::int32_t>(VKO.RELATIE.value()));
  REG.BEDRAG = -sum;
  REG.REKENING = GRP.REKENINGVOORSCHOTNOTA.value();
  REG.BTWCODE = GRP.BTWCODE.value() != 0 ? GRP.BTWCODE.value() : first_vat_code_;
  if (Access::REGEL->try_insert() != Status::Ok) return fail("Mindering voorschot kan niet worden verwerkt.");
  VSN.clear();
  VSN.VERKOOPORDER = a_.order;
  VSN.VERKOOPFACTUUR = invoice_;
  VSN.VOORSCHOT = -sum;
  if (Access::VOORSCHOTNOTA->try_insert() != Status::Ok) return fail("Mindering voorschot kan niet worden verwerkt.");
  return true;
}

bool ProcessingRun::order_status() {
  status_ = backorder_remains_ ? 5 : 9;
  VKO.STATUS = status_;
  if (status_ == 9 && GLO::RESETVLAGVERKOOPORDER.load() != 0) VKO.MARKER = 0;
  if (Access::VERKOOPORDER->try_update_found(found(VKO.RELATIE, VKO.VALUTA, VKO.BETALINGSCONDITIE)) != Status::Ok)
    return fail("Orderstatus kan niet worden bijgewerkt.");
  return true;
}

// What the open orders claim of each article and warehouse the run touched, from the lines as
// they are now stored.
bool ProcessingRun::claims() {
  std::map<StockPair, Decimal> changes;
  for (const StockPair& pair : claimed_) {
    const auto moved = moved_.find(pair);
    changes.emplace(pair, moved != moved_.end() ? moved->second.quantity : Decimal(0));
  }
  StockPair failed;
  if (ovlogic::refresh_stock_claims(changes, &failed)) return true;
  const auto moved = moved_.find(failed);
  return fail(moved != moved_.end() ? "Orderegel " + moved->second.line + " kan niet worden verwerkt."
                                    : "Orderstatus kan niet worden bijgewerkt.");
}

bool ProcessingRun::memo_journal() {
  std::vector<std::pair<std::int32_t, Decimal>> entries(journal_.begin(), journal_.end());
  std::stable_sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
  std::vector<ovlogic::LedgerLine> lines;
  int position = 0;
  for (const auto& [account, amount] : entries) {
    ++position;
    if (!amount.is_zero()) lines.push_back({.number = Decimal(position), .account = account, .amount = amount});
  }
  if (lines.empty()) return true;
  DGB.clear();
  DGB.NUMMER = memo_journal_;
  if (memo_journal_ == 0 || Access::DAGBOEK->try_fetch(DGB.NummerKey) != Status::Ok ||
      rt::upper(without_blanks(DGB.SOORT.str())) != "M")
    return fail("U heeft een ongeldig dagboek (type) opgegeven.");
  // Numbered where it is inserted: no proposal is asked for.
  if (Access::DAGBOEKJOURNAAL->prime_unnumbered() != rt::Severity::Benign)
    return fail("Er kan geen journaalpost worden aangemaakt.");
  DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(a_.date));
  DBJ.DAGBOEK = memo_journal_;
  DBJ.STUKNUMMER = 0;
  DBJ.DATUM = a_.date;
  DBJ.PERIODE = rt::month_of(a_.date);
  DBJ.VALUTA = GLO::ADMINVALUTA.get();
  // As the entry form keeps a memorial entry of the administration's currency, so that its OK
  // changes nothing of it: rate 1, the closing account as counter account.
  DBJ.KOERS = Decimal(1);
  if (const ovlogic::Outcome<std::int32_t> closing = ovlogic::counter_account('M', memo_journal_, 0))
    DBJ.REKENING = *closing;
  DBJ.OMSCHRIJVING = "Materiaal pakbon: " + std::to_string(a_.slip);
  // The accounts were read in this transaction as the lines were booked on them.
  const ovlogic::Outcome<std::int32_t> posted = ovlogic::post_journal_entry(
      lines,
      {.document = "Er kan geen journaalpost worden aangemaakt.", .line = "Er kan geen journaalregel worden aangemaakt."},
      accounts_);
  if (!posted) return fail(posted.message);
  return true;
}

void ProcessingRun::after_commit() {
  // The carrier is told only of a slip that was kept.
  VZW.clear();
  VZW.NUMMER = VKP.VERZENDWIJZE.value();
  if (VZW.NUMMER.value() != 0 && Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == Status::Ok &&
      VZW.VERVOERDER.value() != 0)
    if (const ovbase::NamedProcedure register_shipment = ovbase::find_procedure("ZendingAanmelden"))
      register_shipment({std::to_string(a_.slip)});

  if (a_.collective != 2 || status_ != 9 || invoice_ == 0) return;
  const ovbase::NamedProcedure finalise = ovbase::find_procedure("PresetVerkoopFactuur");
  if (!finalise) return;
  const bool yes = ask_({.title = "Factureren",
                         .text = "De factuur van deze order is compleet,|wilt u deze nu verwerken?",
                         .icon = rt::MessageIcon::Question,
                         .buttons = rt::MessageButtons::YesNo,
                         .default_answer = rt::MessageAnswer::No});
  if (!yes) return;
  VKF.clear();
  VKF.ID = invoice_;
  if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok && VKF.BLOKKADE.value() != 0) {
    messages_.push_back({.title = "Geblokkeerd",
                         .text = "De factuur is geblokkeerd en kan niet direct worden verwerkt.",
                         .icon = rt::MessageIcon::Stop,
                         .buttons = rt::MessageButtons::Ok});
    return;
  }
  finalise({std::to_string(invoice_)});
}

ProcessOutcome ProcessingRun::go() {
  // The settings and the numbering marks of the slip's invoice and memo entry are read there.
  const ovlogic::SettingsTableOpen settings_open;
  std::optional<rt::OpenGuard> use;
  open_processing_tables(use);
  ProcessOutcome out;
  if (!*use) fail("Initialisatie van transactieframe mislukt.");

  if (error_.empty()) {
    VKO.clear();
    VKO.NUMMER = a_.order;
    if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) != Status::Ok) fail("Orderstatus kan niet worden bijgewerkt.");
  }
  if (error_.empty()) {
    read_settings();
    REL.clear();
    REL.NUMMER = VKO.RELATIE.value();
    if (VKO.RELATIE.value() == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) {
      fail("U heeft een ongeldige klant opgegeven.");
    } else {
      customer_ = ovlogic::relation_facts(REL);
      cost_accounts_.know_relation(static_cast<std::int32_t>(VKO.RELATIE.value()), customer_.group);
    }
  }
  bool kept = false;
  if (error_.empty() && pre_check()) {
    rt::Transaction tx({Access::VERKOOPORDER, Access::VERKOOPPAKBON, Access::VERKOOPFACTUUR, Access::REGEL,
                        Access::SERIENUMMER, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::VOORRAAD,
                        Access::VOORSCHOTNOTA},
                       transaction_wait);
    if (tx.status() != Status::Ok) {
      fail("Initialisatie van transactieframe mislukt.");
    } else {
      read_terms();
      const bool done = reread_warehouse_prices() && packing_slip() && invoice() && lines() && advance_deduction() && order_status() &&
                        claims() && (!book_materials_ || memo_journal());
      if (!done) {
        tx.rollback();
      } else if (tx.commit() != Status::Ok) {
        fail("De verwerking van de order kan niet worden vastgelegd.");
      } else {
        kept = true;
      }
    }
    if (reserved_invoice_ != 0) Ovlogic::UPDATEIPHOLD("VKF", reserved_invoice_, 3);
    if (kept) {
      // Leaves the invoice used in the buffer, as the window prints it next.
      VKF.clear();
      VKF.ID = invoice_;
      if (invoice_ != 0) Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey);
      after_commit();
    }
  }
  // The answer is dropped: the call matters only where the workstation brings the index rows up
  // to date with it, and costs a read of every line of the article where it does not.
  const std::uint8_t realtime = GLO::REALTIMESYNCVOORRAADINDEX.load();
  if (realtime != 0)
    for (const auto& [article, warehouse] : touched_) Ovlogic::GETVOORRAADNEW(warehouse, article, 0, 0, realtime);

  if (!kept) {
    out.error = error_;
    messages_.insert(messages_.begin(), {.title = "Fout",
                                         .text = error_,
                                         .icon = rt::MessageIcon::Exclamation,
                                         .buttons = rt::MessageButtons::Ok});
  } else {
    out.invoice = invoice_;
    out.status = status_;
  }
  out.messages = std::move(messages_);
  return out;
}

}  // namespace

ProcessOutcome process_sales_order(const ProcessArguments& arguments, const Asker& ask) {
  return ProcessingRun(arguments, ask).go();
}

ProcessingTables::ProcessingTables() : outer_(kept_order_reads) {
  open_processing_tables(tables_);
  kept_order_reads = &reads_;
}

ProcessingTables::~ProcessingTables() { kept_order_reads = outer_; }

}  // namespace ovtrade::orders

namespace Ovtrade {

std::int32_t PROCESSVERKOOPORDER(std::int32_t order, std::int32_t slip, rt::DateNum date, rt::DateNum delivery,
                                 std::uint8_t collective, std::uint8_t block, std::int16_t parcels,
                                 std::string_view parcel_number) {
  const ovtrade::orders::ProcessOutcome out = ovtrade::orders::process_sales_order(
      {.order = order,
       .slip = slip,
       .date = date,
       .delivery = delivery,
       .collective = collective,
       .block = block,
       .parcels = parcels,
       .parcel_number = std::string(parcel_number)},
      [](const rt::Message& question) { return ovlogic::ask(question); });
  for (const rt::Message& m : out.messages) ovlogic::tell(m);
  return out.invoice;
}

}  // namespace Ovtrade
