/*
 * Builds the tree of product categories one node at a time and runs a change over the articles of
 * a group. In the tree a node's id carries its level and number, so the parent's id alone tells
 * category_children and category_nodes which level to read next and under which link; both go
 * through nodes_with_children down to read_level. For the runs, the Process procedures hand a
 * callback to run_over_group, which walks the group's articles in a progress window. The callback
 * works on the article in the ART buffer, and its return value tells whether the run goes on.
 */
#include "ovcodes/trade/groep_categorie.h"

#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/category_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovcodes/ovcodes.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovcodes {

namespace {

using rt::data::Status;

constexpr const char* root_text = "Productcategorieën";

std::string read_error(Status st) {
  return "De productcategorieën kunnen niet worden gelezen (fout " + std::to_string(static_cast<int>(st)) + ").";
}

// The categories of one level under `link`, in their order, read through the level's own name
// of the file. `limit` 1 only asks whether there is one.
// A negative `link` takes the level's categories under any link.
template <class T>
std::vector<rt::ui::TreeList::Node> read_level(T& buffer, rt::FileManager& file, int link, int niveau, int level,
                                               const std::function<bool(std::int16_t)>& ticked, int limit) {
  std::vector<rt::ui::TreeList::Node> out;
  rt::View view(file);
  view.order(&buffer.LinkKey);
  if (link >= 0) view.filter(0, "LINK", rt::data::Condition::Op::Eq, std::int64_t{link});
  view.filter(0, "NIVEAU", rt::data::Condition::Op::Eq, std::int64_t{niveau});
  if (const Status st = view.open(); st != Status::Ok) throw CategoryReadError{read_error(st)};
  // The limit doubles as the page size, so a probe for children asks for a single row, while a
  // full read goes 200 rows at a time.
  const int page = limit > 0 ? limit : 200;
  Status st = view.first(page);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i) {
      view.load(i);
      rt::ui::TreeList::Node n;
      // The id holds the tree level, which is one higher than NIVEAU: category 17 with NIVEAU 1
      // becomes "2:17".
      n.id = std::to_string(level) + ":" + std::to_string(buffer.NUMMER.value());
      n.cells = {buffer.OMSCHRIJVING.str()};
      n.icon = ticked(static_cast<std::int16_t>(buffer.NUMMER.value())) ? 1 : 2;
      out.push_back(std::move(n));
    }
    // A page that comes back short is the last one: 450 rows come as 200, 200 and 50, and the
    // third page ends the loop. A limited read stops after its first page.
    if (limit > 0 || view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  // Running out of rows or finding none is a normal end. Any other status is thrown, because a
  // level that was read halfway would otherwise look complete.
  if (st != Status::Ok && st != Status::RecordNotAvailable && st != Status::NoRecord) throw CategoryReadError{read_error(st)};
  return out;
}

// Picks the buffer and file name that belong to a tree level. NIVEAU counts from 0 and the level
// from 1, so level 3 reads SC2 with NIVEAU 2. A level outside 1 to 4 gives an empty list.
std::vector<rt::ui::TreeList::Node> level_nodes(int level, int link, const std::function<bool(std::int16_t)>& ticked,
                                                int limit) {
  switch (level) {
    case 1: return read_level(CAT, *Access::CATEGORIE, link, 0, 1, ticked, limit);
    case 2: return read_level(SC1, *Access::SUBCATEGORIE1, link, 1, 2, ticked, limit);
    case 3: return read_level(SC2, *Access::SUBCATEGORIE2, link, 2, 3, ticked, limit);
    case 4: return read_level(SC3, *Access::SUBCATEGORIE3, link, 3, 4, ticked, limit);
    default: return {};
  }
}

// The nodes of `level` under `link`, each with an expander where one row of the next level
// says it has children.
std::vector<rt::ui::TreeList::Node> nodes_with_children(int level, int link, const std::function<bool(std::int16_t)>& ticked) {
  std::vector<rt::ui::TreeList::Node> nodes = level_nodes(level, link, ticked, 0);
  // The probe below only asks whether the list is empty, so its ticks do not matter.
  const auto none = [](std::int16_t) { return false; };
  for (rt::ui::TreeList::Node& n : nodes) {
    const CategoryNode c = category_node(n.id);
    // Level 4 is the deepest, so its nodes are leaves without a read. Any other node costs one
    // extra read: "2:17" asks for one row of level 3 with LINK 17 and is a leaf when none comes
    // back.
    n.leaf = c.level >= 4 || level_nodes(c.level + 1, c.number, none, 1).empty();
  }
  return nodes;
}

// The progress window of the runs, over the group's articles in their group order.
class GroupRun : public rt::ui::ProcessManager {
public:
  GroupRun(rt::ui::Window& w, std::string procedure, rt::View& view, std::function<rt::ui::Next()> each)
      : ProcessManager(w, std::move(procedure), view, *Access::ARTIKEL), each_(std::move(each)) {}
  // The callback gets no argument; it finds its article in the ART buffer.
  rt::ui::Next take_record() override { return each_(); }
  std::string caption_prefix() override { return {}; }

private:
  std::function<rt::ui::Next()> each_;
};

// Runs `each` for every article of `group` (only those on the web shop where `web_only`) in a
// progress window with `status`.
void run_over_group(const char* procedure, std::int16_t group, bool web_only, const std::string& status,
                    const std::function<rt::ui::Next()>& each) {
  // Declared before the view and the window, so that the article file is released only after both
  // are gone. When it cannot be opened, the run does nothing.
  const rt::OpenGuard articles(*Access::ARTIKEL);
  if (!articles) return;
  rt::View view(*Access::ARTIKEL);
  view.order(&ART.GroepKey);
  view.filter(0, "GROEP", rt::data::Condition::Op::Eq, std::int64_t{group});
  if (web_only) view.filter(0, "WEB", rt::data::Condition::Op::Ne, std::int64_t{0});
  rt::ui::Window w(rt::ui::progress_window_spec("Voortgang ...", "Annuleren"));
  GroupRun run(w, procedure, view, each);
  run.set_progress_key(ART.CodeKey);
  run.set_timer(rt::ui::ProcessManager::default_timer);
  run.set_status(status);
  // The callers' callbacks capture their locals by reference. That holds because the window, the
  // view and the run all end within this call.
  run.run();
}

// The class library's notice of an article that could not be written; the run stops.
rt::ui::Next write_failed(Status st) {
  ovlogic::tell({.title = "Item niet gewijzigd",
                 .text = "Een fout (" + std::to_string(static_cast<int>(st)) +
                         ") is opgetreden tijdens het wijzigen van een item in het bestand Process:View",
                 .icon = rt::MessageIcon::Stop});
  // Close ends the run at this article; those handled earlier keep their changes, since each was
  // stored on its own.
  return rt::ui::Next::Close;
}

}  // namespace

// Splits an id at its colon: "2:17" gives level 2 and number 17. The root's "0" has no colon and
// gives level 0 and number 0, which category_children relies on to recognise the root. Text that
// is not a number on either side of a colon makes std::stoi throw.
CategoryNode category_node(const std::string& id) {
  const auto colon = id.find(':');
  if (colon == std::string::npos) return {};
  return {std::stoi(id.substr(0, colon)), static_cast<std::int16_t>(std::stoi(id.substr(colon + 1)))};
}

std::vector<rt::ui::TreeList::Node> category_children(const rt::ui::TreeList::Node* parent, std::int16_t selected) {
  // The root is made up here and not read from the file; it is marked as having children without a
  // probe.
  if (parent == nullptr) return {{.id = "0", .cells = {root_text}, .icon = 0, .leaf = false}};
  const CategoryNode p = category_node(parent->id);
  if (p.level >= 4) return {};
  // Under the root come the level 1 categories with LINK 0; under "1:5" come those of level 2 with
  // LINK 5.
  return nodes_with_children(p.level + 1, p.level == 0 ? 0 : p.number,
                             [selected](std::int16_t number) { return number == selected; });
}

std::vector<rt::ui::TreeList::Node> category_nodes(const rt::ui::TreeList::Node* parent,
                                                   const std::function<bool(std::int16_t)>& ticked) {
  // The -1 drops the LINK filter, so that top level categories with a link other than 0 are shown
  // too.
  if (parent == nullptr) return nodes_with_children(1, -1, ticked);
  const CategoryNode p = category_node(parent->id);
  // This tree has no root node, so an id of level 0 has no children here, unlike in
  // category_children.
  if (p.level < 1 || p.level >= 4) return {};
  return nodes_with_children(p.level + 1, p.number, ticked);
}

}  // namespace ovcodes

void ProcessGroepCategorie(std::int16_t group, std::int16_t category, std::string_view action, std::uint8_t unpublish) {
  const bool add = action == "T";
  // Opened once around the whole run, so the callback can use the link file for each article
  // without opening it again.
  const rt::OpenGuard links(*Access::ARTIKELCATEGORIE);
  if (!links) return;
  ovcodes::run_over_group(
      "ProcessGroepCategorie", group, false,
      std::string("Artikelen ") + (add ? "toevoegen aan" : "verwijderen uit") + " productcategorieën", [&] {
        // The link and the article's flag change together or not at all.
        rt::Transaction t({Access::ARTIKELCATEGORIE, Access::ARTIKEL});
        if (t.status() != rt::data::Status::Ok) return ovcodes::write_failed(t.status());
        // The link is looked up by article and category together. Whether it exists decides the
        // rest: an article that is already linked on "T", or not linked on any other action, is
        // left as it is.
        ACG.clear();
        ACG.ARTIKEL = ART.CODE.str();
        ACG.CATEGORIE = category;
        const bool linked = Access::ARTIKELCATEGORIE->try_fetch(ACG.ArtikelKey) == rt::data::Status::Ok;
        bool write = false;
        if (linked && !add) {
          if (Access::ARTIKELCATEGORIE->delete_record() != rt::Severity::Benign) return rt::ui::Next::Default;
          if (ART.WEB.value() != 0 && unpublish != 0) {
            // Keeps the WEB value from before the change, so it has to be set before ART.WEB is
            // cleared.
            GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
            ART.WEB = 0;
            write = true;
          }
        } else if (!linked && add) {
          // The buffer is filled afresh after the failed lookup, so that the new link holds
          // nothing but its article and category.
          ACG.clear();
          ACG.ARTIKEL = ART.CODE.str();
          ACG.CATEGORIE = category;
          if (Access::ARTIKELCATEGORIE->insert() != rt::Severity::Benign) return rt::ui::Next::Default;
          if (ART.WEB.value() == 0) {
            GLO::SAVEWEBARTIKEL = 0;
            ART.WEB = 1;
            write = true;
          }
        }
        // The article is stored only when its WEB flag really changed. Linking an article that is
        // already on the web shop writes the link alone.
        if (write) {
          if (const rt::data::Status st = Access::ARTIKEL->try_update(); st != rt::data::Status::Ok) {
            // Takes back the link that was just added or deleted, so that it cannot differ from
            // the article's flag.
            t.rollback();
            return ovcodes::write_failed(st);
          }
        }
        if (const rt::data::Status st = t.commit(); st != rt::data::Status::Ok) return ovcodes::write_failed(st);
        return rt::ui::Next::Default;
      });
}

void ProcessGroepCategorieB2B(std::int16_t group, std::int16_t category, std::string_view action) {
  // Any action but "T" and "V" ends here, before a file is opened or a window shown.
  if (action != "T" && action != "V") return;
  const bool add = action == "T";
  const rt::OpenGuard links(*Access::ARTIKELCATEGORIE);
  if (!links) return;
  ovcodes::run_over_group("ProcessGroepCategorieB2B", group, false, std::string(), [&] {
    // A category other than 0 concerns the links alone; the article itself is not written, and
    // ONLINE keeps its value.
    if (category != 0) {
      ACG.clear();
      ACG.ARTIKEL = ART.CODE.str();
      ACG.CATEGORIE = category;
      const bool linked = Access::ARTIKELCATEGORIE->try_fetch(ACG.ArtikelKey) == rt::data::Status::Ok;
      if (!linked && add) {
        ACG.clear();
        ACG.ARTIKEL = ART.CODE.str();
        ACG.CATEGORIE = category;
        (void)Access::ARTIKELCATEGORIE->insert();
      } else if (linked && !add) {
        (void)Access::ARTIKELCATEGORIE->delete_record();
      }
      return rt::ui::Next::Default;
    }
    // With category 0 the run switches ONLINE. An article that already has the wanted state is not
    // written: "V" on an article with ONLINE 0 matches neither branch.
    bool write = false;
    if (ART.ONLINE.value() != 0 && !add) {
      ART.ONLINE = 0;
      write = true;
    } else if (ART.ONLINE.value() == 0 && add) {
      // Composed products and articles with a successor stay offline.
      write = ART.SAMENGESTELDPRODUCT.value() == 0 && ART.VERVOLGARTIKEL.str().empty();
      if (write) ART.ONLINE = 1;
    }
    if (write) {
      // WEB does not change in this run, so the value kept here equals the one being stored.
      GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
      if (const rt::data::Status st = Access::ARTIKEL->try_update(); st != rt::data::Status::Ok)
        return ovcodes::write_failed(st);
    }
    return rt::ui::Next::Default;
  });
}

void ProcessGroepAfbeelding(std::string_view group_text) {
  std::int16_t group = 0;
  try {
    group = static_cast<std::int16_t>(std::stoi(std::string(group_text)));
  } catch (const std::exception&) {
    // Text that is not a number counts as group 0.
    group = 0;
  }
  {
    const rt::OpenGuard groups(*Access::GROEP, {.report = false});
    // The buffer is cleared first and again when the group is not found. Both flags below are then
    // false, and no article is sent.
    GRP.clear();
    if (groups) {
      GRP.NUMMER = group;
      if (Access::GROEP->try_fetch(GRP.NummerKey) != rt::data::Status::Ok) GRP.clear();
    }
  }
  // Taken once before the run, so the callback does not depend on what the GRP buffer holds later.
  const bool picture = !GRP.AFBEELDING.str().empty(), datasheet = !GRP.DATASHEET.str().empty();
  ovcodes::run_over_group("ProcessGroepAfbeelding", group, true, std::string(), [&] {
    // An article is sent only when the group can fill a gap. If it lacks both picture and
    // datasheet but the group has just a datasheet, it is still sent, and once only.
    if ((ART.AFBEELDING1.str().empty() && picture) || (ART.DATASHEET.str().empty() && datasheet))
      ovbase::sync_producers()->WEBUPDATETABEL("ART", 2);
    return rt::ui::Next::Default;
  });
}
