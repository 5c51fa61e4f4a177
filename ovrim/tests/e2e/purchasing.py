"""A purchase order typed by keyboard alone: a supplier and an article he supplies in packs of six
seeded first; "Inkoop" > "Orders", Ins on the list, the supplier's number typed (his currency
and terms follow), then Ins on the lines, the article's code, Tab to the ordered quantity,
twelve and Enter: the line is priced at the supplier's price and the total under the lines
follows. OK stores the order, which the list shows on "Orders"; after a restart it opens again
with its line. "Afdrukken" opens "Inkooporder afdrukken"; with the preview ticked OK shows the
order, which saved as a PDF from the preview has gone out: the order is placed and stands on
"Te ontvangen": "Ontvangen" marks the whole order received, "Boeken" opens
"Binnenboeken order", and OK books it: the order is processed and the goods are in stock. The
processed order, found on "Historie", is copied by "Kopiëren" to a new order to place with its
line and nothing received; the list's "Afdrukken" opens "Lopende inkooporders", whose OK shows
the open orders in the preview, the copy among them. "Snel" on "Orders" asks for the supplier,
opens his price list as a picking list, the plus column picks a pack of the article and "Order"
makes a new order to place with that line, which "Orders" then shows. Last, with a minimum stock
set for the article, "Inkoop" > "Besteladvies" goes by keyboard to a sheet, which the desktop's
opener gets with the article's advice rounded up to the supplier's packing. What is stored is read
back from the administration's database."""

import sqlite3
import subprocess

import e2e
import flows
import orders
import relations
from article_print import pdf_text
from e2e import Stop, settles, wait_for
from printing import page_shows_report, read_sheet, save_pdf

SUPPLIER = "7001"
ARTICLE = "E2E-ZAAD"
LIST = "Inkooporders"
PRINT = "Inkooporder afdrukken"
PREVIEW = "Afdrukvoorbeeld"
OPEN_ORDERS = "Lopende inkooporders"
PICK_SUPPLIER = "Selecteer een leverancier"
ADVICE = "Besteladvies"


def walk(d):
    flows.signed_on(d)
    seed(d, "vat:1:21", "group:90:1", f"supplier:{SUPPLIER}:Zaadhandel Westland:11",
         f"article:{ARTICLE}:90:4.00:1:{SUPPLIER}", f"purchase:{ARTICLE}:{SUPPLIER}:3.20:6")

    w, table = open_list(d)
    relations.to_list(d, w)
    d.key("Insert")
    form = wait_for("the form of a new purchase order", lambda: orders.window_starting(d, "Aanmaken nieuwe inkooporder"))
    title = form.name
    number = title.split()[-1].split("-")[0]
    d.tab_to("Leverancier:", role=None)
    d.key("ctrl+a")
    d.type(SUPPLIER)
    d.tab_to("Referentie:", role=None)
    d.type("e2e inkoop")
    d.check(settles(lambda: any("Zaadhandel Westland" in t for t in labels(d, form)), 3),
            f"the supplier's name is not shown: {labels(d, form)}")
    d.check(settles(lambda: any((t or "").strip() == "EUR" for t in texts(d, form)), 3),
            f"the supplier's currency is not taken: {texts(d, form)}")

    add_line(d, form)
    d.check(settles(lambda: "38,40" in labels(d, form), 5), f'"Totaal ex. BTW:" is not 38,40: {labels(d, form)}')
    d.shot("purchase-order")
    d.press("OK")
    d.wait_gone(title)
    shown = f"{number}-00"
    d.check(settles(lambda: shown in cells(d, table), 5), f'"Orders" does not show {shown}: {d.rows(table)}')
    d.shot("purchase-listed")
    relations.leave(d, w, LIST)
    d.check(purchases(d) == [(int(number), 2, int(SUPPLIER), "e2e inkoop")], f"the stored order is {purchases(d)}")
    d.check(purchase_lines(d) == [(1, ARTICLE, 12.0, 38.4)], f"the stored line is {purchase_lines(d)}")

    flows.restart(d)
    w, table = open_list(d)
    d.check(settles(lambda: shown in cells(d, table), 5), f'after a restart "Orders" does not show {shown}')
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the order's form", lambda: orders.window_starting(d, "Wijzigen inkooporder"))
    title = form.name
    grid = wait_for("the order's lines", lambda: d.find("table", root=form))
    d.check(settles(lambda: any(ARTICLE in c for r in d.rows(grid) for c in r), 5),
            f"the order's line is not shown again: {d.rows(grid)}")
    d.shot("purchase-order-again")
    d.key("Escape")
    d.wait_gone(title)
    relations.leave(d, w, LIST)

    place(d, number)
    d.check(purchases(d) == [(int(number), 4, int(SUPPLIER), "e2e inkoop")], f"the printed order is {purchases(d)}")
    receive(d, number)
    d.check(purchases(d) == [(int(number), 9, int(SUPPLIER), "e2e inkoop")], f"the received order is {purchases(d)}")
    d.check(booked(d) == [(ARTICLE, 12.0, True)], f"the received line is {booked(d)}")
    d.check(stock(d) == [(ARTICLE, 12.0)], f"the stock is {stock(d)}")

    copy(d, number)
    d.check(len(purchases(d)) == 2 and purchases(d)[1][1:] == (2, int(SUPPLIER), "e2e inkoop"),
            f"the copy is {purchases(d)}")
    d.check(booked(d)[1:] == [(ARTICLE, 0.0, False)], f"the copy's line is {booked(d)}")
    open_orders(d, purchases(d)[1][0])
    quick_add(d)
    order_advice(d)


def quick_add(d):
    """"Snel" on "Orders": the supplier question, Enter on the only supplier; his price list as a
    picking list, plus on the article (a pack of six), "Order", "Ja": a new order to place with
    that line, shown on "Orders"."""
    w, table = open_list(d)
    before = len(d.rows(table))
    made = len(purchases(d))
    relations.to_list(d, w)
    d.press("Snel")
    pick = d.wait_window(PICK_SUPPLIER)
    wait_for("the suppliers", lambda: d.rows(d.find("table", root=pick)), 10)
    relations.to_list(d, pick)
    d.key("ctrl+Home")
    d.key("Return")
    d.wait_gone(PICK_SUPPLIER)
    p = wait_for("the supplier's price list", lambda: orders.window_starting(d, "Prijslijst"), 15)
    d.check(p.name == "Prijslijst | Zaadhandel Westland", f"the price list is titled {p.name!r}")
    title = p.name
    articles = wait_for("the articles", lambda: d.find("table", root=p))
    wait_for("the seeded article", lambda: any(ARTICLE in c for r in d.rows(articles) for c in r), 10)
    row = next(i for i, r in enumerate(d.rows(articles)) if any(ARTICLE in c for c in r))
    width = len(d.rows(articles)[0])
    d.click(d.find_all("table cell", root=articles)[row * width])  # the plus column
    d.check(settles(lambda: d.enabled(d.find("push button", "Order", root=p)), 5), '"Order" stays disabled after a pick')
    d.shot("supplier-price-list-picking")
    d.press("Order")
    question = wait_for("the question", lambda: d.messages() or None, 10)
    d.check(any("Weet u zeker dat u deze selectie aan de inkooporder wilt toevoegen?" in text for _, text in question),
            f"the question is {question}")
    d.press("Ja")
    d.wait_gone(title, limit=20)
    d.check(settles(lambda: len(purchases(d)) == made + 1, 5), f"no order is made: {purchases(d)}")
    number, status, supplier, _ = purchases(d)[-1]
    d.check((status, supplier) == (2, int(SUPPLIER)), f"the quick order is {purchases(d)[-1]}")
    d.check(order_lines(d, number) == [(ARTICLE, 6.0)], f"the quick order's lines are {order_lines(d, number)}")
    shown = f"{number}-00"
    d.check(settles(lambda: shown in cells(d, table) and len(d.rows(table)) == before + 1, 10),
            f'"Orders" does not show the quick order {shown}: {d.rows(table)}')
    d.shot("quick-order-listed")
    relations.leave(d, w, LIST)


def order_advice(d):
    """The article kept at 20 at least, with 12 in stock and nothing placed: "Besteladvies" by
    keyboard, the output changed to "Excel" and Enter; the sheet holds the article with the advice
    8, ordered as 12 (two packs of six)."""
    set_minimum(d, ARTICLE, 20)
    d.open_menu("Inkoop", ADVICE)
    o = d.wait_window(ADVICE)
    d.shot("order-advice-options")
    d.reach("Printer", "combo box", o)  # a drop list is named by its choice
    d.key("Down")
    wait_for("the choice Excel", lambda: d.find("combo box", "Excel", root=o), 5)
    before = set(d.opened.glob("*.xlsx"))
    d.press_default(ADVICE, "OK", lambda: d.window(ADVICE) is None, limit=10)
    book = wait_for("the advice's sheet to be opened", lambda: sorted(set(d.opened.glob("*.xlsx")) - before), 60)[0]
    sheet = read_sheet(book)
    titles = [sheet.get(f"{c}1") for c in "ABCDEFGHIJ"]
    d.check(titles == ["Artikel", "Omschrijving", "Econ.voorraad", "Min.voorraad", "Max.voorraad", "Advies",
                       "Te bestellen", "Leverancier", "Bestelcode", "Levertijd"], f"the sheet's titles are {titles}")
    row = {c: sheet.get(f"{c}2") for c in "ACDFGH"}
    d.check(row["A"] == ARTICLE and row["H"] == "Zaadhandel Westland", f"the advised row is {row}")
    figures = [number(row[c]) for c in "CDFG"]
    d.check(figures == [12.0, 20.0, 8.0, 12.0], f"economic stock, minimum, advice and order are {figures}")
    d.check(sheet.get("A3") is None, f"more than the article is advised: {sheet}")


def number(text):
    """A sheet's figure, a number cell or Dutch text."""
    text = (text or "").strip()
    if "," in text:
        text = text.replace(".", "").replace(",", ".")
    try:
        return float(text)
    except ValueError:
        return None


def set_minimum(d, article, minimum):
    """The article's minimum stock, written as the seed tool writes what no step of this walk sets."""
    ro = orders.database(d, "ART001")
    path = ro.execute("PRAGMA database_list").fetchone()[2]
    ro.close()
    con = sqlite3.connect(path, timeout=10)
    try:
        con.execute("UPDATE ART001 SET MINIMUMVOORRAAD = ? WHERE CODE = ?", (minimum, article))
        con.commit()
    finally:
        con.close()


def order_lines(d, number):
    """(article, ordered) of each line of the purchase order numbered `number`."""
    con = orders.database(d, "IKO001")
    try:
        ids = [r[0] for r in con.execute("SELECT ID FROM IKO001 WHERE NUMMER = ?", (number,))]
    finally:
        con.close()
    con = orders.database(d, "REG001")
    try:
        return [(r[0].strip(), r[1] / 100) for r in
                con.execute("SELECT ARTIKEL, BESTELD FROM REG001 WHERE INKOOPID = ? ORDER BY INKOOPREGEL",
                            (ids[0] if ids else -1,))]
    finally:
        con.close()


def copy(d, number):
    """"Historie": the processed order selected, "Kopiëren", OK, the message of the new number."""
    w, table = open_list(d)
    d.click(wait_for('the tab "Historie"', lambda: d.find("page tab", "Historie", root=w)))
    shown = f"{number}-00"
    d.check(settles(lambda: shown in cells(d, table), 5), f'"Historie" does not show {shown}: {d.rows(table)}')
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.press("Kopiëren")
    window = wait_for("the copy window", lambda: orders.window_starting(d, "Kopiëren order")).name
    d.shot("copy-window")
    d.press("OK")
    told = wait_for("the message of the copy", lambda: d.messages() or None, 10)
    d.check(any("De order/aanvraag is gekopieerd naar nummer" in text for _, text in told), f"the message is {told}")
    d.key("Return")
    d.wait_gone(window)
    relations.leave(d, w, LIST)


def open_orders(d, number):
    """"Orders": "Afdrukken" opens "Lopende inkooporders"; OK prints to the preview, whose PDF
    lists the copy still to place (the processed order is left out)."""
    w, table = open_list(d)
    shown = f"{number}-00"
    d.check(settles(lambda: shown in cells(d, table), 5), f'"Orders" does not show {shown}: {d.rows(table)}')
    d.press("Afdrukken")
    d.wait_window(OPEN_ORDERS)
    d.shot("open-orders-options")
    d.press_default(OPEN_ORDERS, "OK", lambda: d.window(OPEN_ORDERS) is None or orders.window_starting(d, PREVIEW),
                    limit=15)
    preview = wait_for("the open orders' preview", lambda: orders.window_starting(d, PREVIEW), 30)
    d.check(preview.name == f"{PREVIEW} {OPEN_ORDERS}", f"the preview is titled {preview.name!r}")
    page_shows_report(d, preview)
    d.shot("open-orders-preview")
    text = pdf_text(d, save_pdf(d, preview, "Lopende-inkooporders.pdf"))
    for expected in (shown, ARTICLE, "Zaadhandel Westland", "Totaal generaal"):
        d.check(expected in text, f"the open orders' PDF lacks {expected!r}")
    d.press("Sluiten")
    d.check(settles(lambda: orders.window_starting(d, PREVIEW) is None, 10), "the preview does not close")
    d.wait_gone(OPEN_ORDERS)
    relations.leave(d, w, LIST)


def place(d, number):
    """"Orders": the order opened, F5 ("Afdrukken"), the preview ticked in the print window, OK:
    the preview shows the order, saved as a PDF it has gone out, and the form closes placed."""
    w, table = open_list(d)
    shown = f"{number}-00"
    d.check(settles(lambda: shown in cells(d, table), 5), f'"Orders" does not show {shown}: {d.rows(table)}')
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the order's form", lambda: orders.window_starting(d, "Wijzigen inkooporder"))
    title = form.name
    d.key("F5")
    # An order dated before today is offered today's date first.
    wait_for("the print window", lambda: d.messages() or d.window(PRINT), 10)
    if d.messages():
        d.key("Return")
    window = d.wait_window(PRINT)
    box = d.reach("Voorbeeld tonen op scherm", "check box", window)
    if d.atspi.STATE_CHECKED not in d.states(box):
        d.key("space")
    wait_for("the preview to be ticked", lambda: d.atspi.STATE_CHECKED in d.states(box), 5)
    d.shot("purchase-print-window")
    d.press_default(PRINT, "OK", lambda: orders.window_starting(d, PREVIEW))
    preview = wait_for("the order's preview", lambda: orders.window_starting(d, PREVIEW), 60)
    page_shows_report(d, preview)
    text = pdf_text(d, save_pdf(d, preview, "Inkooporder.pdf"))
    for expected in (ARTICLE, "Zaadhandel Westland"):
        d.check(expected in text, f"the order's PDF lacks {expected!r}")
    d.press("Sluiten")
    d.check(settles(lambda: orders.window_starting(d, PREVIEW) is None, 10), "the preview does not close")
    d.check(settles(lambda: d.window(title) is None, 10), f"the order's form stays open: {d.messages()}")
    relations.leave(d, w, LIST)


def receive(d, number):
    """"Te ontvangen": the order opened, "Ontvangen" and Yes, "Boeken", OK in "Binnenboeken order"."""
    w, table = open_list(d)
    d.click(wait_for('the tab "Te ontvangen"', lambda: d.find("page tab", "Te ontvangen", root=w)))
    shown = f"{number}-00"
    d.check(settles(lambda: shown in cells(d, table), 5), f'"Te ontvangen" does not show {shown}: {d.rows(table)}')
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the order's form", lambda: orders.window_starting(d, "Wijzigen inkooporder"))
    title = form.name
    d.press("Ontvangen")
    question = wait_for("the question to receive the whole order", lambda: d.messages() or None, 10)
    d.check(any("Weet u zeker dat u de gehele order wilt binnenmelden?" in text for _, text in question),
            f"the question is {question}")
    d.key("Return")  # Yes
    d.check(settles(lambda: "0,00" in labels(d, form), 5), f'"Nog te ontvangen:" is not 0,00: {labels(d, form)}')
    d.shot("received")
    revalue_from_order(d, form)
    d.press("Boeken")
    receipt = wait_for("the receipt window", lambda: orders.window_starting(d, "Binnenboeken order")).name
    d.check(receipt == f"Binnenboeken order ({number}-000)", f"the receipt window is titled {receipt!r}")
    d.shot("receipt-window")
    d.press("OK")
    d.wait_gone(receipt)
    d.check(settles(lambda: d.window(title) is None, 5), f"the order's form stays open: {d.messages()}")
    relations.leave(d, w, LIST)


def revalue_from_order(d, form):
    """The received line's price differs from the article's warehouse price: "Muteren
    magazijnprijs" opens the revaluation on that article, locked, with its old and new price;
    Escape leaves it without a run."""
    grid = wait_for("the order's lines", lambda: d.find("table", root=form))
    d.click(wait_for("the received line", lambda: d.find("table cell", ARTICLE, root=grid)))
    button = wait_for('"Muteren magazijnprijs"', lambda: d.find("push button", "Muteren magazijnprijs", root=form))
    d.check(settles(lambda: d.enabled(button), 5), '"Muteren magazijnprijs" is off for a line priced apart from the warehouse')
    d.press("Muteren magazijnprijs")
    options = wait_for("the revaluation of the article", lambda: d.window("Nieuwe magazijnprijzen activeren"), 10)
    shown = " ".join(f"{a.name or ''} {d.text(a) or ''}" for a in d.find_all(root=options))
    d.check(ARTICLE in shown, f"the revaluation does not name the article: {shown!r}")
    d.shot("revaluation-from-order")
    d.key("Escape")
    d.wait_gone("Nieuwe magazijnprijzen activeren")


def booked(d):
    """(article, received, booked into stock) of each purchase line."""
    con = orders.database(d, "REG001")
    try:
        return [(r[0].strip(), r[1] / 100, r[2] != 0) for r in
                con.execute("SELECT ARTIKEL, GELEVERD, MAGAZIJNDATUM FROM REG001 WHERE INKOOPID <> 0 "
                            "ORDER BY INKOOPID, INKOOPREGEL")]
    finally:
        con.close()


def stock(d):
    """(article, technical stock) of each stock row."""
    con = orders.database(d, "VRD001")
    try:
        return [(r[0].strip(), r[1] / 100) for r in con.execute("SELECT ARTIKEL, AANTAL FROM VRD001 ORDER BY ARTIKEL")]
    finally:
        con.close()


def seed(d, *items):
    done = subprocess.run([str(e2e.BUILD / "ovrim" / "ovrim_seed_articles"), str(d.work), "1", *items],
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the seed tool cannot write {items}: {done.stderr.strip()}")


def open_list(d):
    d.open_menu("Inkoop", "Orders")
    w = d.wait_window(LIST)
    return w, wait_for("the purchase order list", lambda: d.find("table", root=w))


def add_line(d, form):
    """Ins on the lines opens the line form on the article; its code, Tab (the article's rule
    puts the focus on the ordered quantity), twelve, Enter."""
    d.tab_to(None, role="table")
    d.key("Insert")
    line = wait_for("the line form", lambda: orders.window_starting(d, "Aanmaken nieuwe orderregel")).name
    d.wait_focus("the article to have the focus", lambda f: f.name == "Artikelcode:")
    d.type(ARTICLE)
    d.key("Tab")
    d.wait_focus("the ordered quantity to have the focus", lambda f: (f.name or "").startswith("Besteld"))
    d.key("ctrl+a")
    d.type("12")
    d.key("Return")
    if not settles(lambda: d.window(line) is None, 10):
        raise Stop(f"the line is not stored: {d.messages()}")


def labels(d, window):
    return [(a.name or "").strip() for a in d.find_all("label", root=window) if d.showing(a)]


def texts(d, window):
    return [d.text(a) for a in d.find_all("text", root=window) if d.showing(a)]


def cells(d, table):
    return [c.strip() for r in d.rows(table) for c in r]


def purchases(d):
    """(number, status, supplier, reference) of each purchase order, in the order they were made."""
    con = orders.database(d, "IKO001")
    try:
        return [(r[0], r[1], r[2], r[3].strip()) for r in
                con.execute("SELECT NUMMER, STATUS, RELATIE, REFERENTIE FROM IKO001 ORDER BY ID")]
    finally:
        con.close()


def purchase_lines(d):
    """(line, article, ordered, amount) of each purchase line."""
    con = orders.database(d, "REG001")
    try:
        # Decimals are kept in hundredths.
        return [(int(r[0]) // 100, r[1].strip(), r[2] / 100, r[3] / 100) for r in
                con.execute("SELECT INKOOPREGEL, ARTIKEL, BESTELD, BEDRAG FROM REG001 WHERE INKOOPID <> 0 "
                            "ORDER BY INKOOPID, INKOOPREGEL")]
    finally:
        con.close()


if __name__ == "__main__":
    e2e.run("purchasing", walk)
