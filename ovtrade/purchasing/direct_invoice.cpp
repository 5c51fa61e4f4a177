/*
 * Books a purchase invoice directly as one journal entry, usually for a purchase order. The window
 * fills a DirectInvoice with defaults, lets the user edit it and on OK passes it to the booking,
 * which has the amount split into cost, VAT and creditor lines, posts them and writes the invoice
 * number into the order within the same transaction. The steps share the global record buffers:
 * the defaults take the order's number from IKO, so the order must be loaded before them, and the
 * lookups overwrite REL, GRP, BTC and BTW.
 */
#include "ovtrade/purchasing/direct_invoice.h"

#include <chrono>
#include <memory>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/lookups.h"
#include "ovlogic/periods.h"
#include "ovlogic/party.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace ui = rt::ui;
using rt::Decimal;
using rt::data::Status;

namespace {

// Applied to both the VAT and each converted amount, so that no line carries a fraction of a cent.
Decimal round2(const Decimal& d) { return ovlogic::ROUND(d, ovlogic::cent()); }

// An empty currency counts as the administration's own, and case makes no difference: with "EUR"
// as own currency, "eur" is not foreign. The answer decides both the conversion of the lines and
// whether a rate is required.
bool foreign(const DirectInvoice& i) {
  return !i.currency.empty() && rt::compare_nocase(i.currency, trimmed(GLO::ADMINVALUTA.get())) != 0;
}

// Leaves the row it found in the BTW buffer, where the window's name refresh reads the description
// right after the call. Code 0 and an unknown code both return early with the other members at
// their defaults, but an unknown code is still kept in the result.
InvoiceVat vat_of(std::uint8_t code) {
  InvoiceVat v{.code = code};
  BTW.clear();
  BTW.CODE = code;
  if (code == 0 || Access::BTWCODE->try_fetch(BTW.CodeKey) != Status::Ok) return v;
  v.percentage = BTW.PERCENTAGE.value();
  v.fictitious = BTW.FICTIEF.value() != 0;
  v.account = static_cast<std::int32_t>(BTW.REKENING.value());
  v.fictitious_payable = static_cast<std::int32_t>(BTW.FICTIEFREKENINGAFDRACHT.value());
  v.fictitious_receivable = static_cast<std::int32_t>(BTW.FICTIEFREKENINGVORDERING.value());
  return v;
}

}  // namespace

// Works out the VAT and the balance in the invoice's currency and converts line by line. A plain
// invoice of 100.00 at 21% gives cost 100.00, VAT 21.00 and creditor -121.00. `by_vat_amount`
// matters only for a fictitious code: it chooses between counter lines over the VAT amount and
// over the whole invoice amount.
std::vector<ovlogic::LedgerLine> direct_invoice_lines(const DirectInvoice& inv, const InvoiceVat& vat,
                                                      bool by_vat_amount) {
  const Decimal a = inv.amount;
  const Decimal v = round2(a * vat.percentage / Decimal(100));
  const bool abroad = foreign(inv);
  std::vector<ovlogic::LedgerLine> out;
  // The reference returned points into `out`, so it holds only until the next add: finish a line
  // before adding another. `foreign` is filled only for a foreign invoice; otherwise the amount is
  // taken over as it is, unrounded.
  const auto add = [&](const char* number, std::int32_t account, const Decimal& amount) -> ovlogic::LedgerLine& {
    ovlogic::LedgerLine l{.number = *Decimal::parse(number), .account = account};
    l.amount = abroad ? round2(amount * inv.rate) : amount;
    if (abroad) l.foreign = amount;
    out.push_back(l);
    return out.back();
  };
  // Fictitious VAT is never owed to the creditor, so in either form its two lines cancel out and
  // the creditor is left with the amount excluding VAT.
  const bool fictitious_base = vat.code != 0 && vat.fictitious && !by_vat_amount;
  ovlogic::LedgerLine& cost = add("1", inv.account, a);
  cost.vat_code = vat.code;
  cost.vat_amount = v;
  if (fictitious_base) {
    add("1.1", vat.fictitious_receivable, -a);
    // Both lines carry the full invoice amount rather than the VAT: for 100.00 they are -100.00
    // and 100.00, and the creditor line stays at -100.00.
    add("1.2", vat.fictitious_payable, a);
  } else if (vat.code != 0 && !v.is_zero()) {
    ovlogic::LedgerLine& line = add("1.1", vat.account, v);
    // The prefix takes 4 of the 30 characters, so a description longer than 26 loses its end.
    if (!inv.description.empty()) line.description = std::string("BTW " + inv.description).substr(0, 30);
    // Takes the VAT out of the balance again: 100.00 at 21% gives 100.00, 21.00 and -21.00,
    // leaving -100.00 for the creditor.
    if (vat.fictitious) add("1.2", vat.fictitious_payable, -v);
  }
  // The creditor line counters the others in both amounts, so that the entry balances to the
  // cent however the conversion rounds.
  Decimal base, document;
  for (const ovlogic::LedgerLine& l : out) {
    base += l.amount;
    document += l.foreign;
  }
  // Take 10.00 at 21% and rate 0.9164: the lines become 9.16 and 1.92, so the creditor gets
  // -11.08, where converting 12.10 in one go would give 11.09 and leave a cent over. In the
  // invoice's currency the line is -12.10.
  ovlogic::LedgerLine creditor{.number = Decimal(0), .account = inv.creditor_account, .amount = -base,
                               .foreign = abroad ? -document : Decimal(0), .relation = inv.relation,
                               .invoice = inv.invoice};
  // Placed in front only now, since its amounts are the sums of the lines after it; it has number
  // 0 and leads the entry.
  out.insert(out.begin(), creditor);
  return out;
}

// Reads the order's number from the IKO buffer for the description, so the caller must have that
// order loaded or the buffer cleared. Lookups that fail refuse nothing: the fields concerned keep
// a default and the user can complete those the form shows.
DirectInvoice direct_invoice_defaults(std::int32_t relation, rt::DateNum date, std::string_view currency,
                                      const Decimal& amount, std::int32_t account) {
  DirectInvoice i{.relation = relation, .account = account, .date = date, .currency = trimmed(currency), .amount = amount};
  i.vat_code = Ovlogic::GETBTWCODE(relation, "");
  REL.clear();
  REL.NUMMER = relation;
  if (relation != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) {
    i.payment = static_cast<std::uint8_t>(
        ovlogic::relation_defaults(ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Purchase),
                                   ovlogic::TradeSide::Purchase)
            .condition);
    // The creditor account comes from the relation's group, not from the relation itself. Without
    // a relation or a group row it keeps its initial value, and the form has no field to enter it.
    GRP.clear();
    GRP.NUMMER = REL.GROEP.value();
    if (Access::GROEP->try_fetch(GRP.NummerKey) == Status::Ok) i.creditor_account = static_cast<std::int32_t>(GRP.REKENING.value());
  }
  i.description = "Inkooporder " + shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value());
  BTC.clear();
  BTC.CODE = i.payment;
  // Dates are day numbers, so the term is simply added: 1 March with a term of 30 falls due on 31
  // March. Without a payment condition the invoice is due on its own date.
  i.due = date + (Access::BETALINGSCONDITIE->try_fetch(BTC.CodeKey) == Status::Ok ? BTC.TERMIJN.value() : 0);
  if (foreign(i)) {
    const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(i.currency);
    // A missing rate becomes 0 here rather than an error, so that the form still opens; the
    // booking refuses a foreign invoice with rate 0.
    i.rate = rate ? rate->rate : Decimal(0);
  }
  return i;
}

// Everything that can be refused without writing is tested before the transaction opens. After
// that each failure returns before the commit, so the journal entry and the invoice number on the
// order are recorded together or not at all.
ovlogic::Outcome<std::int32_t> book_direct_invoice(std::int32_t order_id, const DirectInvoice& inv) {
  using Result = ovlogic::Outcome<std::int32_t>;
  const auto year = static_cast<std::int16_t>(rt::year_of(inv.date));
  // The calendar month serves as the booking period: 10 March 2026 is tested and booked as period
  // 3 of 2026.
  const auto period = static_cast<std::uint8_t>(rt::month_of(inv.date));
  if (inv.date == 0) return Result::refused("Geef hier de datum van het boekstuk op");
  if (Ovlogic::CHECKBOEKINGSPERIODE(year, period) != 0) return Result::refused("Boekingsperiode gesloten!");
  if (foreign(inv) && inv.rate.is_zero()) return Result::refused("Er is geen koers voor valuta " + inv.currency + ".");
  // The setting is read at each booking; only the value "B" selects the counter lines over the VAT
  // amount.
  const std::vector<ovlogic::LedgerLine> lines =
      direct_invoice_lines(inv, vat_of(inv.vat_code), trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "FictieveBTW")) == "B");
  // The caller's order buffer is kept because the update below clears and refetches IKO; the
  // failure paths after that put it back.
  const std::unique_ptr<rt::Record> order = IKO.clone();
  rt::Transaction tx({Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL, Access::INKOOPORDER}, std::chrono::seconds(1));
  if (tx.status() != Status::Ok) return Result::refused("Er kan geen transactie frame worden opgebouwd.");
  if (Access::DAGBOEKJOURNAAL->prime_record() != rt::Severity::Benign)
    return Result::refused("Er kan geen boekstuk worden aangemaakt.");
  // Year, period and number follow the date as it is at the save.
  DBJ.BOEKJAAR = year;
  // The header is filled after prime_record, which would otherwise come after these values, and
  // before the posting, which is given only the lines.
  DBJ.DAGBOEK = static_cast<std::uint8_t>(admin_number("DagboekInkopen"));
  DBJ.STUKNUMMER = 0;
  DBJ.VALUTA = inv.currency;
  // The administration's own currency books at rate 1, as the entry form keeps it.
  DBJ.KOERS = foreign(inv) ? inv.rate : Decimal(1);
  DBJ.DATUM = inv.date;
  DBJ.PERIODE = period;
  DBJ.VERVALDATUM = inv.due;
  DBJ.REKENING = inv.creditor_account;
  DBJ.RELATIE = inv.relation;
  DBJ.BETALINGSCONDITIE = inv.payment;
  DBJ.OMSCHRIJVING = inv.description.substr(0, 30);
  DBJ.FACTUUR = inv.invoice;
  const Result posted = ovlogic::post_journal_entry(
      lines, {.document = "Er kan geen boekstuk worden aangemaakt.", .line = "Journaalregel kon niet worden toegevoegd."});
  // IKO has not been touched yet at this point, so there is nothing to restore.
  if (!posted) return posted;
  IKO.clear();
  IKO.ID = order_id;
  // Order 0 means an invoice without an order: the entry is posted and no order is updated.
  if (order_id != 0) {
    if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok) {
      IKO.copy_from(*order);
      return Result::refused("De inkooporder kan niet worden bijgewerkt.");
    }
    // Set on the freshly fetched row, so that the update does not write back older values from the
    // caller's buffer.
    IKO.FACTUUR = inv.invoice;
    if (Access::INKOOPORDER->try_update() != Status::Ok) {
      IKO.copy_from(*order);
      return Result::refused("De inkooporder kan niet worden bijgewerkt.");
    }
  }
  if (tx.commit() != Status::Ok) {
    IKO.copy_from(*order);
    return Result::refused("Het boekstuk kan niet worden vastgelegd.");
  }
  // With an order, IKO is left holding the updated row, including the invoice number; without one,
  // the clear above is undone.
  if (order_id == 0) IKO.copy_from(*order);
  return posted;
}

}  // namespace ovtrade::purchasing

// Runs the form for one new invoice. The relation and the currency are shown as fixed text, since
// the creditor account and the rate were derived from them when the defaults were made.
void DirectBoekenInkoopfactuur(std::int32_t order_id, std::int32_t relation, rt::DateNum date, std::string_view currency,
                               const rt::Decimal& amount, std::int32_t account) {
  using namespace ovtrade::purchasing;
  namespace ui = rt::ui;
  ovlogic::run_window({Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL, Relate::INKOOPORDER, Relate::RELATIE,
                       Relate::GROEP, Relate::BTWCODE, Relate::BETALINGSCONDITIE, Relate::SCHEMA, Relate::VALUTA},
                      Ovtrade::settings(), [&](const ui::Call& call) {
    // Only a new invoice is booked here: a booked one is changed or removed in its journal.
    if (call.request == ui::Request::Change || call.request == ui::Request::Delete) {
      ovlogic::tell({.title = "Fout",
                     .text = call.request == ui::Request::Change ? "Wijzigen is hier niet toegestaan."
                                                                 : "Verwijderen is hier niet toegestaan.",
                     .icon = rt::MessageIcon::Stop});
      return ui::Response::Cancelled;
    }
    // The order the invoice is for, when the caller's buffer holds another.
    if (IKO.ID.value() != order_id) {
      IKO.clear();
      IKO.ID = order_id;
      // A failed fetch leaves the buffer empty, so that the default description cannot show the
      // number of some other order.
      if (order_id != 0 && Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok) IKO.clear();
    }
    // Held by shared pointers because the form's fields are bound to these values while the
    // callbacks below keep their own hold on them.
    auto inv = std::make_shared<DirectInvoice>(direct_invoice_defaults(relation, date, currency, amount, account));
    auto name = std::make_shared<std::string>(Ovlogic::LOOKUPRELATIE(relation));
    auto vat_name = std::make_shared<std::string>(), account_name = std::make_shared<std::string>();
    // Must run again after every change, as the names and the due date are derived and not entered
    // with the code they belong to.
    const auto names = [inv, vat_name, account_name] {
      *vat_name = vat_of(inv->vat_code).code == 0 ? std::string() : trimmed(BTW.OMSCHRIJVING.get_text());
      SCH.clear();
      SCH.NUMMER = inv->account;
      *account_name = Access::SCHEMA->try_fetch(SCH.NummerKey) == Status::Ok ? trimmed(SCH.NAAM.get_text()) : std::string();
      BTC.clear();
      BTC.CODE = inv->payment;
      // The due date and the period follow the date and the condition.
      inv->due = inv->date + (Access::BETALINGSCONDITIE->try_fetch(BTC.CodeKey) == Status::Ok ? BTC.TERMIJN.value() : 0);
    };
    // Run once before the form is built, so that it opens with the names already filled in.
    names();
    ui::SettingsFormDecl d{.procedure = "DirectBoekenInkoopfactuur", .caption = "Inkoopfactuur direct boeken",
                           .icon = "Icons\\book.ico"};
    d.ok_tip = "Accepteer bewerking";
    d.tabs = {ui::tab(
        "Algemeen",
        {ui::row({ui::prompt("&Crediteur:"), ui::string("?DBJ:Relatie", std::to_string(relation)),
                  ui::string("?REL:Naam", ui::bind(*name))}),
         ui::row({ui::prompt("&Valuta:"), ui::string("?DBJ:Valuta", inv->currency)}),
         ui::row({ui::prompt("&Betalingsconditie:", "?DBJ:Betalingsconditie:Prompt"),
                  ui::entry("?DBJ:Betalingsconditie", ui::bind(inv->payment), "@n2b")
                      .tip("Geef hier een geldige betalingsconditie op")}),
         ui::row({ui::prompt("BT&W-code:", "?LOC:BTWCode:Prompt"), ui::entry("?LOC:BTWCode", ui::bind(inv->vat_code), "@n3b"),
                  ui::string("?BTW:Omschrijving", ui::bind(*vat_name))}),
         ui::row({ui::prompt("&Omschrijving:", "?DBJ:Omschrijving:Prompt"),
                  ui::entry("?DBJ:Omschrijving", ui::bind(inv->description), "@s30")
                      .tip("Geef hier een korte omschrijving van het boekstuk op")}),
         ui::row({ui::prompt("&Rekening:", "?LOC:Rekening:Prompt"),
                  ui::entry("?LOC:Rekening", ui::bind(inv->account), Ovlogic::SETSCHEMANUMMERSTRING()),
                  ui::string("?SCH:Naam", ui::bind(*account_name))}),
         ui::row({ui::prompt("&Datum:", "?DBJ:Datum:Prompt"),
                  ui::entry("?DBJ:Datum", ui::bind(inv->date), "@d6-b").tip("Geef hier de datum van het boekstuk op")}),
         ui::row({ui::prompt("&Vervaldatum:", "?DBJ:Vervaldatum:Prompt"),
                  ui::entry("?DBJ:Vervaldatum", ui::bind(inv->due), "@d6-b").tip("Geef hier de factuur vervaldatum op")}),
         ui::row({ui::prompt("&Totaal (ex.btw):", "?LOC:Bedrag:Prompt"),
                  ui::entry("?LOC:Bedrag", ui::bind(inv->amount), "@n-13`2b").tip("Factuur bedrag exclusief BTW")}),
         ui::row({ui::prompt("&Factuur:", "?DBJ:Factuur:Prompt"),
                  ui::entry("?DBJ:Factuur", ui::bind(inv->invoice), "@n_10b")
                      .tip("Geef hier het factuurnummer i.v.m. afletteren van openstaande posten")})})};
    d.on_open = [&call](ui::Window& w) {
      if (call.request != ui::Request::View) return;
      for (const char* name : {"?DBJ:Betalingsconditie", "?LOC:BTWCode", "?DBJ:Omschrijving", "?LOC:Rekening", "?DBJ:Datum",
                               "?DBJ:Vervaldatum", "?LOC:Bedrag", "?DBJ:Factuur", "?OK"})
        w.disable(w.id_of(name));
    };
    // The control's name is ignored: whichever field was accepted, all derived values are
    // refreshed and the window redrawn.
    d.on_accepted = [names](ui::Window& w, const std::string&) {
      names();
      w.display();
    };
    // Booked as OK is pressed: a refusal keeps the form open with what was entered.
    d.check = [inv, order_id, &call]() -> ui::Verdict {
      // A form opened for viewing never books, even if OK were reached while disabled.
      if (call.request == ui::Request::View) return ui::refuse("?Annuleren");
      const ovlogic::Outcome<std::int32_t> booked = book_direct_invoice(order_id, *inv);
      // The date field is named for every refusal, including those about the rate or the order;
      // the message tells which it was.
      if (!booked) return ui::refuse("?DBJ:Datum", booked.message);
      return ui::passed();
    };
    return ui::run_settings_form(d, call);
  });
}
