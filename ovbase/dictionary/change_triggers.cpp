#include "ovbase/dictionary/change_triggers.h"
#include "runtime/core/fault.h"

#include <array>
#include <cstdint>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "runtime/core/date.h"
#include "runtime/core/errors.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/transaction.h"

namespace ovbase {

namespace {

// ------------------------------------------------------------------------------------------
// The installed producers

struct Installed {
  std::mutex mutex;
  std::shared_ptr<SyncProducers> producers = std::make_shared<SyncProducers>();
};

Installed& installed() {
  static Installed i;
  return i;
}

}  // namespace

std::shared_ptr<SyncProducers> set_sync_producers(std::shared_ptr<SyncProducers> producers) {
  if (!producers) producers = std::make_shared<SyncProducers>();
  Installed& i = installed();
  std::lock_guard lock(i.mutex);
  return std::exchange(i.producers, std::move(producers));
}

std::shared_ptr<SyncProducers> sync_producers() {
  Installed& i = installed();
  std::lock_guard lock(i.mutex);
  return i.producers;
}

namespace {

// ------------------------------------------------------------------------------------------
// Channels. The producers test their switches too; testing them here as well means that a
// channel that is off costs a write nothing.

bool web_on() { return GLO::WEBSYNCOUTDIRECT.load() != 0 && GLO::WEBSYNCEXCLUDE == 0; }
bool portal_on() { return B2B::DIRECTSYNC.load() != 0; }
bool woo_on(std::string_view table) {
  return WC::DIRECTSYNC.load() != 0 && (table != "VRD" || WC::VOORRAADSYNC.load() != 0);
}

std::uint8_t action_of(rt::Change change) {
  switch (change) {
    case rt::Change::Insert: return 1;
    case rt::Change::Update: return 2;
    case rt::Change::Delete: return 3;
  }
  return 0;
}

// A trigger must never disturb the write; what escapes it is a fault of the program, shown as
// such, and the write stands.
void report_fault(const char* what, const std::exception* e = nullptr) noexcept {
  try {
    rt::ErrorObject().report_fault(e ? rt::describe_exception(*e) : std::string(what));
  } catch (...) {
  }
}

template <class Work>
void guarded(Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    report_fault(e.what(), &e);
  } catch (...) {
    report_fault("Onbekende fout bij het aanmaken van een synchronisatiebericht");
  }
}

// The record of a write as its own table type; null for a record of another table that
// happens to carry the same label.
template <class T>
const T* as(const rt::Record& r) {
  return &r.def() == &T::definition() ? static_cast<const T*>(&r) : nullptr;
}
template <class T>
T* as(rt::Record& r) {
  return &r.def() == &T::definition() ? static_cast<T*>(&r) : nullptr;
}

// ------------------------------------------------------------------------------------------
// Handing one change to the producers. The producers build their messages from the table's
// buffer on this thread, which by now may hold another record (the change is handed on at the
// commit of the outermost transaction), so the written record is put there while they run and
// the buffer is put back afterwards.

class Posting {
public:
  Posting(rt::Record& buffer, const rt::Record& written) : buffer_(buffer), written_(written) {}
  ~Posting() {
    if (saved_) guarded([&] { buffer_.copy_from(*saved_); });
  }
  Posting(const Posting&) = delete;
  Posting& operator=(const Posting&) = delete;

  void web(std::string_view table, std::uint8_t action) {
    if (web_on()) call([&](SyncProducers& p) { p.WEBUPDATETABEL(table, action); });
  }
  void portal(std::string_view table, std::uint8_t action, std::string_view selection = {},
              std::uint8_t warehouse = 0) {
    if (portal_on())
      call([&](SyncProducers& p) { p.B2BUPDATETABEL(table, action, selection, {}, warehouse); });
  }
  void woo(std::string_view table, std::uint8_t action) {
    if (woo_on(table)) call([&](SyncProducers& p) { p.WCUPDATETABEL(table, action); });
  }
  void web_article(std::string_view code, std::string_view action) {
    if (web_on()) call([&](SyncProducers& p) { p.WEBUPDATEARTIKEL(code, action); });
  }
  void web_account(std::int64_t person, std::string_view action) {
    const std::string number = std::to_string(person);
    if (web_on()) call([&](SyncProducers& p) { p.WEBUPDATERELATIE(number, action); });
  }
  void portal_article(std::uint8_t action) {
    if (portal_on()) call([&](SyncProducers& p) { p.B2BUPDATEARTIKEL(action); });
  }
  void portal_relation(std::uint8_t action) {
    if (portal_on()) call([&](SyncProducers& p) { p.B2BUPDATERELATIE(action); });
  }

private:
  template <class Call>
  void call(Call&& c) {
    guarded([&] {
      if (!producers_) {
        producers_ = sync_producers();
        saved_ = buffer_.clone();
        buffer_.copy_from(written_);
      }
      c(*producers_);
    });
  }

  rt::Record& buffer_;
  const rt::Record& written_;
  std::shared_ptr<SyncProducers> producers_;
  std::unique_ptr<rt::Record> saved_;
};

// ------------------------------------------------------------------------------------------
// The stored portal flag as it was before a write (B2B::SAVEONLINE), kept per write from the
// pre-write trigger to the handing on: inside a longer transaction other writes of the table
// run their pre-write triggers in between. Writes are told apart by their primary key.

struct SavedOnline {
  const rt::TableDef* table;
  std::string key;
  std::uint8_t online;
};

thread_local std::vector<SavedOnline> t_saved_online;

std::string primary_key_of(const rt::Record& r) {
  std::string key;
  const rt::TableDef& def = r.def();
  if (def.keys.empty()) return key;
  for (const rt::KeyPartDef& part : def.keys.front().parts) {
    key += r.field(part.field + 1).to_display();
    key += '\x1f';
  }
  return key;
}

void save_online(const rt::Record& r, std::int64_t shadow) {
  B2B::SAVEONLINE = static_cast<std::uint8_t>(shadow);
  // Outside a transaction every earlier write has been handed on (or failed): nothing is owed.
  if (!rt::Transaction::active_on_thread()) t_saved_online.clear();
  t_saved_online.push_back({&r.def(), primary_key_of(r), B2B::SAVEONLINE});
}

// GLO::SAVEWEBARTIKEL likewise, per article write: a transaction that writes several articles
// (a renamed article's followers) hands every change on with the flag of its own write.
struct SavedWeb {
  std::string key;
  std::uint8_t web;
};

thread_local std::vector<SavedWeb> t_saved_web;

void save_web(const rt::Record& r) {
  if (!rt::Transaction::active_on_thread()) t_saved_web.clear();
  t_saved_web.push_back({primary_key_of(r), GLO::SAVEWEBARTIKEL});
}

// The flag kept for the write of `written` (its latest write, should one rolled back have left
// its own); the global's value now when none was kept.
bool web_before_write(const rt::Record& written) {
  const std::string key = primary_key_of(written);
  for (auto it = t_saved_web.rbegin(); it != t_saved_web.rend(); ++it) {
    if (it->key == key) {
      const bool web = it->web != 0;
      t_saved_web.erase(std::next(it).base());
      return web;
    }
  }
  return GLO::SAVEWEBARTIKEL != 0;
}

void restore_online(const rt::Record& written) {
  const std::string key = primary_key_of(written);
  for (auto it = t_saved_online.begin(); it != t_saved_online.end(); ++it) {
    if (it->table == &written.def() && it->key == key) {
      B2B::SAVEONLINE = it->online;
      t_saved_online.erase(it);
      return;
    }
  }
}

// ------------------------------------------------------------------------------------------
// Tables that queue a fixed set of per-table messages.

enum Channel : unsigned {
  Web = 1,
  Portal = 2,
  Woo = 4,
  WooBrand = 8,  // WooCommerce only while brands are published there as categories
};

template <class T>
struct QueueRule {
  std::string_view code;
  std::array<unsigned, 3> on;  // insert, change, delete
  T& (*buffer)();
  bool (*applies)(const T&) = nullptr;
  // Puts B2B::SAVEGERELATEERDPARENT and ...CHILD, for the handing on of one write, back to
  // what they were at that write (null: the thread's values as they are).
  void (*values_of_write)(const rt::Record& written) = nullptr;
};

// The old main and related article of a related-article row (B2B::SAVEGERELATEERDPARENT and
// ...CHILD) as they were at its write, kept per write as the portal flag is: a run that
// changes several rows in one transaction hands each row's messages on at the commit, each
// with its own old values. Writes are told apart by their primary key.
struct SavedRelated {
  std::string key;
  std::string parent, child;
};

thread_local std::vector<SavedRelated> t_saved_related;

void save_related(const rt::Record& r) {
  if (!rt::Transaction::active_on_thread()) t_saved_related.clear();
  t_saved_related.push_back({primary_key_of(r), B2B::SAVEGERELATEERDPARENT, B2B::SAVEGERELATEERDCHILD});
}

void restore_related(const rt::Record& written) {
  const std::string key = primary_key_of(written);
  for (auto it = t_saved_related.begin(); it != t_saved_related.end(); ++it) {
    if (it->key != key) continue;
    B2B::SAVEGERELATEERDPARENT = it->parent;
    B2B::SAVEGERELATEERDCHILD = it->child;
    t_saved_related.erase(it);
    return;
  }
}

template <class T>
void add_queue_rule(QueueRule<T> rule) {
  rt::ChangeHooks hooks;
  hooks.after = [rule](rt::Change change, const rt::Record& written) {
    guarded([&] {
      const T* record = as<T>(written);
      if (record == nullptr) return;
      if (rule.applies && !rule.applies(*record)) return;
      const std::uint8_t action = action_of(change);
      const unsigned on = rule.on[action - 1u];
      if (on == 0) return;
      // The values are the thread's again once the messages are handed on.
      struct Kept {
        std::string parent = B2B::SAVEGERELATEERDPARENT, child = B2B::SAVEGERELATEERDCHILD;
        bool used = false;
        ~Kept() {
          if (!used) return;
          B2B::SAVEGERELATEERDPARENT = parent;
          B2B::SAVEGERELATEERDCHILD = child;
        }
      } kept;
      if (rule.values_of_write) {
        kept.used = true;
        rule.values_of_write(written);
      }
      Posting post(rule.buffer(), written);
      if (on & Web) post.web(rule.code, action);
      if (on & Portal) post.portal(rule.code, action);
      if ((on & Woo) || ((on & WooBrand) && WC::MERKALSCATEGORIE.load() != 0))
        post.woo(rule.code, action);
    });
  };
  if (!rule.values_of_write) {
    // A write that none of the rule's channels takes concerns it not at all: with the shops
    // off, a long run of writes (a bulk price change) keeps no copy of each record for the
    // commit. A rule with values of its own to put back hears of every write.
    hooks.applies = [rule](rt::Change change, const rt::Record& written) {
      const unsigned on = rule.on[action_of(change) - 1u];
      const bool taken = ((on & Web) && web_on()) || ((on & Portal) && portal_on()) ||
                         (((on & Woo) || ((on & WooBrand) && WC::MERKALSCATEGORIE.load() != 0)) && woo_on(rule.code));
      if (!taken) return false;
      if (!rule.applies) return true;
      const T* record = as<T>(written);
      return record != nullptr && rule.applies(*record);
    };
  } else if (rule.applies) {
    hooks.applies = [applies = rule.applies](rt::Change, const rt::Record& written) {
      const T* record = as<T>(written);
      return record != nullptr && applies(*record);
    };
  }
  rt::add_change_hooks(T::definition().label(), std::move(hooks));
}

void add_queue_rules() {
  constexpr unsigned all = Web | Portal | Woo;
  constexpr unsigned web_first = Web;  // the portal learns of a new record at its first change
  constexpr unsigned both = Web | Portal;
  constexpr unsigned brand = Web | Portal | WooBrand;
  add_queue_rule<AFLEVERADRES>({"AFL", {web_first, both, both}, []() -> auto& { return AFL; }});
  add_queue_rule<ARTIKELCATEGORIE>({"ACG", {all, all, all}, []() -> auto& { return ACG; }});
  add_queue_rule<VOORRAAD>({"VRD", {all, all, all}, []() -> auto& { return VRD; }});
  add_queue_rule<PRIJSVERKOOP>({"PRV", {all, all, all}, []() -> auto& { return PRV; }});
  add_queue_rule<BTWCODE>({"BTW", {web_first, all, all}, []() -> auto& { return BTW; }});
  add_queue_rule<MERK>({"MRK", {web_first, brand, brand}, []() -> auto& { return MRK; }});
  add_queue_rule<PRIJSAFSPRAAK>({"PRA", {both, both, both}, []() -> auto& { return PRA; }});
  add_queue_rule<GROEP>({"GRP", {web_first, both, both}, []() -> auto& { return GRP; }});
  add_queue_rule<BETALINGSCONDITIE>({"BTC", {web_first, both, both}, []() -> auto& { return BTC; }});
  add_queue_rule<GERELATEERDARTIKEL>(
      {"GRA", {web_first, both, both}, []() -> auto& { return GRA; }, nullptr, restore_related});
  rt::add_change_hooks("GERELATEERDARTIKEL", {.before = [](rt::FileManager& f, rt::Change) { save_related(f.buffer()); }});
  add_queue_rule<VERZENDWIJZE>({"VZW", {web_first, both, both}, []() -> auto& { return VZW; }});
  add_queue_rule<LAND>({"LND", {Portal, Portal, Portal}, []() -> auto& { return LND; }});
  add_queue_rule<VALUTA>({"VAL", {Portal, Portal, Portal}, []() -> auto& { return VAL; }});
  add_queue_rule<TAALARTIKEL>({"TLA", {Portal, Portal, Portal}, []() -> auto& { return TLA; }});
  add_queue_rule<TAALCATEGORIE>({"TLC", {Portal, Portal, Portal}, []() -> auto& { return TLC; }});
  add_queue_rule<B2BBESTAND>({"BBS", {Portal, Portal, 0}, []() -> auto& { return BBS; }});
  // Lines of other document kinds than sales orders are no concern of the portal.
  add_queue_rule<REGEL>({"REG", {Portal, Portal, Portal}, []() -> auto& { return REG; },
                         [](const REGEL& r) { return r.VERKOOPORDER != 0; }});
  add_queue_rule<VERKOOPORDER>({"VKO", {0, Portal, Portal}, []() -> auto& { return VKO; },
                                [](const VERKOOPORDER& r) { return r.ONLINE != 0; }});
}

// ------------------------------------------------------------------------------------------
// Favourites: a favourite that is no longer one (status other than 1) leaves the web shop.

void add_favourite_triggers() {
  rt::ChangeHooks hooks;
  hooks.after = [](rt::Change change, const rt::Record& written) {
    guarded([&] {
      const FAVORIET* f = as<FAVORIET>(written);
      if (f == nullptr) return;
      Posting post(FAV, written);
      switch (change) {
        case rt::Change::Insert:
          if (f->STATUS == 1) post.web("FAV", 1);
          break;
        case rt::Change::Update: post.web("FAV", f->STATUS == 1 ? 2 : 3); break;
        case rt::Change::Delete: post.web("FAV", 3); break;
      }
    });
  };
  rt::add_change_hooks("FAVORIET", std::move(hooks));
}

// ------------------------------------------------------------------------------------------
// Price tables: the change date.

template <class T>
void add_change_date() {
  rt::ChangeHooks hooks;
  hooks.before = [](rt::FileManager& manager, rt::Change change) {
    if (change == rt::Change::Delete) return;
    guarded([&] {
      if (T* record = as<T>(manager.buffer())) record->MUTATIEDATUM = rt::today();
    });
  };
  rt::add_change_hooks(T::definition().label(), std::move(hooks));
}

// ------------------------------------------------------------------------------------------
// Articles

// Old portal flag set, new one set: what changes for the portal (0: nothing).
std::uint8_t portal_action(bool before, bool now) {
  if (before && now) return 2;
  if (before) return 3;
  if (now) return 1;
  return 0;
}

void add_article_triggers() {
  rt::ChangeHooks hooks;
  hooks.before = [](rt::FileManager& manager, rt::Change change) {
    if (change == rt::Change::Delete) return;
    guarded([&] {
      ARTIKEL* a = as<ARTIKEL>(manager.buffer());
      if (a == nullptr) return;
      a->WEBVORIG = a->WEB.value();
      if (change == rt::Change::Update) save_web(*a);
      save_online(*a, a->ONLINEVORIG);
      a->ONLINEVORIG = a->ONLINE.value();
    });
  };
  hooks.after = [](rt::Change change, const rt::Record& written) {
    guarded([&] {
      const ARTIKEL* a = as<ARTIKEL>(written);
      if (a == nullptr) return;
      if (change != rt::Change::Delete) restore_online(written);
      const std::string code(a->CODE.get_text());
      const bool web = a->WEB != 0;
      // As the editing code loaded it, when the article was written.
      const bool was_web = change == rt::Change::Update ? web_before_write(written) : GLO::SAVEWEBARTIKEL != 0;
      Posting post(ART, written);
      switch (change) {
        case rt::Change::Insert:
          if (web) post.web_article(code, "1");
          if (a->ONLINE != 0) post.portal_article(1);
          if (web) post.woo("ART", 1);
          break;
        case rt::Change::Update:
          if (was_web && web) {
            post.web("ART", 2);
            post.woo("ART", 2);
          } else if (was_web) {
            post.web_article(code, "3");
            post.woo("ART", 3);
          } else if (web) {
            post.web_article(code, "1");
            post.woo("ART", 1);
          }
          if (std::uint8_t act = portal_action(B2B::SAVEONLINE != 0, a->ONLINE != 0))
            post.portal_article(act);
          break;
        case rt::Change::Delete:
          if (was_web) post.web_article(code, "3");
          if (a->ONLINE != 0) post.portal_article(3);
          break;
      }
    });
  };
  rt::add_change_hooks("ARTIKEL", std::move(hooks));
}

// ------------------------------------------------------------------------------------------
// Relations, contact persons and warehouses: their shadow flag is kept on change only.

template <class T>
void add_online_shadow(rt::ChangeHooks& hooks, rt::Byte T::*shadow) {
  hooks.before = [shadow](rt::FileManager& manager, rt::Change change) {
    if (change != rt::Change::Update) return;
    guarded([&] {
      T* record = as<T>(manager.buffer());
      if (record == nullptr) return;
      save_online(*record, record->*shadow);
      record->*shadow = record->ONLINE.value();
    });
  };
}

void add_relation_triggers() {
  rt::ChangeHooks hooks;
  add_online_shadow<RELATIE>(hooks, &RELATIE::ONLINEVORIG);
  hooks.after = [](rt::Change change, const rt::Record& written) {
    guarded([&] {
      const RELATIE* r = as<RELATIE>(written);
      if (r == nullptr || change == rt::Change::Insert) return;
      Posting post(REL, written);
      if (change == rt::Change::Delete) {
        // Deleted from its form while it had a web contact person: that account goes.
        const std::int32_t saved = GLO::SAVEWEBRELATIE;
        if (saved != 0 && saved != -1) post.web_account(saved, "3");
        return;
      }
      restore_online(written);

      // Web shop. GLO::SAVEWEBRELATIE is 0 while no relation form is open on this thread, and -1
      // when the form opened on a relation without a web contact person.
      std::int64_t saved = GLO::SAVEWEBRELATIE;
      const std::int64_t contact = r->CONTACTWEB;
      if (saved == 0) {
        if (contact != 0) post.web("REL", 2);
      } else {
        if (saved == -1) {
          GLO::SAVEWEBRELATIE = 0;
          saved = 0;
        }
        if (contact != saved) {
          if (saved != 0) post.web_account(saved, "3");
          if (contact != 0) post.web_account(contact, "1");
        } else if (contact != 0) {
          post.web("REL", 2);
        }
      }

      // Portal.
      if (B2B::SAVERELATIE == 0) {
        if (r->ONLINE != 0) post.portal("REL", 2);
      } else {
        switch (portal_action(B2B::SAVEONLINE != 0, r->ONLINE != 0)) {
          case 1: post.portal_relation(1); break;
          case 2: post.portal("REL", 2); break;
          case 3: post.portal_relation(3); break;
          default: break;
        }
      }
    });
  };
  rt::add_change_hooks("RELATIE", std::move(hooks));
}

void add_person_triggers() {
  rt::ChangeHooks hooks;
  add_online_shadow<PERSOON>(hooks, &PERSOON::ONLINEVORIGE);
  hooks.after = [](rt::Change change, const rt::Record& written) {
    guarded([&] {
      const PERSOON* p = as<PERSOON>(written);
      if (p == nullptr || change != rt::Change::Update) return;
      restore_online(written);
      Posting post(PER, written);
      // Every change of a contact person goes to the web shop, whichever relation's buffer the
      // thread holds: the shop knows which of them hold an account.
      post.web("PER", 2);
      if (B2B::SAVEPERSOON == 0) {
        if (p->ONLINE != 0) post.portal("PER", 2);
      } else if (std::uint8_t act = portal_action(B2B::SAVEONLINE != 0, p->ONLINE != 0)) {
        post.portal("PER", act);
      }
    });
  };
  rt::add_change_hooks("PERSOON", std::move(hooks));
}

void add_warehouse_triggers() {
  rt::ChangeHooks hooks;
  add_online_shadow<MAGAZIJN>(hooks, &MAGAZIJN::ONLINEVORIG);
  hooks.after = [](rt::Change change, const rt::Record& written) {
    guarded([&] {
      const MAGAZIJN* m = as<MAGAZIJN>(written);
      if (m == nullptr || change != rt::Change::Update) return;
      restore_online(written);
      // Taking a warehouse into or out of the portal publishes or withdraws all its stock.
      const std::uint8_t act = portal_action(B2B::SAVEONLINE != 0, m->ONLINE != 0);
      if (act != 1 && act != 3) return;
      Posting post(MAG, written);
      post.portal("VRD", act, "ALL", static_cast<std::uint8_t>(m->NUMMER.value()));
    });
  };
  rt::add_change_hooks("MAGAZIJN", std::move(hooks));
}

}  // namespace

void register_change_triggers() {
  static std::once_flag once;
  std::call_once(once, [] {
    add_queue_rules();
    add_favourite_triggers();
    add_change_date<PRIJSVERKOOP>();
    add_change_date<PRIJSINKOOP>();
    add_change_date<PRIJSAFSPRAAK>();
    add_article_triggers();
    add_relation_triggers();
    add_person_triggers();
    add_warehouse_triggers();
  });
}

}  // namespace ovbase
