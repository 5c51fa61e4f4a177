"""The technical stock by keyboard: a second warehouse and an article made, then from
"Technische voorraad" the article's stock mutation adds 10 to the main warehouse and transfers 4
to the second one; the list shows the 6 left, and the article's stock card shows the two
movements with the stock they leave; after a restart the card shows the same. Then the count
list's options window and the list it prints, and the allocation of the available stock: its
options window and its list."""

import articles
import e2e
import flows
from e2e import Stop, settles, wait_for

WAREHOUSES = "Magazijnen"
NEW_WAREHOUSE = "Nieuw magazijn aanmaken"
BROWSE = "Technische voorraad"
MUTATION = "Muteren voorraad"
CARD = "Artikelkaart"
COUNT_OPTIONS = "Afdrukken tellijst"
COUNT_PREVIEW = "Afdrukvoorbeeld Tellijst"
ALLOCATION = "Beschikbare voorraad toewijzen"
ALLOCATION_LIST = "Toewijzen beschikbare voorraad"
CODE, DESCRIPTION = "SCHROEF-6", "Schroef 6 mm"


def walk(d):
    flows.signed_on(d)
    second_warehouse(d)
    d.open_menu("Stamgegevens", articles.LIST)
    w = d.wait_window(articles.LIST)
    wait_for("the article list", lambda: d.find("table", root=w))
    articles.add(d, w, CODE, DESCRIPTION, "101")
    d.key("Escape")
    d.wait_gone(articles.LIST)

    b = open_browse(d)
    mutate(d, b, kind_steps=1, to="1", quantity="10")  # Opboeken into the main warehouse
    mutate(d, b, kind_steps=2, to="2", quantity="4")   # Overboeken from it to the second
    wait_for("the list to show the 6 left", lambda: stock_shown(d, b, "6"), 10)
    d.shot("browse-after-mutations")
    card_shows(d, b)
    d.key("Escape")
    d.wait_gone(BROWSE)

    flows.restart(d)
    b = open_browse(d)
    card_shows(d, b)
    d.key("Escape")
    d.wait_gone(BROWSE)

    count_list(d)
    allocation(d)


def second_warehouse(d):
    """Warehouse 2 through the code table's form: its name, Enter."""
    d.open_menu("Stamgegevens", WAREHOUSES)
    w = d.wait_window(WAREHOUSES)
    wait_for("the warehouses", lambda: d.find("table", root=w))
    articles.to_list(d, w)
    d.key("Insert")
    d.wait_window(NEW_WAREHOUSE)
    # The form proposes the next number, 2, and starts on the name.
    f = d.wait_window(NEW_WAREHOUSE)
    d.wait_focus("the name to have the focus", lambda x: x.name == "Naam:")
    number = d.field("Nummer:", root=f)
    d.check(number is not None and d.text(number).strip() == "02", "the new warehouse is not numbered 2")
    d.type("Buitenlocatie")
    d.press_default(NEW_WAREHOUSE, "OK", lambda: d.window(NEW_WAREHOUSE) is None, limit=10)
    if not settles(lambda: d.window(NEW_WAREHOUSE) is None, 10):
        raise Stop(f"warehouse 2 is not stored: {d.messages()}")
    wait_for("the list to show warehouse 2",
             lambda: any("Buitenlocatie" in r for r in d.rows(d.find("table", root=w))), 10)
    d.key("Escape")
    d.wait_gone(WAREHOUSES)


def open_browse(d):
    d.open_menu("Voorraad", BROWSE)
    b = d.wait_window(BROWSE, limit=20)
    wait_for(f"the list to show {CODE}", lambda: row_of(d, b) is not None, 15)
    d.shot("browse")
    return b


def row_of(d, b):
    table = d.find("table", root=b)
    if table is None:
        return None
    for r in d.rows(table):
        if CODE in [c.strip() for c in r]:
            return r
    return None


def stock_shown(d, b, quantity):
    """Whether the article's row shows `quantity` (its "Voorraad" column; the others hold texts)."""
    r = row_of(d, b)
    return r is not None and quantity in [c.strip() for c in r]


def select_article(d, b):
    articles.to_list(d, b)
    table = d.find("table", root=b)
    for _ in range(20):
        if CODE in [c.strip() for c in d.selected_row(table)]:
            return
        d.key("Down")
        settles(lambda: CODE in [c.strip() for c in d.selected_row(table)], 1)
    raise Stop(f"the row of {CODE} is not selected: {d.selected_row(table)}")


def mutate(d, b, kind_steps, to, quantity):
    """Enter on the article's row opens the mutation form; the kind is chosen with Down from
    "Afboeken", the warehouse it goes to and the quantity are typed after their mnemonics, and
    Enter stores it."""
    select_article(d, b)
    d.key("Return")
    f = d.wait_window(MUTATION, limit=20)
    d.key("alt+m")
    kind = d.wait_focus("the kind of mutation", lambda x: x.getRoleName() == "combo box")
    d.check(kind.name == "Afboeken", f"the mutation form opens on {kind.name!r}")
    for _ in range(kind_steps):
        d.key("Down")
    wanted = "Opboeken" if kind_steps == 1 else "Overboeken"
    wait_for(f"the kind {wanted}", lambda: d.focused() is not None and d.focused().name == wanted, 5)
    if kind_steps == 2:
        # Passing "Opboeken" on the way cleared where it comes from.
        d.key("alt+v")
        d.wait_focus('"Van magazijn:"', lambda x: x.name == "Van magazijn:")
        d.key("ctrl+a")
        d.type("1")
    d.key("alt+n")
    d.wait_focus('"Naar magazijn:"', lambda x: x.name == "Naar magazijn:")
    d.key("ctrl+a")
    d.type(to)
    d.tab_to("Aantal:", ("spin button", "text"))
    d.key("ctrl+a")
    d.type(quantity)
    d.shot(f"mutation-{wanted.lower()}")
    d.key("Tab")
    d.press_default(MUTATION, "OK", lambda: d.window(MUTATION) is None, limit=10)
    if not settles(lambda: d.window(MUTATION) is None, 10):
        raise Stop(f"the mutation is not stored: {d.messages()}")
    del f


def card_shows(d, b):
    """"Artikelkaart" on the article's row: the receipt of 10 and the transfer of 4 out of the
    main warehouse, and 6 as its stock."""
    select_article(d, b)
    d.press("Artikelkaart")
    c = d.wait_window(CARD, limit=20)
    table = wait_for("the movements", lambda: d.find("table", root=c))
    rows = wait_for("two movements", lambda: (lambda r: r if len(r) == 2 else None)(
        [[x.strip() for x in row] for row in d.rows(table)]), 10)
    d.check([r[1:3] for r in rows] == [["10", "Bij"], ["4", "Af"]], f"the card shows {rows}")
    d.check(d.find("label", "6", root=c) is not None or any(d.text(t).strip() == "6" for t in d.find_all("text", root=c)),
            "the card does not show a stock of 6")
    d.check(not any(x.name.startswith("Aantal (voorraadindexrecord)") for x in d.find_all("label", root=c)),
            "the card warns that the stock index differs, where it agrees")
    d.shot("card")
    d.key("Escape")
    d.wait_gone(CARD)


def count_list(d):
    """"Tellijst" under "Overzichten": its options, then OK prints the list of the main warehouse
    to the preview, a box beside each article for the quantity counted."""
    d.open_menu("Voorraad", "Overzichten", "Tellijst")
    d.wait_window(COUNT_OPTIONS, limit=20)
    d.shot("count-list-options")
    d.press_default(COUNT_OPTIONS, "OK", lambda: d.window(COUNT_PREVIEW), limit=10)
    preview = d.wait_window(COUNT_PREVIEW, limit=60)
    wait_for("the preview's buttons", lambda: d.find("push button", "Sluiten", root=preview))
    d.shot("count-list")
    d.press("Sluiten")
    d.wait_gone(COUNT_PREVIEW)
    if d.window(COUNT_OPTIONS) is not None:
        d.key("Escape")
        d.wait_gone(COUNT_OPTIONS)


def allocation(d):
    """"Beschikbare voorraad toewijzen": its options, then OK searches the orders still to deliver
    from the main warehouse and shows them in its list (none in this world)."""
    d.open_menu("Voorraad", ALLOCATION)
    d.wait_window(ALLOCATION, limit=20)
    d.shot("allocation-options")
    listed = lambda: d.window_where(lambda a: a.name.startswith(ALLOCATION_LIST))
    d.press_default(ALLOCATION, "OK", listed, limit=10)
    w = wait_for("the allocation list", listed, 30)
    wait_for("its rows", lambda: d.find("table", root=w))
    d.shot("allocation-list")
    d.key("Escape")
    wait_for("the allocation list to close", lambda: listed() is None, 15)


if __name__ == "__main__":
    e2e.run("stock", walk)
