"""From a sales order to purchase orders, by keyboard: an order of ten sacks of an article that a
creditor supplies in packs of six. On the order form, the lines' menu "Inkoop" on the line
opens the single line's window, which proposes twelve; OK stores a purchase order of twelve
for the supplier. "Inkooporder" on the order form opens the whole order's window for the
preferred supplier; OK copies the line, and a second purchase order for the supplier holds it.
What is stored is read back from the administration's database."""

import re
import subprocess

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for

SUPPLIER = "7001"
ARTICLE = "E2E-KALK"  # the article the order lines' seed tool writes its lines of


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    seed(d, "ovrim_seed_articles", "vat:1:21", "group:90:1", f"supplier:{SUPPLIER}:Kunstmest Import:11",
         f"article:{ARTICLE}:90:4.00:1:{SUPPLIER}", f"purchase:{ARTICLE}:{SUPPLIER}:3.20:6")
    number = orders.new_document(d, "Orders", "order", customer)
    seed(d, "ovrim_seed_order_lines", number, "1:10:12")

    w, table = orders.open_list(d, "Orders")
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the order's form", lambda: orders.window_starting(d, "Wijzigen order"))
    title = form.name
    wait_for("the order's lines", lambda: d.find("table", root=form))

    first = line_to_purchase(d, form)
    d.check(settles(lambda: purchases(d) == [(first, 2, int(SUPPLIER))], 5),
            f"the line's purchase order is not stored for the supplier: {purchases(d)}")
    d.check(purchase_lines(d) == [(1, ARTICLE, 12.0, 38.4)], f"the line's purchase line is {purchase_lines(d)}")

    second = order_to_purchase(d, title)
    d.check(second == first + 1, f"the order's purchase order is numbered {second}, not {first + 1}")
    d.check(settles(lambda: len(purchases(d)) == 2, 5), f"the order's purchase order is not stored: {purchases(d)}")
    d.check(purchases(d)[1] == (second, 2, int(SUPPLIER)), f"the order's purchase order is {purchases(d)[1]}")
    d.check(purchase_lines(d)[1:] == [(1, ARTICLE, 12.0, 38.4)], f"the order's purchase lines are {purchase_lines(d)}")

    d.key("Escape")
    d.wait_gone(title)
    relations.leave(d, w, orders.ORDERS)


def seed(d, tool, *items):
    done = subprocess.run([str(e2e.BUILD / "ovrim" / tool), str(d.work), "1", *items], capture_output=True,
                          text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"{tool} cannot write {items}: {done.stderr.strip()}")


def line_to_purchase(d, form):
    """The line selected, its menu, "Inkoop": the question for twelve answered Yes, OK, and the
    message that the purchase order was made."""
    d.reach(None, "table cell", form)
    grid = d.find("table", root=form)
    for key in ("Home", "space", "Down", "Up"):
        if d.selected_row(grid):
            break
        d.key(key)
        settles(lambda: d.selected_row(grid), 1.0)
    d.check(bool(d.selected_row(grid)), f"the line is not selected: {d.rows(grid)}")
    # The right mouse button on the line: the menu key opens the menu a second time after the
    # first is done (a fault of the front end, left to its own change).
    cell = next(c for c in d.find_all("table cell", root=grid) if (c.name or "").strip() == ARTICLE)
    d.click(cell, button=3)
    wait_for("the lines' menu", lambda: d.find("menu item", "Inkoop", skip=()), 5)
    d.shot("lines-menu")
    # "Inkoop" is the menu's last item: Up from the top reaches it.
    d.key("Up")
    d.key("Return")
    question = wait_for("the question for the packing", lambda: d.messages() or None, 10)
    d.check(any("Wilt u het bestelaantal wijzigen in 12" in text for _, text in question),
            f"the window does not propose twelve: {question}")
    d.key("Return")  # Yes is the question's default
    window = d.wait_window("Nieuwe inkooporder aanmaken")
    d.check(settles(lambda: "Letop! Dit artikel wordt verkocht per 6 eenheden" in labels(d, window), 3),
            f"the packing is not told: {labels(d, window)}")
    d.shot("line-to-purchase")
    d.press("OK")
    # Made, and with the placing window in the program the question whether to place it now:
    # its default, Enter, is No.
    told = wait_for("the message that the purchase order was made", lambda: d.messages() or None, 10)
    d.check(any(title in ("Geslaagd", "Inkooporder plaatsen") for title, _ in told), f"the message is {told}")
    number = made(told)
    d.key("Return")
    d.wait_gone("Nieuwe inkooporder aanmaken")
    return number


def order_to_purchase(d, title):
    """"Inkooporder" on the order form: the supplier typed, OK, and the message that the purchase
    order was made, with the question whether to place it now (Enter: No)."""
    d.press("Inkooporder")
    window = d.wait_window("Verkooporder kopiëren naar inkooporder")
    d.tab_to("Leverancier:", role=None)
    d.key("ctrl+a")
    d.type(SUPPLIER)
    d.tab_to("Datum:", role=None)
    d.check(settles(lambda: "Kunstmest Import" in labels(d, window), 3),
            f"the supplier's name is not shown: {labels(d, window)}")
    d.shot("order-to-purchase")
    d.press("OK")
    told = wait_for("the message of the purchase order", lambda: d.messages() or None, 20)
    number = made(told)
    d.key("Return")
    d.wait_gone("Verkooporder kopiëren naar inkooporder")
    return number


def made(told):
    """The number in "De inkooporder is aangemaakt onder nummer N-00."."""
    for _, text in told:
        found = re.search(r"De inkooporder is aangemaakt onder nummer (\d+)-00\.", text)
        if found:
            return int(found.group(1))
    raise Stop(f"no message that the purchase order was made: {told}")


def labels(d, window):
    return [(a.name or "").strip() for a in d.find_all("label", root=window) if d.showing(a)]


def purchases(d):
    """(number, status, supplier) of each purchase order, in the order they were made."""
    con = orders.database(d, "IKO001")
    try:
        return [tuple(r) for r in con.execute("SELECT NUMMER, STATUS, RELATIE FROM IKO001 ORDER BY ID")]
    finally:
        con.close()


def purchase_lines(d):
    """(line, article, ordered, amount) of each purchase line, by purchase order and line."""
    con = orders.database(d, "REG001")
    try:
        # Decimals are kept in hundredths.
        return [(int(r[0]) // 100, r[1].strip(), r[2] / 100, r[3] / 100) for r in
                con.execute("SELECT INKOOPREGEL, ARTIKEL, BESTELD, BEDRAG FROM REG001 WHERE INKOOPID <> 0 "
                            "ORDER BY INKOOPID, INKOOPREGEL")]
    finally:
        con.close()


if __name__ == "__main__":
    e2e.run("sales_to_purchase", walk)
