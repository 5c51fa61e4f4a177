// One sale along the whole road, for drawn lines: the price unit whole, with decimals and 0,
// dividing or multiplying, with price, line discount, order discount, VAT code and quantity
// (returns among them). Each order is entered as its line entry prices it, processed onto a new
// invoice, finalised (posted, then printed by the invoice document), and written as a UBL file.
// Then the order's line amounts, the invoice's lines, the printed lines and total, the UBL
// file's lines and totals, the revenue accounts' balances and the entry's debtor line must
// agree to the cent.
//
// The seed is printed; OVRIM_SEED repeats a run.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/ledger.h"
#include "ovprint/electronic_documents.h"
#include "ovprint/ovprint.h"
#include "ovprint/tests/kept_printer.h"
#include "ovtrade/invoicing/finalise.h"
#include "ovtrade/orders/line_rules.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/report/devices.h"
#include "tests/seed.h"
#include "tests/temp_folder.h"

namespace ovtrade::orders::testing {
namespace {
namespace chain {

namespace fs = std::filesystem;

constexpr std::int32_t debtor_group = 20, service_group = 11;
constexpr std::int32_t debtors_account = 1300, goods_revenue = 8000, service_revenue = 8010, shipping_account = 8050;
// Per VAT code: its VAT account and the account its share of the order discount books on.
struct Code {
  std::uint8_t code;
  const char* percentage;
  std::int32_t account, discount_account;
};
constexpr Code vat_codes[] = {{1, "9", 1510, 8091}, {2, "21", 1500, 8092}};
constexpr std::uint8_t sales_journal = 60;
constexpr std::int16_t year = 2026;

// What a case's lines add up to, as each stage shows it.
struct Figures {
  std::vector<rt::Decimal> lines;  // sorted
  std::optional<rt::Decimal> subtotal;  // the paper shows it only where it differs from the total
  rt::Decimal total_excl, total_incl;
};

std::vector<rt::Decimal> sorted(std::vector<rt::Decimal> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string text_of(const rt::Decimal& d) { return d.normalized().to_string(); }
std::string text_of(const std::vector<rt::Decimal>& v) {
  std::string out;
  for (const rt::Decimal& d : v) out += (out.empty() ? "" : " ") + text_of(d);
  return out;
}

// An amount as the printed invoice shows it ("1.234,50", "-3,00").
rt::Decimal printed_amount(std::string text) {
  std::string plain;
  for (const char c : text)
    if (c == ',') plain += '.';
    else if (c != '.' && c != ' ') plain += c;
  const std::optional<rt::Decimal> d = rt::Decimal::parse(plain);
  EXPECT_TRUE(d.has_value()) << "not an amount: '" << text << "'";
  return d.value_or(rt::Decimal(0));
}

// The printed pages' lines of the articles in `articles` and the invoice's totals: each a row of
// texts at one height, the amount its rightmost text.
Figures printed(const std::vector<rt::report::Page>& pages, const std::vector<std::string>& articles) {
  Figures f;
  for (const rt::report::Page& page : pages) {
    std::map<int, std::vector<rt::report::TextItem>> rows;
    for (const rt::report::Item& item : page.items)
      if (const auto* t = std::get_if<rt::report::TextItem>(&item); t && t->text.find_first_not_of(' ') != std::string::npos)
        rows[t->box.y].push_back(*t);
    for (auto& [y, row] : rows) {
      std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.box.x < b.box.x; });
      const std::string first = row.front().text, amount = row.back().text;
      if (row.size() > 1 && !row.front().font.bold && std::find(articles.begin(), articles.end(), first) != articles.end())
        f.lines.push_back(printed_amount(amount));
      else if (first == "Subtotaal")
        f.subtotal = printed_amount(amount);
      else if (first == "Totaal exclusief BTW")
        f.total_excl = printed_amount(amount);
      else if (first == "Totaal te betalen")
        f.total_incl = printed_amount(amount);
    }
  }
  f.lines = sorted(f.lines);
  return f;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The UBL file's invoice lines' amounts and its totals; an element that is not there reads as
// -999999, which no case comes near.
Figures ubl(const std::string& text) {
  const auto amount_in = [&text](const char* element, std::size_t from) {
    const std::size_t at = text.find(std::string("<") + element, from);
    if (at == std::string::npos) return rt::Decimal(-999999);
    const std::size_t begin = text.find('>', at) + 1;
    return rt::Decimal::parse(text.substr(begin, text.find('<', begin) - begin)).value_or(rt::Decimal(-999999));
  };
  Figures f;
  for (std::size_t at = text.find("<cac:InvoiceLine>"); at != std::string::npos; at = text.find("<cac:InvoiceLine>", at + 1))
    f.lines.push_back(amount_in("cbc:LineExtensionAmount", at));
  f.lines = sorted(f.lines);
  const std::size_t totals = text.find("<cac:LegalMonetaryTotal>");
  f.subtotal = amount_in("cbc:LineExtensionAmount", totals);
  f.total_excl = amount_in("cbc:TaxExclusiveAmount", totals);
  f.total_incl = amount_in("cbc:PayableAmount", totals);
  return f;
}

class OrderToLedger : public Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Ovprint::INIT(nullptr, nullptr);
    ASSERT_EQ(Access::GROEP->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::VERZENDWIJZE->open(), rt::Severity::Benign);
    // Goods earn on the article group's revenue account, the service on its own group's.
    GRP.clear();
    GRP.NUMMER = 10;
    ASSERT_EQ(Access::GROEP->try_fetch(GRP.NummerKey), Status::Ok);
    GRP.REKENINGOPBRENGST = goods_revenue;
    ASSERT_EQ(Access::GROEP->try_update(), Status::Ok);
    GRP.NUMMER = service_group;
    GRP.REKENINGOPBRENGST = service_revenue;
    seed(*Access::GROEP);
    ART.clear();
    ART.CODE = service;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), Status::Ok);
    ART.GROEP = service_group;
    ASSERT_EQ(Access::ARTIKEL->try_update(), Status::Ok);
    // The customer is a debtor, in a group with the debtors' account, with what a UBL file needs of him.
    GRP.clear();
    GRP.NUMMER = debtor_group;
    GRP.SOORT = "D";
    GRP.REKENING = debtors_account;
    seed(*Access::GROEP);
    LND.clear();
    LND.CODE = "NL";
    LND.NAAM = "Nederland";
    LND.EU = 1;
    seed(*Access::LAND);
    REL.clear();
    REL.NUMMER = customer;
    ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
    REL.SOORT = "D";
    REL.GROEP = debtor_group;
    REL.LAND = "NL";
    REL.KVK = 12345678;
    ASSERT_EQ(Access::RELATIE->try_update(), Status::Ok);
    // The shipping costs carry the 21 % code and book on their own account.
    VZW.clear();
    VZW.NUMMER = plain_post;
    ASSERT_EQ(Access::VERZENDWIJZE->try_fetch(VZW.NummerKey), Status::Ok);
    VZW.BTWCODE = 2;
    VZW.REKENING = shipping_account;
    ASSERT_EQ(Access::VERZENDWIJZE->try_update(), Status::Ok);
    for (rt::FileManager* f : {Access::GROEP, Access::RELATIE, Access::ARTIKEL, Access::VERZENDWIJZE}) f->close();
    for (const Code& c : vat_codes) {
      BTW.clear();
      BTW.CODE = c.code;
      BTW.SOORT = "V";
      BTW.PERCENTAGE = dec(c.percentage);
      BTW.REKENING = c.account;
      BTW.REKENINGKORTING = c.discount_account;
      seed(*Access::BTWCODE);
    }
    for (const std::int32_t account : accounts()) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = "Rekening";
      SCH.SOORT = "B";
      seed(*Access::SCHEMA);
    }
    DGB.clear();
    DGB.NUMMER = sales_journal;
    DGB.NAAM = "Verkoop";
    DGB.SOORT = "V";
    seed(*Access::DAGBOEK);
    Ovlogic::PUTBASISVAR(1, "DagboekVerkopen", std::to_string(sales_journal));
    seller_ = {GLO::AANGEVERNAAM.get(), GLO::AANGEVERADRES.get(), GLO::AANGEVERPOSTCODE.get(), GLO::AANGEVERPLAATS.get(),
               GLO::AANGEVERLAND.get(), GLO::AANGEVERBTWNUMMER.get(), GLO::AANGEVERIBAN.get()};
    seller_kvk_ = GLO::AANGEVERKVK.load();
    GLO::AANGEVERNAAM = "Handel Jansen B.V.";
    GLO::AANGEVERADRES = "Dorpsstraat";
    GLO::AANGEVERPOSTCODE = "1234AB";
    GLO::AANGEVERPLAATS = "Ede";
    GLO::AANGEVERLAND = "NL";
    GLO::AANGEVERBTWNUMMER = "NL001234567B01";
    GLO::AANGEVERIBAN = "NL91ABNA0417164300";
    GLO::AANGEVERKVK = 87654321;
    // The finalisation calls the invoice document by name, as the program's table finds it.
    ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "ReportVerkoopFactuur") return {};
      const ovbase::Export* e = Ovprint::find_export(name);
      if (e == nullptr) return {};
      return [e](const std::vector<std::string>& arguments) { return (*e)(arguments); };
    });
    previous_devices_ = rt::report::set_devices(printer_);
  }
  void TearDown() override {
    if (previous_devices_) rt::report::set_devices(previous_devices_);
    if (!seller_.empty()) {
      GLO::AANGEVERNAAM = seller_[0];
      GLO::AANGEVERADRES = seller_[1];
      GLO::AANGEVERPOSTCODE = seller_[2];
      GLO::AANGEVERPLAATS = seller_[3];
      GLO::AANGEVERLAND = seller_[4];
      GLO::AANGEVERBTWNUMMER = seller_[5];
      GLO::AANGEVERIBAN = seller_[6];
      GLO::AANGEVERKVK = seller_kvk_;
    }
    Processing::TearDown();
  }

  static std::vector<std::int32_t> accounts() {
    std::vector<std::int32_t> out{debtors_account, goods_revenue, service_revenue, shipping_account};
    for (const Code& c : vat_codes) {
      out.push_back(c.account);
      out.push_back(c.discount_account);
    }
    return out;
  }
  static std::map<std::int32_t, rt::Decimal> balances() {
    std::map<std::int32_t, rt::Decimal> out;
    for (const std::int32_t account : accounts()) {
      const std::optional<rt::Decimal> b = ovlogic::ledger_balance(year, account, 1, 12);
      EXPECT_TRUE(b.has_value()) << account;
      out[account] = b.value_or(rt::Decimal(0));
    }
    return out;
  }

  // Order `number` of drawn lines, each priced as the order's line entry prices it, all to be
  // delivered now; answers each line's amount by its line number.
  std::map<rt::Decimal, rt::Decimal> drawn_order(std::mt19937& random, std::int32_t number) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    order({.number = number, .discount = static_cast<std::int16_t>(pick(3) == 0 ? 5 : 0), .lines = {}});
    const char* articles[] = {bolts, service, drill};
    const char* prices[] = {"4", "10.00", "2.99", "0.35", "1234.56"};
    const char* discounts[] = {"0", "5", "12.5"};
    const char* units[] = {"1", "2", "100", "2.50", "0.50", "1.25", "0"};
    std::map<rt::Decimal, rt::Decimal> entered;
    const ovlogic::CurrencyRate euro{.code = "", .rate = rt::Decimal(1), .rounding = ovlogic::cent(), .base = true};
    const int lines = 1 + pick(4);
    for (int l = 1; l <= lines; ++l) {
      const std::string article = articles[pick(3)];
      const rt::Decimal quantity(pick(6) == 0 ? -(1 + pick(5)) : 1 + pick(25));
      REG.clear();
      REG.VERKOOPORDER = number;
      REG.VERKOOPORDERREGEL = l;
      REG.ARTIKEL = article;
      REG.MAGAZIJN = article == service ? 0 : 1;
      REG.BESTELD = quantity;
      REG.GELEVERD = quantity;
      REG.PRIJS = dec(prices[pick(5)]);
      REG.KORTING = dec(discounts[pick(3)]);
      REG.EENHEIDPRIJS = dec(units[pick(7)]);
      REG.EENHEIDPRIJSVERMENIGVULDIGING = pick(4) == 0 ? 1 : 0;
      REG.BTWCODE = vat_codes[pick(2)].code;
      REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(customer, article);
      compute_line_amount(euro);
      entered[rt::Decimal(l)] = REG.BEDRAG.value();
      EXPECT_EQ(Access::REGEL->try_insert(), Status::Ok);
    }
    return entered;
  }

  std::shared_ptr<ovprint::testing::KeptPrinter> printer_ = std::make_shared<ovprint::testing::KeptPrinter>();
  std::shared_ptr<rt::report::Devices> previous_devices_;
  std::vector<std::string> seller_;
  std::int32_t seller_kvk_ = 0;
  ovtest::TempFolder folder_{"ovrim-order-to-ledger"};
};

TEST_P(OrderToLedger, EveryStageOfASaleShowsTheSameAmountsToTheCent) {
  if (IsSkipped()) return;
  const unsigned seed = ovtest::test_seed(20261231);
  std::mt19937 random(seed);
  const std::vector<std::string> articles{bolts, service, drill};
  // The chain is the same on either store: the data server runs a few of the cases.
  const int orders = GetParam() ? 6 : 30;
  for (std::int32_t n = 1; n <= orders; ++n) {
    SCOPED_TRACE("order " + std::to_string(n) + ", OVRIM_SEED=" + std::to_string(seed));
    const std::map<rt::Decimal, rt::Decimal> entered = drawn_order(random, n);
    ASSERT_FALSE(HasFatalFailure());
    const std::map<std::int32_t, rt::Decimal> before = balances();

    // Processed onto a new invoice: each line carries the amount its entry gave it.
    const ProcessOutcome processed = run({.order = n, .slip = 500 + n});
    ASSERT_EQ(processed.error, "");
    ASSERT_NE(processed.invoice, 0);
    std::vector<rt::Decimal> invoiced, ordered;
    std::map<std::int32_t, rt::Decimal> on_account;
    REG.clear();
    REG.VERKOOPFACTUUR = processed.invoice;
    REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
    Access::REGEL->set_from(REG.FactuurKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == processed.invoice) {
      const auto at = entered.find(REG.VERKOOPORDERREGEL.value());
      ASSERT_NE(at, entered.end()) << REG.VERKOOPORDERREGEL.value().to_string();
      EXPECT_EQ(text_of(REG.BEDRAG.value()), text_of(at->second))
          << "line " << at->first.to_string() << ": " << REG.GELEVERD.value().to_string() << " at "
          << REG.PRIJS.value().to_string() << " -" << REG.KORTING.value().to_string() << "% per "
          << REG.EENHEIDPRIJS.value().to_string() << (REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0 ? " (x)" : "");
      invoiced.push_back(REG.BEDRAG.value());
      on_account[static_cast<std::int32_t>(REG.REKENING.value())] += REG.BEDRAG.value();
    }
    for (const auto& [line, amount] : entered) ordered.push_back(amount);
    EXPECT_EQ(text_of(sorted(invoiced)), text_of(sorted(ordered)));

    // Finalised: posted under its number, then printed.
    printer_->pages.clear();
    const std::int32_t number = 26000 + n;
    invoicing::RunOutcome outcome;
    ASSERT_TRUE(invoicing::finalise_invoice(processed.invoice, {.number = number, .date = day(2026, 3, 10)}, outcome))
        << (shown().empty() ? "" : shown().back());
    EXPECT_TRUE(outcome.not_sent.empty()) << outcome.not_sent.front().why;
    ASSERT_TRUE(invoice_read(processed.invoice));
    const rt::Decimal subtotal = VKF.SUBTOTAAL.value(), total_excl = VKF.TOTAALEXCLUSIEF.value(),
                      total_incl = VKF.TOTAALINCLUSIEF.value(), shipping = VKF.VERZENDKOSTEN.value();
    rt::Decimal lines_sum(0);
    for (const rt::Decimal& d : invoiced) lines_sum += d;
    EXPECT_EQ(text_of(subtotal), text_of(lines_sum));

    const Figures paper = printed(printer_->pages, articles);
    EXPECT_EQ(text_of(paper.lines), text_of(sorted(invoiced))) << "printed lines";
    if (paper.subtotal) {
      EXPECT_EQ(text_of(*paper.subtotal), text_of(subtotal)) << "printed subtotal";
    }
    EXPECT_EQ(text_of(paper.total_excl), text_of(total_excl)) << "printed total excluding VAT";
    EXPECT_EQ(text_of(paper.total_incl), text_of(total_incl)) << "printed total";

    // The UBL file: a line per invoice line, adding up to the same totals.
    const fs::path pdf = folder_.path() / ("Factuur" + std::to_string(number) + ".pdf");
    ProcessVerkoopFactuurUBL(processed.invoice, pdf.string());
    fs::path xml = pdf;
    xml.replace_extension(".xml");
    ASSERT_EQ(GLOBALRESPONSE, 1) << (shown().empty() ? "" : shown().back());
    const Figures file = ubl(file_text(xml));
    EXPECT_EQ(text_of(file.lines), text_of(sorted(invoiced))) << "UBL lines";
    EXPECT_EQ(text_of(*file.subtotal), text_of(subtotal)) << "UBL line total";
    EXPECT_EQ(text_of(file.total_excl), text_of(total_excl)) << "UBL total excluding VAT";
    EXPECT_EQ(text_of(file.total_incl), text_of(total_incl)) << "UBL payable amount";

    // The ledger: each revenue account took its lines, the debtor line 0 the invoice's total,
    // and discount, shipping and VAT the rest.
    const std::map<std::int32_t, rt::Decimal> after = balances();
    const auto moved = [&](std::int32_t account) { return after.at(account) - before.at(account); };
    for (const std::int32_t account : {goods_revenue, service_revenue})
      EXPECT_EQ(text_of(moved(account)), text_of(-on_account[account])) << "revenue account " << account;
    EXPECT_EQ(text_of(moved(shipping_account)), text_of(-shipping));
    EXPECT_EQ(text_of(moved(debtors_account)), text_of(total_incl));
    rt::Decimal excl(0), vat(0);
    for (const std::int32_t account : {goods_revenue, service_revenue, shipping_account}) excl += moved(account);
    for (const Code& c : vat_codes) {
      excl += moved(c.discount_account);
      vat += moved(c.account);
    }
    EXPECT_EQ(text_of(excl), text_of(-total_excl));
    EXPECT_EQ(text_of(vat), text_of(total_excl - total_incl));

    std::int64_t entry = 0;
    Access::DAGBOEKJOURNAAL->set();
    while (Access::DAGBOEKJOURNAAL->try_next() == Status::Ok)
      if (DBJ.DAGBOEK.value() == sales_journal && DBJ.STUKNUMMER.value() == number) entry = DBJ.ID.value();
    ASSERT_NE(entry, 0) << "no entry of invoice " << number;
    GBJ.clear();
    GBJ.ID = entry;
    GBJ.REGEL = 0;
    ASSERT_EQ(Access::GROOTBOEKJOURNAAL->try_fetch(GBJ.IDkey), Status::Ok) << "no debtor line 0";
    EXPECT_EQ(GBJ.REKENING.value(), debtors_account);
    EXPECT_EQ(text_of(GBJ.BEDRAG.value()), text_of(total_incl));
    EXPECT_EQ(GBJ.RELATIE.value(), customer);
    EXPECT_EQ(GBJ.FACTUUR.value(), number);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrderToLedger, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace chain
}  // namespace
}  // namespace ovtrade::orders::testing
