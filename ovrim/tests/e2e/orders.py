"""Sales orders by keyboard: "Verkoop" > "Orders", "Toevoegen", a customer's number typed, OK:
the order is in the list. On "Offertes" a new quote for the same customer, stored, opened again,
"Offerte omzetten in order" ticked and OK with the date question answered: the quote has become
an order. A new quote for a prospect: "Prospect" ticked, F7 on the customer opens the lookup
of prospects, not of customers. After a restart both orders are on "Orders" and the first
opens again, with the two lines written into each meanwhile in its grid and their totals under
it: the amounts, then by "Toon gewicht" the weight, and by Ctrl+M the margin; its command
column is there and a note typed through "Notitie" is stored. "Orders per artikel" then lists the
open lines of the lines' article in both orders."""

import subprocess

import e2e
import flows
import relations
from e2e import Stop, settles, wait_for

ORDERS = "Verkooporders"
PER_ARTICLE = "Verkooporders per artikel"
CUSTOMER = relations.NAME


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    relations.add_debtor(d)
    number = customer_number(d)

    first = new_document(d, "Orders", "order", number)
    quote = new_document(d, "Offertes", "offerte", number)
    convert_quote(d, quote)
    prospect_lookup(d)
    for order in (first, quote):
        seed_lines(d, order)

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
    d.key("Escape")
    d.wait_gone(title)
    relations.leave(d, w, ORDERS)
    lines_per_article(d, (first, quote))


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
    return [(a.name or "").strip() for a in d.find_all("label", root=form) if d.showing(a)]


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


def lines_per_article(d, orders):
    """"Orders per artikel": the article lookup first, the lines' article chosen by Enter; the
    list shows the open line of each order with what is still to deliver (3 and 2)."""
    d.open_menu("Verkoop", "Orders per artikel")
    lookup = d.wait_window("Selecteer een artikel")
    table = wait_for("the articles in the lookup", lambda: d.find("table", root=lookup))
    d.check(settles(lambda: any("E2E-KALK" in c for r in d.rows(table) for c in r), 5),
            f"the lookup does not offer E2E-KALK: {d.rows(table)}")
    relations.to_list(d, lookup)
    d.key("Return")
    d.wait_gone("Selecteer een artikel")
    w = d.wait_window(PER_ARTICLE)
    table = wait_for("the open lines", lambda: d.find("table", root=w))
    d.check(settles(lambda: all(o in numbers(d, table) for o in orders), 5),
            f'"{PER_ARTICLE}" does not list orders {orders}: {d.rows(table)}')
    quantities = sorted(r[0].strip() for r in d.rows(table))
    d.check(quantities == ["2", "2", "3", "3"], f"the open quantities are {quantities}, not 3 and 2 of each order")
    d.shot("lines-per-article")
    relations.leave(d, w, PER_ARTICLE)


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
    return d.find(where=lambda a: (a.name or "").startswith(text) and a.getRoleName() in ("frame", "dialog"))


def open_list(d, item):
    d.open_menu("Verkoop", item)
    w = d.wait_window(ORDERS)
    table = wait_for("the order list", lambda: d.find("table", root=w))
    return w, table


def numbers(d, table):
    return [c.strip() for r in d.rows(table) for c in r if c.strip().isdigit()]


def new_document(d, item, kind, customer):
    """Insert on the list the menu item opens, the customer typed, OK: the list shows it."""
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
    d.type(f"e2e {kind}")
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


def convert_quote(d, number):
    """The quote opened again, "Offerte omzetten in order" ticked, OK, "Nee" to the date
    question: it leaves "Offertes" and stands on "Orders"."""
    w, table = open_list(d, "Offertes")
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the quote's form", lambda: window_starting(d, "Wijzigen offerte"))
    title = form.name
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
    if settles(lambda: d.messages(), 2):
        d.press("Ja")  # the changes go
    d.wait_gone(title)
    d.check(settles(lambda: numbers(d, table) == before, 5), f'the quote given up is listed: {d.rows(table)}')
    relations.leave(d, w, ORDERS)


if __name__ == "__main__":
    e2e.run("orders", walk)
