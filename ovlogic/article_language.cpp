/*
 * Reads what a relation sees of an article: translated texts, its own code and its own EAN.
 * GETARTIKELTAAL first fetches the article into the shared ART buffer, then lays the translated
 * row over it, so the caller finds the result in that buffer. The two other functions return a
 * value and go through read_row, which takes one lambda that fills the key and one that receives
 * the row found.
 */
#include "ovlogic/article_language.h"

#include <cmath>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/language_texts.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace Ovlogic {

void GETARTIKELTAAL(std::string_view article, std::int32_t relation) {
  rt::FileManager& file = ovlogic::manager_of(Access::ARTIKEL, ART);
  {
    // The article stays in the buffer: that is what the caller asks for.
    const rt::OpenGuard use(file, {.report = false});
    // Cleared before the open is tested, so a table that cannot be opened also leaves no earlier
    // article behind.
    file.buffer().clear();
    if (!use) return;
    ART.CODE = std::string(rt::rtrim(article));
    if (file.try_fetch(ART.CodeKey) != rt::data::Status::Ok) {
      // The key was already put in CODE, so a failed fetch has to clear the buffer again.
      file.buffer().clear();
      return;
    }
  }
  const std::string language = ovlogic::relation_language(relation);
  ovlogic::read_row(
      Access::TAALARTIKEL, TLA, &TAALARTIKEL::ArtikelKey,
      [&](TAALARTIKEL& r) {
        r.ARTIKEL = ART.CODE.str();
        r.TAAL = language;
      },
      [&](const TAALARTIKEL& r) {
        auto take = [](auto& field, const auto& translated) {
          // A blank translation keeps the text of the article itself, field by field.
          if (!rt::rtrim(translated.str()).empty()) field = translated.str();
        };
        take(ART.OMSCHRIJVING, r.OMSCHRIJVING);
        take(ART.EENHEID, r.EENHEID);
        take(ART.ZOEKCODE, r.ZOEKCODE);
        take(ART.DATASHEET, r.DATASHEET);
        take(ART.OMSCHRIJVINGUITGEBREID, r.OMSCHRIJVINGUITGEBREID);
      });
}

std::string GETARTIKELRELATIE(std::int32_t relation, std::string_view article) {
  std::string code;
  ovlogic::read_row(
      Access::RELATIEARTIKEL, RLA, &RELATIEARTIKEL::RelatieKey,
      [&](RELATIEARTIKEL& r) {
        r.RELATIE = relation;
        r.ARTIKEL = std::string(rt::rtrim(article));
      },
      [&](const RELATIEARTIKEL& r) { code = std::string(rt::rtrim(r.ARTIKELRELATIE.str())); });
  return code;
}

std::int64_t GETEANRELATIE(std::int32_t relation, std::string_view article, std::string_view currency) {
  std::int64_t ean = 0;
  const std::string code(rt::rtrim(article));
  for (const std::string_view in : {rt::rtrim(currency), std::string_view()}) {
    const bool found = ovlogic::read_row(
        Access::PRIJSAFSPRAAK, PRA, &PRIJSAFSPRAAK::RelatieKey,
        [&](PRIJSAFSPRAAK& r) {
          r.RELATIE = relation;
          r.VALUTA = std::string(in);
          r.ARTIKEL = code;
        },
        [&](const PRIJSAFSPRAAK& r) { ean = std::llround(static_cast<double>(r.EAN)); });
    // An agreement found in the currency ends the search even when its EAN is 0; a blank currency
    // needs one pass only.
    if (found || in.empty()) break;
  }
  return ean;
}

}  // namespace Ovlogic
