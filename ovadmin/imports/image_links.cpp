// Image and datasheet files linked to articles by name: a file in the image (or datasheet)
// folder named after the article code, a suffix and the extension is stored as the article's
// image (or datasheet). Names are matched without regard to case, so that AB12.JPG links for
// "jpg" on a disk that tells cases apart.
#include "ovadmin/imports/image_links.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "ovadmin/ovadmin.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_manager.h"

namespace ovadmin::imports {

namespace fs = std::filesystem;

// Lists the folder once, through the error_code overloads, so that a folder that is missing or
// cannot be read gives an empty list instead of an exception. An error while stepping ends the
// loop with the names found so far.
FolderFiles::FolderFiles(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // An entry whose type cannot be read counts as no file and is skipped; the increment sets ec
    // anew, so that error does not end the loop.
    if (!it->is_regular_file(ec)) continue;
    const std::u8string name = it->path().filename().u8string();
    const std::string utf8(name.begin(), name.end());
    // emplace keeps the entry already there: of a.jpg and A.JPG in one folder only the one the
    // directory yields first can be found, and that order is not fixed.
    files_.emplace(rt::upper(utf8), utf8);
  }
}

std::optional<std::string> FolderFiles::named(std::string_view name) const {
  // The key must be made with the same rt::upper as in the constructor, or no name would be found.
  const auto it = files_.find(rt::upper(name));
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

// Has three outcomes for the caller: nullopt means nothing to write, a name is the link to store,
// and an empty string clears the link. The last must stay distinct from nullopt.
std::optional<std::string> linked_name(const FolderFiles& folder, std::string_view stem, std::string_view extension,
                                       std::string_view stored, bool reset) {
  const std::string candidate = std::string(stem) + "." + std::string(extension);
  const std::string kept = rt::rtrimmed(stored);
  // Stem "AB12" and extension "jpg" ask for "AB12.jpg"; a file AB12.JPG answers, and its own
  // spelling is what gets stored.
  if (const std::optional<std::string> file = folder.named(candidate)) {
    // With "ab12.jpg" stored and AB12.JPG on disk the link stands as it is, which spares the
    // article a write for a difference in case alone.
    if (rt::upper(*file) == rt::upper(kept)) return std::nullopt;
    return *file;
  }
  // An empty link has nothing to clear; returning an empty string for it would have the article
  // written for nothing.
  if (kept.empty() || !reset) return std::nullopt;
  std::error_code ec;
  // The stored text may be a path or a bare name, so it is tried both ways before it is given up.
  // A link to a file elsewhere on the disk thus survives a reset.
  if (fs::is_regular_file(fs::u8path(kept), ec) || folder.named(kept)) return std::nullopt;
  return std::string();
}

namespace {

namespace ui = rt::ui;

// Gives each article of the view its links. The two folders are listed at construction, so an
// article costs map lookups and no directory scan, and a file added during the run is not seen.
class Linking final : public ui::ProcessManager {
public:
  Linking(ui::Window& w, rt::View& view, ImageLinks links)
      : ProcessManager(w, "ProcessAfbeeldingenKoppelen", view, *Access::ARTIKEL),
        links_(std::move(links)),
        image_folder_(rt::rtrimmed(GLO::MAPAFBEELDING.get())),
        sheet_folder_(rt::rtrimmed(GLO::MAPDATASHEET.get())),
        images_(image_folder_),
        sheets_(sheet_folder_) {}

  ui::Next take_record() override {
    const std::string code = rt::rtrimmed(ART.CODE.str());
    bool changed = false;
    // In the order of links_.image and links_.suffix, so that one index serves the tick, the
    // suffix and the field.
    rt::FieldBase* images[] = {&ART.AFBEELDING1, &ART.AFBEELDING2, &ART.AFBEELDING3};
    for (int n = 0; n < 3; ++n) {
      if (!links_.image[n]) continue;
      // Code and suffix lose the blanks at their end before they are joined: "AB12  " with "_2"
      // looks for "AB12_2" and the extension.
      if (const std::optional<std::string> name =
              linked_name(images_, code + rt::rtrimmed(links_.suffix[n]), links_.extension,
                          images[n]->get_text(), links_.reset)) {
        images[n]->set_text(*name);
        changed = true;
      }
    }
    // Datasheets have a fixed extension; the chosen one applies to images only. The reset option
    // is shared by both.
    if (links_.pdf)
      if (const std::optional<std::string> name =
              linked_name(sheets_, code + rt::rtrimmed(links_.pdf_suffix), "pdf", ART.DATASHEET.get_text(),
                          links_.reset)) {
        ART.DATASHEET = *name;
        changed = true;
      }
    // Only an article whose link changed is written.
    if (!changed) return ui::Next::Default;
    return write_changed();
  }

private:
  // Reads the article again by its code and puts the four link fields on that record, so that its
  // other fields are written back as this fetch found them.
  ui::Next write_changed() {
    // ART is the one record buffer that the view, the fetch and the update work on. The new links
    // must be copied out before clear() and the fetch replace them.
    const auto wanted = ART.clone();
    ART.clear();
    ART.CODE = static_cast<const ARTIKEL&>(*wanted).CODE.str();
    // An article that can no longer be fetched is passed over without a message, and the run goes
    // on with the next.
    if (Access::ARTIKEL->try_fetch(ART.CodeKey) != rt::data::Status::Ok) return ui::Next::Default;
    const ARTIKEL& w = static_cast<const ARTIKEL&>(*wanted);
    ART.AFBEELDING1 = w.AFBEELDING1.str();
    ART.AFBEELDING2 = w.AFBEELDING2.str();
    ART.AFBEELDING3 = w.AFBEELDING3.str();
    ART.DATASHEET = w.DATASHEET.str();
    // Taken after the fetch, so that it holds the WEB value of the record as just read, and set
    // before the update.
    GLO::SAVEWEBARTIKEL = static_cast<std::uint8_t>(ART.WEB.value());
    // A failed write is reported and ends the run; the articles written before keep their links.
    if (Access::ARTIKEL->update() != rt::Severity::Benign) return ui::Next::Close;
    return ui::Next::Default;
  }

  ImageLinks links_;
  // Members are initialised in the order they are declared: the folder paths must stay above the
  // lists that are read from them.
  fs::path image_folder_, sheet_folder_;
  FolderFiles images_, sheets_;
};

}  // namespace

void link_images(const ImageLinks& links) {
  ovlogic::run_window({Access::ARTIKEL}, Ovadmin::settings(), [&links](const ui::Call&) {
    ui::WindowSpec spec = ui::progress_window_spec("Processing Records", "Proces afbreken");
    ui::Window w(std::move(spec));
    rt::View view(*Access::ARTIKEL);
    view.order(&ART.CodeKey);
    Linking run(w, view, links);
    // The same key as the view's order; change the two together.
    run.set_progress_key(ART.CodeKey);
    run.set_status("Afbeeldingen en/of documenten koppelen");
    return ui::completed_or_cancelled(run.run());
  });
}

namespace {

// The values behind the options window. Its controls are bound to these fields and Preset keeps a
// reference, so the object must outlive both.
struct Choices {
  std::uint8_t image[3] = {0, 0, 0};
  std::string suffix[3];
  std::string extension = "jpg";
  std::uint8_t pdf = 0;
  std::string pdf_suffix;
  std::uint8_t reset = 0;
  std::string image_folder, sheet_folder;
};

// Builds the window on the fields of c. Preset looks its controls up by the names given here, so a
// name changed here must be changed there too.
ui::WindowSpec preset_window(Choices& c) {
  using namespace rt::ui;
  const char* tips[] = {"Geef hier de toevoeging op voor de eerste afbeelding",
                        "Geef hier de toevoeging op voor de tweede afbeelding",
                        "Geef hier de toevoeging op voor de derde afbeelding"};
  WindowSpec spec{.caption = "Afbeeldingen en datasheets koppelen", .icon = "Icons\\picture_link.ico"};
  spec.controls = {
      string("?Uitleg1", "Met deze functie kunt u afbeeldingen en/of PDF datasheets koppelen aan uw"),
      string("?Uitleg2", "artikelen. Voorwaarde is dat de bestanden in de vooringestelde mappen staan"),
      string("?Uitleg3", "en dat de naam overeenkomt met de artikelcode."),
  };
  // Control names count from 1 and the arrays from 0: "?LOC:Afbeelding2" is bound to image[1].
  for (int n = 0; n < 3; ++n) {
    const std::string number = std::to_string(n + 1);
    ControlSpec suffix = entry("?LOC:Toevoeging" + number, bind(c.suffix[n]), "@s3");
    suffix.width(30).tip(tips[n]);
    spec.controls.push_back(row({check("?LOC:Afbeelding" + number, "Afbeelding " + number + " koppelen", bind(c.image[n])),
                                 prompt("Toevoeging:", "?ToevoegingPrompt" + number), std::move(suffix)}));
  }
  ControlSpec extension = drop_list("?LOC:Extensie", bind(c.extension), "jpg|png");
  extension.width(40).tip("Selecteer het bestandstype");
  // Both folders are shown as plain text; this window has no entry to change them.
  ControlSpec images = string("?MapAfbeeldingen", c.image_folder);
  images.width(200);
  ControlSpec sheets = string("?MapDatasheets", c.sheet_folder);
  sheets.width(200);
  ControlSpec pdf_suffix = entry("?LOC:Toevoegingpdf", bind(c.pdf_suffix), "@s3");
  pdf_suffix.width(30);
  spec.controls.push_back(row({prompt("Extensie:"), std::move(extension)}));
  spec.controls.push_back(row({prompt("Map afbeeldingen:"), std::move(images)}));
  spec.controls.push_back(check("?LOC:Pdf", "PDF bestanden koppelen", bind(c.pdf)));
  spec.controls.push_back(row({prompt("Map datasheets:"), std::move(sheets)}));
  spec.controls.push_back(check("?LOC:Reset", "Verwijder bestaande koppeling indien bestand ontbreekt", bind(c.reset)));
  spec.controls.push_back(row({prompt("Toevoeging:"), std::move(pdf_suffix)}));
  spec.controls.push_back(row({button("?OK", "OK").default_button().tip("Accepteer bewerking"),
                               button("?Annuleer", "Annuleer").tip("Annuleer bewerking")}));
  return spec;
}

// Handles the options window: it keeps the suffix entries in step with the ticks and starts the
// run on OK.
class Preset final : public ui::WindowManager {
public:
  Preset(ui::Window& w, Choices& c) : WindowManager(w, "PresetAfbeeldingenKoppelen"), c_(c) {
    set_settings(Ovadmin::settings());
    set_cancel_control(w.id_of("?Annuleer"));
  }
  bool init() override {
    if (!WindowManager::init()) return false;
    // Applied once before any event, so that the suffixes of images 2 and 3 start disabled while
    // their ticks start at 0.
    suffix_rule();
    return true;
  }
  ui::Next take_event(const ui::Event& e) override {
    if (e.kind == ui::EventKind::Accepted) {
      // A tick still goes on to the base class after the rule is applied, whereas OK is handled
      // here completely and does not reach it.
      if (e.control == window().id_of("?LOC:Afbeelding2") || e.control == window().id_of("?LOC:Afbeelding3")) suffix_rule();
      if (e.control == window().id_of("?OK")) {
        start();
        return ui::Next::Handled;
      }
    }
    return WindowManager::take_event(e);
  }

private:
  // The suffixes of images 2 and 3 only while their boxes are ticked.
  void suffix_rule() {
    // Starts at 1, which leaves the suffix of the first image enabled whether its box is ticked or
    // not.
    for (int n = 1; n < 3; ++n) {
      const std::string number = std::to_string(n + 1);
      window().enable(window().id_of("?ToevoegingPrompt" + number), c_.image[n] != 0);
      window().enable(window().id_of("?LOC:Toevoeging" + number), c_.image[n] != 0);
    }
  }
  // Needs at least one tick and a Yes, with No as the default answer. Otherwise it returns with
  // the choices untouched, so the user can correct them and press OK again.
  void start() {
    if (c_.image[0] == 0 && c_.image[1] == 0 && c_.image[2] == 0 && c_.pdf == 0) {
      ovlogic::tell({.title = "Fout", .text = "U heeft geen selectie gemaakt.", .icon = rt::MessageIcon::Stop});
      return;
    }
    if (!ovlogic::ask({.title = "Bevestiging", .text = "Weet u zeker dat u de bestanden wilt koppelen?",
                       .icon = rt::MessageIcon::Question, .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return;
    ProcessAfbeeldingenKoppelen(c_.image[0], c_.suffix[0], c_.image[1], c_.suffix[1], c_.image[2], c_.suffix[2],
                                c_.extension, c_.pdf, c_.pdf_suffix, c_.reset);
    window().display();
  }
  Choices& c_;
};

}  // namespace

}  // namespace ovadmin::imports

void PresetAfbeeldingenKoppelen() {
  namespace ui = rt::ui;
  // No tables are named for this window; link_images names ARTIKEL for the run itself.
  ovlogic::run_window({}, Ovadmin::settings(), [](const ui::Call&) {
    ovadmin::imports::Choices c;
    // These copies are for display only: Linking reads the folder settings itself when a run
    // starts.
    c.image_folder = rt::rtrimmed(GLO::MAPAFBEELDING.get());
    c.sheet_folder = rt::rtrimmed(GLO::MAPDATASHEET.get());
    ui::Window w(ovadmin::imports::preset_window(c));
    ovadmin::imports::Preset preset(w, c);
    return preset.run();
  });
}

// Turns the plain arguments into ImageLinks, any value but 0 counting as ticked, for the options
// window and for other callers alike.
void ProcessAfbeeldingenKoppelen(std::uint8_t image1, std::string_view suffix1, std::uint8_t image2,
                                 std::string_view suffix2, std::uint8_t image3, std::string_view suffix3,
                                 std::string_view extension, std::uint8_t pdf, std::string_view pdf_suffix,
                                 std::uint8_t reset) {
  ovadmin::imports::ImageLinks links;
  links.image = {image1 != 0, image2 != 0, image3 != 0};
  links.suffix = {std::string(suffix1), std::string(suffix2), std::string(suffix3)};
  // A blank extension falls back to "jpg", and blanks around a given one are cut, since they would
  // end up in the file name looked for.
  links.extension = rt::stripped(extension).empty() ? std::string("jpg") : rt::stripped(extension);
  links.pdf = pdf != 0;
  links.pdf_suffix = std::string(pdf_suffix);
  links.reset = reset != 0;
  ovadmin::imports::link_images(links);
}
