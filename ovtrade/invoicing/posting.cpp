#include "ovtrade/invoicing/posting.h"

#include <chrono>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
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
#include "ovlogic/group_accounts.h"
#include "ovlogic/ledger.h"
#include "ovlogic/money.h"
#include "ovlogic/party.h"
#include "ovlogic/periods.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/invoice_states.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"

namespace ovtrade::invoicing {

struct PostingTables::Booked {
  ovlogic::CheckedAccounts accounts;  // found ones: expired or not
  std::map<std::int16_t, ovlogic::VatCode> vat_codes;
  std::uint8_t journal = 0;  // the sales journal, once a posting booked in it
};

// The invoice with the rows its header names and the fiscal year of the posting's date, and the
// invoice's lines, each in one read of the store. Made once for a run, whose postings read into
// the same records again; the invoice's read anew for another year.
struct PostingTables::Reads {
  Reads() { lines.order(&REG.FactuurKey); }
  rt::View& invoice_of(std::int16_t administration, std::int16_t year) {
    if (invoice && administration == administration_ && year == year_) return *invoice;
    administration_ = administration;
    year_ = year;
    rt::View& view = invoice.emplace(*Access::VERKOOPFACTUUR);
    view.order(&VKF.IDkey);
    customer = view.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    group = view.join(*Access::GROEP, GRP.NummerKey, {"GROEP"}, false, customer);
    currency = view.join(*Access::VALUTA, VAL.CodeKey, {"VALUTA"});
    condition = view.join(*Access::BETALINGSCONDITIE, BTC.CodeKey, {"BETALINGSCONDITIE"});
    area = view.join(*Access::RAYON, RAY.CodeKey, {"RAYON"});
    method = view.join(*Access::VERZENDWIJZE, VZW.NummerKey, {"VERZENDWIJZE"});
    fiscal_year = view.join(*Access::BASISJAAR, BAJ.BoekjaarKey,
                            {rt::View::Value(std::int64_t{administration}), rt::View::Value(std::int64_t{year})}, {});
    return view;
  }
  std::optional<rt::View> invoice;
  int customer = 0, group = 0, currency = 0, condition = 0, area = 0, method = 0, fiscal_year = 0;
  rt::View lines{*Access::REGEL};

private:
  std::int16_t administration_ = 0, year_ = 0;
};

namespace {

using rt::Decimal;
using rt::data::Status;

constexpr std::int16_t right_to_credit = 219;
constexpr std::chrono::milliseconds transaction_wait{1000};
constexpr std::string_view material_marker = "SluitRek.";

// The run's setting where a run is on (PostingTables), else the one stored now.
std::string setting(std::string_view key) {
  if (PostingTables* run = PostingTables::current()) return run->setting(key);
  return rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key));
}

// A whole number as the settings and parcel numbers hold it; 0 when it is none.
std::int64_t number_in(std::string_view text) {
  const std::optional<Decimal> n = Decimal::parse(rt::stripped(text));
  return n ? n->to_int() : 0;
}

// What the posting needs of a line, read before any line is written.
struct Line {
  rt::RecordPosition at;
  std::int32_t slip = 0;
  Decimal number{0};
  std::string article;
  Decimal delivered{0}, amount{0}, warehouse_price{0}, kilograms{0};
  bool hidden = false;
  std::int32_t account = 0;
  std::int16_t vat_code = 0;
  std::int32_t order = 0;
  Decimal order_line{0};
};

class Posting {
public:
  Posting(std::int32_t number, rt::DateNum date) : number_(number), date_(date) {}
  PostingOutcome go();

private:
  void take_from_run(const PostingTables::Booked& run);
  void give_to_run(PostingTables::Booked& run) const;
  bool fail(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }
  bool read_invoice();
  bool check_header();
  bool check_period();
  bool read_lines();
  bool line_pass();
  bool one_line(const Line& line);
  void favourite(const std::string& article);
  bool warranty(const Line& line);
  bool totals();
  bool sales_journal();
  bool write_invoice();
  bool vat_lines();
  bool journal();
  void nutrient_message();

  const std::int32_t number_;
  const rt::DateNum date_;
  PostingTables::Reads* reads_ = nullptr;
  std::string error_;
  std::vector<rt::Message> notices_;

  std::int32_t id_ = 0;
  std::int32_t debtor_account_ = 0;
  bool kilograms_ = false;
  std::int32_t last_slip_ = 0;
  std::string slip_parcel_;
  std::vector<Line> lines_;
  std::map<std::int32_t, Decimal> material_;  // account -> amount, credit positive
  // The lines' accounts and VAT codes as the chart and the VAT table have them, each read once
  // in the transaction; the journal's checks and the calculator take them from here.
  std::map<std::int32_t, bool> known_accounts_;
  ovlogic::CheckedAccounts checked_accounts_;  // found ones: expired or not
  std::map<std::int16_t, bool> known_codes_;
  std::map<std::int16_t, ovlogic::VatCode> vat_codes_;
  bool warranty_from_invoice_ = false;
  std::uint8_t journal_ = 0;
  std::uint8_t booked_journal_ = 0;  // the run's, checked by a posting before
  ovlogic::CurrencyRate rate_;
  // Which of the rows the invoice's header names its read found.
  struct Found {
    bool customer = false, group = false, currency = false, condition = false, area = false, shipping_method = false,
         year = false;
  } found_;
  // The header as the checks read it in the transaction, for the calculator.
  ovlogic::VatHeaderFacts header_;
  ovlogic::VatTotals totals_;
  std::uint8_t payment_discount_term_ = 0;
  std::uint16_t payment_term_ = 0;
  std::string currency_sign_;
};

// The invoice with the rows its header names, in one read of the store: the customer and the
// customer's group, the currency, the payment condition, the area and the shipping method, and
// the fiscal year of the posting's date. On a data server that is one question where each row
// was one, one after another; what is checked, in which order and with which message, is as
// when each was read on its own.
bool Posting::read_invoice() {
  rt::View& view =
      reads_->invoice_of(static_cast<std::int16_t>(GLO::ADMIN.load()), static_cast<std::int16_t>(rt::year_of(date_)));
  VKF.clear();
  VKF.ID = id_;
  view.range(1);
  const Status st = view.first(1);
  if (st != Status::Ok || view.size() == 0) return fail("De factuur bestaat niet meer.");
  // The invoice becomes the table's current record, which its write updates; the rows it names
  // go into their buffers, cleared where none was found.
  view.load(0);
  const PostingTables::Reads& r = *reads_;
  found_ = {.customer = view.joined_found(r.customer, 0),
            .group = view.joined_found(r.group, 0),
            .currency = view.joined_found(r.currency, 0),
            .condition = view.joined_found(r.condition, 0),
            .area = view.joined_found(r.area, 0),
            .shipping_method = view.joined_found(r.method, 0),
            .year = view.joined_found(r.fiscal_year, 0)};
  if (InvoiceStatus::is_template(static_cast<std::uint8_t>(VKF.STATUS.value())))
    return fail("Een periodieke factuur wordt niet zelf verwerkt.");
  if (VKF.STATUS.value() != InvoiceStatus::open || VKF.NUMMER.value() != 0)
    return fail("Deze factuur is al verwerkt (factuurnummer " + std::to_string(VKF.NUMMER.value()) + ").");
  if (number_ <= 0) return fail("Het factuurnummer " + std::to_string(number_) + " is ongeldig.");
  return true;
}

bool Posting::check_header() {
  if (!found_.customer || rt::stripped(REL.SOORT.str()) != "D") return fail("U heeft een ongeldig klantnummer opgegeven.");
  if (!found_.group || rt::stripped(GRP.SOORT.str()) != "D") return fail("De klant is in een ongeldige groep geplaatst.");
  debtor_account_ = static_cast<std::int32_t>(GRP.REKENING.value());
  header_.revenue_account = static_cast<std::int32_t>(GRP.REKENINGOPBRENGST.value());
  header_.relation_vat_code = static_cast<std::int16_t>(GRP.BTWCODE.value());
  if (!checked_accounts_.contains(debtor_account_)) {
    SCH.clear();
    SCH.NUMMER = debtor_account_;
    if (Access::SCHEMA->try_fetch(SCH.NummerKey) != Status::Ok)
      return fail("De grootboekrekening debiteuren ontbreekt.");
    // Read in this transaction: the journal's check of the debtor line takes it as read here.
    checked_accounts_.emplace(debtor_account_, SCH.VERVALLEN.value() != 0);
  }
  if (!found_.currency) return fail("U heeft een ongeldige valutasoort opgegeven.");
  currency_sign_ = VAL.MUNT.str();
  // The condition's terms are booked: it must be in the table, of whatever side.
  const std::optional<ovlogic::ConditionRow> condition =
      found_.condition ? std::optional(ovlogic::ConditionRow{BTC.VERKOOP.value() != 0, BTC.INKOOP.value() != 0})
                       : std::nullopt;
  if (const ovlogic::Outcome<bool> checked =
          ovlogic::payment_condition_check(VKF.BETALINGSCONDITIE.value(), condition, std::nullopt, true);
      !checked)
    return fail(checked.message);
  payment_term_ = static_cast<std::uint16_t>(BTC.TERMIJN.value());
  payment_discount_term_ = static_cast<std::uint8_t>(BTC.KORTINGTERMIJN.value());
  header_.payment_discount_percent = BTC.KORTING.value();
  if (!rt::stripped(VKF.RAYON.str()).empty() && !found_.area) return fail("U heeft een ongeldig rayon of verkoper opgegeven.");
  // The rate frozen on the invoice first; a currency without a rate is refused, never booked at 0.
  // The currency as read above, not read again.
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(VAL, VKF.KOERS.value());
  if (!rate) return fail(rate.message);
  rate_ = *rate;
  header_.rate = rate_;
  return true;
}

bool Posting::check_period() {
  const auto year = static_cast<std::int16_t>(rt::year_of(date_));
  // The year as read with the invoice.
  const ovlogic::PeriodState period =
      ovlogic::period_state(found_.year ? &BAJ : nullptr, static_cast<std::uint8_t>(rt::month_of(date_)));
  if (!period.year_exists)
    return fail("Het boekjaar " + std::to_string(year) + " bestaat niet in deze administratie.");
  if (period.closed)
    return fail("De opgegeven datum valt binnen een afgesloten periode.");
  return true;
}

bool Posting::read_lines() {
  // Only the invoice's own lines are read, not a page running on into the next invoice's, as
  // many as a page holds in one read; each is noted by its row, read again only when the line
  // pass writes it.
  constexpr int page = 256;
  rt::View& view = reads_->lines;
  REG.clear();
  REG.VERKOOPFACTUUR = id_;
  view.range(1);
  Status st = view.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) {
      const auto& r = static_cast<const REGEL&>(view.row(i));
      lines_.push_back({.at = {.row = view.id(i), .values = nullptr},
                        .slip = static_cast<std::int32_t>(r.VERKOOPPAKBON.value()),
                        .number = r.VERKOOPPAKBONREGEL.value(),
                        .article = rt::stripped(r.ARTIKEL.str()),
                        .delivered = r.GELEVERD.value(),
                        .amount = r.BEDRAG.value(),
                        .warehouse_price = r.MAGAZIJNPRIJS.value(),
                        .kilograms = r.AANTALKG.value(),
                        .hidden = r.VERBERGEN.value() != 0,
                        .account = static_cast<std::int32_t>(r.REKENING.value()),
                        .vat_code = static_cast<std::int16_t>(r.BTWCODE.value()),
                        .order = static_cast<std::int32_t>(r.VERKOOPORDER.value()),
                        .order_line = r.VERKOOPORDERREGEL.value()});
    }
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  if (st != Status::Ok && st != Status::RecordNotAvailable && st != Status::NoRecord)
    return fail("De regels van de factuur kunnen niet worden gelezen.");
  return true;
}

void Posting::favourite(const std::string& article) {
  ART.clear();
  ART.CODE = article;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok || ART.GEENAUTOFAVORIET.value() != 0) return;
  rt::FileManager& favourites = *Access::FAVORIET;
  FAV.clear();
  FAV.RELATIE = VKF.RELATIE.value();
  FAV.ARTIKEL = article;
  Status st = Status::Ok;
  if (favourites.try_fetch(FAV.RelatieKey) == Status::Ok) {
    if (FAV.STATUS.value() == 1) return;
    FAV.STATUS = 1;
    st = favourites.try_update();
  } else {
    FAV.clear();
    FAV.RELATIE = VKF.RELATIE.value();
    FAV.ARTIKEL = article;
    FAV.STATUS = 1;
    st = favourites.try_insert();
  }
  if (st != Status::Ok)
    notices_.push_back({.title = "Melding",
                        .text = "Artikel " + article + " kon niet aan de favorietenlijst worden toegevoegd.",
                        .icon = rt::MessageIcon::Exclamation,
                        .buttons = rt::MessageButtons::Ok});
}

bool Posting::warranty(const Line& line) {
  rt::FileManager& serials = *Access::SERIENUMMER;
  std::vector<rt::RecordPosition> found;
  SER.clear();
  SER.VERKOOPORDER = line.order;
  SER.VERKOOPREGEL = line.order_line;
  serials.set_from(SER.VerkoopKey);
  while (serials.try_next() == Status::Ok && SER.VERKOOPORDER.value() == line.order &&
         SER.VERKOOPREGEL.value() == line.order_line)
    found.push_back(serials.position());
  for (const rt::RecordPosition& at : found) {
    if (serials.try_reget(at) != Status::Ok) return fail("Garantie vervaldatum kan niet worden bijgewerkt");
    SER.VERKOOPGARANTIEDATUM = ovlogic::warranty_end(date_, static_cast<int>(SER.VERKOOPGARANTIE.value()));
    if (serials.try_update() != Status::Ok) return fail("Garantie vervaldatum kan niet worden bijgewerkt");
  }
  return true;
}

bool Posting::one_line(const Line& line) {
  if (!line.kilograms.is_zero()) kilograms_ = true;
  // Material of a packing slip that order processing closed on an account: the whole number after
  // the marker is the account.
  if (line.slip != 0 && !line.warehouse_price.is_zero()) {
    if (line.slip != last_slip_) {
      last_slip_ = line.slip;
      VKP.clear();
      VKP.NUMMER = line.slip;
      slip_parcel_ = Access::VERKOOPPAKBON->try_fetch(VKP.NummerKey) == Status::Ok ? VKP.PAKKETNUMMER.str() : "";
    }
    if (slip_parcel_.starts_with(material_marker)) {
      const auto account = static_cast<std::int32_t>(number_in(std::string_view(slip_parcel_).substr(material_marker.size())));
      material_[account] += line.warehouse_price;
      material_[ovlogic::cost_accounts(VKF.RELATIE.value(), line.article).cost] -= line.warehouse_price;
    }
  }
  if (!line.article.empty() && GLO::AUTOFAVORIET.load() != 0) favourite(line.article);
  if (line.hidden && !line.amount.is_zero()) {
    if (Access::REGEL->try_reget(line.at) != Status::Ok) return fail("Regel " + line.number.normalized().to_string() + " kan niet worden bijgewerkt.");
    REG.BEDRAG = Decimal(0);
    REG.KORTING = Decimal(0);
    REG.PRIJS = Decimal(0);
    REG.BTWCODE = 0;
    REG.REKENING = 0;
    if (Access::REGEL->try_update() != Status::Ok)
      return fail("Regel " + line.number.normalized().to_string() + " kan niet worden bijgewerkt.");
    return true;
  }
  if (line.amount.is_zero()) return true;
  const auto account = known_accounts_.try_emplace(line.account, false);
  if (account.second) {
    SCH.clear();
    SCH.NUMMER = line.account;
    account.first->second = Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok;
    if (account.first->second) checked_accounts_.emplace(line.account, SCH.VERVALLEN.value() != 0);
  }
  const bool account_known = account.first->second;
  const auto code = known_codes_.try_emplace(line.vat_code, false);
  if (code.second) {
    // Code 0 is known only when the table has it; the calculator takes every other one as read.
    if (line.vat_code == 0) {
      BTW.clear();
      BTW.CODE = 0;
      code.first->second = Access::BTWCODE->try_fetch(BTW.CodeKey) == Status::Ok;
    } else if (const std::optional<ovlogic::VatCode> found = ovlogic::vat_code_of(line.vat_code)) {
      code.first->second = true;
      vat_codes_.emplace(line.vat_code, *found);
    }
  }
  const bool code_known = code.first->second;
  if (!account_known || !code_known)
    return fail(std::string("U heeft een ongeldige ") + (account_known ? "BTW-code" : "grootboekrekening") +
                " opgegeven op regel " + line.number.normalized().to_string() + ".");
  if (line.order != 0 && warranty_from_invoice_) return warranty(line);
  return true;
}

bool Posting::line_pass() {
  warranty_from_invoice_ = rt::upper(setting("Garantiedatum")) == "F";
  const bool may_not_credit = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_to_credit) != 0;
  for (const Line& line : lines_) {
    if ((line.delivered.sign() < 0 || line.amount.sign() < 0) && may_not_credit)
      return fail("U bent niet bevoegd om te crediteren.");
    if (!one_line(line)) return false;
  }
  if (lines_.empty()) return fail("Er bevinden zich geen regels op de factuur.");
  return true;
}

bool Posting::totals() {
  if (!VKF.VERZENDKOSTEN.value().is_zero()) {
    // Read with the invoice.
    if (!found_.shipping_method)
      return fail("U heeft een ongeldige verzendwijze (" + std::to_string(VKF.VERZENDWIJZE.value()) + ") opgegeven.");
    header_.shipping_method_code = static_cast<std::int16_t>(VZW.BTWCODE.value());
    header_.shipping_method_account = static_cast<std::int32_t>(VZW.REKENING.value());
  }
  // The lines as this transaction read them, hidden ones as the line pass left them.
  std::vector<ovlogic::StoredVatLine> stored;
  stored.reserve(lines_.size());
  for (const Line& l : lines_)
    stored.push_back({.line = {.code = l.vat_code, .amount = l.amount, .line_number = l.number, .account = l.account},
                      .hidden = l.hidden});
  const ovlogic::Outcome<ovlogic::VatDocument> document = ovlogic::invoice_vat_document(stored, header_);
  if (!document) return fail(document.message);
  const ovlogic::Outcome<ovlogic::VatTotals> totals =
      ovlogic::document_vat(*document, [this](std::int16_t code) -> std::optional<ovlogic::VatCode> {
        if (const auto it = vat_codes_.find(code); it != vat_codes_.end()) return it->second;
        return ovlogic::vat_code_of(code);
      });
  if (!totals) return fail(totals.message);
  totals_ = *totals;
  // The material of closed slips books on the same summary, one line per account.
  std::map<std::int32_t, Decimal> summary;
  for (const ovlogic::VatBooking& b : totals_.bookings) summary[b.account] += b.amount;
  for (const auto& [account, amount] : material_) summary[account] += amount;
  totals_.bookings.clear();
  for (const auto& [account, amount] : summary) totals_.bookings.push_back({account, amount});
  return true;
}

bool Posting::sales_journal() {
  journal_ = static_cast<std::uint8_t>(number_in(setting("DagboekVerkopen")));
  if (journal_ != 0 && journal_ == booked_journal_) return true;
  DGB.clear();
  DGB.NUMMER = journal_;
  if (journal_ == 0 || Access::DAGBOEK->try_fetch(DGB.NummerKey) != Status::Ok || rt::upper(rt::stripped(DGB.SOORT.str())) != "V")
    return fail("U heeft een ongeldig dagboek (" + std::to_string(journal_) + ") opgegeven.");
  return true;
}

bool Posting::write_invoice() {
  VKF.NUMMER = number_;
  VKF.DATUM = date_;
  VKF.VERVALDATUM = date_ + payment_term_;
  VKF.SUBTOTAAL = totals_.subtotal;
  VKF.TOTAALEXCLUSIEF = totals_.total_excl;
  VKF.TOTAALINCLUSIEF = totals_.total_incl;
  // The calculator grants the payment discount only on a total excluding VAT above 0.
  if (!totals_.payment_discount_percent.is_zero()) {
    VKF.BETALINGSKORTING = totals_.payment_discount_percent;
    VKF.BETALINGSKORTINGTERMIJN = payment_discount_term_;
  }
  VKF.KOERS = rate_.rate;
  VKF.MUNT = currency_sign_;
  VKF.BLOKKADE = invoice_not_blocked;
  if (GLO::RESETVLAGFACTUUR.load() != 0) VKF.MARKER = invoice_no_marker;
  VKF.STATUS = InvoiceStatus::final_;
  // The customer, currency and payment condition were read in this transaction by the checks.
  const Status st = Access::VERKOOPFACTUUR->try_update_found({&VKF.RELATIE, &VKF.VALUTA, &VKF.BETALINGSCONDITIE});
  if (st == Status::DuplicateKey) return fail("Het factuurnummer " + std::to_string(number_) + " is al gebruikt.");
  if (st != Status::Ok) return fail("Factuur update mislukt.");
  return true;
}

bool Posting::vat_lines() {
  // The lines go to a data server together, without waiting for an answer to each.
  rt::data::Connection* connection = Access::VERKOOPFACTUURBTW->connection();
  if (connection != nullptr) connection->defer_write_answers();
  bool written = true;
  for (const ovlogic::VatEntry& e : totals_.entries) {
    VKB.clear();
    VKB.FACTUUR = id_;
    VKB.BTWCODE = static_cast<std::uint8_t>(e.code);
    VKB.PERCENTAGE = e.percentage;
    VKB.BEDRAG = e.base;
    VKB.BEDRAGBTW = e.vat;
    VKB.REKENING = e.account;
    VKB.VERLEGD = e.g_share;
    if (Access::VERKOOPFACTUURBTW->try_insert() != Status::Ok) {
      written = false;
      break;
    }
  }
  if (connection != nullptr && connection->answer_deferred_writes() != Status::Ok) written = false;
  return written || fail("BTW kan niet worden vastgelegd.");
}

bool Posting::journal() {
  DBJ.clear();
  DBJ.BOEKJAAR = static_cast<std::int16_t>(rt::year_of(date_));
  DBJ.DAGBOEK = journal_;
  DBJ.STUKNUMMER = number_;
  DBJ.FACTUUR = number_;
  DBJ.PERIODE = static_cast<std::uint8_t>(rt::month_of(date_));
  DBJ.RELATIE = VKF.RELATIE.value();
  DBJ.BETALINGSCONDITIE = VKF.BETALINGSCONDITIE.value();
  DBJ.REKENING = debtor_account_;
  DBJ.VALUTA = VKF.VALUTA.str();
  DBJ.KOERS = rate_.rate;
  DBJ.DATUM = date_;
  DBJ.VERVALDATUM = static_cast<std::int32_t>(VKF.VERVALDATUM);
  if (GLO::FACTUURREFERENTIEGROOTBOEK.load() != 0) DBJ.OMSCHRIJVING = VKF.REFERENTIE.str().substr(0, 30);
  if (VKF.PROJECT.value() != 0 && GLO::DOSSIERFACTUUR.load() != 0) DBJ.PROJECT = VKF.PROJECT.value();

  // The base currency is the administration's, whatever the currency table says of it.
  ovlogic::CurrencyRate rate = rate_;
  rate.base = rate.base || rt::stripped(VKF.VALUTA.str()) == rt::stripped(GLO::ADMINVALUTA.get());
  const ovlogic::JournalAmounts amounts = ovlogic::journal_amounts(totals_.bookings, debtor_account_, rate);
  // The accounts the line pass did not read (the VAT codes' and the shipping's), read here in the
  // transaction, so that a run keeps them; one not found is left to the journal to refuse.
  for (const ovlogic::JournalAmount& a : amounts.lines) {
    if (checked_accounts_.contains(a.account)) continue;
    SCH.clear();
    SCH.NUMMER = a.account;
    if (Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok) checked_accounts_.emplace(a.account, SCH.VERVALLEN.value() != 0);
  }
  // The debtor line is line 0, the entry's counter-booking, as the journal itself keeps it: the
  // entry form and the journal list read it there. The accounts' lines are 1, 2, 3 ...
  std::vector<ovlogic::LedgerLine> lines;
  lines.push_back({.number = Decimal(0),
                   .account = amounts.debtor.account,
                   .amount = amounts.debtor.amount,
                   .foreign = amounts.debtor.foreign,
                   .relation = static_cast<std::int32_t>(VKF.RELATIE.value()),
                   .invoice = number_});
  int count = 0;
  for (const ovlogic::JournalAmount& a : amounts.lines)
    lines.push_back({.number = Decimal(++count), .account = a.account, .amount = a.amount, .foreign = a.foreign});
  const ovlogic::Outcome<std::int32_t> posted = ovlogic::post_journal_entry(lines, {}, checked_accounts_);
  if (!posted) return fail(posted.message);
  return true;
}

void Posting::nutrient_message() {
  if (REL.KRINGLOOPWIJZER.value() == 0 || !kilograms_) return;
  KLB.clear();
  KLB.FACTUUR = number_;
  KLB.STATUS = 0;
  // A message that cannot be stored is not worth failing the invoice for; nobody is told.
  (void)Access::KRINGLOOPWIJZERLEVERINGSBERICHT->try_insert();
}

void Posting::take_from_run(const PostingTables::Booked& run) {
  checked_accounts_ = run.accounts;
  for (const auto& [account, expired] : run.accounts) known_accounts_.emplace(account, true);
  vat_codes_ = run.vat_codes;
  for (const auto& [code, found] : run.vat_codes) known_codes_.emplace(code, true);
  booked_journal_ = run.journal;
}

void Posting::give_to_run(PostingTables::Booked& run) const {
  run.accounts.insert(checked_accounts_.begin(), checked_accounts_.end());
  run.vat_codes.insert(vat_codes_.begin(), vat_codes_.end());
  run.journal = journal_;
}

// The tables a posting opens; PostingTables keeps the same open over a run.
void open_posting_tables(std::optional<rt::OpenGuard>& guard) {
  guard.emplace(std::initializer_list<rt::OpenGuard::Table>{
                    Access::KRINGLOOPWIJZERLEVERINGSBERICHT, Access::FAVORIET, Access::ARTIKEL,
                    Access::VERKOOPFACTUUR, Access::VERKOOPFACTUURBTW, Access::BTWCODE, Access::BETALINGSCONDITIE,
                    Access::VALUTA, Access::RAYON, Access::SCHEMA, Access::RELATIE, Access::REGEL, Access::DAGBOEK,
                    Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::GROEP, Access::VERZENDWIJZE,
                    Access::SERIENUMMER, Access::VERKOOPPAKBON, Access::BASISJAAR},
                rt::OpenGuard::Options{.report = false, .keep_position = false});
}

PostingOutcome Posting::go() {
  // The settings and the journal's numbering mark are read there.
  const ovlogic::SettingsTableOpen settings_open;
  std::optional<rt::OpenGuard> use;
  open_posting_tables(use);
  id_ = static_cast<std::int32_t>(VKF.ID.value());
  PostingTables* run = PostingTables::current();
  if (run != nullptr) take_from_run(run->booked());
  std::optional<PostingTables::Reads> own_reads;
  reads_ = run != nullptr ? &run->reads() : &own_reads.emplace();
  // The run's last commit may have reserved this invoice already; one it reserved and does not
  // post now is given up.
  const std::int32_t ahead = run != nullptr ? run->take_reserved() : 0;
  bool reserved = ahead != 0 && ahead == id_;
  if (ahead != 0 && !reserved) Ovlogic::UPDATEIPHOLD("VKF", ahead, 3);
  if (!*use)
    fail("Initialisatie transactie frame mislukt.");
  else if (!reserved && !(reserved = ovlogic::reserve_quietly("VKF", id_)))
    fail("Factuur is in gebruik door andere gebruiker of proces.");
  bool kept = false;
  // The reservation ends with the posting's own commit, not in a commit of its own after it;
  // only where this transaction is the thread's outermost, whose commit is the one kept.
  const bool outermost = !rt::Transaction::active_on_thread();
  bool released_in_commit = false;
  const std::int32_t next = run != nullptr && run->next() != id_ ? run->next() : 0;
  bool next_reserved = false;
  if (error_.empty()) {
    // The invoice and its header are read in the transaction that writes them: what is checked
    // is what is booked, and the calculator takes the header as read here.
    rt::Transaction tx({Access::REGEL, Access::FAVORIET, Access::SERIENUMMER, Access::VERKOOPFACTUUR,
                        Access::VERKOOPFACTUURBTW, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL,
                        Access::KRINGLOOPWIJZERLEVERINGSBERICHT},
                       transaction_wait);
    if (tx.status() != Status::Ok) {
      fail("Initialisatie transactie frame mislukt.");
    } else {
      const bool done = read_invoice() && check_header() && check_period() && read_lines() && line_pass() && totals() && sales_journal() && write_invoice() && vat_lines() && journal();
      if (done) {
        nutrient_message();
        // The register's writes go to a data server with the commit, in its round trip: the
        // next invoice's row, new under the transaction's writer lock, and this one's, held by
        // this thread, cannot be refused.
        if (rt::data::Connection* connection = Access::VERKOOPFACTUUR->connection(); connection != nullptr && outermost)
          connection->defer_write_answers();
        // The next invoice's row goes in before this one's leaves, so that the embedded store
        // never gives it this one's row number while the rollback could still bring that back.
        next_reserved = outermost && next != 0 && ovlogic::reserve_in_transaction("VKF", next);
        released_in_commit = outermost && ovlogic::release_in_transaction("VKF", id_);
      }
      if (!done) {
        tx.rollback();
      } else if (tx.commit() != Status::Ok) {
        fail("De factuur kan niet worden vastgelegd.");
      } else {
        kept = true;
        if (run != nullptr) give_to_run(run->booked());
      }
    }
  }
  if (released_in_commit)
    ovlogic::release_after_transaction("VKF", id_, kept);
  else if (reserved)
    Ovlogic::UPDATEIPHOLD("VKF", id_, 3);
  if (next_reserved) {
    ovlogic::reserve_after_transaction("VKF", next, kept);
    if (kept) run->reserved(next);
  }
  if (!kept) {
    // The buffer keeps the number and date it was given, nothing of the posting is stored.
    VKF.NUMMER = number_;
    VKF.DATUM = date_;
  }
  PostingOutcome out;
  out.posted = kept;
  out.error = error_;
  out.notices = std::move(notices_);
  return out;
}

}  // namespace

PostingOutcome post_sales_invoice(std::int32_t number, rt::DateNum date) { return Posting(number, date).go(); }

bool tell_posting(const PostingOutcome& out) {
  for (const rt::Message& m : out.notices) ovlogic::tell(m);
  if (out.posted) return true;
  ovlogic::tell({.title = "Fout tijdens verwerking",
                 .text = out.error,
                 .icon = rt::MessageIcon::Exclamation,
                 .buttons = rt::MessageButtons::Ok});
  return false;
}

namespace {
thread_local PostingTables* current_posting_run = nullptr;
}  // namespace

PostingTables::PostingTables() : booked_(std::make_unique<Booked>()), outer_(current_posting_run) {
  open_posting_tables(tables_);
  reads_ = std::make_unique<Reads>();
  current_posting_run = this;
}

PostingTables::~PostingTables() {
  if (reserved_ != 0) Ovlogic::UPDATEIPHOLD("VKF", reserved_, 3);
  current_posting_run = outer_;
}

PostingTables* PostingTables::current() { return current_posting_run; }

const std::string& PostingTables::setting(std::string_view key) {
  auto it = settings_.find(key);
  if (it == settings_.end())
    it = settings_.emplace(std::string(key), rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key))).first;
  return it->second;
}

}  // namespace ovtrade::invoicing

namespace Ovtrade {

std::uint8_t PROCESSVERKOOPFACTUUR(std::int32_t number, rt::DateNum date) {
  return ovtrade::invoicing::tell_posting(ovtrade::invoicing::post_sales_invoice(number, date)) ? 0 : 1;
}

}  // namespace Ovtrade
