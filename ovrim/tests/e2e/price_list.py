"""The price list by keyboard and mouse: the frame's "Conditionele prijslijst" asks for the
customer first and opens his list, with his name in the title; a search narrows it; "Favoriet"
on an article stores the customer's favourite; "Wijzigen" opens the article's sales price, a
new price typed there shows in the panel beside the list, also after the list is opened again;
and "Snel" on the customer's orders opens the price list as a picking list, the plus column
picks two articles, "Order" makes the order, which the order list then shows."""

import subprocess

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for

PLAIN = "Prijslijst"
PICK_CUSTOMER = "Selecteer een klant"
PRICE_FORM = "Verkoopprijs wijzigen"
ARTICLES = [("PL-01", "12.50"), ("PL-02", "18.00"), ("PL-03", "9.75")]


def title():
    return "Conditionele prijslijst | " + relations.NAME


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    seed_articles(d)

    w, table = open_conditional(d)
    d.shot("conditional-price-list")
    search(d, w, table, "PL-02", "PL-02")
    search(d, w, table, "", None)
    favourite(d, w, table, customer, "PL-01")
    change_price(d, w, table, "PL-03", "11,25")
    close(d, w)

    w, table = open_conditional(d)
    select_code(d, w, table, "PL-03")
    d.check(settles(lambda: any("11,25" in t for t in labels(d, w)), 5),
            f'after reopening the panel does not show 11,25: {labels(d, w)}')
    d.shot("price-found-again")
    close(d, w)

    quick_order(d, customer)


def seed_articles(d):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    items = ["vat:90:21", "group:90:90"] + [f"article:{c}:90:{p}:0" for c, p in ARTICLES]
    done = subprocess.run([str(seed), str(d.work), "1", *items], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the articles cannot be written: {done.stderr.strip()}")


def labels(d, w):
    return [a.name or "" for a in d.find_all("label", root=w)]


def choose_customer(d):
    """The customer question: the only debtor is the first row; Enter chooses it."""
    pick = d.wait_window(PICK_CUSTOMER)
    wait_for("the debtors", lambda: d.rows(d.find("table", root=pick)), 10)
    relations.to_list(d, pick)
    d.key("ctrl+Home")
    d.key("Return")
    d.wait_gone(PICK_CUSTOMER)


def open_conditional(d):
    d.open_menu("Verkoop", "Conditionele prijslijst")
    choose_customer(d)
    w = d.wait_window(title())
    table = wait_for("the articles", lambda: d.find("table", root=w))
    # The list reads the articles the seed wrote beside the running program; side by side with
    # the whole suite that may take a while, and what it showed is told when it does not.
    if not settles(lambda: len(d.rows(table)) >= len(ARTICLES), 20):
        raise Stop(f"the list does not show the seeded articles: {d.rows(table)}")
    return w, table


def codes(d, table):
    """The articles listed, each once (its code and its search code are the same)."""
    out = []
    for r in d.rows(table):
        code = next((c.strip() for c in r if c.strip().startswith("PL-")), None)
        if code is not None:
            out.append(code)
    return out


def search(d, w, table, text, expected):
    d.reach("Zoek:", "text", w, limit=40)
    d.key("ctrl+a", "BackSpace")
    if text:
        d.type(text)
    d.key("Return")
    if expected is not None:
        d.check(settles(lambda: codes(d, table) == [expected], 5), f'the search "{text}" lists {codes(d, table)}')
        d.shot(f"search-{text}")
    else:
        # Cleared, the list shows more than the one article again (the rows in sight).
        d.check(settles(lambda: len(codes(d, table)) > 1, 5), f"the cleared search lists {codes(d, table)}")


def select_code(d, w, table, code):
    relations.to_list(d, w)
    d.key("ctrl+Home")
    for _ in range(len(ARTICLES)):
        if code in [c.strip() for c in d.selected_row(table)]:
            return
        d.key("Down")
    raise Stop(f"{code} cannot be selected: {d.rows(table)}")


def favourite(d, w, table, customer, code):
    select_code(d, w, table, code)
    d.press("Favoriet")
    # The administration's database, where the favourites' table is named after its file.
    con = orders.database(d, "ART001")
    try:
        names = [r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'FAV%'")]
        if not names:
            raise Stop("no table of favourites in the administration's database")
        stored = lambda: con.execute(f"SELECT STATUS FROM {names[0]} WHERE RELATIE = ? AND TRIM(ARTIKEL) = ?",
                                     (int(customer), code)).fetchall()
        d.check(settles(lambda: stored() == [(1,)], 5), f"the favourite is not stored: {stored()}")
    finally:
        con.close()
    d.shot("favourite")


def change_price(d, w, table, code, price):
    select_code(d, w, table, code)
    d.press("Wijzigen")
    d.wait_window(PRICE_FORM)
    d.wait_focus("the price to have the focus", lambda f: (f.name or "").startswith("Prijs"))
    d.key("ctrl+a")
    d.type(price)
    d.press_default(PRICE_FORM, "OK", lambda: d.window(PRICE_FORM) is None, limit=10)
    if not settles(lambda: d.window(PRICE_FORM) is None, 10):
        raise Stop(f"the price is not stored: {d.messages()}")
    d.check(settles(lambda: any(price in t for t in labels(d, w)), 5), f"the panel does not show {price}: {labels(d, w)}")


def close(d, w):
    t = w.name
    d.key("Escape")
    d.wait_gone(t)


def quick_order(d, customer):
    """"Snel" on "Orders": the customer question, the picking list, plus on two articles, "Order",
    "Ja": the order list shows one order more, of the customer."""
    w, table = orders.open_list(d, "Orders")
    before = len(d.rows(table))
    relations.to_list(d, w)
    d.press("Snel")
    choose_customer(d)
    p = d.wait_window(title())
    articles = wait_for("the articles", lambda: d.find("table", root=p))
    wait_for("the seeded articles", lambda: len(d.rows(articles)) >= len(ARTICLES), 10)
    for row in (0, 1):
        cells = d.find_all("table cell", root=articles)
        width = len(d.rows(articles)[0])
        d.click(cells[row * width])
    d.check(settles(lambda: d.enabled(d.find("push button", "Order", root=p)), 5), '"Order" stays disabled after two picks')
    d.shot("picking-list")
    d.press("Order")
    wait_for("the question", lambda: d.window("Bevestiging"), 5)
    d.press("Ja")
    # A stock question for an article without free stock: no back order.
    if settles(lambda: d.window("Onvoldoende voorraad"), 2):
        d.press("Nee")
    d.wait_gone(title(), limit=20)
    d.check(settles(lambda: len(d.rows(table)) == before + 1, 10),
            f'"Orders" does not show the new order: {d.rows(table)}')
    d.check(any(relations.NAME in c for r in d.rows(table) for c in r), f'the new order is not {relations.NAME}\'s')
    d.shot("order-from-price-list")
    # The list stands on the new order, its row selected: Escape closes it.
    d.key("Escape")
    d.wait_gone(orders.ORDERS)


if __name__ == "__main__":
    e2e.run("price_list", walk)
