#pragma once
// The related articles of one article (as main article and as related article of others),
// their row forms and the replacement of one related article everywhere.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {
struct FormDecl;
struct ListDecl;
}  // namespace rt::ui

// The window of `article` on the calling thread (the article form starts it on a thread of its
// own). However it closes, the head of the article's group (GERELATEERD) is then put in line:
// there exactly while a row names the article as main article.
void BrowseGerelateerdArtikel(std::string_view article, std::string_view description);

// The row forms on the GERELATEERDARTIKEL buffer, with the request in GLOBALREQUEST: mode 1
// the main article of the row (UpdateGerelateerdArtikelParent), else its related article
// (UpdateGerelateerdArtikelChild).
void UpdateGerelateerdArtikel(std::uint8_t mode);
void UpdateGerelateerdArtikelParent();
void UpdateGerelateerdArtikelChild();

// Puts another article in place of the related article of the GERELATEERDARTIKEL buffer, in
// every relation; GLOBALRESPONSE 1 when it did.
void WindowVervangGerelateerdArtikel();

namespace ovmaster {

// `view`: only shown, no form opened at all.
rt::ui::ListDecl gerelateerd_browse(std::string_view article, std::string_view description, bool view = false);

// The description of the article `code`, blank when there is none; the ARTIKEL buffer and
// reading position stay as they were.
std::string article_description(std::string_view code);
rt::ui::FormDecl gerelateerd_child_form();
rt::ui::FormDecl gerelateerd_parent_form();

// Creates or deletes the head of `article` so that it exists exactly while a row names the
// article as main article, in one transaction. Empty when done; else the Dutch text of the
// failure, and nothing has changed.
std::string put_head_in_line(std::string_view article);

// The highest position in the group of main article `main`, plus one (1 for an empty group),
// read without moving the GERELATEERDARTIKEL manager off the row it holds.
std::int64_t next_position(std::string_view main);

// The replacement of `old_code` by `new_code` as related article in every relation: the rows
// are collected first and changed in one transaction, each with the hand-over values of its
// old main and related article. `refusal` is empty when done; else what follows "Het gekozen
// artikel is niet " in the message, and nothing has changed.
struct Replacement {
  int count = 0;
  std::string refusal;
};
Replacement replace_related(std::string_view old_code, std::string_view new_code);

}  // namespace ovmaster
