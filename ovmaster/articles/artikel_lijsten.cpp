// The lists of the article form: each ranged on the code the form remembered (the code as
// opened, or the first one typed for a new article), so that a changed code leaves them on the
// rows they were read for, and a new article's rows can be entered before it is stored.

#include "ovmaster/articles/artikel_lijsten.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_form.h"
#include "ovmaster/articles/artikel_prijsafspraak.h"
#include "ovmaster/articles/artikel_prijsinkoop.h"
#include "ovmaster/articles/artikel_taal.h"
#include "ovmaster/relations/relatie_lijsten.h"
#include "ovtrade/prices/artikel_prijs_verkoop.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/window.h"

namespace ovmaster {

using rt::Decimal;
using rt::ui::Align;
using rt::ui::FormChild;
using rt::ui::Request;

namespace {

using Status = rt::data::Status;

// The lists of the article form running on this thread.
struct Lists {
  // Shared with the form's other parts; its code is the one the lists follow.
  std::shared_ptr<ArtikelFormState> form;
  // The remembered code, in a record of its own: the lists' range and the key a new row is
  // primed with, apart from the code the user may be changing in the form's record.
  std::unique_ptr<ARTIKEL> remembered = std::make_unique<ARTIKEL>();
  // Known from before_show on; call_row_form uses it when the form has no refresh of its own.
  rt::ui::Window* window = nullptr;
  // Rights refused to the user, asked once when the form opens.
  bool sales_locked = false, sales_hidden = false;
  // In each pair, locked takes away the changing buttons and hidden the whole tab; hidden is only
  // set together with locked.
  bool purchase_locked = false, purchase_hidden = false;
  bool agreements_locked = false, agreements_hidden = false;
  // The tabs' control names.
  std::string prices_tab, sales_tab, purchase_tab, agreements_tab;
};
// The row forms are started through plain functions without arguments, so they find their article
// form here. It is kept per thread because each article form runs on its own.
thread_local std::shared_ptr<Lists> t_lists;

// Guards forms_installed, which article forms on several threads may read while another sets it.
std::mutex forms_mutex;
ArtikelLijstForms forms_installed;

// Works on a copy, so the lock is held only briefly and an empty entry stays empty in
// forms_installed; the default is filled in anew on each call.
ArtikelLijstForms forms() {
  const std::lock_guard lock(forms_mutex);
  ArtikelLijstForms f = forms_installed;
  if (f.verkoop == nullptr) f.verkoop = [] { UpdateArtikelPrijsVerkoop(); };
  if (f.inkoop == nullptr) f.inkoop = UpdateArtikelPrijsInkoop;
  if (f.afspraak == nullptr) f.afspraak = UpdateArtikelPrijsAfspraak;
  if (f.taal == nullptr) f.taal = [] { UpdateArtikelTaal(); };
  return f;
}

bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

// Without a second function the text is only shown, never written back.
std::shared_ptr<rt::ui::Binding> text(std::function<std::string()> show) { return rt::ui::bind(std::move(show), nullptr); }

std::string discount_text(const Decimal& discount) { return Ovlogic::DECIMAALNAARSTRING(discount, "%"); }

// A row form called from a list. The form works in the thread's buffers: whatever it reads
// into the ARTIKEL buffer is put back, so the article form keeps the values the user is
// editing; only the purchase price form hands a proposed warehouse price over in it.
void call_row_form(void (*form)(), bool proposes_price) {
  // A copy of the pointer, so that these lists stay alive until the row form returns, even if
  // t_lists is replaced meanwhile.
  const std::shared_ptr<Lists> l = t_lists;
  // The whole record is copied, including values the user has typed but not saved.
  const std::unique_ptr<rt::Record> article = ART.clone();
  form();
  // Has to be read before the buffer is put back. If the purchase form leaves 8,40 here, the
  // restore brings back the old pending price and the next line sets 8,40 again; for the other
  // forms the old price stands.
  const Decimal proposed = ART.MUTATIEPRIJS.value();
  ART.copy_from(*article);
  if (proposes_price) ART.MUTATIEPRIJS = proposed;
  // A new article has no warehouse price to revalue yet: a proposed one is its price at once.
  if (l && l->form && l->form->request == Request::Insert && !ART.MUTATIEPRIJS.value().is_zero()) {
    // before_store does the same on "OK"; doing it here lets the user see the price at once.
    ART.MAGAZIJNPRIJS = ART.MUTATIEPRIJS.value();
    ART.MUTATIEPRIJS = 0;
  }
  // The form shows the buffer again, so that "OK" stores what the row form left in it.
  if (l && l->form && l->form->refresh) l->form->refresh();
  else if (l && l->window != nullptr) l->window->display();
}

// One function without arguments for each list, since a list is given a plain function to call.
// Asking forms() at each start means a form installed later is used from the next row on.
void UpdateArtikelPrijsVerkoopVanLijst() { call_row_form(forms().verkoop, false); }
void UpdateArtikelPrijsInkoopVanLijst() { call_row_form(forms().inkoop, true); }
void UpdateArtikelPrijsAfspraakVanLijst() { call_row_form(forms().afspraak, false); }
void UpdateArtikelTaalVanLijst() { call_row_form(forms().taal, false); }

// Every list is ranged on the remembered code and usable once there is one.
void range_on_code(FormChild& c, const rt::Key& key, const std::shared_ptr<Lists>& l) {
  // The list keeps bare pointers to the key and to the remembered code. The function below holds
  // l, which keeps that record in place as long as the list exists.
  c.range = &key;
  c.parent_fields = {&l->remembered->CODE};
  // Does more than answer: it also brings the range up to date. That is how the lists of a new
  // article come to life once refresh has adopted its first code.
  c.usable_when = [l] {
    const std::string code = l->form ? l->form->code : std::string();
    // Trailing spaces are left out of the comparison, so padding does not count as another code.
    if (rt::rtrimmed(l->remembered->CODE.str()) != rt::rtrimmed(code)) l->remembered->CODE = code;
    // Without a code no row can be entered, which prevents rows under a blank article.
    return !rt::rtrimmed(code).empty();
  };
}

// The list's changing buttons: none in a view, none where `locked`.
std::function<bool(Request, Request)> offered_unless(const bool* locked) {
  // The flag is read through the pointer at the moment of asking, so it must outlive the list; a
  // null pointer means that no right governs the list. A view closes the buttons whatever the
  // rights say.
  return [locked](Request, Request form) { return form != Request::View && (locked == nullptr || !*locked); };
}

// The text is computed for the row in the buffer, as a break combines a price, a discount and a
// quantity from separate fields.
rt::ui::ColumnDecl break_column(std::string header, int width, std::function<std::string()> show) {
  return {.header = std::move(header), .value = text(std::move(show)), .width = width, .align = Align::Right,
          .header_align = Align::Right};
}

FormChild sales_prices(const std::shared_ptr<Lists>& l) {
  FormChild c;
  c.name = "?BROWSE:PRIJSVERKOOP";
  c.rows = Access::PRIJSVERKOOP;
  c.relate = Relate::PRIJSVERKOOP;
  // Gives a function for break 2, 3 or 4. Only the number is captured; the PRV fields are read
  // when a row is shown, so each row gets its own text.
  const auto step = [](int n) {
    return [n] {
      switch (n) {
        case 2: return artikel_staffel_tekst(PRV.PRIJS2.value(), PRV.KORTING2.value(), static_cast<std::int32_t>(PRV.STAFFEL2.value()));
        case 3: return artikel_staffel_tekst(PRV.PRIJS3.value(), PRV.KORTING3.value(), static_cast<std::int32_t>(PRV.STAFFEL3.value()));
        default: return artikel_staffel_tekst(PRV.PRIJS4.value(), PRV.KORTING4.value(), static_cast<std::int32_t>(PRV.STAFFEL4.value()));
      }
    };
  };
  c.columns = {
      {.header = "Valuta", .field = &PRV.VALUTA, .width = 26, .align = Align::Center, .header_align = Align::Center},
      {.header = "Prijs", .field = &PRV.PRIJS, .width = 52, .picture = "@n13`2b", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Korting", .value = text([] { return discount_text(PRV.KORTING.value()); }), .width = 40,
       .align = Align::Right, .header_align = Align::Right},
      break_column("Staffel 2", 88, step(2)),
      break_column("Staffel 3", 88, step(3)),
      break_column("Staffel 4", 88, step(4)),
      {.header = "Laatste mutatie", .field = &PRV.MUTATIEDATUM, .width = 56, .picture = "@d17b"},
  };
  range_on_code(c, PRV.ArtikelKey, l);
  c.rows_shown = 6;
  // The wrapper is started, not the row form itself, so that the article buffer is put back
  // afterwards; form_name still names the row form.
  c.form = UpdateArtikelPrijsVerkoopVanLijst;
  c.form_name = "UpdateArtikelPrijsVerkoop";
  c.tips = {.insert = "Een nieuwe verkoopprijs aanmaken",
            .change = "Geselecteerde verkoopprijs wijzigen",
            .remove = "Geselecteerde verkoopprijs verwijderen"};
  c.offered = offered_unless(&l->sales_locked);
  return c;
}

FormChild purchase_prices(const std::shared_ptr<Lists>& l) {
  FormChild c;
  c.name = "?BROWSE:PRIJSINKOOP";
  c.rows = Access::PRIJSINKOOP;
  c.relate = Relate::PRIJSINKOOP;
  // The purchase list shows the first 20 of a break text's 22 characters.
  const auto step = [](int n) {
    return [n] {
      // The switch only picks the fields; the cut to 20 characters is made once, below.
      std::string t;
      switch (n) {
        case 2: t = artikel_staffel_tekst(PRI.PRIJS2.value(), PRI.KORTING2.value(), static_cast<std::int32_t>(PRI.STAFFEL2.value())); break;
        case 3: t = artikel_staffel_tekst(PRI.PRIJS3.value(), PRI.KORTING3.value(), static_cast<std::int32_t>(PRI.STAFFEL3.value())); break;
        default: t = artikel_staffel_tekst(PRI.PRIJS4.value(), PRI.KORTING4.value(), static_cast<std::int32_t>(PRI.STAFFEL4.value())); break;
      }
      return rt::fit_string(t, 20);
    };
  };
  c.columns = {
      {.header = "Leverancier", .field = &REL.NAAM, .width = 130},
      {.header = "Valuta", .field = &PRI.VALUTA, .width = 26, .align = Align::Center, .header_align = Align::Center},
      {.header = "Prijs", .field = &PRI.PRIJS, .width = 52, .picture = "@n13`2b", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Korting", .value = text([] { return discount_text(PRI.KORTING.value()); }), .width = 40,
       .align = Align::Right, .header_align = Align::Right},
      // As wide as the 20 characters shown: this list is the widest of the article form.
      break_column("Staffel 2", 80, step(2)),
      break_column("Staffel 3", 80, step(3)),
      break_column("Staffel 4", 80, step(4)),
      {.header = "Laatste mutatie", .field = &PRI.MUTATIEDATUM, .width = 56, .picture = "@d17"},
  };
  // A row's supplier name comes from RELATIE, joined on the relation number, and is shown from
  // REL.
  c.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  range_on_code(c, PRI.ArtikelKey, l);
  c.rows_shown = 6;
  // The only list whose row form may leave a proposed warehouse price behind.
  c.form = UpdateArtikelPrijsInkoopVanLijst;
  c.form_name = "UpdateArtikelPrijsInkoop";
  c.tips = {.insert = "Een nieuwe inkoopprijs aanmaken",
            .change = "Geselecteerde inkoopprijs wijzigen",
            .remove = "Geselecteerde inkoopprijs verwijderen"};
  c.offered = offered_unless(&l->purchase_locked);
  return c;
}

FormChild agreements(const std::shared_ptr<Lists>& l) {
  FormChild c;
  c.name = "?BROWSE:PRIJSAFSPRAAK";
  c.rows = Access::PRIJSAFSPRAAK;
  c.relate = Relate::PRIJSAFSPRAAK;
  c.columns = {
      {.header = "Klant", .field = &REL.NAAM, .width = 150},
      {.header = "", .field = &PRA.VALUTA, .width = 20},
      {.header = "Prijs", .field = &PRA.PRIJS, .width = 50, .picture = "@n12`2b", .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Korting", .value = text([] { return discount_text(PRA.KORTING.value()); }), .width = 40,
       .align = Align::Right, .header_align = Align::Right},
      {.header = "Staffel", .field = &PRA.STAFFEL, .width = 30, .picture = "@n1b", .align = Align::Center,
       .header_align = Align::Center},
      {.header = "Laatste mutatie", .field = &PRA.MUTATIEDATUM, .width = 56, .picture = "@d17b"},
  };
  // The same join as in the purchase list, here for the customer of the agreement.
  c.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  range_on_code(c, PRA.ArtikelKey, l);
  c.rows_shown = 6;
  c.form = UpdateArtikelPrijsAfspraakVanLijst;
  c.form_name = "UpdateArtikelPrijsAfspraak";
  c.tips = {.insert = "Een nieuwe afspraak aanmaken",
            .change = "Geselecteerde afspraak wijzigen",
            .remove = "Geselecteerde afspraak verwijderen"};
  c.offered = offered_unless(&l->agreements_locked);
  return c;
}

// No row form is set, so this history can be looked through but not edited here; it needs no rule
// for the buttons either.
FormChild warehouse_prices(const std::shared_ptr<Lists>& l) {
  FormChild c;
  c.name = "?BROWSE:MUTATIEMAGAZIJNPRIJS";
  c.rows = Access::ARTIKELMUTATIEMAGAZIJNPRIJS;
  c.relate = Relate::ARTIKELMUTATIEMAGAZIJNPRIJS;
  c.columns = {
      {.header = "Datum", .field = &AMM.DATUM, .width = 50, .picture = "@d06-b", .sortable = true},
      {.header = "Tijd", .field = &AMM.TIJD, .width = 30, .picture = "@t01", .sortable = true},
      {.header = "Oude  v.v.p.", .field = &AMM.MAGAZIJNPRIJSOUD, .width = 52, .picture = "@n10`2b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Nieuwe v.v.p.", .field = &AMM.MAGAZIJNPRIJSNIEUW, .width = 52, .picture = "@n10`2", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
  };
  range_on_code(c, AMM.ArtikelKey, l);
  c.rows_shown = 6;
  c.locator = true;
  return c;
}

FormChild languages(const std::shared_ptr<Lists>& l) {
  FormChild c;
  c.name = "?BROWSE:TALEN";
  c.rows = Access::TAALARTIKEL;
  c.relate = Relate::TAALARTIKEL;
  c.columns = {
      {.header = "Taal", .field = &TLA.TAAL, .width = 22, .align = Align::Center, .header_align = Align::Center},
      {.header = "Omschrijving", .field = &TLA.OMSCHRIJVING, .width = 160},
      {.header = "Eenheid", .field = &TLA.EENHEID, .width = 30},
  };
  range_on_code(c, TLA.ArtikelKey, l);
  c.rows_shown = 6;
  c.locator = true;
  c.form = UpdateArtikelTaalVanLijst;
  c.form_name = "UpdateArtikelTaal";
  c.tips = {.insert = "Nieuwe omschrijving toevoegen",
            .change = "Geselecteerde omschrijving wijzigen",
            .remove = "Geselecteerde omschrijving verwijderen"};
  // No right is tied to the translations: the buttons are there except in a view.
  c.offered = offered_unless(nullptr);
  return c;
}

// Deletes every row of `file` from `key` on while `ours` holds; false when a read or a delete fails.
template <class Ours>
bool delete_rows(rt::FileManager& file, const rt::Key& key, Ours ours) {
  // The positions are gathered first and the rows deleted afterwards, so that the deletes do not
  // disturb the reading along the key.
  std::vector<rt::RecordPosition> found;
  // Reading starts from the values in the table's buffer, so the caller must have filled the key
  // fields.
  file.set_from(key);
  for (;;) {
    const Status st = file.try_next();
    // Running out of rows is a normal end, unlike the other statuses, which stop the work before
    // anything is deleted from this table.
    if (st == Status::RecordNotAvailable || st == Status::NoRecord) break;
    if (st != Status::Ok) return false;
    // The key keeps the rows of one article together, so the first foreign row ends the search.
    if (!ours()) break;
    found.push_back(file.position());
  }
  for (const rt::RecordPosition& at : found)
    if (file.try_reget(at) != Status::Ok || file.try_delete_record() != Status::Ok) return false;
  // Finding no rows at all is a success too.
  return true;
}

}  // namespace

std::string artikel_staffel_tekst(const Decimal& prijs, const Decimal& korting, std::int32_t aantal) {
  // A price goes before a discount: with a price of 9,95 and a discount of 5 the text is of kind
  // "P". Kind "K" is used only when the price is zero.
  if (!prijs.is_zero()) return staffel_tekst("P", prijs, korting, aantal);
  return staffel_tekst("K", prijs, korting, aantal);
}

void set_artikel_lijst_forms(const ArtikelLijstForms& f) {
  const std::lock_guard lock(forms_mutex);
  // Replaces the whole set; an entry left null falls back to the standard form in forms().
  forms_installed = f;
}

void add_artikel_lijsten(rt::ui::FormDecl& form, const std::shared_ptr<ArtikelFormState>& state) {
  auto l = std::make_shared<Lists>();
  l->form = state;
  // Only the starting value; usable_when follows the form's code from here on. Without a state the
  // code stays empty and the lists stay unusable.
  l->remembered->CODE = state ? state->code : std::string();
  // Asked once: the second right of a list only where the first is refused.
  l->sales_locked = refused(60);
  // The && keeps right 61 from being asked when right 60 is granted, so a user who may change the
  // prices never has the tab hidden.
  l->sales_hidden = l->sales_locked && refused(61);
  l->purchase_locked = refused(62);
  l->purchase_hidden = l->purchase_locked && refused(63);
  l->agreements_locked = refused(64);
  l->agreements_hidden = l->agreements_locked && refused(65);
  // Set before the lists can start a row form, which looks up its article form here.
  t_lists = l;

  using rt::ui::tab_of;
  l->prices_tab = "?TabPrijzen";
  l->sales_tab = "?TabVerkoopprijzen";
  l->purchase_tab = "?TabInkoopprijzen";
  l->agreements_tab = "?TabAfspraken";
  // Each builder hands l to its list, so all five lists share one remembered code and one set of
  // rights.
  tab_of(form, l->sales_tab).lists.push_back(sales_prices(l));
  tab_of(form, l->purchase_tab).lists.push_back(purchase_prices(l));
  tab_of(form, l->agreements_tab).lists.push_back(agreements(l));
  tab_of(form, "?TabVoorraad").lists.push_back(warehouse_prices(l));
  tab_of(form, "?TabTalen").lists.push_back(languages(l));

  // Wraps the function already there and runs it first, so what other parts prepare for the window
  // is kept.
  form.before_show = [old = form.before_show, l](rt::ui::Window& w) {
    if (old) old(w);
    l->window = &w;
    const auto hide = [&w](const std::string& name, bool hidden) {
      // Nothing is shown here, only hidden: a tab that is allowed keeps the state it has. A name
      // the window does not know is passed over.
      if (!hidden || name.empty()) return;
      if (const rt::ui::ControlId id = w.find(name)) w.hide(id);
    };
    hide(l->sales_tab, l->sales_hidden);
    hide(l->purchase_tab, l->purchase_hidden);
    hide(l->agreements_tab, l->agreements_hidden);
  };
  // With neither sales nor purchase prices to see, the tab of prices is off, whatever else
  // would enable it (the agreements do not count).
  if (l->sales_hidden && l->purchase_hidden && !l->prices_tab.empty())
    form.control_states = [old = form.control_states, l] {
      // The states are asked for again each time and the disabling is added at the end, so it is
      // there after every refresh.
      std::vector<std::pair<std::string, rt::ui::ControlState>> states = old ? old() : decltype(states){};
      states.emplace_back(l->prices_tab, rt::ui::ControlState{.disabled = true});
      return states;
    };
}

bool drop_artikel_side_rows(std::string_view code) {
  // Trailing spaces are dropped, so that a padded code matches the rows as well.
  const std::string article(rt::rtrim(code));
  // A blank code would otherwise select the rows that have no article.
  if (article.empty()) return true;
  const auto failed = [](const std::string& why) {
    ovlogic::tell({.title = "Fout",
                   .text = "De prijzen en teksten van het nieuwe artikel kunnen niet worden verwijderd.|" + why,
                   .icon = rt::MessageIcon::Stop});
    return false;
  };
  // The four tables in which rows can be entered from the form; the price history has no row form
  // and is left out.
  rt::FileManager* tables[] = {Access::PRIJSVERKOOP, Access::PRIJSINKOOP, Access::PRIJSAFSPRAAK, Access::TAALARTIKEL};
  for (rt::FileManager* t : tables)
    if (t == nullptr) return failed("De tabellen zijn niet beschikbaar.");
  // The guard itself reports nothing, because failed gives the message. The order of the tables
  // matches the indexes used here.
  const rt::OpenGuard open({*tables[0], *tables[1], *tables[2], *tables[3]}, {.report = false, .keep_position = true});
  if (!open) return failed("De tabellen kunnen niet worden geopend.");
  // One transaction covers all four tables and is committed only after the last one succeeded, so
  // the article's rows go together.
  rt::Transaction tx(tables);
  if (tx.status() != Status::Ok)
    return failed("Er kan geen transactie worden gestart" +
                  (tx.error_text().empty() ? std::string(".") : " (" + tx.error_text() + ")."));
  // Ignores letter case, as the form does when it decides whether a code has changed.
  const auto same = [&article](const rt::FieldBase& f) { return rt::compare_nocase(f.get_text(), article) == 0; };
  // Cleared before the code is set, so that leftovers in further key fields cannot make the
  // reading start halfway through the article's rows.
  PRV.clear();
  PRV.ARTIKEL = article;
  PRI.clear();
  PRI.ARTIKEL = article;
  PRA.clear();
  PRA.ARTIKEL = article;
  TLA.clear();
  TLA.ARTIKEL = article;
  // The first table that fails ends the chain; the remaining ones are not touched and the commit
  // is not reached.
  if (!delete_rows(*Access::PRIJSVERKOOP, PRV.ArtikelKey, [&] { return same(PRV.ARTIKEL); }) ||
      !delete_rows(*Access::PRIJSINKOOP, PRI.ArtikelKey, [&] { return same(PRI.ARTIKEL); }) ||
      !delete_rows(*Access::PRIJSAFSPRAAK, PRA.ArtikelKey, [&] { return same(PRA.ARTIKEL); }) ||
      !delete_rows(*Access::TAALARTIKEL, TLA.ArtikelKey, [&] { return same(TLA.ARTIKEL); }))
    return failed("Een regel kan niet worden gelezen of verwijderd; er is niets verwijderd.");
  // The deletes count only once the commit has succeeded, so a failure here is reported like the
  // others.
  if (tx.commit() != Status::Ok)
    return failed("De wijzigingen kunnen niet worden vastgelegd" +
                  (tx.error_text().empty() ? std::string(".") : " (" + tx.error_text() + ")."));
  return true;
}

}  // namespace ovmaster
