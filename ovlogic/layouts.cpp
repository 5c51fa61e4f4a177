/*
 * Holds the table of layout kinds and the reminder's starting rows, hands out layout numbers, and
 * turns LAYOUTCONTROL rows into an editable design and back. Opening a design stacks the band rows
 * down the canvas and places the controls on them; storing converts canvas heights back to heights
 * within a band. Rows pass through the one shared LYC buffer, so the helpers work on whatever row
 * it holds and the order of clear, key, fetch and fill matters. Template copies and stores each
 * run in a transaction, and their failures are told to the user.
 */
#include "ovlogic/layouts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/messages.h"
#include "runtime/data/status.h"
#include "runtime/data/transaction.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"

namespace ovlogic {

namespace {

// The order here is the order of the choice list.
constexpr std::array<LayoutKind, 12> kinds = {{
    {"R", "Rekeningoverzicht", "Rekeningoverzicht"},
    {"M", "Aanmaning", "Aanmaning"},
    {"O", "Offerte", "Offerte"},
    {"B", "Orderbevestiging", "Orderbevestiging"},
    {"P", "Pakbon", "Pakbon"},
    {"F", "Factuur", "Factuur"},
    {"A", "Aanvraag", "Prijsaanvraag"},
    {"I", "Inkooporder", "Inkooporder"},
    {"V", "Verzendetiket", "Verzendetiket"},
    {"E", "Artikeletiket", "Artikeletiket"},
    {"W", "Werkbon", "Werkbon"},
    {"C", "Afroepcontract", "Afroepcontract"},
}};

// How much higher a portrait page is than a landscape one.
constexpr int height_difference = 190;

// Controls 1 to 35 in turn; the five band rows are 1, 9, 20, 25 and 35.
constexpr std::array<LayoutRowSeed, 35> reminder_rows = {{
    {1, 0, 40, 20, 200, 380, {}, {}, 0, "Kop", 9},
    {1, 2, 0, 0, 0, 0, "Aanmaning", {}, 1, {}, 18, 1},
    {1, 2, 83, 0, 0, 0, "Kopie", {}, 1, {}, 18, 1, 0x808080, 1},
    {1, 1, 22, 96, 46, 154, {}, {}, 0, {}, 10},
    {1, 2, 0, 170, 0, 0, "Kenmerk:"},
    {1, 1, 36, 170, 0, 0, "@s20"},
    {1, 2, 290, 170, 0, 0, "Plaatsnaam,"},
    {1, 1, 340, 170, 0, 0, "@d6-"},
    {2, 0, 0, 0, 80, 380, {}, {}, 0, "Aanhef"},
    {2, 2, 0, 0, 0, 0, "[aanhef]"},
    {2, 2, 0, 20, 0, 0,
     "Uit onze administratie blijkt dat onderstaande facturen nog niet door u zijn voldaan. Wij verzoeken u het "
     "verschuldigde"},
    {2, 2, 0, 30, 0, 0, "bedrag binnen"},
    {2, 1, 45, 30, 0, 0, "@n_8~ dagen~", "C"},
    {2, 2, 79, 30, 0, 0, "aan ons over te maken op rekening ........"},
    {2, 6, 50, 64, 12, 260, {}, {}, 0},
    {2, 2, 70, 66, 0, 30, "Factuur", "R"},
    {2, 2, 130, 66, 0, 30, "Datum", "R"},
    {2, 2, 180, 66, 0, 20, "Oud", "R"},
    {2, 2, 280, 66, 0, 20, "Saldo", "R"},
    {3, 0, 0, 0, 0, 380, {}, {}, 0, "Openstaandeposten", 0, 0, 0, 0, 10},
    {3, 1, 50, 0, 0, 50, "@n_10", "R"},
    {3, 1, 110, 0, 0, 50, "@d6-", "R"},
    {3, 1, 180, 0, 0, 20, "@n_4", "R"},
    {3, 1, 250, 0, 0, 50, "@n-13`2", "R"},
    {4, 0, 0, 0, 100, 380, {}, {}, 0, "Totaal"},
    {4, 5, 260, 0, 0, 40, {}, {}, 0},
    {4, 2, 204, 2, 0, 0, "Totaal"},
    {4, 1, 240, 2, 0, 0, "@s1"},
    {4, 1, 250, 2, 0, 50, "@n-13`2", "R"},
    {4, 5, 260, 12, 0, 40, {}, {}, 0},
    {4, 5, 260, 13, 0, 40, {}, {}, 0},
    {4, 2, 0, 25, 0, 0, "Indien dit bedrag inmiddels aan ons is betaald kunt u deze brief als niet verzonden beschouwen."},
    {4, 2, 0, 50, 0, 0, "Hoogachtend,"},
    {4, 2, 0, 90, 0, 0, "Uw naam"},
    {5, 0, 40, 630, 40, 380, {}, {}, 0, "Staart"},
}};

}  // namespace

std::span<const LayoutKind> layout_kinds() { return kinds; }

// The letter must match exactly, case and blanks included; an unknown one gives an empty text.
std::string_view layout_kind_text(std::string_view letter) {
  for (const LayoutKind& k : kinds)
    if (k.letter == letter) return k.column_text;
  return {};
}

std::string layout_kind_choices() {
  std::string out;
  for (const LayoutKind& k : kinds) {
    if (!out.empty()) out += '|';
    // Each kind adds its name and then its letter after a '#', so the list starts
    // "Rekeningoverzicht|#R|Aanmaning|#M".
    out += std::string(k.list_name) + "|#" + std::string(k.letter);
  }
  return out;
}

std::uint8_t proposed_layout_number(std::uint8_t highest_seen) {
  // The sum is cut to a byte: after 255 it is 0, which the next line turns into first_user_layout.
  const auto next = static_cast<std::uint8_t>(highest_seen + 1);
  return next < first_user_layout ? static_cast<std::uint8_t>(first_user_layout) : next;
}

// Reads all layouts for the highest number. The result has two special values: -1 when the file
// does not open and 0 when 255 is already in use, so a caller must test for both before using it
// as a number.
int next_layout_number() {
  rt::FileManager& file = manager_of(Access::LAYOUT, LAY);
  const rt::OpenGuard use(&file, {.report = true, .keep_position = true});
  if (!use) return -1;
  int highest = 0;
  file.set(&LAY.NummerKey);
  while (file.try_next() == rt::data::Status::Ok) highest = std::max(highest, static_cast<int>(LAY.NUMMER.value()));
  if (highest >= 255) return 0;
  return std::max(highest + 1, first_user_layout);
}

// Gives each band row the width of the turned page and shifts the last band by the difference in
// page height. The shift is relative, so call this once for each real change of orientation: a
// second call with the same value would shift the band again.
bool turn_layout_bands(std::uint8_t layout, bool landscape) {
  rt::FileManager& file = manager_of(Access::LAYOUTCONTROL, LYC);
  const rt::OpenGuard use(&file, {.report = true, .keep_position = true});
  if (!use) return false;
  LYC.clear();
  LYC.LAYOUT = layout;
  file.set_from(LYC.LayoutKey);
  std::optional<rt::RecordPosition> last_band;
  // The key runs on into the next layout, so the layout is checked on each row.
  while (file.try_next() == rt::data::Status::Ok && LYC.LAYOUT == layout) {
    if (LYC.TYPE != 0) continue;
    LYC.BREEDTE = static_cast<std::uint16_t>(layout_page_width(landscape));
    if (file.update() != rt::Severity::Benign) return false;
    // The loop reads past this row, so its position is kept to fetch it again for the shift.
    last_band = file.position();
  }
  // A layout without bands has nothing to shift and counts as done.
  if (!last_band) return true;
  if (file.reget(*last_band) != rt::Severity::Benign) return false;
  // A band at 630 goes to 440 for landscape, and from 440 back to 630 for portrait.
  LYC.YPOS = static_cast<std::int16_t>(LYC.YPOS.value() + (landscape ? -height_difference : height_difference));
  return file.update() == rt::Severity::Benign;
}

LayoutScale layout_scale(int page_area_width, bool landscape) {
  return {.page_area = page_area_width, .units = layout_page_width(landscape)};
}

namespace {
// a * b / c rounded half away from zero, without overflow for any stored value.
int scaled(int a, int b, int c) {
  // Without a divisor the answer is 0. The rounding below counts on c being positive.
  if (c == 0) return 0;
  const long long n = static_cast<long long>(a) * b;
  // Adding half the divisor before dividing does the rounding, on the absolute value so that both
  // signs behave alike: 5 * 1 / 2 gives (10 + 2) / 4 = 3, and -5 gives -3.
  const long long q = (2 * (n < 0 ? -n : n) + c) / (2LL * c);
  return static_cast<int>(n < 0 ? -q : q);
}
}  // namespace

// Both directions round, so a value taken there and back can differ slightly from where it began.
int LayoutScale::to_report(int layout_units) const { return scaled(layout_units, page_area, units); }
int LayoutScale::to_layout(int report_units) const { return scaled(report_units, units, page_area); }

// Settles what a row inherits: a blank font or a size of 0 means the layout's own, and the
// fallback font serves only when both fonts are blank.
LayoutRowLook layout_row_look(const LayoutRowStyle& row, std::string_view layout_font, int layout_size,
                              std::string_view fallback_font) {
  LayoutRowLook look;
  const std::string_view font = rt::rtrim(row.font);
  const std::string_view head_font = rt::rtrim(layout_font);
  look.font = std::string(!font.empty() ? font : !head_font.empty() ? head_font : fallback_font);
  look.size = row.size != 0 ? row.size : layout_size;
  look.styled = row.bold || row.italic;
  look.bold = row.bold;
  look.italic = row.italic;
  // A width of 0 stays unset rather than becoming a real width of 0.
  if (row.width != 0) look.width = row.width;
  // For a line a height of 0 is a real value, a flat line, so it is passed on; for other rows it
  // stays unset.
  if (row.height != 0 || row.line) look.height = row.height;
  look.hidden = row.hidden;
  return look;
}

std::span<const LayoutRowSeed> reminder_layout_rows() { return reminder_rows; }

// Gives the layout whose rows a new layout of this kind starts from, or 0 for none. Kinds M and W
// have no template here.
std::uint8_t template_layout(std::string_view kind) {
  static constexpr std::array<std::pair<char, std::uint8_t>, 10> templates = {
      {{'R', 1}, {'A', 3}, {'I', 4}, {'O', 5}, {'B', 6}, {'P', 7}, {'V', 8}, {'F', 9}, {'E', 10}, {'C', 12}}};
  const std::string_view k = rt::rtrim(kind);
  // Also catches a blank kind, for which front() below would be undefined.
  if (k.size() != 1) return 0;
  for (const auto& [letter, number] : templates)
    if (letter == k.front()) return number;
  return 0;
}

int LayoutDesign::next_number() {
  // Added controls are numbered from 100 up: after 35 comes 100, after 140 comes 141.
  // store_layout_design deletes and rewrites exactly that range, so the two limits must stay
  // equal.
  highest = std::max(highest + 1, 100);
  return highest;
}

// Both edges count as inside, and where bands overlap the lowest band number wins. A point on the
// strip between two bands belongs to none and gives null. The pointer leads into bands and holds
// only while that list is unchanged.
const DesignBand* LayoutDesign::band_at(int y) const {
  const DesignBand* found = nullptr;
  for (const DesignBand& b : bands)
    if (y >= b.top && y <= b.top + b.height && (found == nullptr || b.band < found->band)) found = &b;
  return found;
}

namespace {

constexpr std::chrono::milliseconds design_wait{1000};

// Brings fields of different widths to int, so that comparisons and sums are done in one type.
template <class Field>
int num(const Field& f) {
  return static_cast<int>(f.value());
}
// Room on the canvas above each band; it is part of the canvas heights but never of a stored YPOS.
constexpr int strip_height = 8;

void tell_failure(std::string text) {
  ovlogic::tell({.title = "Fout", .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

// The text ends by saying that nothing was changed, so use it only where the transaction did not
// start or has been undone.
std::string write_failure(rt::data::Status s, std::string_view what) {
  return std::string(what) + " (" + std::to_string(static_cast<int>(s)) + " " + std::string(rt::data::status_text(s)) +
         "). Er is niets gewijzigd.";
}

// The template's rows under `layout`, all or none.
bool copy_template(rt::FileManager& file, std::uint8_t layout, std::uint8_t from) {
  // The template is read in full before the first write, because the fetches and inserts below use
  // the same buffer and file position.
  std::vector<std::unique_ptr<rt::Record>> rows;
  LYC.clear();
  LYC.LAYOUT = from;
  file.set_from(LYC.LayoutKey);
  while (file.try_next() == rt::data::Status::Ok && num(LYC.LAYOUT) == from) rows.push_back(LYC.clone());
  // An empty template is no failure; the layout simply stays as it was.
  if (rows.empty()) return true;
  rt::Transaction tx({&file}, design_wait);
  if (tx.status() != rt::data::Status::Ok) {
    tell_failure(write_failure(tx.status(), "De lay-out kon niet van zijn sjabloon worden gevuld"));
    return false;
  }
  for (const auto& row : rows) {
    LYC.copy_from(*row);
    LYC.LAYOUT = layout;
    // A control number already taken in the target keeps its row: it is reported and skipped, and
    // the copy goes on.
    if (file.try_fetch(LYC.LayoutKey) == rt::data::Status::Ok) {
      tell_failure("Control kan niet op layout worden geplaatst");
      continue;
    }
    // The fetch used the buffer, so the row is put in again and the insert does not depend on what
    // was left there.
    LYC.copy_from(*row);
    LYC.LAYOUT = layout;
    if (const rt::data::Status s = file.try_insert(); s != rt::data::Status::Ok) {
      tx.rollback();
      tell_failure(write_failure(s, "De lay-out kon niet van zijn sjabloon worden gevuld"));
      return false;
    }
  }
  if (const rt::data::Status s = tx.commit(); s != rt::data::Status::Ok) {
    tell_failure(write_failure(s, "De lay-out kon niet van zijn sjabloon worden gevuld"));
    return false;
  }
  return true;
}

// Makes an item from the row now in LYC, with inherited font and size already filled in. fill_row
// is the way back.
DesignItem item_of_row(const LayoutDesign& d, std::string_view kind, int band_top) {
  DesignItem i;
  i.number = num(LYC.CONTROL);
  i.kind = num(LYC.TYPE);
  i.x = num(LYC.XPOS);
  // A work order's placeholder stands outside the page.
  if (rt::rtrim(kind) == "W" && rt::upper(rt::rtrim(LYC.TEKST.str())) == "DUMMY") i.x = 390;
  // A control stored left of the page is brought to its edge.
  i.x = std::max(i.x, 0);
  i.y = num(LYC.YPOS) + band_top;
  const std::string row_font(rt::rtrim(LYC.FONT.str()));
  const LayoutRowLook look = layout_row_look({.font = row_font,
                                              .size = num(LYC.FONTSIZE),
                                              .bold = num(LYC.FONTBOLD) != 0,
                                              .italic = num(LYC.FONTITALIC) != 0,
                                              .width = num(LYC.BREEDTE),
                                              .height = num(LYC.HOOGTE),
                                              .line = i.kind == 5,
                                              .hidden = num(LYC.HIDE) != 0},
                                             d.font, d.size, "Arial");
  i.width = look.width.value_or(0);
  i.height = look.height.value_or(0);
  i.text = std::string(rt::rtrim(LYC.TEKST.str()));
  i.font = look.font;
  i.size = look.size;
  i.bold = look.bold;
  i.italic = look.italic;
  i.colour = num(LYC.FONTCOLOR);
  i.align = std::string(rt::upper(rt::rtrim(LYC.UITLIJNING.str())));
  i.transparent = num(LYC.TRANSPARANT) != 0;
  i.hidden = look.hidden;
  i.system = num(LYC.SYSTEM);
  i.field = std::string(rt::rtrim(LYC.DATABASEVELD.str()));
  return i;
}

// Writes the item into the row in LYC but leaves layout, control number, type and system flag
// alone; the caller must have set or fetched those.
void fill_row(const LayoutDesign& d, const DesignItem& i) {
  if (const DesignBand* b = d.band_at(i.y)) {
    LYC.BAND = static_cast<std::uint8_t>(b->band);
    // With a band top of 216, an item at 236 is stored at 20.
    LYC.YPOS = static_cast<std::int16_t>(i.y - b->top);
  } else if (num(LYC.BAND) == 0) {
    // An item outside the bands keeps the band and YPOS the buffer holds; only a row without a
    // band is put in band 1.
    LYC.BAND = 1;
  }
  LYC.XPOS = static_cast<std::int16_t>(i.x);
  LYC.HOOGTE = static_cast<std::uint16_t>(std::clamp(i.height, 0, 9999));
  LYC.BREEDTE = static_cast<std::uint16_t>(std::clamp(i.width, 0, 9999));
  LYC.TEKST = i.text;
  // Colours 0 and 1 are both stored as 0.
  LYC.FONTCOLOR = i.colour > 1 ? i.colour : 0;
  // A font equal to the layout's is stored blank, and an equal size below as 0, so the row keeps
  // following the layout when that changes later.
  LYC.FONT = i.font == rt::rtrim(d.font) ? std::string() : i.font;
  LYC.FONTSIZE = static_cast<std::uint8_t>(i.size == d.size ? 0 : std::clamp(i.size, 0, 255));
  LYC.FONTBOLD = i.bold ? 1 : 0;
  LYC.FONTITALIC = i.italic ? 1 : 0;
  LYC.UITLIJNING = i.align;
  LYC.TRANSPARANT = i.transparent ? 1 : 0;
  LYC.HIDE = i.hidden ? 1 : 0;
  LYC.DATABASEVELD = i.field;
}

}  // namespace

// Loads a layout as a design, after filling it from its kind's template when it has no rows yet.
// The answer is empty only when the file does not open.
std::optional<LayoutDesign> open_layout_design(std::uint8_t layout, std::string_view kind, std::string_view font,
                                               int size) {
  rt::FileManager& file = manager_of(Access::LAYOUTCONTROL, LYC);
  const rt::OpenGuard use(&file, {.report = true, .keep_position = true});
  if (!use) return std::nullopt;
  LYC.clear();
  LYC.LAYOUT = layout;
  LYC.CONTROL = 1;
  // Control 1 stands for the whole layout: when it is missing, the template is copied. A failed
  // copy has already been told, and the design then opens with the rows there are.
  if (file.try_fetch(LYC.LayoutKey) != rt::data::Status::Ok)
    if (const std::uint8_t from = template_layout(kind); from != 0 && from != layout) copy_template(file, layout, from);

  LayoutDesign d;
  d.layout = layout;
  d.font = std::string(rt::rtrim(font));
  d.size = size;
  // Indexed by band number, 1 to 15; entry 0 is not used.
  std::array<int, 16> tops{};
  std::vector<int> bands_of;  // LYC:BAND of each item
  int running = 0;
  LYC.clear();
  LYC.LAYOUT = layout;
  file.set_from(LYC.LayoutKey);
  while (file.try_next() == rt::data::Status::Ok && num(LYC.LAYOUT) == layout) {
    if (num(LYC.TYPE) == 0) {
      // Bands are stacked in key order. With a first band 200 high, its strip is at 0 and its top
      // at 8; the next strip is at 208 and its top at 216. A band with height 0 takes its editor
      // height, so there is still room to work in.
      DesignBand b{.band = num(LYC.BAND),
                   .number = num(LYC.CONTROL),
                   .name = std::string(rt::rtrim(LYC.OMSCHRIJVING.str())),
                   .strip = running,
                   .top = running + strip_height,
                   .height = num(LYC.HOOGTE) != 0 ? num(LYC.HOOGTE) : num(LYC.BANDEDITORHOOGTE),
                   .width = num(LYC.BREEDTE)};
      if (b.band >= 1 && b.band <= 15) tops[static_cast<std::size_t>(b.band)] = b.top;
      // Must come before the push, which moves b away.
      running = b.top + b.height;
      d.bands.push_back(std::move(b));
      continue;
    }
    // Band top 0 for now; the loop at the end adds the real one.
    DesignItem i = item_of_row(d, kind, 0);
    d.lowest = std::min(d.lowest, i.number);
    d.highest = std::max(d.highest, i.number);
    // Kept in step with d.items, so that one index serves both lists.
    bands_of.push_back(num(LYC.BAND));
    d.items.push_back(std::move(i));
  }
  d.below_last = running;
  // Placed once every band is known: a band row numbered above its controls (the page
  // footer's, often the layout's last row) still carries them, rather than the page's top.
  for (std::size_t n = 0; n < d.items.size(); ++n)
    if (const int band = bands_of[n]; band >= 1 && band <= 15) d.items[n].y += tops[static_cast<std::size_t>(band)];
  return d;
}

// Writes the whole design or nothing. Rows from 100 up are deleted and inserted again from the
// design; rows below 100 are never deleted here, so one that the design lacks stays in the file.
bool store_layout_design(const LayoutDesign& d) {
  rt::FileManager& file = manager_of(Access::LAYOUTCONTROL, LYC);
  const rt::OpenGuard use(&file, {.report = true, .keep_position = true});
  if (!use) return false;
  rt::Transaction tx({&file}, design_wait);
  // A timeout gets its own text, since trying again may help.
  if (tx.status() == rt::data::Status::TransactionTimeout) {
    tell_failure("De lay-out wordt op een ander werkstation opgeslagen; probeer opnieuw.");
    return false;
  }
  if (tx.status() != rt::data::Status::Ok) {
    tell_failure(write_failure(tx.status(), "De lay-out kon niet worden opgeslagen"));
    return false;
  }
  // Rolls back before the message appears, and returns false so that each step below can stop with
  // a single return.
  const auto fail = [&tx](rt::data::Status s) {
    tx.rollback();
    tell_failure(write_failure(s, "De lay-out kon niet worden opgeslagen"));
    return false;
  };
  // The added rows go; the canvas writes those it still holds again.
  std::vector<rt::RecordPosition> added;
  LYC.clear();
  LYC.LAYOUT = d.layout;
  LYC.CONTROL = 100;
  file.set_from(LYC.LayoutKey);
  while (file.try_next() == rt::data::Status::Ok && num(LYC.LAYOUT) == d.layout) added.push_back(file.position());
  // Positions are gathered first and deleted afterwards, so the scan does not run through a file
  // that is changing under it.
  for (const rt::RecordPosition& at : added) {
    // reget gives only a severity, so a fixed status is used for the message.
    if (file.reget(at) != rt::Severity::Benign) return fail(rt::data::Status::RecordNotAvailable);
    if (const rt::data::Status s = file.try_delete_record(); s != rt::data::Status::Ok) return fail(s);
  }
  // Sorting pointers writes the rows in order of number and leaves the design's own order alone.
  std::vector<const DesignItem*> items;
  for (const DesignItem& i : d.items) items.push_back(&i);
  std::sort(items.begin(), items.end(), [](const DesignItem* a, const DesignItem* b) { return a->number < b->number; });
  for (const DesignItem* i : items) {
    LYC.clear();
    LYC.LAYOUT = d.layout;
    LYC.CONTROL = static_cast<std::uint16_t>(i->number);
    const rt::data::Status found = file.try_fetch(LYC.LayoutKey);
    if (found == rt::data::Status::Ok) {
      // A number that belongs to a band row is passed over, so an item cannot overwrite a band.
      if (num(LYC.TYPE) == 0) continue;
      // The fetched row is the base, so columns that fill_row does not set keep their stored
      // values.
      fill_row(d, *i);
      if (const rt::data::Status s = file.try_update(); s != rt::data::Status::Ok) return fail(s);
      continue;
    }
    // Starts the new row empty, so nothing from an earlier row or the failed fetch gets into it.
    LYC.clear();
    LYC.LAYOUT = d.layout;
    LYC.CONTROL = static_cast<std::uint16_t>(i->number);
    LYC.TYPE = static_cast<std::uint8_t>(i->kind);
    // Any system value other than 0 is stored as 2, and only on insert; an existing row keeps its
    // own.
    LYC.SYSTEM = i->system != 0 ? 2 : 0;
    fill_row(d, *i);
    if (const rt::data::Status s = file.try_insert(); s != rt::data::Status::Ok) return fail(s);
  }
  if (const rt::data::Status s = tx.commit(); s != rt::data::Status::Ok) {
    tell_failure(write_failure(s, "De lay-out kon niet worden opgeslagen"));
    return false;
  }
  return true;
}

}  // namespace ovlogic
