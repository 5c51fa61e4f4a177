/*
 * Keeps the article form's rules on two pieces of state: the ARTIKEL buffer ART, which the entries
 * edit, and the ArtikelFormState handed to most functions. read_settings has to run before open,
 * which uses the upper-case setting, and open before a field is accepted, since the guards compare
 * with what it remembered. Accepted boxes go through apply_checks, which clears what a ticked box
 * excludes; a user's own change ends in refresh, which looks up names and shows the window.
 * control_states reads that outcome and changes nothing. before_store makes the last corrections,
 * and after_close deals with a saved or cancelled article.
 */
#include "ovmaster/articles/artikel_form_regels.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovlogic/article_codes.h"
#include "ovlogic/checks.h"
#include "ovlogic/feed_values.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovlogic/windows.h"
#include "ovmaster/articles/artikel_lijsten.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/window.h"

namespace ovmaster::artikel_regels {

namespace {

// Callers compare the text with "1" exactly, so another value counts as not set.
std::string setting(std::string_view key) { return Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key); }

// A nonzero answer means the right is withheld, so true here means the user may not.
bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

// Compares addresses, not contents: the field must be the very ART member, so two entries holding
// the same value are not confused.
bool is(const rt::FieldBase& field, const rt::FieldBase& of) { return &field == &of; }

// The technical stock of the article over all warehouses now. The stored article's code: the
// rows of a code changed on the form (Ctrl+W) are still under the old one.
bool has_stock(const ArtikelFormState& s) {
  // While a new article has no remembered code, the code in the buffer is the only one to ask
  // with.
  const std::string code = s.code.empty() ? std::string(ART.CODE.get_text()) : s.code;
  // Only an exact zero counts as no stock, so a negative stock blocks the same changes as a
  // positive one.
  return !Ovlogic::GETVOORRAADNEW(0, code, 0, 1).technical.is_zero();
}

// The file-name part of a stored picture name.
std::string file_part(std::string_view stored) {
  // Both slashes count as separators: "img\a.jpg" and "img/a.jpg" both give "a.jpg". A name
  // without one is returned whole, a name ending in one gives an empty text.
  const std::size_t at = stored.find_last_of("\\/");
  return std::string(at == std::string_view::npos ? stored : stored.substr(at + 1));
}

// A number in its plain form with a decimal point, without trailing zeros.
std::string plain(double value) {
  // Six decimals are written first and then trimmed: 12.5 becomes "12.500000" and ends as "12.5".
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  // The trimming of zeros stops at the point, so 100 goes from "100.000000" to "100." and keeps
  // its own zeros; here the bare point goes too.
  if (!out.empty() && out.back() == '.') out.pop_back();
  // A tiny negative value such as -0.0000001 is rounded to "-0.000000" and would otherwise be
  // shown as "-0".
  return out == "-0" ? std::string("0") : out;
}

// The check-box rules, on the buffer: what a ticked box switches off is cleared.
void apply_checks(ArtikelFormState& s) {
  if (ART.VERVALLEN.get_int() != 0) {
    ART.WEB = 0;
    ART.ONLINE = 0;
  }
  // Stock is handled before the composed box, so a record with both flags set ends as a stock
  // article and keeps its warehouse price and follow-up article.
  if (ART.VOORRAAD.get_int() != 0) {
    ART.SAMENGESTELDPRODUCT = 0;
    ART.SAMENGESTELDVERDICHTEN = 0;
  }
  // A composed product carries no warehouse price and no follow-up article of its own.
  if (ART.SAMENGESTELDPRODUCT.get_int() != 0) {
    ART.MAGAZIJNPRIJS = 0;
    ART.VERVOLGARTIKEL = "";
  } else {
    ART.SAMENGESTELDVERDICHTEN = 0;
  }
  // A pending price of 0 means that nothing is pending, so -1 stands for "becomes zero". With the
  // tick on, a pending 12,50 turns into -1; with it off, -1 goes back to 0 while a positive price
  // is left alone.
  if (s.reset_price == "1") ART.MUTATIEPRIJS = -1;
  else if (ART.MUTATIEPRIJS.value().sign() < 0) ART.MUTATIEPRIJS = 0;
}

// The row of `key` in the buffer, or a cleared buffer (blank names) when there is none.
bool read_or_clear(rt::FileManager& table, const rt::Key& key) {
  // The clear on a miss also removes the number just set as key. refresh relies on that: a blank
  // GRP.NUMMER tells it that the group was not found.
  if (table.try_fetch(key) == rt::data::Status::Ok) return true;
  table.buffer().clear();
  return false;
}

// Each key is filled from the article and fetched into the table's own buffer, so whatever GRP,
// MRK, VRS, ADR, LND and REL held before is lost.
void look_up_names(ArtikelFormState& s) {
  GRP.NUMMER = ART.GROEP.get_int();
  read_or_clear(*Access::GROEP, GRP.NummerKey);
  MRK.NUMMER = ART.MERK.get_int();
  read_or_clear(*Access::MERK, MRK.NummerKey);
  VRS.CODE = ART.VOERSOORT.get_int();
  read_or_clear(*Access::VOERSOORT, VRS.CodeKey);
  ADR.CODE = ART.ADRCODE.get_int();
  read_or_clear(*Access::ADRCODE, ADR.CodeKey);
  LND.CODE = ART.LAND.get_text();
  read_or_clear(*Access::LAND, LND.CodeKey);
  // The supplier's name is copied into the state, because the purchase and agreement lists show
  // REL.NAAM for their own rows. Emptied first, it stays blank for number 0 and for a supplier
  // that is not found.
  s.supplier_name.clear();
  if (ART.LEVERANCIER.get_int() != 0) {
    REL.NUMMER = ART.LEVERANCIER.get_int();
    if (Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok) s.supplier_name = REL.NAAM.get_text();
  }
}

}  // namespace

// control_states and the field rules work with these copies and do not ask for the settings or
// rights again.
void read_settings(ArtikelFormState& s) {
  s.caps_unit = setting("CAPSeenheid") == "1";
  s.price_unit_choice = setting("PrijseenheidKeuze") == "1";
  s.outer_ean = setting("EanOmverpakking") == "1";
  s.refused_205 = refused(205);
  s.refused_310 = refused(310);
  s.refused_401 = refused(401);
  s.refused_405 = refused(405);
}

void hand_over(rt::ui::Request request) {
  // The web flag is handed over for a new article too; the picture names below only for an
  // existing web article. Otherwise they are emptied, so that names of an earlier article do not
  // linger.
  GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.get_int());
  const bool web = request != rt::ui::Request::Insert && ART.WEB.get_int() != 0;
  WC::SAVEAFBEELDING1 = web ? file_part(ART.AFBEELDING1.get_text()) : std::string();
  WC::SAVEAFBEELDING2 = web ? file_part(ART.AFBEELDING2.get_text()) : std::string();
  WC::SAVEAFBEELDING3 = web ? file_part(ART.AFBEELDING3.get_text()) : std::string();
}

void prime(ArtikelFormState&) {
  ART.EENHEIDPRIJS = 1;
  ART.PRIJSLIJST = 1;
  // The setting works in reverse: "1" leaves the stock flag as the table primed it, and another
  // value makes the new article a stock article.
  if (setting("VoorraadPresetting") != "1") ART.VOORRAAD = 1;
}

void open(ArtikelFormState& s) {
  // A new article starts without a remembered code, even if the buffer holds one; refresh adopts
  // the first code that passes the check.
  s.code = s.request == rt::ui::Request::Insert ? std::string() : std::string(ART.CODE.get_text());
  s.price_unit_at_open = ART.EENHEIDPRIJS.get_int();
  if (ART.MAGAZIJNPRIJS.value().sign() < 0) ART.MAGAZIJNPRIJS = 0;
  // This has to come before apply_checks. With reset_price still at "0", that would take a stored
  // -1 for an unticked box and set the pending price to 0.
  s.reset_price = ART.MUTATIEPRIJS.value().sign() < 0 ? "1" : "0";
  if (s.caps_unit) ART.EENHEID = rt::upper(ART.EENHEID.get_text());
  WCK.ARTIKEL = ART.CODE.get_text();
  // The key was filled just above; a new article is not looked up, so it shows no web-shop id.
  s.web_id_shown = s.request != rt::ui::Request::Insert && Access::WCKOPPELING->try_fetch(WCK.ArtikelKey) == rt::data::Status::Ok;
  s.web_id = s.web_id_shown ? WCK.ID.to_display() : std::string();
  apply_checks(s);
  refresh(s);
}

void accepted(ArtikelFormState& s, const rt::FieldBase& field) {
  // The tick for a zero pending price is no ART field and comes in through reset_ticked instead.
  if (is(field, ART.VERVALLEN) || is(field, ART.VOORRAAD) || is(field, ART.SAMENGESTELDPRODUCT)) apply_checks(s);
  if (is(field, ART.EENHEID) && s.caps_unit) ART.EENHEID = rt::upper(ART.EENHEID.get_text());
}

void user_accepted(ArtikelFormState& s, const rt::FieldBase& field) {
  // The buffer already holds the new value when this runs, so a refusal means putting the old one
  // back.
  if (is(field, ART.VOORRAAD) && ART.VOORRAAD.get_int() == 0 && has_stock(s)) {
    ovlogic::tell({.title = "Voorraad controle",
                   .text = "U kunt de voorraad status niet opheffen zolang er voorraad van dit artikel aanwezig is.",
                   .icon = rt::MessageIcon::Warning});
    ART.VOORRAAD = 1;
    // With the stock flag on again, a composed flag set in the meantime has to go.
    apply_checks(s);
  }
  // The stock is asked last, only when the unit really differs from the opened one and there is a
  // warehouse price that depends on it. A new article is not held back.
  if (is(field, ART.EENHEIDPRIJS) && s.request == rt::ui::Request::Change &&
      ART.EENHEIDPRIJS.get_int() != s.price_unit_at_open && !ART.MAGAZIJNPRIJS.value().is_zero() && has_stock(s)) {
    ovlogic::tell(
        {.title = "Voorraad controle",
         .text = "U kunt de prijseenheid alleen wijzigen indien er geen voorraad van dit artikel aanwezig is.",
         .icon = rt::MessageIcon::Warning});
    // set_int takes the same scaled number that get_int gave at opening, 100 for a unit of 1,00.
    ART.EENHEIDPRIJS.set_int(s.price_unit_at_open);
  }
  // Also runs after a refusal, so that the value put back is what the window shows.
  refresh(s);
}

void reset_ticked(ArtikelFormState& s) {
  // The tick itself lives in reset_price; this turns it into -1 or 0 in the pending price.
  apply_checks(s);
  refresh(s);
}

void refresh(ArtikelFormState& s) {
  // The names come first, because the check of the group below reads GRP as just fetched.
  look_up_names(s);
  // Only a group that exists and is not of kind "A" is refused here. An unknown number leaves GRP
  // blank and passes without a message.
  if (ART.GROEP.get_int() != 0 && !GRP.NUMMER.is_blank() && GRP.SOORT.get_text() != "A") {
    Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige artikelgroep opgegeven.");
    ART.GROEP = 0;
    // GRP still holds the refused group, so its name is blanked along with the number.
    GRP.NAAM = "";
    if (s.window != nullptr) s.window->select(s.window->id_of("?ART:GROEP"));
  }
  // A new article's side rows are written under the first code it gets.
  if (s.code.empty() && !ART.CODE.is_blank() && s.request == rt::ui::Request::Insert &&
      ovlogic::article_code_fault(true).empty())
    s.code = ART.CODE.get_text();
  // Letter case does not count: "ab1" typed over "AB1" is no change. A new article whose code is
  // altered after it was remembered does count as changed.
  s.code_changed = !s.code.empty() && rt::compare_nocase(s.code, ART.CODE.get_text()) != 0;
  // The quantity follows the article: 0 without a follow-up article, and at least 1 as soon as one
  // is entered.
  if (ART.VERVOLGARTIKEL.is_blank()) ART.VERVOLGAANTAL = 0;
  else if (ART.VERVOLGAANTAL.get_int() == 0) ART.VERVOLGAANTAL = 1;
  s.nitrogen_text = nitrogen_text(ART.STIKSTOF.value().to_double());
  s.phosphate_text = phosphate_text(ART.FOSFAAT.value().to_double());
  // The first refresh can come before there is a window; the values are then ready in the buffers
  // and the state.
  if (s.window != nullptr) s.window->display();
}

// The list is built afresh from the buffer and the state on each call. A control may be entered
// twice: for a new article without stock, the stock button is first hidden and later disabled.
States control_states(const ArtikelFormState& s) {
  using Request = rt::ui::Request;
  const rt::ui::ControlState off{.disabled = true};
  const rt::ui::ControlState gone{.hidden = true};
  const bool insert = s.request == Request::Insert;
  const bool stock = ART.VOORRAAD.get_int() != 0;
  const bool composed = ART.SAMENGESTELDPRODUCT.get_int() != 0;
  const bool web = ART.WEB.get_int() != 0 || ART.ONLINE.get_int() != 0;
  States out;
  auto set = [&out](const char* control, rt::ui::ControlState state) { out.emplace_back(control, state); };
  // The buttons of other files' windows, where the form has them.
  auto button = [&](const char* control, rt::ui::ControlState state) {
    // find gives 0 for a control the form does not have; without a window no button gets a state
    // at all.
    if (s.window != nullptr && s.window->find(control) != 0) out.emplace_back(control, state);
  };

  if (!insert && !s.code_unlocked) set("?ART:CODE", off);
  if (!s.outer_ean) set("?ART:EANOMVERPAKKING", gone);
  // before_store zeroes the multiplication when the unit is 1,00 (100 scaled), so the entry is off
  // in that same case.
  if (!s.price_unit_choice) set("?ART:EENHEIDPRIJSVERMENIGVULDIGING", gone);
  else if (ART.EENHEIDPRIJS.get_int() == 100) set("?ART:EENHEIDPRIJSVERMENIGVULDIGING", off);
  // What the rules below switch off says why, and which box brings it back.
  auto off_because = [](std::string why) { return rt::ui::ControlState{.disabled = true, .why = std::move(why)}; };
  const std::string for_composed =
      "Alleen voor een samengesteld product: vink eerst \"Artikel is een samengesteld product\" aan.";
  if (ART.VERVALLEN.get_int() != 0) {
    const std::string why = "Een vervallen artikel staat niet op de website of in het kwarnotel.";
    set("?ART:WEB", off_because(why));
    set("?ART:ONLINE", off_because(why));
  }
  const std::string for_no_stock = "Een voorraadartikel is geen samengesteld product: zet eerst \"Artikel opnemen "
                                   "in voorraadadministratie\" uit.";
  if (stock) {
    set("?ART:SAMENGESTELDPRODUCT", off_because(for_no_stock));
    set("?ART:SAMENGESTELDVERDICHTEN", off_because(for_no_stock));
    set("?VVP", gone);
  } else {
    set("?TabVoorraad", gone);
    button("?BUTTON:VOORRAAD", gone);
    button("?BUTTON:ARTIKELKAART", gone);
  }
  if (composed) {
    set("?ART:VOORRAAD", off_because("Een samengesteld product houdt geen voorraad: zet eerst \"Artikel is een "
                                     "samengesteld product\" uit."));
    set("?VVP", off);
    set("?ART:VERVOLGARTIKEL", off_because("Een samengesteld product heeft geen vervolgartikel."));
  } else {
    // A stock article already got its reason above, and ticking the composed box would not be
    // possible there.
    if (!stock) set("?ART:SAMENGESTELDVERDICHTEN", off_because(for_composed));
    // The composed box is off for a stock article too: then the stock box is the one to untick.
    button("?BUTTON:SAMENGESTELDPRODUCT", off_because(stock ? for_no_stock : for_composed));
  }
  if (ART.VERVOLGARTIKEL.is_blank()) set("?ART:VERVOLGAANTAL", off);
  // The warehouse price of a stored stock article changes only through the pending price,
  // which the revaluation activates; that one is for a change by a user with right 405.
  if (stock && !insert) set("?ART:MAGAZIJNPRIJS", off);
  // With the zero tick on, only the price entry is off, because apply_checks holds it at -1; the
  // tick itself stays usable so that it can be undone.
  if (!stock || s.request != Request::Change || s.refused_405) {
    set("?ART:MUTATIEPRIJS", off);
    set("?LOC:ResetMagazijnprijs", off);
  } else if (s.reset_price == "1") {
    set("?ART:MUTATIEPRIJS", off);
  }
  if (!web) {
    const std::string why = "Alleen voor een artikel op de website of in het kwarnotel: vink eerst \"Artikel "
                            "vermelden op website\" of \"Artikel beschikbaar in het kwarnotel\" aan.";
    set("?ART:OMSCHRIJVINGUITGEBREIDWEB", off_because(why));
    set("?TabWeb", off_because(why));
  }
  if (!s.web_id_shown) set("?WCK:ID", gone);
  else set("?WCK:ID", {.read_only = true});
  // Side windows and lists are keyed by the code as stored.
  if (insert || s.refused_205) button("?BUTTON:HISTORIE:VERKOPEN", off);
  if (insert || s.refused_310) button("?BUTTON:HISTORIE:INKOPEN", off);
  if (insert || s.refused_401) {
    button("?BUTTON:VOORRAAD", off);
    button("?BUTTON:ARTIKELKAART", off);
  }
  // The side rows are still under the remembered code, while these windows would be opened for the
  // code now in the buffer.
  if (s.code_changed) {
    const std::string why = "De artikelcode is gewijzigd: sla het artikel eerst op.";
    set("?TabPrijzen", off_because(why));
    set("?TabTalen", off_because(why));
    for (const char* b : {"?BUTTON:HISTORIE:VERKOPEN", "?BUTTON:HISTORIE:INKOPEN", "?BUTTON:ARTIKELKAART",
                          "?BUTTON:VOORRAAD", "?BUTTON:SAMENGESTELDPRODUCT", "?PRODUCTGERELATEERD"})
      button(b, off_because(why));
  }
  return out;
}

std::string field_rule(ArtikelFormState& s, const rt::FieldBase& field) {
  // The code is checked where it can be typed: a new article's, or one unlocked by Ctrl+W.
  if (!is(field, ART.CODE)) return {};
  const bool insert = s.request == rt::ui::Request::Insert;
  if (!insert && !s.code_unlocked) return {};
  // An unlocked code that equals the remembered one apart from letter case is accepted without a
  // check.
  if (!insert && rt::compare_nocase(s.code, ART.CODE.get_text()) == 0) return {};
  return ovlogic::article_code_fault(insert);
}

rt::ui::Verdict before_store(ArtikelFormState& s) {
  if (ART.EENHEIDPRIJS.get_int() == 100) ART.EENHEIDPRIJSVERMENIGVULDIGING = 0;
  // A new article has nothing to revalue: a pending 12,50 becomes its warehouse price and the
  // pending price returns to 0. For an existing article the 12,50 stays pending and the user is
  // told how to activate it.
  if (!ART.MUTATIEPRIJS.value().is_zero()) {
    if (s.request == rt::ui::Request::Insert) {
      ART.MAGAZIJNPRIJS = ART.MUTATIEPRIJS.value();
      ART.MUTATIEPRIJS = 0;
    } else {
      ovlogic::tell(
          {.title = "Nieuwe magazijnprijs",
           .text = "U moet de functie \"Muteren magazijnprijzen\" uitvoeren om de nieuwe magazijnprijs te activeren.",
           .icon = rt::MessageIcon::Information});
    }
  }
  // Comes after the step above, so that a composed product ends with 0 even when a pending price
  // was just copied.
  if (ART.SAMENGESTELDPRODUCT.get_int() != 0) ART.MAGAZIJNPRIJS = 0;
  if (ART.WEB.get_int() == 0 && ART.ONLINE.get_int() == 0) ART.WEBTOP = 0;
  // No step here refuses the save; they only correct the buffer or inform the user.
  return rt::ui::passed();
}

// Judges by the flags in the buffer, not by the quantity in stock. The stock flag is tested first,
// so an article with both flags gets one message.
bool may_delete() {
  if (ART.VOORRAAD.get_int() != 0) {
    ovlogic::tell({.title = "Voorraadartikel",
                   .text = "U kunt het artikel niet verwijderen zolang het is opgenomen in de voorraadadministratie.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  }
  if (ART.WEB.get_int() != 0) {
    ovlogic::tell({.title = "Webartikel",
                   .text = "U kunt het artikel niet verwijderen zolang het is opgenomen in de webshop.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  }
  return true;
}

std::string follow_up_warning() {
  if (ART.VERVOLGARTIKEL.is_blank()) return {};
  const rt::OpenGuard use(*Access::ARTIKEL);
  // The code and the online flag are copied out first, because the fetch below overwrites the
  // buffer with the follow-up article.
  const std::string code(ART.CODE.get_text());
  const bool online = ART.ONLINE.get_int() != 0;
  ART.CODE = std::string(ART.VERVOLGARTIKEL.get_text());
  std::string text;
  // The order decides which message is given: the other fields mean something only once the row is
  // found, and a lapsed article is reported as such even if it is offline too.
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != rt::data::Status::Ok) text = "bestaat niet (meer)!";
  else if (ART.VERVALLEN.get_int() != 0) text = "is vervallen!";
  else if (online && ART.ONLINE.get_int() == 0) text = "is niet beschikbaar in het Kwarnotel!";
  // The article is read back from the table, not from a copy, so unsaved values in the buffer
  // would be lost: call this only after the save.
  ART.CODE = code;
  read_or_clear(*Access::ARTIKEL, ART.CodeKey);
  return text.empty() ? text : "Het vervolgartikel " + text;
}

void after_close(const ArtikelFormState& s, rt::ui::Response response) {
  // Side rows can be stored before the article is. Without a remembered code there are none, as
  // the lists were not usable yet.
  if (s.request == rt::ui::Request::Insert && response != rt::ui::Response::Completed && !s.code.empty()) {
    drop_artikel_side_rows(s.code);
    return;
  }
  // A delete or a view leaves no saved article to check.
  if (response != rt::ui::Response::Completed ||
      (s.request != rt::ui::Request::Insert && s.request != rt::ui::Request::Change))
    return;
  if (const std::string warning = follow_up_warning(); !warning.empty())
    ovlogic::tell({.title = "Waarschuwing", .text = warning, .icon = rt::MessageIcon::Warning});
}

std::string nitrogen_text(double nitrogen) {
  return nitrogen == 0 ? std::string() : "N = " + plain(Ovlogic::GETRUWEIWIT(nitrogen)) + " RE (ruw eiwit)";
}

std::string phosphate_text(double phosphate) {
  return phosphate == 0 ? std::string() : "P205 = " + plain(Ovlogic::GETFOSFOR(phosphate)) + " P (fosfor)";
}

}  // namespace ovmaster::artikel_regels
