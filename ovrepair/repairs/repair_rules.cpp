/*
 * Takes a repair order from its first dating to its completion, working on shared record buffers:
 * REP holds the repair at hand and REG the line at hand, so a caller fills them first.
 * repair_lines copies stored lines into plain values, which numbering, totals, claims and
 * deletions then work from. Adding or deleting lines here follows one order: open a transaction,
 * write REGEL, recompute the stock claims from what is now stored, commit. after_line_saved does
 * its share inside the caller's transaction, comparing the saved line with the LineStart that
 * line_start took earlier.
 */
#include "ovrepair/repairs/repair_rules.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <set>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/article_language.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/numbering.h"
#include "ovlogic/prices.h"
#include "ovlogic/salutation.h"
#include "ovlogic/sales_sub_lines.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovrepair {

namespace {

using rt::Decimal;
using rt::data::Status;

std::string trimmed(const rt::FieldBase& field) { return rt::rtrimmed(field); }

// The lines' (article, warehouse) pairs that carry a claim.
std::set<std::pair<std::string, std::uint8_t>> pairs_of(const std::vector<RepairLine>& lines) {
  // The set makes each pair appear once, however many lines share it, so its claims are recomputed
  // once. Lines without a warehouse or an article hold no stock and drop out here.
  std::set<std::pair<std::string, std::uint8_t>> out;
  for (const RepairLine& l : lines)
    if (l.warehouse != 0 && !l.article.empty()) out.emplace(l.article, l.warehouse);
  return out;
}

// No is the preset answer, so a question dismissed by its default changes nothing.
rt::Message question(std::string title, std::string text) {
  return {.title = std::move(title), .text = std::move(text), .icon = rt::MessageIcon::Question,
          .buttons = rt::MessageButtons::YesNo, .default_answer = rt::MessageAnswer::No};
}

}  // namespace

std::string repair_caption(Mode mode, std::uint8_t status, std::int64_t number) {
  // Change is the fall-through case. View with status 0 and number 57 gives "Raadplegen RMA 57";
  // Change with status 2 gives "Wijzigen reparatie 57".
  std::string out = mode == Mode::View ? "Raadplegen" : mode == Mode::Insert ? "Aanmaken nieuwe" : "Wijzigen";
  out += status == status_rma ? " RMA " : " reparatie ";
  return out + std::to_string(number);
}

void prime_repair(rt::DateNum booking_date) {
  REP.DATUM = booking_date;
  // An RMA keeps DATUMIN as it is, because complete_repair takes a filled DATUMIN on an RMA as the
  // sign that the goods have come in.
  if (REP.STATUS.value() != status_rma) {
    REP.DATUMIN = booking_date;
    // A later status is brought back to received: primed as 3, the repair starts as 1, while 1
    // itself stays.
    if (REP.STATUS.value() > status_received) REP.STATUS = status_received;
  }
}

ovlogic::Outcome<std::int64_t> insert_repair() {
  return ovlogic::insert_numbered(*Access::REPARATIE, REP.NummerKey, {.checked = false});
}

std::vector<RepairLine> repair_lines(std::int32_t number) {
  std::vector<RepairLine> out;
  rt::FileManager& lines = *Access::REGEL;
  const rt::OpenGuard open(lines, {.report = false});
  // A table that cannot be opened gives the same empty list as a repair without lines, so callers
  // cannot tell the two apart.
  if (!open) return out;
  // The caller may be in the middle of editing a line in REG. The loop below overwrites that
  // buffer and moves the position, so both are saved here and put back after the loop.
  const rt::FileManager::State kept = lines.save_state();
  // With the rest of the key cleared, the read starts before the first line of this repair. The
  // loop then ends at the first record of another repair or when the table runs out.
  REG.clear();
  REG.REPARATIE = number;
  lines.set_from(REG.ReparatieKey);
  while (lines.try_next() == Status::Ok && REG.REPARATIE.value() == number)
    out.push_back({.number = REG.REPARATIEREGEL.value(),
                   .article = trimmed(REG.ARTIKEL),
                   .warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value()),
                   .quantity = REG.GELEVERD.value(),
                   .vat_code = static_cast<std::int16_t>(REG.BTWCODE.value()),
                   .amount = REG.BEDRAG.value(),
                   .account = static_cast<std::int32_t>(REG.REKENING.value()),
                   .hidden = REG.VERBERGEN.value() != 0});
  lines.restore_state(kept);
  return out;
}

ovlogic::Outcome<Decimal> next_repair_line(const std::vector<RepairLine>& lines) {
  // Looks for the highest number itself, so the lines may come in any order; with no lines it
  // passes on 0.
  Decimal highest(0);
  for (const RepairLine& l : lines)
    if (l.number > highest) highest = l.number;
  return ovlogic::next_line_number(highest, false);
}

bool refresh_repair_claims(const std::vector<RepairLine>& lines) {
  // Works from the stored lines, so it has to run after the inserts or deletes it is to account
  // for. It stops at the first pair that fails, leaving earlier pairs already rewritten: the
  // caller must then not commit.
  for (const auto& [article, warehouse] : pairs_of(lines))
    if (!ovlogic::refresh_stock_claims(article, warehouse)) return false;
  return true;
}

bool discard_repair(std::int32_t number) {
  rt::Transaction tx({Access::REPARATIE, Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return false;
  // Read before anything is deleted, since the pairs whose claims need recomputing can no longer
  // be found in REGEL afterwards.
  const std::vector<RepairLine> lines = repair_lines(number);
  for (const RepairLine& l : lines) {
    // The list holds copies, not records, so each line is fetched again by repair and line number
    // to make it the current record before the delete.
    REG.clear();
    REG.REPARATIE = number;
    REG.REPARATIEREGEL = l.number;
    if (Access::REGEL->try_fetch(REG.ReparatieKey) != Status::Ok || Access::REGEL->try_delete_record() != Status::Ok)
      return false;
  }
  REP.NUMMER = number;
  if (Access::REPARATIE->try_fetch(REP.NummerKey) != Status::Ok || Access::REPARATIE->try_delete_record() != Status::Ok)
    return false;
  // Comes after the deletes, so that the recomputed claims no longer count the lines that are
  // gone.
  if (!refresh_repair_claims(lines)) return false;
  return tx.commit() == Status::Ok;
}

ovlogic::Outcome<RepairTotals> repair_totals(const std::vector<RepairLine>& lines) {
  // The currency supplies the rounding for the VAT calculation, so an unknown currency refuses the
  // totals before any line is added up.
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(REP.VALUTA.str());
  if (!rate) return ovlogic::Outcome<RepairTotals>::refused(rate.message);
  ovlogic::VatDocument doc;
  Decimal subtotal(0);
  for (const RepairLine& l : lines) {
    // Hidden lines count towards the amount the shipping costs are based on, but are left out of
    // the VAT document. With lines of 100 and a hidden 20, shipping is looked up for 120 while the
    // document holds 100.
    subtotal += l.amount;
    if (!l.hidden) doc.lines.push_back({.code = l.vat_code, .amount = l.amount, .line_number = l.number, .account = l.account});
  }
  const ovlogic::ShippingCosts shipping = ovlogic::unpack_shipping_costs(Ovlogic::GETVERZENDKOSTEN(
      REP.RELATIE.value(), static_cast<std::uint8_t>(REP.VERZENDWIJZE.value()), subtotal));
  doc.shipping = shipping.costs;
  doc.shipping_code = shipping.vat_code;
  doc.rounding = rate->rounding;
  const ovlogic::Outcome<ovlogic::VatTotals> vat = ovlogic::document_vat(doc);
  if (!vat) return ovlogic::Outcome<RepairTotals>::refused(vat.message);
  return ovlogic::Outcome<RepairTotals>::ok({.subtotal = vat->subtotal,
                                             .shipping = vat->shipping,
                                             .total_excl = vat->total_excl,
                                             .vat = vat->vat,
                                             .total_incl = vat->total_incl});
}

Completion complete_repair(bool ready_ticked, const Asker& ask) {
  // The status is read once, so one call makes at most one step: an RMA booked in here becomes
  // received and is not tested again for ready. Combinations without a branch, such as a received
  // repair with ready ticked, pass without a question.
  const std::uint8_t status = static_cast<std::uint8_t>(REP.STATUS.value());
  if (status == status_rma && REP.DATUMIN.get_int() != 0) {
    // On No the status stays RMA and the form stays open on the date received, the field that
    // raised the question.
    if (!ask(question("Binnenmelden RMA", "Weet u zeker dat u deze RMA wilt binnenmelden?")))
      return {.go = false, .focus = &REP.DATUMIN};
    REP.STATUS = status_received;
  } else if (status == status_treatment && ready_ticked) {
    if (!ask(question("Bevestiging", "Weet u zeker dat u deze reparatieopdracht gereed wilt melden?")))
      return {.go = false, .untick_ready = true};
    REP.STATUS = status_ready;
    // The current action belongs to the treatment, so it is emptied once the repair is ready.
    REP.ACTIE = 0;
  } else if (status == status_ready && !ready_ticked) {
    // Unlike the two questions above, No does not stop the completion: the repair keeps status
    // ready and goes on to be saved.
    if (ask(question("Bevestiging", "Weet u zeker dat u status wilt terug zetten naar inbehandeling?")))
      REP.STATUS = status_treatment;
  }
  return {};
}

std::string add_scanned_article(const Decimal& ean) {
  const rt::OpenGuard open({Access::ARTIKEL, Access::REGEL, Access::VOORRAAD});
  if (!open) return "het artikel kan niet worden toegevoegd.";
  const ovlogic::Outcome<std::string> code = ovlogic::article_of_ean(ean);
  if (!code) return code.message;
  const std::int32_t repair = static_cast<std::int32_t>(REP.NUMMER.value());
  const std::int32_t relation = static_cast<std::int32_t>(REP.RELATIE.value());
  const ovlogic::Outcome<Decimal> number = next_repair_line(repair_lines(repair));
  if (!number) return number.message;

  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return "het artikel kan niet worden toegevoegd.";
  Ovlogic::GETARTIKELTAAL(*code, relation);
  const std::int64_t unit = ART.EENHEIDVERPAKKING.value();
  // One scan adds a whole package: a packaging unit of 6 gives quantity 6, and an unset unit (0)
  // gives 1.
  const Decimal quantity(unit != 0 ? unit : 1);
  // An article not kept in stock gets warehouse 0, which keeps its line out of the claims. For a
  // stock article the setting is limited to 0 to 255, the range of the byte it is stored in.
  const std::uint8_t warehouse =
      ART.VOORRAAD.value() != 0
          ? static_cast<std::uint8_t>(ovlogic::setting_integer(
                Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Standaardmagazijn"), 0, 255))
          : 0;
  // Copied out of ART now, so that the follow-up line below does not depend on that buffer staying
  // put through the lookups and writes in between.
  const std::string follow_up = trimmed(ART.VERVOLGARTIKEL);
  const std::int32_t per_unit = static_cast<std::int32_t>(ART.VERVOLGAANTAL.value());
  REG.clear();
  REG.REPARATIE = repair;
  REG.REPARATIEREGEL = *number;
  REG.ARTIKEL = *code;
  REG.OMSCHRIJVING = ART.OMSCHRIJVING.str();
  REG.EENHEID = ART.EENHEID.str();
  // A price unit of zero is stored as 1, meaning the price is per single unit.
  REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value().is_zero() ? Decimal(1) : ART.EENHEIDPRIJS.value();
  REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
  REG.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
  if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0) REG.OMSCHRIJVINGUITGEBREID = ART.OMSCHRIJVINGUITGEBREID.str();
  REG.BESTELD = quantity;
  REG.GELEVERD = quantity;
  REG.BTWCODE = Ovlogic::GETBTWCODE(relation, *code);
  REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(relation, *code);
  REG.MAGAZIJN = warehouse;
  // The price depends on customer, article, currency and quantity together, so the quantity must
  // be settled before this call.
  const ovlogic::SalesPrice price =
      ovlogic::unpack_sales_price(Ovlogic::GETVERKOOPPRIJSRELATIE(relation, *code, REP.VALUTA.str(), quantity));
  REG.PRIJS = price.price;
  REG.KORTING = price.discount;
  REG.STAFFEL = price.level;
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(REP.VALUTA.str());
  // The amount is computed from the REG fields set above, so it comes after the price and
  // discount. If the currency has no rate, it is rounded to the cent instead of refusing the scan.
  REG.BEDRAG = ovlogic::line_amount(REG, quantity, rate ? rate->rounding : ovlogic::cent());
  if (Access::REGEL->try_insert() != Status::Ok) return "het artikel kan niet worden toegevoegd.";
  if (warehouse != 0 && !ovlogic::refresh_stock_claims(*code, warehouse)) return "het artikel kan niet worden toegevoegd.";
  // The follow-up line hangs under the number just given to the main line, so the main line is
  // stored first. Both are ordered and delivered in the same quantity.
  if (!follow_up.empty() &&
      !ovlogic::update_follow_up_line({.kind = 'R', .document = repair, .line = *number, .article = follow_up,
                                       .per_unit = per_unit, .ordered = quantity, .delivered = quantity,
                                       .request = ovlogic::sub_line_add}))
    return "het artikel kan niet worden toegevoegd.";
  return tx.commit() == Status::Ok ? std::string() : "het artikel kan niet worden toegevoegd.";
}

bool check_serial_number(bool typed, const Asker& ask) {
  const std::string number = trimmed(REP.SERIENUMMER);
  // A repair without a serial number is acceptable, so nothing is looked up or asked.
  if (number.empty()) return true;
  const rt::OpenGuard open({Access::SERIENUMMER, Access::REGEL, Access::VERKOOPORDER}, {.report = false});
  if (!open) return false;
  SER.clear();
  SER.NUMMER = number;
  if (Access::SERIENUMMER->try_fetch(SER.NummerKey) != Status::Ok) {
    const char* text = typed ? "Het serienummer komt niet voor in het bestand, wilt u het nu toevoegen?"
                             : "Het serienummer komt niet voor, wilt u het nu toevoegen?";
    if (!ask(question("Onbekend serienummer", text))) {
      SER.clear();
      return false;
    }
    // The failed fetch is followed by a fresh buffer with just the number, so the new register
    // entry carries no values of another record.
    SER.clear();
    SER.NUMMER = number;
    if (Access::SERIENUMMER->try_insert() != Status::Ok) {
      SER.clear();
      if (!typed) REP.SERIENUMMER = "";
      return false;
    }
    return true;
  }
  // Accepting the field by hand ends here for a known number. Just a refresh goes on to take over
  // the item and the customer, and then only if the number was sold.
  if (typed || SER.VERKOOPORDER.value() == 0) return true;
  // Sold: the item is the one of its sales line, its customer possibly another.
  REP.ARTIKEL = "";
  // The item fields are emptied before the sales line is looked up, so a line that cannot be found
  // leaves them blank rather than describing the previous serial number's item.
  REP.OMSCHRIJVING = "";
  REP.OMSCHRIJVINGTONEN = 0;
  REP.OMSCHRIJVINGUITGEBREID = "";
  REG.clear();
  REG.VERKOOPORDER = SER.VERKOOPORDER.value();
  REG.VERKOOPORDERREGEL = SER.VERKOOPREGEL.value();
  if (Access::REGEL->try_fetch(REG.OrderKey) == Status::Ok) {
    REP.ARTIKEL = trimmed(REG.ARTIKEL);
    REP.OMSCHRIJVING = REG.OMSCHRIJVING.str();
    REP.OMSCHRIJVINGTONEN = REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
    if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
      REP.OMSCHRIJVINGUITGEBREID = REG.OMSCHRIJVINGUITGEBREID.str().substr(0, 400);
  }
  VKO.clear();
  VKO.NUMMER = SER.VERKOOPORDER.value();
  // The conditions run left to right, so the question appears only when the order exists and its
  // customer differs from the repair's.
  if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok && VKO.RELATIE.value() != REP.RELATIE.value() &&
      ask(question("Bevestiging", "De aankoop van dit serienummer is gedaan via een ander klantnummer dan u nu "
                                  "heeft aangegeven. Wilt u deze overschrijven?")))
    REP.RELATIE = VKO.RELATIE.value();
  return true;
}

LineStart line_start() {
  // To be taken before the user edits the line: fits_free_stock and after_line_saved compare the
  // later contents of REG with this copy.
  return {.article = trimmed(REG.ARTIKEL),
          .warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value()),
          .quantity = REG.GELEVERD.value(),
          .number = REG.REPARATIEREGEL.value()};
}

StockCheck stock_check() {
  const std::string setting = rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "ControleVrijeVoorraad"));
  // An empty setting becomes a space and so ends at Ask. The cast to unsigned char is needed
  // because toupper is undefined for negative values; "geen" gives 'G' and no check.
  const char first = setting.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(setting[0])));
  return first == 'G' ? StockCheck::None : first == 'B' ? StockCheck::Refuse : StockCheck::Ask;
}

bool fits_free_stock(const LineStart& start) {
  const std::string article = trimmed(REG.ARTIKEL);
  const std::uint8_t warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
  if (article.empty() || warehouse == 0 || REG.GELEVERD.value().sign() <= 0) return true;
  // The line's own earlier quantity is already taken off the free stock, so it is added back. With
  // 2 free, 5 held and 7 wanted, 2 + 5 covers 7 and the line fits; 8 would not.
  const Decimal held = rt::compare_nocase(article, start.article) == 0 ? start.quantity : Decimal(0);
  return Ovlogic::GETVOORRAADBESCHIKBAAR(warehouse, article) + held >= REG.GELEVERD.value();
}

bool after_line_saved(bool added, const LineStart& start) {
  const std::string article = trimmed(REG.ARTIKEL);
  const std::uint8_t warehouse = static_cast<std::uint8_t>(REG.MAGAZIJN.value());
  if (warehouse != 0 && !article.empty() && !ovlogic::refresh_stock_claims(article, warehouse)) return false;
  // The starting pair needs its own refresh only if the article or warehouse changed; otherwise
  // the call above has covered it. A new line without a starting article skips this.
  if (start.warehouse != 0 && !start.article.empty() &&
      (start.warehouse != warehouse || rt::compare_nocase(start.article, article) != 0) &&
      !ovlogic::refresh_stock_claims(start.article, start.warehouse))
    return false;
  if (article.empty()) return true;
  const rt::OpenGuard open(*Access::ARTIKEL, {.report = false});
  ART.clear();
  ART.CODE = article;
  // An article that cannot be read counts as having no follow-up article. The line itself is
  // already written, so this is no failure.
  if (!open || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return true;
  const std::string follow_up = trimmed(ART.VERVOLGARTIKEL);
  if (follow_up.empty()) return true;
  return ovlogic::update_follow_up_line({.kind = 'R',
                                         .document = static_cast<std::int32_t>(REG.REPARATIE.value()),
                                         .line = REG.REPARATIEREGEL.value(),
                                         .opened_line = added ? REG.REPARATIEREGEL.value() : start.number,
                                         .article = follow_up,
                                         .per_unit = static_cast<std::int32_t>(ART.VERVOLGAANTAL.value()),
                                         .ordered = REG.BESTELD.value(),
                                         .delivered = REG.GELEVERD.value(),
                                         .back_order = REG.BACKORDER.value(),
                                         .request = added ? ovlogic::sub_line_add : ovlogic::sub_line_change});
}

bool delete_repair_line(const LineStart& start) {
  const std::int32_t repair = static_cast<std::int32_t>(REP.NUMMER.value());
  rt::Transaction tx({Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return false;
  const Decimal next_main = start.number.truncate(0) + Decimal(1);
  std::vector<RepairLine> gone;
  for (const RepairLine& l : repair_lines(repair))
    if (l.number >= start.number && l.number < next_main) gone.push_back(l);
  for (const RepairLine& l : gone) {
    REG.clear();
    REG.REPARATIE = repair;
    REG.REPARATIEREGEL = l.number;
    if (Access::REGEL->try_fetch(REG.ReparatieKey) != Status::Ok || Access::REGEL->try_delete_record() != Status::Ok)
      return false;
  }
  // Only the deleted lines' pairs are recomputed; the remaining lines' claims on those pairs are
  // counted again from storage.
  if (!refresh_repair_claims(gone)) return false;
  return tx.commit() == Status::Ok;
}

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  // The search resumes after the inserted value, so a value that itself contains the placeholder
  // is not expanded again and the loop ends.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

rt::net::MailMessage status_mail() {
  const std::string number = std::to_string(REP.NUMMER.value());
  const rt::OpenGuard open({Access::RELATIE, Access::PERSOON, Access::REPARATIESTATUS}, {.report = false});
  REL.clear();
  REL.NUMMER = REP.RELATIE.value();
  if (REP.RELATIE.value() == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
  PER.clear();
  PER.NUMMER = REP.PERSOON.value();
  // A contact person counts only when the record belongs to the repair's customer; otherwise PER
  // is emptied and the mail falls back to the customer's address.
  if (REP.PERSOON.value() == 0 || Access::PERSOON->try_fetch(PER.NummerKey) != Status::Ok ||
      PER.RELATIE.value() != REP.RELATIE.value())
    PER.clear();
  RPS.clear();
  RPS.NUMMER = REP.ACTIE.value();
  // An action without a status record, which includes an unknown number, leaves the status text in
  // the mail empty.
  if (Access::REPARATIESTATUS->try_fetch(RPS.NummerKey) != Status::Ok) RPS.clear();
  std::string body = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "DocReparatieStatus");
  replace_all(body, "[AUTO_AANHEF]", Ovlogic::GETAANHEF());
  replace_all(body, "[AUTO_GEBRUIKER]", rt::rtrimmed(GLO::USERNAME.get()));
  replace_all(body, "[NUMMER]", number);
  replace_all(body, "[STATUS]", trimmed(RPS.OMSCHRIJVING));
  const std::string person = trimmed(PER.EMAIL);
  return {.recipient = person.empty() ? trimmed(REL.EMAIL) : person,
          .recipient_name = trimmed(REL.NAAM),
          .subject = "Status wijziging reparatieopdracht " + number,
          .html = body};
}

ovlogic::Outcome<std::string> with_text_file(std::string_view existing, const std::filesystem::path& file,
                                             std::size_t room) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  if (!in && !in.eof())
    return ovlogic::Outcome<std::string>::refused("Het bestand " + file.filename().string() +
                                                  " kan niet worden gelezen.");
  std::string text = read.str();
  // Converted before the trimming and counting below, which rely on the text being UTF-8.
  if (!rt::is_valid_utf8(text)) text = rt::cp1252_to_utf8(text);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::string out = rt::rtrimmed(existing);
  out = out.empty() ? text : out + "\r\n" + text;
  std::size_t characters = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so a two-byte "é"
  // counts as one. The joining line break counts as two: 1990 characters plus 8 from the file make
  // exactly 2000 and still fit.
  for (const unsigned char c : out)
    if ((c & 0xC0) != 0x80) ++characters;
  if (characters > room)
    return ovlogic::Outcome<std::string>::refused(
        "De tekst van " + file.filename().string() + " past niet meer in de omschrijving: samen " +
        std::to_string(characters) + " tekens, er passen er " + std::to_string(room) + ".");
  return ovlogic::Outcome<std::string>::ok(out);
}

}  // namespace ovrepair
