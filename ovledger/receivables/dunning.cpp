/*
 * Turns the open items of chosen debtors into recorded payment reminders with their letters or
 * mails, and produces account statements. read_work_table groups the items per debtor;
 * run_reminders then takes one debtor at a time through planning, storing, documents and
 * follow-up, and sends nothing for a debtor whose reminders could not be stored. run_statements
 * follows the same lines without storing reminders. Table access goes through shared record
 * buffers such as REL and AAN, which are cleared and given a key before a fetch. Documents,
 * payment requests and messages leave through the DunningDocuments object passed in.
 */
#include "ovledger/receivables/dunning.h"

#include <algorithm>
#include <set>
#include <utility>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/numbering.h"
#include "ovlogic/open_items.h"
#include "ovlogic/party.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "ovprint/letters.h"
#include "ovprint/sales_documents.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"

namespace ovledger::receivables {

namespace {

using rt::data::Status;

// A guard with these options shows no message itself, so the code using it has to test the guard
// and answer for a table that does not open.
constexpr rt::OpenGuard::Options quiet{.report = false, .keep_position = true};

std::string trimmed(std::string_view s) { return rt::stripped(std::string(s)); }

// The callers pass 255 as the upper bound, which is what lets them cast the result to std::uint8_t
// without losing digits.
std::int64_t setting(std::string_view key, std::int64_t high) {
  return ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key), 0, high);
}
void put_setting(std::string_view key, std::int64_t value) {
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), key, std::to_string(value));
}
// Level 2 of "AanmaningDagen" becomes "AanmaningDagen2". Reading and storing both build their keys
// here, so they cannot drift apart.
std::string level_key(std::string_view key, int level) { return std::string(key) + std::to_string(level); }

}  // namespace

// ------------------------------------------------------------------------------------------

// ------------------------------------------------------------------------------------------

OpenItem open_item(const OPENPOSTEN& row) {
  // Copies the row into a plain value, because the row passed by the reader changes with the next
  // record while the items are kept in the work table.
  OpenItem item{.relation = static_cast<std::int32_t>(row.RELATIE.value()),
                .id = static_cast<std::int32_t>(row.ID.value()),
                .invoice = static_cast<std::int32_t>(row.FACTUUR.value()),
                .date = static_cast<rt::DateNum>(row.DATUM.value()),
                .due = static_cast<rt::DateNum>(row.VERVALDATUM.value()),
                .age = static_cast<std::int16_t>(row.DAGENOUD.value()),
                .overdue = static_cast<std::int16_t>(row.DAGENVERVALLEN.value()),
                .balance = row.SALDO.value(),
                .balance_foreign = row.SALDOVV.value()};
  // The table's dates are numbered 1 to 4 and the array 0 to 3: level 3 goes from
  // DATUMAANMANING[3] to reminded[2].
  for (int level = 1; level <= 4; ++level)
    item.reminded[static_cast<std::size_t>(level - 1)] = static_cast<rt::DateNum>(row.DATUMAANMANING[level]);
  return item;
}

// The first level without a date is next: with dates for levels 1 and 2 the answer is 3. With all
// four filled it is 0, which plan_reminders takes as nothing left to send.
int next_level(const OpenItem& item) {
  for (int level = 1; level <= 4; ++level)
    if (item.reminded[static_cast<std::size_t>(level - 1)] == 0) return level;
  return 0;
}

WorkTable read_work_table(const std::string& name, std::int32_t one_time) {
  WorkTable out;
  ovlogic::OpenItemsFile file(name);
  // Returns before read is set from the file, so the caller gets a table without debtors or items.
  if (!file.usable()) return out;
  std::set<std::int32_t> seen;
  out.read = file.each([&](const OPENPOSTEN& row) {
    const OpenItem item = open_item(row);
    // The one-time debtor's items are left out altogether; a one_time of 0 means there is no such
    // debtor and filters nothing.
    if (item.relation == one_time && one_time != 0) return;
    // insert reports whether the relation is new, so debtors holds each relation once, in the
    // order the file first shows it.
    if (seen.insert(item.relation).second) out.debtors.push_back(item.relation);
    out.items[item.relation].push_back(item);
  });
  // Sorted by invoice number, which later sets the order of the invoice copies. The stable sort
  // keeps items with equal numbers in file order.
  for (auto& [relation, items] : out.items)
    std::stable_sort(items.begin(), items.end(), [](const OpenItem& a, const OpenItem& b) { return a.invoice < b.invoice; });
  return out;
}

std::int32_t one_time_debtor() { return static_cast<std::int32_t>(ovlogic::passing_relation(GLO::ADMIN.load())); }

// The presence of a MEMOSYSTEEM record with code "DVF" and the item's id is the whole test; its
// content is not looked at. The id is that of the open item, not the invoice number.
bool disputed(std::int32_t id) {
  rt::FileManager& notes = *Access::MEMOSYSTEEM;
  const rt::OpenGuard use(notes, quiet);
  if (!use) return false;
  MMS.clear();
  MMS.CODE = "DVF";
  MMS.ID = id;
  return notes.try_fetch(MMS.CodeKey) == Status::Ok;
}

// Takes the first address that is not blank: the contact for reminders, then the contact for
// invoices, then the relation itself. Empty when the relation cannot be read or has none of the
// three.
std::string reminder_address(std::int32_t relation) {
  rt::FileManager& relations = *Access::RELATIE;
  rt::FileManager& persons = *Access::PERSOON;
  const rt::OpenGuard use({&relations, &persons}, quiet);
  if (!use) return {};
  REL.clear();
  REL.NUMMER = relation;
  if (relations.try_fetch(REL.NummerKey) != Status::Ok) return {};
  // No contact, an unknown person and a blank address all give an empty text, which sends the
  // caller on to the next choice. It fills PER and leaves REL alone, so the relation's fields stay
  // valid between calls.
  const auto person_mail = [&](std::int64_t number) -> std::string {
    if (number == 0) return {};
    PER.clear();
    PER.NUMMER = static_cast<std::int32_t>(number);
    if (persons.try_fetch(PER.NummerKey) != Status::Ok) return {};
    return trimmed(PER.EMAIL.str());
  };
  std::string address = person_mail(REL.CONTACTAANMANING.value());
  if (address.empty()) address = person_mail(REL.CONTACTFACTUUR.value());
  if (address.empty()) address = trimmed(REL.EMAIL.str());
  return address;
}

// ------------------------------------------------------------------------------------------

DunningSettings read_dunning_settings() {
  DunningSettings s;
  for (int level = 1; level <= 4; ++level) {
    LevelSettings& l = s.levels[static_cast<std::size_t>(level - 1)];
    l.term = static_cast<int>(setting(level_key("AanmaningDagen", level), 255));
    // A term that is unset or stored as 0 is read as 14 days, so 0 cannot be kept as a term.
    if (l.term == 0) l.term = 14;
    l.print_layout = static_cast<std::uint8_t>(setting(level_key("LayoutAanmaning", level), 255));
    l.mail_layout = static_cast<std::uint8_t>(setting(level_key("LayoutAanmaningEmail", level), 255));
    l.invoice_copies = setting(level_key("AanmaningKopieFactuur", level), 255) != 0;
  }
  s.copy_letter = setting("AanmaningKopieBrief", 255) != 0;
  s.pdf_copy = setting("AanmaningKopiePDF", 255) != 0;
  s.follow_up.on = setting("AanmaningOpvolging", 255) != 0;
  s.follow_up.kind = static_cast<std::uint8_t>(setting("AanmaningActiviteit", 255));
  s.follow_up.marker = static_cast<std::uint8_t>(setting("AanmaningMarker", 255));
  // Cut to 40 characters here and again when stored, so a longer text already in the settings is
  // shortened as well.
  s.follow_up.subject = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "AanmaningOnderwerp")).substr(0, 40);
  // The date is not a stored setting: it is tomorrow, counted from the moment of reading.
  s.follow_up.date = rt::today() + 1;
  return s;
}

// Writes the keys that read_dunning_settings reads; a setting added to one has to be added to the
// other. The follow-up date is left out, as reading computes it anew.
void store_dunning_settings(const DunningSettings& s) {
  put_setting("AanmaningKopieBrief", s.copy_letter ? 1 : 0);
  put_setting("AanmaningKopiePDF", s.pdf_copy ? 1 : 0);
  for (int level = 1; level <= 4; ++level) {
    const LevelSettings& l = s.levels[static_cast<std::size_t>(level - 1)];
    // Kept to the range that reading allows: a term of 300 is stored as 255, a negative one as 0,
    // which reads back as 14.
    put_setting(level_key("AanmaningDagen", level), std::clamp(l.term, 0, 255));
    put_setting(level_key("LayoutAanmaning", level), l.print_layout);
    put_setting(level_key("LayoutAanmaningEmail", level), l.mail_layout);
    put_setting(level_key("AanmaningKopieFactuur", level), l.invoice_copies ? 1 : 0);
  }
  put_setting("AanmaningOpvolging", s.follow_up.on ? 1 : 0);
  put_setting("AanmaningActiviteit", s.follow_up.kind);
  put_setting("AanmaningMarker", s.follow_up.marker);
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "AanmaningOnderwerp", s.follow_up.subject.substr(0, 40));
}

// ------------------------------------------------------------------------------------------

bool DunningDocuments::statement(const StatementCall& c) {
  // The report takes its switches as 0 or 1, and a nonzero answer means the statement was
  // produced.
  return ReportRekeningOverzicht(c.layout, 0, 0, c.overdue_only ? 1 : 0, c.disputed ? 1 : 0, c.date, c.target,
                                 c.relation, c.payment_request ? 1 : 0) != 0;
}

bool DunningDocuments::invoice_copy(std::int32_t invoice, std::uint8_t layout) {
  rt::FileManager& invoices = *Access::VERKOOPFACTUUR;
  const rt::OpenGuard use(invoices, quiet);
  if (!use) return false;
  // The report below is given no invoice number; it works from the invoice this fetch leaves in
  // VKF. The fetch therefore has to succeed first, and the guard stays open while the report runs.
  VKF.clear();
  VKF.NUMMER = invoice;
  if (invoices.try_fetch(VKF.NummerKey) != Status::Ok) return false;
  ReportVerkoopFactuur(layout, 1, 1, "");
  // True says that the invoice was found and the report called, not how the report ended.
  return true;
}

// An empty token means that no request was made; ask_payment tests for that.
std::string DunningDocuments::payment_request(const ovbase::PaymentRequest& request) {
  return ovbase::request_payment(request).token;
}

bool DunningDocuments::payment_requests_available() { return ovbase::payment_requests_available(); }

ovprint::DocumentOutcome DunningDocuments::letter(const LetterCall& c) {
  return ReportAanmaning(c.reminder, c.layout, c.copy ? 1 : 0, 0, c.archive, c.address, c.attach_invoices ? 1 : 0);
}

void DunningDocuments::tell(const rt::Message& message) { ovlogic::tell(message); }

// ------------------------------------------------------------------------------------------

std::vector<LevelReminder> plan_reminders(const std::vector<OpenItem>& items, rt::DateNum date,
                                          const DunningSettings& settings, const std::vector<std::int32_t>& disputed_ids) {
  // One slot per level, with level 0 marking a slot not used. With invoices 101 and 103 never
  // reminded and 102 reminded once, slot 1 collects 101 and 103 and slot 2 collects 102.
  std::array<LevelReminder, 4> levels;
  for (const OpenItem& item : items) {
    // A disputed item is passed over entirely: it is neither listed nor added to a total, and its
    // level does not move up.
    if (std::find(disputed_ids.begin(), disputed_ids.end(), item.id) != disputed_ids.end()) continue;
    const int level = next_level(item);
    if (level == 0) continue;
    LevelReminder& r = levels[static_cast<std::size_t>(level - 1)];
    r.level = level;
    // The term belongs to the level, so two reminders of the same day can have different due
    // dates: with 14 days for level 1 and 7 for level 2, they fall a week apart.
    r.due = date + settings.levels[static_cast<std::size_t>(level - 1)].term;
    r.invoices.push_back(item.invoice);
    // A credit item has a negative balance and lowers the total, which may end at 0 or below;
    // ask_payment deals with that.
    r.total += item.balance;
    // One item with a foreign balance marks the whole reminder, which rules out a payment request
    // for it.
    if (!item.balance_foreign.is_zero()) r.foreign = true;
  }
  // Levels without items are dropped and the others follow in rising order, so a debtor gets at
  // most four reminders.
  std::vector<LevelReminder> out;
  for (LevelReminder& r : levels)
    if (r.level != 0) out.push_back(std::move(r));
  return out;
}

// Returns an empty text on success and otherwise the reason for the user. It fills in the id of
// each reminder, which the letters and the payment reference need later.
std::string store_reminders(std::int32_t relation, rt::DateNum date, std::vector<LevelReminder>& reminders,
                            const std::vector<OpenItem>& items) {
  rt::FileManager& heads = *Access::AANMANING;
  rt::FileManager& rows = *Access::AANMANINGFACTUUR;
  const rt::OpenGuard use({&heads, &rows}, quiet);
  if (!use) return "De aanmaningen kunnen niet worden geopend.";
  // One transaction for all the debtor's reminders: a return before the commit leaves it
  // uncommitted, so a failure at level 2 does not keep level 1.
  rt::Transaction tx({&heads, &rows});
  if (tx.status() != Status::Ok) return "De aanmaningen zijn bezet; probeer het zo nog eens.";
  for (LevelReminder& r : reminders) {
    AAN.clear();
    AAN.RELATIE = relation;
    AAN.NUMMER = r.level;
    AAN.DATUM = date;
    AAN.VERVALDATUM = r.due;
    const ovlogic::Outcome<std::int64_t> id = ovlogic::insert_numbered(heads, AAN.IDKey);
    if (!id) {
      r.id = 0;
      return "Aanmaning " + std::to_string(r.level) + " niet vastgelegd: " + id.message;
    }
    // Set before the commit, so the ids mean something only when the function returns an empty
    // text; run_reminders clears the list otherwise.
    r.id = static_cast<std::int32_t>(*id);
    for (const std::int32_t invoice : r.invoices) {
      const auto item = std::find_if(items.begin(), items.end(), [invoice](const OpenItem& i) { return i.invoice == invoice; });
      AAF.clear();
      AAF.ID = r.id;
      AAF.FACTUUR = invoice;
      // An invoice not found among the items is still recorded, with its date and balance left as
      // cleared.
      if (item != items.end()) {
        AAF.FACTUURDATUM = item->date;
        AAF.SALDO = item->balance;
      }
      if (const Status st = rows.try_insert(); st != Status::Ok)
        return "Factuur " + std::to_string(invoice) + " niet vastgelegd bij aanmaning " + std::to_string(r.level) +
               " (Fout: " + std::to_string(static_cast<int>(st)) + ")";
    }
  }
  if (tx.commit() != Status::Ok) return "De aanmaningen niet vastgelegd: " + tx.error_text();
  return {};
}

bool add_follow_up(std::int32_t relation, const FollowUp& f, DunningDocuments& documents) {
  // Takes the contact for invoices, or else the general contact person. It stays 0 when neither is
  // set or the relation cannot be read; the activity is then stored without a person.
  std::int64_t person = 0;
  {
    rt::FileManager& relations = *Access::RELATIE;
    const rt::OpenGuard use(relations, quiet);
    REL.clear();
    REL.NUMMER = relation;
    if (use && relations.try_fetch(REL.NummerKey) == Status::Ok)
      person = REL.CONTACTFACTUUR.value() != 0 ? REL.CONTACTFACTUUR.value() : REL.CONTACTPERSOON.value();
  }
  rt::FileManager& activities = *Access::ACTIVITEIT;
  const rt::OpenGuard use(activities, quiet);
  // Stays false both when the table does not open and when the insert fails, so the two cases
  // share one message below.
  bool stored = false;
  if (use) {
    ACT.clear();
    ACT.DATUMSTART = f.date;
    ACT.DATUMEIND = f.date;
    ACT.GEBRUIKER = GLO::USER.get();
    ACT.RELATIE = relation;
    ACT.PERSOON = static_cast<std::int32_t>(person);
    ACT.SOORT = f.kind;
    ACT.ONDERWERP = f.subject;
    ACT.MARKER = f.marker;
    stored = static_cast<bool>(ovlogic::insert_numbered(activities, ACT.NummerKey));
  }
  if (!stored)
    documents.tell({.title = "Fout", .text = "Opvolg actie niet aan takenlijst kunnen toevoegen", .icon = rt::MessageIcon::Stop});
  return stored;
}

namespace {

// The defaults serve for a relation that cannot be read: reminders on paper, no payment request,
// no layout of its own and an empty name.
struct Debtor {
  std::string name;
  bool by_mail = false, payment_request = false;
  std::uint8_t invoice_layout = 0;
};

Debtor read_debtor(std::int32_t relation) {
  Debtor d;
  rt::FileManager& relations = *Access::RELATIE;
  const rt::OpenGuard use(relations, quiet);
  REL.clear();
  REL.NUMMER = relation;
  if (!use || relations.try_fetch(REL.NummerKey) != Status::Ok) return d;
  d.name = trimmed(REL.NAAM.str());
  d.by_mail = REL.EMAILAANMANING.value() != 0;
  // Needs the relation's own choice and the global switch together; either one at 0 turns payment
  // requests off.
  d.payment_request = REL.BETAALVERZOEKAANMANING.value() != 0 && GLO::TIKKIEACTIEF.load() != 0;
  d.invoice_layout = static_cast<std::uint8_t>(REL.LAYOUTFACTUUR.value());
  return d;
}

// The payment request of one reminder, told when it is refused; the reminder goes out anyway.
void ask_payment(const LevelReminder& r, std::int32_t relation, DunningDocuments& documents) {
  // A reminder that asks nothing, or gives money back, asks no payment.
  if (r.total <= rt::Decimal(0) || !documents.payment_requests_available()) return;
  const std::uint16_t limit = GLO::TIKKIEMAXAMOUNT.load();
  // A total equal to the limit passes: with a limit of 500, 500.00 is asked and 500.01 is refused
  // with a message.
  if (r.total > rt::Decimal(limit)) {
    documents.tell({.title = "Overschrijding limiet",
                    .text = "Er kan geen betaalverzoek worden aangemaakt, het totaalbedrag overschrijdt de \xE2\x82\xAC " +
                            std::to_string(limit),
                    .icon = rt::MessageIcon::Exclamation});
    return;
  }
  if (r.foreign) {
    documents.tell({.title = "Vreemde valuta",
                    .text = "Er kan geen betaalverzoek worden aangemaakt, \xC3\xA9\xC3\xA9n of meer facturen zijn in vreemde valuta",
                    .icon = rt::MessageIcon::Exclamation});
    return;
  }
  {
    rt::FileManager& heads = *Access::AANMANING;
    // Unlike the quiet guards, this one does not keep the earlier position, so the reminder
    // fetched here remains the current AAN record after the block.
    const rt::OpenGuard use(heads, {.report = false, .keep_position = false});
    AAN.clear();
    AAN.ID = r.id;
    if (use) heads.try_fetch(AAN.IDKey);
  }
  // The reference joins relation, reminder id and level: relation 1042, reminder 77 at level 2
  // gives "Kenmerk 1042/77-2".
  const std::string token = documents.payment_request(
      {.kind = "A",
       .document = "Kenmerk " + std::to_string(relation) + "/" + std::to_string(r.id) + "-" + std::to_string(r.level),
       .currency = trimmed(GLO::ADMINVALUTA.get()),
       .amount = r.total});
  if (token.empty())
    documents.tell({.title = "Fout", .text = "Er kan geen betaalverzoek worden aangemaakt", .icon = rt::MessageIcon::Stop});
}

}  // namespace

std::vector<DebtorOutcome> run_reminders(const std::vector<std::int32_t>& ticked, const WorkTable& table,
                                         rt::DateNum date, const DunningSettings& settings, DunningDocuments& documents) {
  // Gives items something lasting to refer to when a ticked debtor is not in the table; both sides
  // of the choice below are then existing vectors and nothing is copied.
  static const std::vector<OpenItem> none;
  std::vector<DebtorOutcome> out;
  for (const std::int32_t relation : ticked) {
    DebtorOutcome o{.relation = relation};
    const Debtor debtor = read_debtor(relation);
    o.name = debtor.name;
    const auto found = table.items.find(relation);
    const std::vector<OpenItem>& items = found == table.items.end() ? none : found->second;
    // Looked up at this moment, not taken from the work table, so a dispute entered after the
    // table was read still counts.
    std::vector<std::int32_t> disputes;
    for (const OpenItem& item : items)
      if (disputed(item.id)) disputes.push_back(item.id);
    o.reminders = plan_reminders(items, date, settings, disputes);
    o.failure = store_reminders(relation, date, o.reminders, items);
    o.stored = o.failure.empty();
    // No document may go out for a reminder that was not recorded. The debtor is reported with its
    // failure and the run goes on with the next one.
    if (!o.stored) {
      o.reminders.clear();
      out.push_back(std::move(o));
      continue;
    }
    const auto level_of = [&](int level) -> const LevelSettings& { return settings.levels[static_cast<std::size_t>(level - 1)]; };
    // The invoice copies of the printed reminders first, in the order of their items.
    if (!debtor.by_mail) {
      // The debtor's own invoice layout comes first; 0 means none, and the general setting is
      // used.
      const std::uint8_t layout =
          debtor.invoice_layout != 0 ? debtor.invoice_layout
                                     : static_cast<std::uint8_t>(setting("LayoutFactuur", 255));
      // Walking the items on the outside gives the copies in invoice order instead of grouped per
      // level. Mailed reminders skip this and attach the invoices through attach_invoices.
      for (const OpenItem& item : items)
        for (const LevelReminder& r : o.reminders)
          if (level_of(r.level).invoice_copies && std::find(r.invoices.begin(), r.invoices.end(), item.invoice) != r.invoices.end())
            documents.invoice_copy(item.invoice, layout);
    }
    for (const LevelReminder& r : o.reminders) {
      const LevelSettings& l = level_of(r.level);
      // A document that did not go out is noted and the run continues, because the reminder itself
      // is already stored.
      const auto send = [&](const LetterCall& call, std::string_view what) {
        const ovprint::DocumentOutcome sent = documents.letter(call);
        if (!ovprint::went_out(sent))
          o.failed_documents.push_back("aanmaning " + std::to_string(r.level) + " (" + std::string(what) + "): " +
                                       std::string(ovprint::outcome_text(sent)));
      };
      if (debtor.by_mail) {
        // Comes before the mail is made, so a request that succeeds exists by the time the letter
        // is produced.
        if (debtor.payment_request) ask_payment(r, relation, documents);
        send({.reminder = r.id, .level = r.level, .layout = l.mail_layout, .address = reminder_address(relation),
              .attach_invoices = l.invoice_copies},
             "e-mail");
      } else {
        send({.reminder = r.id, .level = r.level, .layout = l.print_layout}, "brief");
        if (settings.pdf_copy) send({.reminder = r.id, .level = r.level, .layout = l.print_layout, .archive = "A"}, "PDF");
      }
      // The paper copy is made for mailed reminders as well, which is why it takes the print
      // layout in both cases.
      if (settings.copy_letter) send({.reminder = r.id, .level = r.level, .layout = l.print_layout, .copy = true}, "kopie");
    }
    // The result is not needed here: add_follow_up tells the user itself when the activity cannot
    // be stored.
    if (settings.follow_up.on) add_follow_up(relation, settings.follow_up, documents);
    out.push_back(std::move(o));
  }
  return out;
}

// Here a layout of 0 is passed on as it is; no default is put in its place, unlike the term of a
// reminder.
StatementSettings read_statement_settings() {
  StatementSettings s;
  s.print_layout = static_cast<std::uint8_t>(setting("LayoutRekeningoverzicht", 255));
  s.mail_layout = static_cast<std::uint8_t>(setting("LayoutRekeningoverzichtEmail", 255));
  s.overdue_only = setting("OverzichtVervallen", 255) != 0;
  s.disputed = setting("OverzichtDispuut", 255) != 0;
  s.archive = setting("OverzichtArchief", 255) != 0;
  s.follow_up.on = setting("OverzichtOpvolging", 255) != 0;
  s.follow_up.kind = static_cast<std::uint8_t>(setting("OverzichtActiviteit", 255));
  s.follow_up.marker = static_cast<std::uint8_t>(setting("OverzichtMarker", 255));
  s.follow_up.subject = trimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "OverzichtOnderwerp")).substr(0, 40);
  s.follow_up.date = rt::today() + 1;
  return s;
}

// Counterpart of read_statement_settings with the same keys; the follow-up date is again not
// stored.
void store_statement_settings(const StatementSettings& s) {
  put_setting("LayoutRekeningoverzicht", s.print_layout);
  put_setting("LayoutRekeningoverzichtEmail", s.mail_layout);
  put_setting("OverzichtVervallen", s.overdue_only ? 1 : 0);
  put_setting("OverzichtDispuut", s.disputed ? 1 : 0);
  put_setting("OverzichtArchief", s.archive ? 1 : 0);
  put_setting("OverzichtOpvolging", s.follow_up.on ? 1 : 0);
  put_setting("OverzichtActiviteit", s.follow_up.kind);
  put_setting("OverzichtMarker", s.follow_up.marker);
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "OverzichtOnderwerp", s.follow_up.subject.substr(0, 40));
}

std::vector<std::int32_t> run_statements(const std::vector<std::int32_t>& ticked, rt::DateNum date,
                                         const StatementSettings& settings, DunningDocuments& documents) {
  std::vector<std::int32_t> done;
  for (const std::int32_t relation : ticked) {
    const Debtor debtor = read_debtor(relation);
    // Holds what both ways of sending share; layout and target are filled in per branch, and a
    // printed statement goes out with the target left unset.
    StatementCall call{.relation = relation, .overdue_only = settings.overdue_only, .disputed = settings.disputed, .date = date};
    bool produced = false;
    if (debtor.by_mail) {
      call.layout = settings.mail_layout;
      call.target = reminder_address(relation);
      // Payment requests go with mailed statements only.
      call.payment_request = debtor.payment_request;
      produced = documents.statement(call);
    } else {
      call.layout = settings.print_layout;
      produced = documents.statement(call);
      // The archive copy whatever became of the printed one.
      if (settings.archive) {
        // Reuses the call with another target. Its result is not looked at, so produced keeps
        // telling about the printed statement.
        call.target = "ARCHIEF";
        documents.statement(call);
      }
    }
    // A debtor without a statement is missing from the returned list and gets no follow-up
    // activity.
    if (!produced) continue;
    done.push_back(relation);
    if (settings.follow_up.on) add_follow_up(relation, settings.follow_up, documents);
  }
  return done;
}

// Debtors for whom everything went well give no line, so an empty result means there is nothing to
// report. A failed mail of level 2 for relation 1042 without a name starts as "1042: aanmaning 2
// (e-mail): ".
std::vector<std::string> closing_lines(const std::vector<DebtorOutcome>& outcomes) {
  std::vector<std::string> out;
  for (const DebtorOutcome& o : outcomes) {
    const std::string who = std::to_string(o.relation) + (o.name.empty() ? "" : " " + o.name);
    // A debtor gets either this line or the document lines below, since no documents are tried
    // when storing failed.
    if (!o.stored) out.push_back(who + ": niets vastgelegd, " + o.failure);
    for (const std::string& d : o.failed_documents) out.push_back(who + ": " + d);
  }
  return out;
}

}  // namespace ovledger::receivables
