"""The import of stock mutations by keyboard: "Voorraad" > "Technische voorraad", "Importeren"
opens the wizard for the browse's warehouse; a file path typed into "Bestand:" is read and its
headings "Artikel" and "Mutatie" are linked by themselves; "Volgende" shows the trial list of
its lines; "Start", confirmed, books them and shows what was booked in the print preview; the
browse then shows the new stock. After a restart a second file adds to it."""

import subprocess

import e2e
import flows
import orders
from e2e import Stop, settles, wait_for

STOCK = "Technische voorraad"
WIZARD = "Voorraadmutatielijst importeren en verwerken"
PREVIEW = "Afdrukvoorbeeld"
ARTICLE = "E2E-VRD"
STOCK_ACCOUNT = 3000
UNIT = "st"  # what the seed gives an article


def walk(d):
    flows.signed_on(d)
    seed_article(d)

    w, table = open_stock(d)
    d.shot("stock-before-import")
    import_file(d, w, "eerste.csv", "Artikel;Omschrijving;Mutatie\r\n" + ARTICLE + ";bouten;12,5\r\n")
    d.check(settles(lambda: stock_of(d, table) == "12,5", 10),
            f'after the import the browse shows {stock_of(d, table)!r} for {ARTICLE}, not 12,5')
    d.shot("stock-after-import")
    leave(d, w)

    flows.restart(d)
    w, table = open_stock(d)
    d.check(settles(lambda: stock_of(d, table) == "12,5", 10),
            f'after a restart the browse shows {stock_of(d, table)!r} for {ARTICLE}, not 12,5')
    import_file(d, w, "tweede.csv", "Mutatie;Artikel\r\n-2,5;" + ARTICLE + "\r\n")
    d.check(settles(lambda: stock_of(d, table) == "10", 10),
            f'after the second import the browse shows {stock_of(d, table)!r} for {ARTICLE}, not 10')
    leave(d, w)


def seed_article(d):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    items = ["vat:90:21", f"group:91:90:{STOCK_ACCOUNT}", f"article:{ARTICLE}:91:4.00:1"]
    done = subprocess.run([str(seed), str(d.work), "1", *items], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the article cannot be written: {done.stderr.strip()}")


def open_stock(d):
    d.open_menu("Voorraad", STOCK)
    w = d.wait_window(STOCK, limit=30)
    table = wait_for("the stock list", lambda: d.find("table", root=w), 10)
    wait_for(f"{ARTICLE} in the stock list", lambda: row_of(d, table) is not None, 10)
    return w, table


def row_of(d, table):
    for row in flows.cells(d, table):
        if ARTICLE in row:
            return row
    return None


def stock_of(d, table):
    """The cell of the stock: the one before the unit, which stands in a column without a header."""
    row = row_of(d, table)
    if row is None or UNIT not in row:
        return None
    return row[row.index(UNIT) - 1]


def leave(d, w):
    d.key("Escape")
    if not settles(lambda: d.window(STOCK) is None, 5):
        d.press("Sluiten")
    d.wait_gone(STOCK)


def step(d, w):
    tabs = d.find("page tab list", root=w)
    return tabs.name if tabs else ""


def showing_tables(d, w):
    return d.find_all("table", root=w, where=d.showing)


def next_step(d, w, expected):
    d.press("Volgende   >>")
    if not settles(lambda: step(d, w) == expected, 10):
        raise Stop(f'"Volgende" does not go on to "{expected}" but stays on "{step(d, w)}"; '
                   f"messages: {d.messages()}")


def import_file(d, stock_window, name, contents):
    path = d.work / name
    path.write_bytes(contents.encode())
    d.press("Importeren")
    w = d.wait_window(WIZARD, limit=30)
    d.shot("import-file-page")
    d.reach("Bestand:", "text", w)
    d.key("ctrl+a", "BackSpace")
    d.type(str(path))
    d.key("Tab")
    journal = d.field("Dagboek:", root=w)
    account = d.field("Tegenrekening:", root=w)
    for what, field in (("journal", journal), ("counter-account", account)):
        if field is None or not (d.text(field) or "").strip():
            raise Stop(f"the wizard proposes no {what}: the administration has no setting for it")
    d.reach("Omschrijving:", "text", w)
    d.key("ctrl+a", "BackSpace")
    d.type("Telling " + name)
    d.key("Tab")

    next_step(d, w, "Koppel velden")
    d.shot("import-links")
    links = [cells for t in showing_tables(d, w) for cells in flows.cells(d, t) if len(cells) == 3]
    linked = {r[1]: r[2] for r in links}
    d.check(linked.get("Artikel", "").startswith("Artikel (") and linked.get("Mutatie", "").startswith("Mutatie ("),
            f"the headings do not link their fields by themselves: {links}")

    next_step(d, w, "Verwerk mutaties")
    trial = wait_for("the trial list", lambda: [r for t in showing_tables(d, w) for r in flows.cells(d, t)
                                                if r and r[0] == ARTICLE], 10)
    d.shot("import-trial-list")
    d.check(len(trial) == 1, f"the trial list shows {trial}, not one line of {ARTICLE}")

    d.press("Start")
    wait_for('the question "Bevestiging"', lambda: [m for m in d.messages() if m[0] == "Bevestiging"], 10)
    d.press("Ja")
    preview = wait_for("the preview of what was booked", lambda: orders.window_starting(d, PREVIEW), 60)
    d.shot("import-booked")
    d.key("Escape")
    d.check(settles(lambda: orders.window_starting(d, PREVIEW) is None, 10), "Escape does not close the preview")
    del preview
    if not settles(lambda: d.window(WIZARD) is None, 15):
        raise Stop(f"the wizard stays open after the posting; messages: {d.messages()}")
    wait_for("the stock list back", lambda: d.window(STOCK), 10)


if __name__ == "__main__":
    e2e.run("stock_import", walk)
