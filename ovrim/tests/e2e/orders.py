"""Sales orders by keyboard: "Verkoop" > "Orders", "Toevoegen", a customer's number typed, OK:
the order is in the list. On "Offertes" a new quote for the same customer, stored, opened again,
"Offerte omzetten in order" ticked and OK with the date question answered: the quote has become
an order. A new quote for a prospect: "Prospect" ticked, F7 on the customer opens the lookup
of prospects, not of customers. An activity kind is added and the administration's preferences
ask for a quote's follow-up with it. A third quote with two lines: "Afdrukken" opens its print
window with the printer, the layouts and the output, the e-mail address out of sight; the preview
ticked and OK: the preview, saved as a PDF with the quote's lines and total; the follow-up planned
and its activity stored; the window closes. After a restart both orders are on "Orders" and the
first opens again, with the two lines written into each meanwhile in its grid and their totals
under it: the amounts, then by "Toon gewicht" the weight, and by Ctrl+M the margin; its command
column is there and a note typed through "Notitie" is stored; its "Paklijst" prints the picking
list of its two lines to the preview, saved as a PDF with the sign-off fields. F5 on the list prints the running orders to the preview: both orders with
their lines, each order's total and the grand total. "Orders per artikel" then lists the open
lines of the lines' article in both orders. "Kopiëren" copies the first order: the copy is listed
on "Orders" under the number the closing message names."""

import sqlite3
import subprocess

import e2e
import flows
import relations
from article_print import pdf_text
from e2e import Stop, settles, wait_for
from printing import page_shows_report, save_pdf

ORDERS = "Verkooporders"
RUNNING_OPTIONS = "Lopende orders afdrukken"
RUNNING_PREVIEW = "Afdrukvoorbeeld Lopende orders"
PER_ARTICLE = "Verkooporders per artikel"
PICK_OPTIONS = "Magazijnpaklijst afdrukken"
PICK_PREVIEW = "Afdrukvoorbeeld Magazijnpaklijst"
CUSTOMER = relations.NAME
ADMIN_PREFERENCES = "Administratie voorkeuren"
FOLLOW_UP_SETTING = "Vraag om opvolgingsactie na afdruk offerte"
NEW_ACTIVITY = "Een nieuwe activiteit toevoegen"
ACTIVITY = "Offerte nabellen"


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    number = customer_number(d)

    first = new_document(d, "Orders", "order", number)
    quote = new_document(d, "Offertes", "offerte", number)
    convert_quote(d, quote)
    prospect_lookup(d)
    printed = new_document(d, "Offertes", "offerte", number)
    for order in (first, quote, printed):
        seed_lines(d, order)
    follow_quotes_up(d)
    print_quote(d)

    flows.restart(d)
    w, table = open_list(d, "Orders")
    shown = numbers(d, table)
    d.check(first in shown and quote in shown, f'after a restart "Orders" shows {shown}, not {first} and {quote}')
    d.shot("orders-after-restart")
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("an order's form", lambda: window_starting(d, "Wijzigen order"))
    title = form.name
    d.shot("order-reopened")
    check_lines(d, form)
    order_commands(d, title)
    pick_list(d, title)
    running_orders(d, w, (first, quote))
    relations.leave(d, w, ORDERS)
    lines_per_article(d, (first, quote))
    copy_order(d, shown)


# Two lines of 2.5 kg a unit at a warehouse price of 4.00, under 21 % VAT: 3 × 10.00 and
# 2 × 7.50. What the form is to show of them.
LINES = ["1:3:10", "2:2:7.50"]
AMOUNTS = ["30,00", "15,00"]
TOTALS = {"Subtotaal": "45,00", "BTW": "9,45", "Totaal incl. BTW": "54,45"}
WEIGHT = "12,500 kg"
MARGIN = {"Kostprijs": "20,00", "Marge": "25,00", "Marge in %": "55,6%"}


def seed_lines(d, order):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_order_lines"
    done = subprocess.run([str(seed), str(d.work), "1", order, *LINES], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the order's lines cannot be written: {done.stderr.strip()}")


def labels(d, form):
    return [(a.name or "").strip() for a in d.find_all("label", root=form, skip=e2e.LEAVES)]


def check_lines(d, form):
    """The grid shows the two lines with their amounts; the totals panel their sum and VAT; "Toon
    gewicht" the weight of the order; Ctrl+M the cost and margin."""
    table = wait_for("the order's lines", lambda: d.find("table", root=form))
    cells = [(c.name or "").strip() for c in d.find_all("table cell", root=table)]
    d.check(cells.count("E2E-KALK") == 2, f"the grid does not show the two lines: {cells}")
    for amount in AMOUNTS:
        d.check(amount in cells, f"no line of {amount} in the grid: {cells}")
    seen = labels(d, form)
    for what, figure in TOTALS.items():
        d.check(figure in seen, f'"{what}:" is not {figure}: {seen}')
    d.shot("order-lines-amounts")
    d.press("Toon gewicht")
    d.check(settles(lambda: WEIGHT in labels(d, form), 3), f'"Gewicht:" is not {WEIGHT}: {labels(d, form)}')
    d.check(settles(lambda: "45,00" not in labels(d, form), 3), "the amounts stay in sight beside the weight")
    d.shot("order-lines-weight")
    d.key("ctrl+m")
    for what, figure in MARGIN.items():
        d.check(settles(lambda: figure in labels(d, form), 3), f'"{what}:" is not {figure}: {labels(d, form)}')
    d.shot("order-lines-margin")
def order_commands(d, title):
    """The order's command column beside its lines, and "Notitie": a note typed for the order is
    stored at once and shown when the note is opened again."""
    form = d.window(title)
    buttons = [(b.name or "").strip() for b in d.find_all("push button", root=form)]
    for name in ("Bevestiging", "Paklijst", "Pakbon & Factuur", "Actualiseer prijzen Ctrl+P", "Inkooporder", "Notitie"):
        d.check(name in buttons, f'the order form has no button "{name}": {buttons}')
    d.check("Afdrukken" not in buttons, 'an order shows the quote\'s "Afdrukken"')
    d.shot("order-commands")
    note = "Levering via de achteringang"
    for typed in (True, False):
        d.press(next(b.name for b in d.find_all("push button", root=form) if (b.name or "").strip() == "Notitie"))
        w = d.wait_window("Notitie")
        box = wait_for("the note's text", lambda: d.find("text", root=w))
        if typed:
            d.type(note)
        else:
            d.check(note in (d.text(box) or ""), f"the order's note shows {d.text(box)!r}, not {note!r}")
            d.shot("order-note")
        d.press("OK" if typed else "Annuleren")
        d.wait_gone("Notitie")


def pick_list(d, title):
    """"Paklijst" on the order: its print window, the preview ticked, OK: the picking list of the
    order's two lines in the preview, saved as a PDF with the title, the lines and the sign-off
    fields under them; closed, back on the order, which OK stores with its printed mark."""
    d.press("Paklijst")
    options = d.wait_window(PICK_OPTIONS)
    box = d.reach("Voorbeeld tonen op scherm", "check box", options)
    if d.atspi.STATE_CHECKED not in d.states(box):
        d.key("space")
    d.shot("pick-list-options")
    d.press_default(PICK_OPTIONS, "OK", lambda: d.window(PICK_OPTIONS) is None or d.window(PICK_PREVIEW) is not None)
    preview = d.wait_window(PICK_PREVIEW, limit=60)
    page_shows_report(d, preview)
    d.shot("pick-list-preview")
    text = pdf_text(d, save_pdf(d, preview, "Paklijst.pdf"))
    for expected in ("Magazijnpaklijst", "Artikel", "Leveren", "Behandeld door", "Verzendklaar"):
        d.check(expected in text, f"the picking list's PDF lacks {expected!r}")
    d.check(text.count("E2E-KALK") == 2, f"the picking list does not show the order's two lines:\n{text}")
    d.press("Sluiten")
    d.wait_gone(PICK_PREVIEW)
    d.wait_gone(PICK_OPTIONS)
    # The list that went out marks the order as picked: OK stores the mark with the form.
    wait_for("the order again", lambda: d.window(title))
    d.press("OK")
    d.check(settles(lambda: not d.messages(), 2), f"storing the order after its picking list tells {d.messages()}")
    d.wait_gone(title)


def copy_order(d, before):
    """"Kopiëren" on the first order, OK with its own customer: the closing message names the new
    number, and the list shows it at once beside the original, with its customer and reference."""
    w, table = open_list(d, "Orders")
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.press("Kopiëren")
    form = wait_for("the copy window", lambda: window_starting(d, "Kopiëren order"))
    title = form.name
    d.shot("order-copy")
    d.press_default(title, "OK", lambda: d.messages() or d.window(title) is None, limit=10)
    done = wait_for("the copy's closing message", lambda: d.messages(), 10)
    text = done[0][1]
    d.shot("order-copied")
    d.check(text.startswith("De order/offerte is gekopieerd naar nummer "), f"the copy ends with {done}")
    number = text.split()[-1]
    d.key("Return")
    d.wait_gone(title)
    d.check(number.isdigit() and number not in before, f"the copy's number {number!r} is not a new one: {before}")
    # The list reads its rows again after the copy.
    d.check(settles(lambda: number in numbers(d, table), 5), f'"Orders" does not show the copy {number}: {d.rows(table)}')
    row = next((r for r in d.rows(table) if number in (c.strip() for c in r)), [])
    d.check(any(CUSTOMER in c for c in row) and any(c.strip().startswith("e2e ") for c in row),
            f"the copy {number} does not carry the customer and reference of its source: {row}")
    d.shot("order-copy-listed")
    relations.leave(d, w, ORDERS)


def running_orders(d, w, orders):
    """F5 on "Orders": the running orders' options, OK: the preview lists both orders with their
    lines and totals, and its PDF says the same."""
    relations.to_list(d, w)
    d.key("F5")
    options = d.wait_window(RUNNING_OPTIONS)
    d.shot("running-orders-options")
    d.press_default(options.name, "OK", lambda: d.window(RUNNING_PREVIEW))
    preview = d.wait_window(RUNNING_PREVIEW, limit=60)
    page_shows_report(d, preview)
    d.shot("running-orders-preview")
    text = pdf_text(d, save_pdf(d, preview, "Lopende orders.pdf"))
    # Each order's two lines (30,00 and 15,00) and its total; both in the grand total.
    for expected in ("Lopende orders", *orders, CUSTOMER, *AMOUNTS, "Totaal generaal", "90,00"):
        d.check(expected in text, f"the running orders' PDF lacks {expected!r}")
    d.check(text.count("45,00") >= 2, "the running orders' PDF does not give each order's total 45,00")
    d.press("Sluiten")
    d.wait_gone(RUNNING_PREVIEW)


QUOTE_PRINT = "Offerte afdrukken"


def print_quote(d):
    """The quote on "Offertes" opened, "Afdrukken": the print window offers a printer, the
    layouts and the outputs, and no address while the output is the printer. The preview ticked,
    OK: the quote's preview, saved as a PDF that holds the quote's number, customer, lines and
    total; closed, the window is gone."""
    w, table, title = open_first_quote(d)
    d.press("Afdrukken")
    options = d.wait_window(QUOTE_PRINT)
    seen = labels(d, options)
    for prompt in ("Printer:", "Layout:", "Uitvoer:"):
        d.check(prompt in seen, f'the quote\'s print window has no "{prompt}": {seen}')
    d.check("E-mailadres:" not in seen, f"the printer's output shows an e-mail address: {seen}")
    d.reach("Voorbeeld tonen op scherm", "check box", options)
    d.key("space")
    d.shot("quote-print-options")
    preview = lambda: window_starting(d, "Afdrukvoorbeeld")
    d.press_default(QUOTE_PRINT, "OK", lambda: d.window(QUOTE_PRINT) is None or preview() is not None)
    shown = wait_for("the quote's preview", preview, 20)
    d.shot("quote-preview")
    text = pdf_text(d, save_pdf(d, shown, "Offerte.pdf"))
    number = title.split()[-1]
    for expected in ("Offerte", number, CUSTOMER, *AMOUNTS, TOTALS["Totaal incl. BTW"]):
        d.check(expected in text, f"the quote's PDF lacks {expected!r}")
    d.press("Sluiten")
    wait_for("the quote's preview to close", lambda: preview() is None)
    plan_follow_up(d, number)
    d.wait_gone(QUOTE_PRINT)
    # A quote that went out carries its printed mark: OK stores it with the form.
    d.press("OK")
    d.check(settles(lambda: not d.messages(), 2), f"storing the printed quote tells {d.messages()}")
    d.wait_gone(title)
    relations.leave(d, w, ORDERS)


def activity_kind(d):
    """"Stamgegevens" > "Activiteiten", Ins: the activity kind "Offerte nabellen" stored."""
    d.open_menu("Stamgegevens", "Activiteiten")
    w = d.wait_window("Activiteitsoorten")
    table = wait_for("the activity kinds", lambda: d.find("table", root=w))
    d.reach(None, "table cell" if d.rows(table) else "table", w)
    d.key("Insert")
    d.wait_window(NEW_ACTIVITY)
    # The form proposes the next code and starts on the description.
    d.type(ACTIVITY)
    d.shot("new-activity-kind")
    d.press_default(NEW_ACTIVITY, "OK", lambda: d.window(NEW_ACTIVITY) is None)
    d.check(settles(lambda: any(ACTIVITY in c for r in d.rows(table) for c in r), 5),
            f'"Activiteitsoorten" does not list {ACTIVITY!r}: {d.rows(table)}')
    relations.leave(d, w, "Activiteitsoorten")


def follow_quotes_up(d):
    """"Beheer" > "Administratie", tab "CRM": "Vraag om opvolgingsactie na afdruk offerte"
    ticked, the activity "Offerte nabellen" chosen, stored."""
    activity_kind(d)
    d.open_menu("Beheer", "Administratie")
    w = d.wait_window(ADMIN_PREFERENCES)
    tab = d.find("page tab", "CRM", root=w)
    if tab is None:
        raise Stop(f'"{ADMIN_PREFERENCES}" has no tab "CRM"')
    d.click(tab)
    d.reach(FOLLOW_UP_SETTING, "check box", w)
    d.key("space")
    box = d.find("check box", FOLLOW_UP_SETTING, root=w)
    d.check(box is not None and d.atspi.STATE_CHECKED in d.states(box), f'"{FOLLOW_UP_SETTING}" is not ticked')
    d.key("Tab")
    d.key("Down")
    d.check(settles(lambda: d.find("combo box", ACTIVITY, root=w) is not None, 3),
            f'the follow-up\'s activity does not offer {ACTIVITY!r}')
    d.shot("quote-follow-up-setting")
    d.press("OK")
    d.wait_gone(ADMIN_PREFERENCES)


def plan_follow_up(d, number):
    """After the printed quote the question to plan its follow-up, "Ja": the follow-up's form
    proposes a task for the quote; OK stores the activity."""
    asked = wait_for("the follow-up question", lambda: d.messages(), 10)
    d.check(any(f"offerte {number} inplannen" in text for _, text in asked), f"after the print: {asked}")
    d.shot("quote-follow-up-question")
    d.press("Ja")
    title = f"Opvolging offerte {number}"
    form = d.wait_window(title)
    d.shot("quote-follow-up")
    d.press("OK")
    d.check(settles(lambda: not d.messages(), 2), f"storing the follow-up tells {d.messages()}")
    d.wait_gone(title)
    subjects = activities(d)
    d.check(title in subjects, f"no activity {title!r} is stored: {subjects}")


def activities(d):
    """The subjects of the stored activities (CRM has no list window yet)."""
    con = database(d, "ACT001")
    try:
        return [(r[0] or "").strip() for r in con.execute("SELECT ONDERWERP FROM ACT001")]
    finally:
        con.close()


def database(d, table):
    """A read-only connection to the working folder's database that holds `table`."""
    seen = []
    for f in d.work.rglob("*"):
        if not f.is_file() or f.suffix in (".ini", ".log", ".png", ".pdf", ".db-wal", ".db-shm"):
            continue
        con = sqlite3.connect(f"file:{f}?mode=ro", uri=True)
        try:
            names = [r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
            seen.append((f.name, names[:8]))
            if table in names:
                return con
        except sqlite3.Error:
            pass
        con.close()
    raise Stop(f"no database holds {table}: {seen}")


def lines_per_article(d, orders):
    """"Orders per artikel": the article lookup first, the lines' article chosen by Enter; the
    list shows the open line of each order with what is still to deliver (3 and 2)."""
    w, table = open_lines_per_article(d)
    d.check(settles(lambda: all(o in numbers(d, table) for o in orders), 5),
            f'"{PER_ARTICLE}" does not list orders {orders}: {d.rows(table)}')
    quantities = sorted(r[0].strip() for r in d.rows(table))
    d.check(quantities == ["2", "2", "3", "3"], f"the open quantities are {quantities}, not 3 and 2 of each order")
    d.shot("lines-per-article")
    relations.leave(d, w, PER_ARTICLE)


def open_lines_per_article(d):
    """"Verkoop" > "Orders per artikel": the article lookup first, E2E-KALK chosen by Enter; the
    window and its table of open lines."""
    d.open_menu("Verkoop", "Orders per artikel")
    lookup = d.wait_window("Selecteer een artikel")
    table = wait_for("the articles in the lookup", lambda: d.find("table", root=lookup))
    d.check(settles(lambda: any("E2E-KALK" in c for r in d.rows(table) for c in r), 5),
            f"the lookup does not offer E2E-KALK: {d.rows(table)}")
    relations.to_list(d, lookup)
    d.key("Return")
    d.wait_gone("Selecteer een artikel")
    w = d.wait_window(PER_ARTICLE)
    return w, wait_for("the open lines", lambda: d.find("table", root=w))


def customer_number(d):
    w, table = relations.open_debtors(d)
    row = next((r for r in d.rows(table) if any(CUSTOMER in c for c in r)), None)
    if row is None:
        raise Stop(f"the debtor {CUSTOMER} is not in the list: {d.rows(table)}")
    number = next((c.strip() for c in row if c.strip().isdigit()), None)
    relations.leave(d, w, relations.DEBTORS)
    if number is None:
        raise Stop(f"no number in the debtor's row {row}")
    return number


def window_starting(d, text):
    return d.window_where(lambda a: (a.name or "").startswith(text) and a.getRoleName() in ("frame", "dialog"))


def open_list(d, item):
    d.open_menu("Verkoop", item)
    w = d.wait_window(ORDERS)
    table = wait_for("the order list", lambda: d.find("table", root=w))
    return w, table


def numbers(d, table):
    return [c.strip() for r in d.rows(table) for c in r if c.strip().isdigit()]


def start_document(d, item, kind, customer, reference):
    """Insert on the list the menu item opens, the customer and the reference typed: the list,
    its table, the new document's form, its title and its number."""
    w, table = open_list(d, item)
    relations.to_list(d, w)
    d.key("Insert")
    form = wait_for(f"the form of a new {kind}", lambda: window_starting(d, f"Aanmaken nieuwe {kind}"))
    title = form.name
    number = title.split()[-1]
    d.tab_to("Klant:", role=None)
    d.key("ctrl+a")
    d.type(customer)
    # Leaving the number shows the customer's name, payment condition and shipping method.
    d.tab_to("Referentie:", role=None)
    d.type(reference)
    return w, table, form, title, number


def new_document(d, item, kind, customer):
    """Insert on the list the menu item opens, the customer typed, OK: the list shows it."""
    w, table, form, title, number = start_document(d, item, kind, customer, f"e2e {kind}")
    form_texts = [a.name for a in d.find_all("label", root=form)]
    d.check(any(CUSTOMER in (t or "") for t in form_texts), f"the {kind}'s form does not name {CUSTOMER}: {form_texts}")
    d.shot(f"new-{kind}")
    relations.save(d, title, f"the new {kind}")
    d.check(settles(lambda: number in numbers(d, table), 5),
            f'"{item}" does not show the new {kind} {number}: {d.rows(table)}')
    d.check(settles(lambda: any(CUSTOMER in c for r in d.rows(table) for c in r), 5),
            f'"{item}" does not name {CUSTOMER}: {d.rows(table)}')
    d.shot(f"{kind}-listed")
    relations.leave(d, w, ORDERS)
    return number


def add_line(d, form, grid, i, code, quantity):
    """Ins on the order's grid opens the line form on the article; its code, Tab (the article's
    rule puts the focus on the ordered quantity), the quantity, Enter: the line is stored."""
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table cell", form) if d.rows(grid) else d.tab_to(None, role="table")
    d.key("Insert")
    title = wait_for(f"the form of line {i}", lambda: window_starting(d, "Aanmaken nieuwe orderregel")).name
    d.wait_focus("the article to have the focus", lambda f: f.name == "Artikel:")
    d.type(code)
    d.key("Tab")
    d.wait_focus("the ordered quantity to have the focus", lambda f: (f.name or "").startswith("Besteld"))
    # The rule that put the focus there selected the quantity shown: what is typed replaces it.
    d.type(str(quantity))
    d.key("Return")
    if not settles(lambda: d.window(title) is None, 10):
        raise Stop(f"line {i} is not stored: {d.messages()}")


def open_first_quote(d):
    """The first quote on "Offertes" opened for a change: the list, its table, the form's title."""
    w, table = open_list(d, "Offertes")
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the quote's form", lambda: window_starting(d, "Wijzigen offerte"))
    return w, table, form.name


def convert_quote(d, number):
    """The quote opened again, "Offerte omzetten in order" ticked, OK, "Nee" to the date
    question: it leaves "Offertes" and stands on "Orders"."""
    w, table, title = open_first_quote(d)
    d.tab_to("Offerte omzetten in order", role="check box")
    d.key("space")
    d.shot("quote-to-order")
    d.key("Return")
    wait_for("the date question", lambda: d.messages(), 5)
    d.shot("date-question")
    d.key("n")
    if not settles(lambda: d.window(title) is None, 5):
        d.press_default(title, "OK", lambda: d.window(title) is None, limit=5)
    if d.messages():
        raise Stop(f"the quote's conversion is refused: {d.messages()}")
    d.wait_gone(title)
    d.check(settles(lambda: number not in numbers(d, table), 5), f'"Offertes" still shows {number}')
    relations.leave(d, w, ORDERS)
    w, table = open_list(d, "Orders")
    d.check(settles(lambda: number in numbers(d, table), 5), f'"Orders" does not show {number}: {d.rows(table)}')
    d.shot("quote-became-order")
    relations.leave(d, w, ORDERS)


def prospect_lookup(d):
    """On "Offertes" a new quote, "Prospect" ticked: the customer's lookup lists prospects.
    Given up again, the quote is not kept."""
    w, table = open_list(d, "Offertes")
    before = numbers(d, table)
    relations.to_list(d, w)
    d.key("Insert")
    form = wait_for("the form of a new quote", lambda: window_starting(d, "Aanmaken nieuwe offerte"))
    title = form.name
    d.tab_to("Prospect", role="check box")
    d.key("space")
    d.tab_to("Klant:", role=None)
    d.key("F7")
    lookup = wait_for("a relation lookup", lambda: window_starting(d, "Selecteer een"), 5).name
    d.check(lookup == "Selecteer een prospect", f'with "Prospect" ticked F7 opens "{lookup}"')
    d.shot("prospect-lookup")
    d.key("Escape")
    d.wait_gone(lookup)
    d.shot("prospect-quote")
    d.key("Escape")
    if not d.holds_off(lambda: d.messages(), 2):
        d.press("Ja")  # the changes go
    d.wait_gone(title)
    d.check(settles(lambda: numbers(d, table) == before, 5), f'the quote given up is listed: {d.rows(table)}')
    relations.leave(d, w, ORDERS)


if __name__ == "__main__":
    e2e.run("orders", walk)
