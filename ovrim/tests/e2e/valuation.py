"""The revaluation at new warehouse prices by keyboard: an article made at a warehouse price of
4,00 with 10 in stock since three days ago; in its form a new warehouse price of 5,00 waits,
with the message that the revaluation activates it. "Muteren magazijnprijzen" as a concept
shows the difference and changes nothing; run definitively it books it. Yesterday's historical
stock list, saved as PDF, values the 10 at the old price, the current list at the new one,
"Journaalposten" of the memo journal shows the entry, and "Economische voorraad" lists the 10."""

import datetime
import subprocess

import articles
import e2e
import flows
import printing
from e2e import Stop, settles, wait_for

CODE, DESCRIPTION = "MGZ-PRIJS", "Magazijnprijs test"
BROWSE = "Technische voorraad"
MUTATION = "Muteren voorraad"
REVALUE_MENU = "Muteren magazijnprijzen"
REVALUE = "Nieuwe magazijnprijzen activeren"
ECONOMIC = "Economische voorraad"
HISTORICAL = "Afdrukken historische voorraadlijst"
CURRENT = "Afdrukken voorraadlijst"
PREVIEW = "Afdrukvoorbeeld"


def walk(d):
    flows.signed_on(d)
    today = datetime.date.today()
    make_article(d)
    add_stock(d, today - datetime.timedelta(days=3))
    pending_price(d)

    revalue(d, concept=True)
    d.check(warehouse_price(d) == "4,00", "the concept run changed the warehouse price")
    revalue(d, concept=False)
    d.check(warehouse_price(d) == "5,00", "the definitive run left the warehouse price as it was")

    old = stock_list(d, "Historische voorraadlijst", HISTORICAL, today - datetime.timedelta(days=1), "oud.pdf")
    d.check(old.split()[-3:] == ["10", "4,00", "40,00"], f"yesterday's list does not value the 10 at 4,00:\n{old}")
    new = stock_list(d, "Actuele voorraadlijst", CURRENT, None, "nieuw.pdf")
    d.check(new.split()[-3:] == ["10", "5,00", "50,00"], f"the current list does not value the 10 at 5,00:\n{new}")

    memo_entry(d, today)
    economic_stock(d)


def line_of(text):
    return "\n".join(l for l in text.splitlines() if CODE in l)


def open_articles(d):
    d.open_menu("Stamgegevens", articles.LIST)
    w = d.wait_window(articles.LIST)
    wait_for("the article list", lambda: d.find("table", root=w))
    return w


def to_stock_tab(d, f):
    """Ctrl+PgDn through the form's tabs up to the one with the warehouse prices."""
    def shown():
        x = d.field("Nieuwe magazijnprijs:", root=f)
        return x is not None and d.atspi.STATE_SHOWING in d.states(x)
    for _ in range(20):
        if shown():
            return
        d.key("ctrl+Next")
        settles(shown, 0.4)
    raise Stop("Ctrl+PgDn does not reach the tab with the warehouse prices")


def make_article(d):
    w = open_articles(d)

    def price(f):
        to_stock_tab(d, f)
        d.reach("Magazijnprijs:", "text", f, limit=30)
        d.key("ctrl+a")
        d.type("4,00")
    articles.add(d, w, CODE, DESCRIPTION, "101", more=price)
    wait_for(f"the list to show {CODE}", lambda: any(CODE in r for r in d.rows(d.find("table", root=w))), 10)
    d.key("Escape")
    d.wait_gone(articles.LIST)


def edit_article(d):
    w = open_articles(d)
    table = d.find("table", root=w)
    articles.to_list(d, w)
    for _ in range(40):
        if CODE in [c.strip() for c in d.selected_row(table)]:
            break
        d.key("Down")
        settles(lambda: CODE in [c.strip() for c in d.selected_row(table)], 1)
    d.key("Return")
    f = d.wait_window(articles.CHANGE, limit=20)
    to_stock_tab(d, f)
    return w, f


def pending_price(d):
    """The new price typed in "Nieuwe magazijnprijs:"; storing the form says it waits."""
    w, f = edit_article(d)
    d.reach("Nieuwe magazijnprijs:", "text", f, limit=30)
    d.key("ctrl+a")
    d.type("5,00")
    d.key("Tab")
    d.shot("article-pending-price")
    d.press_default(articles.CHANGE, "OK", lambda: d.window("Nieuwe magazijnprijs") is not None, limit=10)
    told = wait_for("the message about the new price", lambda: d.window("Nieuwe magazijnprijs"), 10)
    d.check(any("Muteren magazijnprijzen" in t for _, t in d.messages()),
            f"the message does not name the revaluation: {d.messages()}")
    d.shot("article-pending-message")
    del told
    d.key("Return")
    d.wait_gone(articles.CHANGE, limit=10)
    d.key("Escape")
    d.wait_gone(articles.LIST)


def warehouse_price(d):
    """The article form's "Magazijnprijs:" as it stands, the form closed again unchanged."""
    w, f = edit_article(d)
    price = d.text(d.field("Magazijnprijs:", root=f)).strip()
    d.key("Escape")
    d.wait_gone(articles.CHANGE, limit=10)
    d.key("Escape")
    d.wait_gone(articles.LIST)
    return price


def add_stock(d, when):
    """"Opboeken" of 10 into the main warehouse on `when`, from the technical stock browse."""
    d.open_menu("Voorraad", BROWSE)
    b = d.wait_window(BROWSE, limit=20)
    table = wait_for("the stock list", lambda: d.find("table", root=b), 10)
    wait_for(f"{CODE} in the list", lambda: any(CODE in [c.strip() for c in r] for r in d.rows(table)), 15)
    articles.to_list(d, b)
    for _ in range(40):
        if CODE in [c.strip() for c in d.selected_row(table)]:
            break
        d.key("Down")
        settles(lambda: CODE in [c.strip() for c in d.selected_row(table)], 1)
    d.key("Return")
    d.wait_window(MUTATION, limit=20)
    d.key("alt+m")
    d.wait_focus("the kind of mutation", lambda x: x.getRoleName() == "combo box")
    d.key("Down")
    wait_for("the kind Opboeken", lambda: d.focused() is not None and d.focused().name == "Opboeken", 5)
    d.key("alt+n")
    d.wait_focus('"Naar magazijn:"', lambda x: x.name == "Naar magazijn:")
    d.key("ctrl+a")
    d.type("1")
    d.tab_to("Aantal:", ("spin button", "text"))
    d.key("ctrl+a")
    d.type("10")
    d.key("alt+d")
    d.wait_focus('"Datum:"', lambda x: x.name == "Datum:")
    d.key("ctrl+a")
    d.type(when.strftime("%d-%m-%y"))
    d.key("Tab")
    d.press_default(MUTATION, "OK", lambda: d.window(MUTATION) is None, limit=10)
    if not settles(lambda: d.window(MUTATION) is None, 10):
        raise Stop(f"the mutation is not stored: {d.messages()}")
    d.key("Escape")
    d.wait_gone(BROWSE)


def preview_text(d, name):
    """The preview that opened, saved as PDF and read; closed again."""
    preview = wait_for("the print preview", lambda: d.window_where(lambda a: (a.name or "").startswith(PREVIEW)), 60)
    title = preview.name
    pdf = printing.save_pdf(d, preview, name)
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    d.press("Sluiten")
    d.wait_gone(title)
    return text


def revalue(d, concept):
    d.open_menu("Voorraad", REVALUE_MENU)
    w = d.wait_window(REVALUE, limit=20)
    box = d.find("check box", "Toon een proef afdruk", root=w)
    if box is None:
        raise Stop("the revaluation window has no trial box")
    if (d.atspi.STATE_CHECKED in d.states(box)) != concept:
        d.tab_to("Toon een proef afdruk", "check box", limit=40)
        d.key("space")
        wait_for("the trial box to turn over", lambda: (d.atspi.STATE_CHECKED in d.states(box)) == concept, 5)
    d.shot("revalue-concept" if concept else "revalue-definitive")
    d.press_default(REVALUE, "OK", lambda: d.window_where(lambda a: (a.name or "").startswith(PREVIEW)), limit=20)
    text = preview_text(d, "concept.pdf" if concept else "definitief.pdf")
    d.check("10,00" in line_of(text), f"the report does not show {CODE} with its difference of 10,00:\n{text}")
    if concept:
        wait_for("the concept's message", lambda: d.window("Conceptverslag"), 10)
        d.key("Return")
        d.wait_gone("Conceptverslag")
        d.key("Escape")
    else:
        d.check("Geboekt in dagboek" in text, f"the definitive report does not say where it booked:\n{text}")
    d.wait_gone(REVALUE, limit=10)


def stock_list(d, command, title, when, name):
    d.open_menu("Voorraad", "Overzichten", command)
    w = d.wait_window(title, limit=20)
    box = d.find("check box", "Financiële waarde tonen", root=w)
    if box is not None and d.atspi.STATE_CHECKED not in d.states(box):
        d.tab_to("Financiële waarde tonen", "check box", limit=40)
        d.key("space")
    if when is not None:
        d.key("alt+p")
        d.wait_focus('"Peildatum:"', lambda x: x.name == "Peildatum:")
        d.key("ctrl+a")
        d.type(when.strftime("%d-%m-%y"))
    d.shot(name.replace(".pdf", ""))
    d.press_default(title, "OK", lambda: d.window_where(lambda a: (a.name or "").startswith(PREVIEW)), limit=20)
    return line_of(preview_text(d, name))


def memo_entry(d, today):
    w, table = flows.journal_entries(d, "Memoriaal")
    rows = wait_for("the entries", lambda: flows.cells(d, table) or None, 10)
    d.shot("memo-entries")
    d.check(any(today.strftime("%d-%m-%Y") in r and "Mutatie magazijnprijs" in r for r in rows),
            f'"Journaalposten" shows no entry of the revaluation: {rows}')
    d.key("Escape")


def economic_stock(d):
    """The economic stock list shows the article's 10, technical and economic alike."""
    d.open_menu("Voorraad", ECONOMIC)
    w = d.wait_window(ECONOMIC, limit=20)
    table = wait_for("the economic stock", lambda: d.find("table", root=w), 10)
    row = wait_for(f"{CODE} in the list",
                   lambda: next((r for r in d.rows(table) if CODE in [c.strip() for c in r]), None), 15)
    d.shot("economic-stock")
    d.check([c.strip() for c in row].count("10") >= 2, f"the economic stock does not show the 10 of {CODE}: {row}")
    d.key("Escape")
    d.wait_gone(ECONOMIC)


if __name__ == "__main__":
    e2e.run("valuation", walk)
