#pragma once
// A small article form for the tests of its actions: the article's fields the actions read, on
// the tabs the actions go to, and the actions added as the article form adds them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovmaster/articles/artikel_acties.h"
#include "ovmaster/articles/artikel_form.h"
#include "runtime/ui/kit/form.h"

namespace ovmaster::testing {

// The article's fields the actions read, on the tabs the actions go to. The code entry is
// open on a new article and after Ctrl+W.
inline rt::ui::FormDecl small_form(const std::shared_ptr<ArtikelFormState>& s) {
  using Kind = rt::ui::FormField::Kind;
  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikel";
  f.access = Access::ARTIKEL;
  f.relate = Relate::ARTIKEL;
  f.captions = {"Artikel raadplegen", "Artikel toevoegen", "Artikel wijzigen"};
  f.tabs = {{.text = "&Algemeen",
             .fields = {{.prompt = "&Code:", .field = &ART.CODE, .width = 14, .read_only_in_view = true},
              {.prompt = "&Omschrijving:", .field = &ART.OMSCHRIJVING, .width = 40, .read_only_in_view = true},
              {.kind = Kind::Check, .prompt = "Artikel vermelden op website", .field = &ART.WEB},
              {.kind = Kind::Check, .prompt = "Artikel beschikbaar in het kwarnotel", .field = &ART.ONLINE},
              {.kind = Kind::Check, .prompt = "Artikel opnemen in voorraadadministratie", .field = &ART.VOORRAAD},
              {.kind = Kind::Check, .prompt = "Artikel is een samengesteld product", .field = &ART.SAMENGESTELDPRODUCT},
              {.kind = Kind::Button, .prompt = "Vlag", .field = &ART.VLAG}},
             .name = "?TabAlgemeen"},
            {.text = "Af&beeldingen", .name = "?TabAfbeeldingen"},
            {.text = "&Web", .name = "?TabWeb"}};
  f.prime = [] { ART.GROEP = 1; };
  f.control_states = [s] {
    return std::vector<std::pair<std::string, rt::ui::ControlState>>{
        {"?ART:CODE", {.disabled = s->request != rt::ui::Request::Insert && !s->code_unlocked}}};
  };
  add_artikel_acties(f, s);
  return f;
}

}  // namespace ovmaster::testing
