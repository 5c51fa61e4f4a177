"""The article list by keyboard: open it from the Stamgegevens menu, add an article through the
article form, find it with the search (Enter in the search text searches and opens no form),
and duplicate it with "Kopiëren"; left with Escape."""

import e2e
import flows
from e2e import Stop, settles, wait_for

LIST = "Artikelen"
NEW = "Artikel toevoegen"
COPY = "Artikel dupliceren"


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    # A new administration starts with the article groups of its base data.
    group = "101"
    d.open_menu("Stamgegevens", LIST)
    w = d.wait_window(LIST)
    table = wait_for("the article list", lambda: d.find("table", root=w))
    d.shot("articles")
    for name in ("Toevoegen", "Wijzigen", "Verwijderen", "Raadplegen", "Kopiëren", "Nieuw", "Afdrukken", "Label"):
        d.check(d.find("push button", name, root=w) is not None, f'the article list has no "{name}"')

    add(d, w, "KAAS-01", "Goudse kaas jong", group)
    add(d, w, "BOTER-02", "Roomboter", group)
    search(d, w, table, "kaas", "KAAS-01")
    duplicate(d, w, table, "KAAS-02")
    # The copy keeps its source's description, so the same search finds both.
    search(d, w, table, "kaas", None)
    d.check(sorted(c for r in d.rows(table) for c in r if c.startswith("KAAS-")) == ["KAAS-01", "KAAS-02"],
            f"the copy is not listed beside its source: {d.rows(table)}")
    to_list(d, w)
    d.key("Escape")
    d.wait_gone(LIST)


def to_list(d, w):
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table cell", w)


def add(d, w, code, description, group):
    """Insert in the list opens the article form on its code; OK stores the article."""
    to_list(d, w)
    d.key("Insert")
    f = d.wait_window(NEW, limit=20)
    d.wait_focus("the code to have the focus", lambda x: x.name == "Code:")
    d.shot("new-article")
    d.type(code)
    d.key("Tab")
    d.wait_focus("the description", lambda x: x.name == "Omschrijving:")
    d.type(description)
    d.key("Tab")
    d.wait_focus("the group", lambda x: x.name == "Groep:")
    d.type(group)
    # Enter from the entry itself: after Tab the focus is on the group's lookup button, which
    # Enter would press.
    d.press_default(NEW, "OK", lambda: d.window(NEW) is None, limit=10)
    if not settles(lambda: d.window(NEW) is None, 10):
        raise Stop(f"the article {code} is not stored: {d.messages()}")
    del f
    wait_for(f"the list to show {code}", lambda: any(code in r for r in d.rows(d.find("table", root=w))), 10)


def search(d, w, table, text, expected):
    """Types the search text and presses Enter: the list narrows, and no form opens."""
    d.reach("Zoek:", "text", w)
    d.key("ctrl+a", "BackSpace")
    d.type(text)
    d.key("Return")
    if expected is not None and not settles(lambda: [[c for c in r if c == expected] for r in d.rows(table)] == [[expected]], 5):
        d.fault(f'the search "{text}" lists {d.rows(table)}, not {expected} alone')
    d.check(not settles(lambda: d.window(NEW) or d.window("Artikel wijzigen"), 2),
            "Enter in the search text opens the article form")
    d.shot(f"search-{text}")


def duplicate(d, w, table, code):
    """"Kopiëren" on the selected article opens the duplication window; OK stores the copy."""
    to_list(d, w)
    d.press("Kopiëren")
    f = d.wait_window(COPY, limit=20)
    d.shot("duplicate")
    d.wait_focus("the copy's code", lambda x: x.name == "Code:")
    d.type(code)
    d.press_default(COPY, "OK", lambda: d.window(COPY) is None, limit=10)
    if not settles(lambda: d.window(COPY) is None, 10):
        raise Stop(f"the copy {code} is not stored: {d.messages()}")
    del f


if __name__ == "__main__":
    e2e.run("articles", walk)
