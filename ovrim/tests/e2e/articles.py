"""The article list by keyboard: open it from the Stamgegevens menu, add an article through the
article form, find it with the search (Enter in the search text searches and opens no form),
duplicate it with "Kopiëren", and make a composed web-shop article of another with its
composition and a web category ticked in its tree, both found again when it is opened once more;
left with Escape."""

import subprocess
import time

import e2e
import flows
from e2e import Stop, settles, wait_for

LIST = "Artikelen"
NEW = "Artikel toevoegen"
COPY = "Artikel dupliceren"
CHANGE = "Artikel wijzigen"
COMPOSITION = "Productsamenstelling"
NEW_COMPONENT = "Nieuw artikel aan product toevoegen"
STOCK = "Artikel opnemen in voorraadadministratie"
COMPOSED = "Artikel is een samengesteld product"
WEBSITE = "Artikel vermelden op website"
WEB = "Web / Kwarnotel"
TREE = "Productcategorieën"
# The web shop's categories (number:parent:sort:text), written into the new administration: the
# forms that make them belong to the web shop, which the program does not have yet.
CATEGORIES = ("1:0:1:Kaas", "2:1:1:Boerenkaas", "3:1:2:Geitenkaas", "4:0:2:Zuivel")


def walk(d):
    flows.signed_on(d)
    seed_categories(d)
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
    compose(d, w, table, "PLANK-01", "Kaasplank", group, "KAAS-01")
    to_list(d, w)
    d.key("Escape")
    d.wait_gone(LIST)


def seed_categories(d):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_categories"
    done = subprocess.run([str(seed), str(d.work), "1", *CATEGORIES], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the web categories cannot be written: {done.stderr.strip()}")


def to_list(d, w):
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table cell", w)


def add(d, w, code, description, group, more=None):
    """Insert in the list opens the article form on its code; `more` does what else the form
    needs; OK stores the article."""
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
    if more is not None:
        more(f)
    # Enter from the entry itself: after Tab the focus is on the group's lookup button, which
    # Enter would press.
    d.press_default(NEW, "OK", lambda: d.window(NEW) is None, limit=10)
    if not settles(lambda: d.window(NEW) is None, 10):
        raise Stop(f"the article {code} is not stored: {d.messages()}")
    del f
    if more is None:
        wait_for(f"the list to show {code}", lambda: any(code in r for r in d.rows(d.find("table", root=w))), 10)


def search(d, w, table, text, expected):
    """Types the search text and presses Enter: the list narrows, and no form opens."""
    # From the list past its ten buttons, the tab and "Ga naar:".
    d.reach("Zoek:", "text", w, limit=16)
    d.key("ctrl+a", "BackSpace")
    d.type(text)
    d.key("Return")
    if expected is not None and not settles(lambda: [[c for c in r if c == expected] for r in d.rows(table)] == [[expected]], 5):
        d.fault(f'the search "{text}" lists {d.rows(table)}, not {expected} alone')
    d.check(d.holds_off(lambda: d.window(NEW) or d.window("Artikel wijzigen"), 2),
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


def tick(d, f, box):
    """Tab to a check box of the form and turn it over with the space bar."""
    acc = d.tab_to(box, "check box", limit=80)
    before = d.atspi.STATE_CHECKED in d.states(acc)
    d.key("space")
    wait_for(f'"{box}" to turn over', lambda: (d.atspi.STATE_CHECKED in d.states(acc)) != before, 5)


def back_to(d, window, over):
    """The window is in front after its child form or window closed. Should `over` have been
    raised over it, that is a fault, and a click on a bare spot of what shows of it brings it
    forward, as a person would."""
    raised = d.window(over)
    if raised is None or raised.parent != window.parent or window.getIndexInParent() > raised.getIndexInParent():
        return
    d.fault(f'"{over}" lies over "{window.name}" after its child closed')
    x, y, width, height = d.extents(window)
    cx, cy, cw, ch = d.extents(raised) if raised is not None else (0, 0, 0, 0)

    def bare(px, py):
        if cx <= px < cx + cw and cy <= py < cy + ch:
            return False
        at = window.queryComponent().getAccessibleAtPoint(px, py, d.atspi.DESKTOP_COORDS)
        return at is None or at.getRoleName() in ("panel", "filler", "frame", "internal frame", "window")

    spot = next(((px, py) for py in range(y + height - 8, y + 30, -6) for px in range(x + 8, x + width - 8, 12)
                 if bare(px, py)), None)
    if spot is None:
        raise Stop(f'"{window.name}" is hidden behind "{over}"')
    d.xdo("mousemove", str(spot[0]), str(spot[1]))
    d.xdo("click", "1")
    time.sleep(0.5)


def to_web_tab(d, f):
    """Ctrl+PgDn through the form's tabs, the price tabs within "Prijzen" too, up to the Web tab
    with its category tree."""
    shown = lambda: d.find("table column header", TREE, root=f) is not None
    # Past the last tab Ctrl+PgDn comes round to the first: a tab passed too soon comes again.
    for _ in range(20):
        if shown():
            return
        d.key("ctrl+Next")
        settles(shown, 0.4)
    raise Stop("Ctrl+PgDn does not reach the Web tab")


def category_tree(d, f):
    """The list headed "Productcategorieën" on the Web tab."""
    return wait_for("the category tree", lambda: d.find("table", root=f, where=lambda a: d.find(
        "table column header", TREE, root=a) is not None), 5)


def node_text(text):
    """A tree row's text without its expander."""
    return text.strip("\u25b8\u25be ")


def category_rows(d, tree):
    """The categories the tree shows."""
    return [node_text(r[0]) for r in d.rows(tree) if r]


def selected_category(d, tree):
    return [node_text(c) for c in d.selected_row(tree)]


def to_tree(d, tree):
    """Tab into the category tree; its first category is selected."""
    d.tab_to(None, "table cell", limit=60)
    wait_for("a category to be selected", lambda: d.selected_row(tree), 5)


def expand(d, tree, parent, child):
    """Ctrl+Right on `parent` opens it; its children show below it."""
    for _ in range(len(category_rows(d, tree))):
        if selected_category(d, tree) == [parent]:
            break
        d.key("Down")
    d.key("ctrl+Right")
    wait_for(f"{child} to show under {parent}", lambda: child in category_rows(d, tree), 5)


def ticked(d, png, tree, name):
    """Whether the row of `name` shows the tick (green) in front of its text."""
    cell = d.find("table cell", root=tree, where=lambda a: node_text(a.name) == name)
    if cell is None:
        raise Stop(f"the category tree shows no {name}: {category_rows(d, tree)}")
    x, y, w, h = d.extents(cell)
    return d.green_share(png, (x, y, min(w, 90), h)) > 0.01


def tick_category(d, tree, parent, child):
    """By keyboard: Tab into the tree, Ctrl+Right opens the parent, Down and Enter tick the child.
    The tick is written at once; the tree shows it, and no other."""
    if not settles(lambda: category_rows(d, tree) == ["Kaas", "Zuivel"], 5):
        raise Stop(f"the tree shows {category_rows(d, tree)}, not the top categories Kaas and Zuivel")
    to_tree(d, tree)
    expand(d, tree, parent, child)
    png = d.shot("categories")
    d.check(not ticked(d, png, tree, child), f"the category {child} shows ticked before it was ticked")
    d.key("Down")
    wait_for(f"{child} to be selected", lambda: selected_category(d, tree) == [child], 5)
    d.key("Return")
    if not settles(lambda: ticked(d, d.snap(d.tmp / "tick.png"), tree, child), 5):
        d.fault(f"Enter on the category {child} does not tick it; messages: {d.messages()}")
    d.check(not d.messages(), f"ticking a category shows a message: {d.messages()}")
    png = d.shot("category-ticked")
    d.check(not ticked(d, png, tree, parent), f"the category {parent} shows ticked, though only {child} was")


def find_row(d, w, table, description, code):
    """Selects the article by a word of its description with the search."""
    search(d, w, table, description.lower(), code)
    to_list(d, w)


def compose(d, w, table, code, description, group, component):
    """A composed product for the web shop. As a stock article it cannot be one, and the grey box
    says so; with the stock box cleared it takes the tick and "Samenstelling" comes on. Stored,
    the article is opened again: "Samenstelling" adds the component, the Web tab with its category
    tree is open to it, and opened once more the composition is still there."""
    def composed_for_the_web(f):
        composed = wait_for(f'"{COMPOSED}"', lambda: d.find("check box", COMPOSED, root=f))
        d.check(not d.enabled(composed), f'"{COMPOSED}" is open to a stock article')
        d.check("voorraadadministratie" in (composed.description or ""),
                f'the grey "{COMPOSED}" does not say why: "{composed.description}"')
        tick(d, f, STOCK)
        wait_for(f'"{COMPOSED}" to come on once the stock box is cleared', lambda: d.enabled(composed), 5)
        tick(d, f, COMPOSED)
        tick(d, f, WEBSITE)
        d.shot("composed-article")

    add(d, w, code, description, group, composed_for_the_web)

    find_row(d, w, table, description, code)
    d.key("ctrl+Return")
    f = d.wait_window(CHANGE, limit=20)
    composed = wait_for(f'"{COMPOSED}"', lambda: d.find("check box", COMPOSED, root=f))
    d.check(d.atspi.STATE_CHECKED in d.states(composed), f"the article {code} was not stored as composed")
    web = d.find("page tab", WEB, root=f)
    d.check(web is not None and d.enabled(web), "the Web tab stays off for an article on the website")
    d.press("Samenstelling")
    c = wait_for("the composition", lambda: d.find(where=lambda a: a.name.startswith(COMPOSITION) and a.getRoleName() in (
        "frame", "dialog", "window")), 20)
    rows = wait_for("the composition's list", lambda: d.find("table", root=c))
    d.shot("composition")
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table cell", c)
    d.key("Insert")
    line = d.wait_window(NEW_COMPONENT, limit=20)
    d.tab_to("Artikel:", "text")
    d.type(component)
    d.tab_to("Aantal:", "text")
    d.key("ctrl+a")
    d.type("2")
    d.shot("component")
    d.press_default(NEW_COMPONENT, "OK", lambda: d.window(NEW_COMPONENT) is None, limit=10)
    if not settles(lambda: d.window(NEW_COMPONENT) is None, 10):
        raise Stop(f"the component {component} is not stored: {d.messages()}")
    del line
    wait_for(f"the composition to list {component}", lambda: any(component in r for r in d.rows(rows)), 10)
    back_to(d, c, LIST)
    d.key("Escape")
    wait_for("the composition to close", lambda: d.find(where=lambda a: a.name.startswith(COMPOSITION)) is None, 10)

    # The tree of web categories on the Web tab, which the website box opened.
    back_to(d, f, LIST)
    to_web_tab(d, f)
    tree = category_tree(d, f)
    d.check(d.enabled(tree), "the category tree of a web article is off")
    d.shot("web-tab")
    tick_category(d, tree, "Kaas", "Boerenkaas")
    d.key("Escape")
    d.wait_gone(CHANGE, limit=10)

    # Found again: opened once more, the article is composed of the component.
    find_row(d, w, table, description, code)
    d.key("ctrl+Return")
    f = d.wait_window(CHANGE, limit=20)
    d.press("Samenstelling")
    c = wait_for("the composition", lambda: d.find(where=lambda a: a.name.startswith(COMPOSITION) and a.getRoleName() in (
        "frame", "dialog", "window")), 20)
    rows = wait_for("the composition's list", lambda: d.find("table", root=c))
    wait_for(f"the stored composition to list {component}", lambda: any(component in r for r in d.rows(rows)), 10)
    d.shot("composition-again")
    d.key("Escape")
    wait_for("the composition to close", lambda: d.find(where=lambda a: a.name.startswith(COMPOSITION)) is None, 10)
    back_to(d, f, LIST)
    to_web_tab(d, f)
    tree = category_tree(d, f)
    to_tree(d, tree)
    expand(d, tree, "Kaas", "Boerenkaas")
    png = d.shot("categories-again")
    d.check(ticked(d, png, tree, "Boerenkaas"), "the ticked category Boerenkaas is not ticked when the article is opened again")
    for other in ("Kaas", "Geitenkaas", "Zuivel"):
        d.check(not ticked(d, png, tree, other), f"the category {other} shows ticked, though only Boerenkaas was")
    d.key("Escape")
    d.wait_gone(CHANGE, limit=10)


if __name__ == "__main__":
    e2e.run("articles", walk)
