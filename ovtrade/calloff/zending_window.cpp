/*
 * Registers the parcels of one sales slip with a carrier and lets the user print, cancel or redo
 * the labels. ZendingAanmelden fills a Values from the slip, builds the window with window_spec
 * and runs RegistrationWindow on it; the controls are bound to the same Values the manager reads.
 * Registering moves the user from the carrier tab to the labels tab, sends the requests parcel by
 * parcel and then rebuilds the list from the ZENDING table. Cancelling and starting again end in
 * that same reload, so the list follows the table. The carrier is read from the VZW buffer, which
 * fetch_shipping has to fill first.
 */
#include "ovtrade/calloff/zending_window.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/trade/verzendwijze.h"
#include "ovlogic/address_label.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovpick/relatie_adres.h"
#include "ovtrade/calloff/shipments.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/shell.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/popup.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovtrade::calloff {

namespace zending_window_detail {

namespace ui = rt::ui;
using rt::data::Status;
using ui::Next;

// Sizes the weights array and sets the number of weight fields, the range of the spin box and the
// cap on the slip's own count. The spin box has a one-digit picture, so a limit above 9 needs that
// changed too.
constexpr int max_parcels = 8;
constexpr ui::Colour even_rows = 16247003;

// A copy of one ZENDING record, because the ZND buffer holds a single record at a time and is
// overwritten while the list is read.
struct LabelRow {
  // Lets cancel_selected and start_again read exactly this record again before acting on it.
  rt::RecordPosition at;
  std::string tracking, label;
  std::uint8_t carrier = 0;
  std::string kind;
};

// What the window edits. The controls are bound to these fields, so an instance has to outlive the
// window built on it.
struct Values {
  std::int32_t slip = 0;
  std::uint8_t shipping = 0;
  std::uint8_t parcels = 1;
  // Parcel i is kept at index i - 1, while the control names count from 1: parcel 2 is weights[1]
  // and "?LOC:Gewicht2".
  std::array<std::int16_t, max_parcels> weights{};
  std::uint8_t return_label = 0;
  std::string address, shipping_text, reference;
};

std::string weight_name(int parcel) { return "?LOC:Gewicht" + std::to_string(parcel); }
std::string weight_prompt(int parcel) { return "?Prompt:Gewicht" + std::to_string(parcel); }

// Holds references to the Values and ShipmentContext of the caller and owns only the rows of the
// label list.
class RegistrationWindow final : public ui::WindowManager {
public:
  RegistrationWindow(ui::Window& w, Values& v, ShipmentContext& context)
      : WindowManager(w, "ZendingAanmelden"), v_(v), context_(context) {
    set_cancel_control(w.id_of("?Button:Annuleren"));
  }

  bool init() override {
    if (!WindowManager::init()) return false;
    reload();
    // A slip that already has labels gets the button that goes straight to the labels tab without
    // a new request.
    if (!rows_.empty()) window().unhide(window().id_of("?Button:Herdruk"));
    return true;
  }

  // Runs after the base reset so that the carrier's description and the visible fields match the
  // current values, also when the window first opens with a method taken from the slip.
  void reset(bool force) override {
    WindowManager::reset(force);
    carrier_rule();
  }

  // Dispatches on the control's name; a handled control ends in a redisplay, while names not
  // listed here go to the base class.
  Next take_accepted(const ui::Event& e) override {
    ui::Window& w = window();
    const std::string& name = w.control(e.control).name;
    if (name == "?LOC:Verzendwijze") {
      shipping_entered(false);
    } else if (name == "?CallLookupVerzendwijze") {
      shipping_entered(true);
    } else if (name == "?LOC:Colli") {
      carrier_rule();
    } else if (name == "?Button:Aanmelden") {
      register_parcels();
    } else if (name == "?Button:Herdruk") {
      labels_phase(true);
    } else if (name == "?Button:Vernieuwen") {
      reload();
    } else if (name == "?Button:Opnieuw") {
      start_again();
    } else if (name == "?Button:AfdrukkenAlle") {
      // Opens the stored label files of the whole list; afterwards Annuleren makes way for Klaar,
      // which closes the window as Completed.
      for (const LabelRow& r : rows_) ShellOpenBestand(r.label);
      w.hide(w.id_of("?Button:Annuleren"));
      w.unhide(w.id_of("?Button:Klaar"));
    } else if (name == "?Button:AfdrukkenLabel") {
      if (const LabelRow* r = selected()) ShellOpenBestand(r->label);
    } else if (name == "?Button:Verwijderen") {
      cancel_selected();
    } else if (name == "?Button:Klaar") {
      set_response(ui::Response::Completed);
      return Next::Close;
    } else {
      return WindowManager::take_accepted(e);
    }
    w.display();
    return Next::Handled;
  }

  Next take_event(const ui::Event& e) override {
    ui::Window& w = window();
    if (e.kind == ui::EventKind::Key && e.key == ui::ctrl(ui::letter('d'))) {
      // Holds the state to change to: a tab that is hidden now gives true, and hide is then called
      // with false, which reveals both tabs. The second tab follows the first, so they stay in
      // step.
      const bool shown = w.control(w.id_of("?TabDebugSent")).hidden;
      w.hide(w.id_of("?TabDebugSent"), !shown);
      w.hide(w.id_of("?TabDebugReceive"), !shown);
      return Next::Handled;
    }
    if (e.kind == ui::EventKind::ContextMenu && e.control == w.id_of("?Labels")) {
      const bool any = !rows_.empty();
      // The choices count from 1 in the order given here; another result leaves the list as it is.
      const int chosen = ui::popup({{.text = "Afdrukken", .enabled = any}, {.text = "Verwijderen", .enabled = any}});
      if (chosen == 1) {
        if (const LabelRow* r = selected()) ShellOpenBestand(r->label);
      } else if (chosen == 2) {
        cancel_selected();
      }
      w.display();
      return Next::Handled;
    }
    return WindowManager::take_event(e);
  }

private:
  ui::ControlId id(std::string_view name) const { return window().id_of(name); }

  // Loads the chosen method into VZW and its description into the bound text. Method number 0
  // means none chosen and isn't looked up.
  bool fetch_shipping() {
    VZW.clear();
    VZW.NUMMER = v_.shipping;
    const bool found = v_.shipping != 0 && Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == Status::Ok;
    // Without this the number just tried would stay in the buffer, and callers that read
    // VERVOERDER rely on a blank record when nothing was found.
    if (!found) VZW.clear();
    v_.shipping_text = found ? rt::rtrimmed(VZW.OMSCHRIJVING.str()) : std::string();
    return found;
  }

  // The return box and the weights of parcels 2 to n for GLS; other carriers leave the weights as they are.
  void carrier_rule() {
    ui::Window& w = window();
    fetch_shipping();
    if (VZW.VERVOERDER.value() == carrier_gls) {
      w.unhide(id("?LOC:Retour"));
      // Starts at 2 because the first weight is in view for every carrier. With 3 parcels, fields
      // 2 and 3 are shown and 4 to 8 hidden.
      for (int i = 2; i <= max_parcels; ++i) {
        w.hide(id(weight_prompt(i)), i > v_.parcels);
        w.hide(id(weight_name(i)), i > v_.parcels);
      }
    } else {
      w.hide(id("?LOC:Retour"));
    }
    w.display();
  }

  // A number typed that no method has, or the button: the methods with a carrier to choose from.
  void shipping_entered(bool button) {
    // An emptied field is accepted without a lookup; a number that is found needs no list either.
    // Only the button or an unknown number gets past this point.
    if (!button && (v_.shipping == 0 || fetch_shipping())) {
      carrier_rule();
      return;
    }
    // The typed number is put in the buffer before the list opens, and the chosen record's number
    // is read back from that same buffer on Completed. On any other response the number stays and
    // the field gets the focus.
    VZW.clear();
    VZW.NUMMER = v_.shipping;
    if (ovlogic::call_window([] { BrowseVerzendwijze(1); }, ui::Request::Select) == ui::Response::Completed)
      v_.shipping = static_cast<std::uint8_t>(VZW.NUMMER.value());
    else
      window().select(id("?LOC:Verzendwijze"));
    carrier_rule();
  }

  // Just one of the two working tabs is enabled at a time. The value written to the sheet is the
  // tab's position counted from 0, so the order of the tabs in window_spec matters.
  void labels_phase(bool on) {
    ui::Window& w = window();
    w.enable(id("?TabVervoerder"), !on);
    w.enable(id("?TabLabels"), on);
    w.set_value(id("?CurrentTab"), on ? "1" : "0");
  }

  // Checks the input first and sends nothing until all of it passes. A failed request doesn't stop
  // the loop: its text is shown and the next parcel is still tried.
  void register_parcels() {
    ui::Window& w = window();
    if (v_.parcels == 0) {
      w.select(id("?LOC:Colli"));
      return;
    }
    if (!fetch_shipping() || VZW.VERVOERDER.value() == carrier_none) {
      w.select(id("?LOC:Verzendwijze"));
      return;
    }
    // Copied out of VZW so that the loop doesn't depend on that buffer while other records are
    // fetched.
    const std::uint8_t carrier = static_cast<std::uint8_t>(VZW.VERVOERDER.value());
    // Keeps the index into weights within the array whatever count the field holds.
    const int n = std::min<int>(v_.parcels, max_parcels);
    if (carrier == carrier_gls) {
      int missing = 0;
      for (int i = 1; i <= n; ++i)
        if (v_.weights[static_cast<std::size_t>(i - 1)] <= 0) missing = i;
      if (missing != 0) {
        w.select(id(weight_name(missing)));
        return;
      }
    }
    labels_phase(true);
    w.set_busy(true);
    // The requests run inside this handler, so the switch of tab and the busy state are published
    // before they start.
    w.publish();
    // The slip's parties as stored now (an address form may have completed them).
    fetch_slip_parties(v_.slip);
    // Takes no argument and works from the record buffers, so it has to follow fetch_slip_parties.
    const Addressee to = addressee_from_buffers();
    for (int i = 1; i <= n; ++i) {
      std::vector<std::string> failures;
      if (carrier == carrier_dhlforyou) {
        // Each parcel goes out as a shipment of its own, 1 of 1; the europlus branch numbers them
        // within one whole, so 3 parcels give 1 of 3, 2 of 3 and 3 of 3.
        failures.push_back(request_sendparcel(context_, to, 1, 1, carrier));
      } else if (carrier == carrier_europlus) {
        failures.push_back(request_sendparcel(context_, to, i, n, carrier));
      } else if (carrier == carrier_gls) {
        GlsLabel label{.parcel = i, .weight = v_.weights[static_cast<std::size_t>(i - 1)]};
        failures.push_back(request_gls_label(context_, to, label));
        if (v_.return_label != 0) {
          // The return label reuses the parcel number and weight of the outward one; with the box
          // ticked, 2 parcels lead to 4 requests.
          label.return_label = true;
          failures.push_back(request_gls_label(context_, to, label));
        }
      }
      w.display();
      // An empty text means there is nothing to report. The busy state is lifted around the
      // message, since the user has to answer it.
      for (const std::string& text : failures)
        if (!text.empty()) {
          w.set_busy(false);
          ovlogic::tell({.title = "Fout", .text = text, .icon = rt::MessageIcon::Exclamation});
          w.set_busy(true);
        }
    }
    w.set_busy(false);
    reload();
  }

  // Rebuilds rows_ and the visible list together, in the same order, so that a selected index is
  // valid for both. Pointers from selected() are void after this.
  void reload() {
    rows_.clear();
    ZND.clear();
    ZND.PAKBON = v_.slip;
    Access::ZENDING->set_from(ZND.PakbonKey);
    // The key read starts at this slip and would run on into the next one, so the loop also ends
    // when the slip number changes.
    while (Access::ZENDING->try_next() == Status::Ok && ZND.PAKBON.value() == v_.slip) {
      const auto carrier = static_cast<std::uint8_t>(ZND.VERVOERDER.value());
      rows_.push_back({.at = Access::ZENDING->position(),
                       .tracking = rt::rtrimmed(ZND.TRACKINGID.str()),
                       .label = rt::rtrimmed(ZND.LINKPDF.str()),
                       .carrier = carrier,
                       .kind = label_kind(carrier, ZND.SOORT.str(), ZND.TYPE.str())});
    }
    std::vector<ui::ListRow> shown;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      ui::ListRow r;
      ui::Colours c;
      // The index counts from 0, so odd indexes are the second, fourth and later even rows as the
      // user sees them.
      if (i % 2 == 1) c.background = even_rows;
      r.cells = {{.text = rows_[i].tracking, .colours = c}, {.text = rows_[i].kind, .colours = c}};
      shown.push_back(std::move(r));
    }
    ui::Window& w = window();
    ui::ListData& list = w.change(id("?Labels")).list;
    const int before = list.selected;
    list.rows = std::move(shown);
    // Keeps the selection near where it was: with the last of 3 rows selected (2) and one row
    // gone, it becomes 1. An empty list gets -1, and a list that was empty selects its first row.
    list.selected = rows_.empty() ? -1 : std::clamp(before, 0, static_cast<int>(rows_.size()) - 1);
    list.at_top = list.at_bottom = true;
    for (const char* b : {"?Button:AfdrukkenLabel", "?Button:Verwijderen"}) w.enable(id(b), !rows_.empty());
  }

  // Gives null when no row is selected, so callers test it first. The pointer refers into rows_
  // and lasts until the next reload.
  const LabelRow* selected() const {
    const int at = window().control(id("?Labels")).list.selected;
    return at >= 0 && at < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(at)] : nullptr;
  }

  void cancel_selected() {
    const LabelRow* r = selected();
    if (r == nullptr || Access::ZENDING->try_reget(r->at) != Status::Ok) return;
    // Takes no argument, so the reread above must first make the selected record the current one.
    // If that record is gone, nothing is cancelled.
    ZENDINGAFMELDEN();
    reload();
  }

  // Every label of the slip taken back: GLS labels at the carrier first, rows that could not
  // be taken back kept and named; the others' rows removed.
  void start_again() {
    if (!ovlogic::ask({.title = "Bevestiging",
                       .text = "Weet u zeker dat u de aangemaakte labels wilt verwijderen?",
                       .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return;
    std::vector<std::string> kept;
    // rows_ stays untouched while the records are removed; the reload comes after the loop, as it
    // would otherwise replace the vector being walked.
    for (const LabelRow& r : rows_) {
      if (r.carrier == carrier_gls) {
        std::string why;
        if (!cancel_gls_label(r.tracking, why)) {
          // A label the carrier won't cancel keeps both its file and its record, so it is still in
          // the list and can be tried again.
          kept.push_back(r.tracking + ": " + why);
          continue;
        }
        // An empty path skips the removal. An error from the removal itself is ignored, and the
        // record is still deleted.
        if (const std::filesystem::path file = rt::office::file_within(r.label, GLO::GLSMAP.get()); !file.empty()) {
          std::error_code ec;
          std::filesystem::remove(file, ec);
        }
      }
      // One transaction for each row, so a failure on one doesn't bring back the rows already
      // deleted.
      rt::Transaction tx({Access::ZENDING});
      if (tx.status() != Status::Ok || Access::ZENDING->try_reget(r.at) != Status::Ok ||
          Access::ZENDING->try_delete_record() != Status::Ok || tx.commit() != Status::Ok) {
        // The steps above stop at the first failure, which may be the start of the transaction
        // itself; only one still active is rolled back.
        if (tx.active()) tx.rollback();
        kept.push_back(r.tracking + ": de regel kan niet worden verwijderd");
      }
    }
    reload();
    if (!kept.empty()) {
      std::string text = "Deze labels zijn niet verwijderd:";
      for (const std::string& k : kept) text += "|" + k;
      ovlogic::tell({.title = "Fout", .text = text, .icon = rt::MessageIcon::Exclamation});
      return;
    }
    // Reached only when nothing was kept: there is nothing left to reprint, and the user returns
    // to the carrier tab to register again.
    window().hide(id("?Button:Herdruk"));
    labels_phase(false);
  }

  Values& v_;
  ShipmentContext& context_;
  std::vector<LabelRow> rows_;
};

ui::ControlSpec label_list() {
  ui::ControlSpec l = ui::list("?Labels", {}, 8);
  // The columns must keep the order of the cells filled in reload: tracking code, then kind. The
  // colours setting goes with the row colours given there.
  l.control.list.columns = {{.header = "Track & Trace code", .width = 120, .colours = true},
                            {.header = "Soort", .width = 80, .colours = true}};
  return l;
}

// A request or reply of the debug tabs: several lines in a box of its own, only read.
ui::ControlSpec debug_text(std::string name, std::string& text) {
  ui::ControlSpec t(ui::ControlKind::Text, std::move(name));
  t.bind(ui::bind(text)).lines(12).width(240).read_only();
  return t;
}

// Binds controls straight to v and context, so both must outlive the window. The slip number and
// reference are passed as plain text and don't follow later changes.
ui::WindowSpec window_spec(Values& v, ShipmentContext& context) {
  ui::WindowSpec spec{.caption = "Zending aanmelden (pakbon " + std::to_string(v.slip) + ")",
                      .icon = "Icons\\lorry.ico",
                      .keys = {ui::ctrl(ui::letter('d'))}};
  std::vector<ui::ControlSpec> carrier_tab = {
      ui::row({ui::prompt("Pakbon:"), ui::string("?VKP:NUMMER", std::to_string(v.slip)).disabled()}),
      ui::row({ui::prompt("Referentie:"), ui::string("?VKP:REFERENTIE", v.reference).disabled()}),
      ui::row({ui::prompt("Adres:"), ui::string("?LOC:Adres", ui::bind(v.address)).lines(5)}),
      ui::row({ui::prompt("&Verzendwijze:"), ui::entry("?LOC:Verzendwijze", ui::bind(v.shipping), "@n3").width(16),
               ui::button("?CallLookupVerzendwijze", "...").tip("Selecteer een verzendwijze").width(14).lookup(),
               ui::string("?VZW:Omschrijving", ui::bind(v.shipping_text))}),
      ui::row({ui::prompt("Aantal colli:"),
               ui::ControlSpec(ui::ControlKind::Spin, "?LOC:Colli").picture("@n1").range(1, max_parcels).bind(ui::bind(v.parcels))}),
      ui::row({ui::prompt("Gewicht:"),
               ui::entry(weight_name(1), ui::bind(v.weights[0]), "@n_5~ kg~").tip("Geef hier het gewicht van het pakket op")}),
  };
  // These rows start hidden and are revealed by carrier_rule, which finds prompt and field by the
  // names made here. The first weight's prompt has no such name, as it is never hidden.
  for (int i = 2; i <= max_parcels; ++i)
    carrier_tab.push_back(
        ui::row({ui::prompt("Gewicht collo " + std::to_string(i) + ":", weight_prompt(i)).hidden(),
                 ui::entry(weight_name(i), ui::bind(v.weights[static_cast<std::size_t>(i - 1)]), "@n_5~ kg~").hidden()}));
  carrier_tab.push_back(ui::check("?LOC:Retour", "Retouretiket aanmaken", ui::bind(v.return_label)).hidden());
  carrier_tab.push_back(ui::row({ui::button("?Button:Herdruk", "Labels opnieuw afdrukken").tip("Bestaande labels opnieuw afdrukken").hidden(),
                                 ui::button("?Button:Aanmelden", "Aanmelden").default_button()}));

  auto named_tab = [](std::string name, std::string text, std::vector<ui::ControlSpec> children) {
    ui::ControlSpec t(ui::ControlKind::Tab, std::move(name), std::move(text));
    t.contains(std::move(children));
    return t;
  };
  // The labels tab starts disabled and the debug tabs hidden; labels_phase and Ctrl+D change that
  // later.
  spec.controls = {
      ui::sheet("?CurrentTab",
                {named_tab("?TabVervoerder", "Vervoerder", std::move(carrier_tab)),
                 named_tab("?TabLabels", "Labels",
                           {label_list(),
                            ui::row({ui::button("?Button:Vernieuwen", "").icon("Icons\\arrow_refresh.ico").tip("Vernieuwen"),
                                     ui::button("?Button:Opnieuw", "Opnieuw").tip("Labels verwijderen en opnieuw"),
                                     ui::button("?Button:AfdrukkenAlle", "Afdrukken"),
                                     ui::button("?Button:AfdrukkenLabel", "Afdrukken").hidden(),
                                     ui::button("?Button:Verwijderen", "Verwijderen").hidden()})})
                     .disabled(),
                 named_tab("?TabDebugSent", "Debug sent", {debug_text("?LOC:DebugSent", context.sent)}).hidden(),
                 named_tab("?TabDebugReceive", "Debug receive",
                           {debug_text("?LOC:DebugReceive", context.received)})
                     .hidden()}),
      ui::row({ui::button("?Button:Klaar", "Klaar").hidden(), ui::button("?Button:Annuleren", "Annuleren")}),
  };
  return spec;
}

}  // namespace zending_window_detail

}  // namespace ovtrade::calloff

// If the slip can't be fetched, the window still opens, with the defaults of Values: one parcel,
// no method and an empty address.
void ZendingAanmelden(std::int32_t slip) {
  using namespace ovtrade::calloff;
  using namespace ovtrade::calloff::zending_window_detail;
  // The caller's buffers (the slip window's, order processing's) are theirs again afterwards.
  const rt::OpenGuard keep({Access::VERKOOPPAKBON, Access::RELATIE, Access::PERSOON, Access::AFLEVERADRES,
                            Access::VERZENDWIJZE, Access::ZENDING},
                           {.report = false, .keep_position = true});
  ovlogic::run_window({Relate::VERKOOPPAKBON, Relate::ZENDING, Relate::VERZENDWIJZE, Relate::RELATIE, Relate::PERSOON,
                       Relate::AFLEVERADRES},
                      Ovtrade::settings(), [&](const rt::ui::Call& call) {
    Values v;
    v.slip = slip;
    if (fetch_slip_parties(slip)) {
      v.shipping = static_cast<std::uint8_t>(VKP.VERZENDWIJZE.value());
      const auto colli = VKP.COLLI.value();
      // Brought within the range of the spin box: 0 or less becomes 1, and 12 becomes 8.
      v.parcels = static_cast<std::uint8_t>(colli <= 0 ? 1 : colli > max_parcels ? max_parcels : colli);
      // The slip has one weight, which is offered for the first parcel. It is limited to what the
      // 16-bit field can hold: 40000 becomes 32767 and a negative weight 0.
      v.weights[0] = static_cast<std::int16_t>(std::clamp<std::int64_t>(VKP.GEWICHT.value(), 0, 32767));
      v.reference = rt::rtrimmed(VKP.REFERENTIE.str());
      // An address without a house number is completed first: the carriers need one.
      if (VKP.AFLEVERADRES.value() != 0 && AFL.NUMMER.value() != 0 && AFL.HUISNUMMER.value() == 0)
        ovlogic::call_window([] { UpdateAfleveradres(0); }, rt::ui::Request::Change);
      else if (AFL.NUMMER.value() == 0 && REL.NUMMER.value() != 0 && REL.HUISNUMMER.value() == 0)
        ovlogic::call_window([] { UpdateRelatieAdres(); }, rt::ui::Request::Change);
      fetch_slip_parties(slip);
      v.address = Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(VKP.RELATIE.value()), "T",
                                         static_cast<std::int32_t>(VKP.AFLEVERADRES.value()), "");
    }
    // Declared before the window and its manager, which refer to it and to v, so that both are
    // destroyed first.
    ShipmentContext context;
    rt::ui::Window w(window_spec(v, context));
    RegistrationWindow m(w, v, context);
    m.set_settings(call.settings);
    return m.run();
  });
}
