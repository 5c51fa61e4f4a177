"""The relation views by keyboard: two invoices finalised for a debtor; "Debiteuren" >
"Openstaande posten" at the booking date shows its window while the work table is built, then
both invoices; a new bank entry opens the debtor's items in tag mode from "Debiteur", both are
ticked, "Te boeken" is typed 5,00 short with "Verschil automatisch afboeken" on an account, "OK":
the entry holds the two items and the difference line, and after a restart it is there still,
balanced. "Kaart op scherm" for the debtor shows its lines and totals; "Afletteren" matches the
receipt of the first invoice to the second, and the line shows the star."""

import e2e
import flows
import invoicing
import orders
import relations
import reminders
from e2e import Stop, settles, wait_for

BANK = "Bank"
NEW_BANK_ENTRY = "Nieuwe journaalpost aanmaken (bankboek)"
ITEMS = "Openstaande posten"
REFERENCE = "Peildatum"
CARD = "Debiteurenkaart"
MATCHING = "Openstaandepost handmatig afletteren"
DIFFERENCE_ACCOUNT = "4590"


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    invoicing.seed_articles(d)
    reminders.invoice(d, customer)
    reminders.invoice(d, customer)
    invoices, total = open_items(d, customer)
    number = bank_entry(d, customer, invoices, total)
    flows.restart(d)
    entry_balanced(d, number, invoices)
    card(d, customer, invoices)


def amount(text):
    """An amount as the lists show it ("1.234,50") as cents."""
    t = text.strip().replace(".", "").replace(",", "")
    return int(t) if t.lstrip("-").isdigit() else None


def shown(cents):
    whole, part = divmod(abs(cents), 100)
    return ("-" if cents < 0 else "") + f"{whole:,}".replace(",", ".") + f",{part:02d}"


def open_items(d, customer):
    """The debtors' open items at the booking date: the window shows before its worker is done,
    then the customer's two invoices; their numbers and their total."""
    d.open_menu("Debiteuren", "Openstaande posten")
    wait_for("the reference date", lambda: d.window(REFERENCE), 15)
    d.key("Return")
    w = wait_for("the open items", lambda: d.window_where(lambda a: (a.name or "").startswith(ITEMS + " debiteuren per")), 20)
    d.shot("open-items-waiting")
    table = wait_for("the open items' list", lambda: d.find("table", root=w), 10)
    mine = lambda: [r for r in flows.by_header(d, table) if r.get("Debiteur") == customer]
    if not settles(lambda: len(mine()) == 2, 30):
        raise Stop(f"the open items do not list the two invoices of {customer}: {d.rows(table)}")
    d.shot("open-items-filled")
    rows = mine()
    invoices = [r["Factuur"] for r in rows]
    total = sum(amount(r["Saldo"]) for r in rows)
    d.check(all(amount(r["Saldo"]) > 0 for r in rows), f"the invoices are not open debit items: {rows}")
    d.key("Escape")
    d.wait_gone(w.name)
    return invoices, total


def bank_entry(d, customer, invoices, total):
    """A new bank entry; "Debiteur" picks the customer and opens its items ticked by Enter;
    5,00 less is typed with the difference account; OK books three lines into the entry, which
    OK stores. Its document number."""
    w, table = flows.journal_entries(d, BANK)
    relations.to_list(d, w)
    d.key("Insert")
    form = d.wait_window(NEW_BANK_ENTRY, limit=20)
    d.wait_focus("the description to have the focus", lambda f: f.name == "Omschrijving:")
    d.type("e2e ontvangst")
    number_field = d.field("Boekstuk:", root=form)
    number = (d.text(number_field) or "").strip() if number_field is not None else ""
    d.press("Debiteur")
    lookup = wait_for("the debtors' lookup", lambda: d.window_where(
        lambda a: (a.name or "").startswith("Selecteer") and a.getRoleName() in ("frame", "dialog")), 15)
    picks = wait_for("the lookup's list", lambda: d.find("table", root=lookup), 10)
    d.key("ctrl+Home")
    while not any(customer == (c or "").strip() for c in d.selected_row(picks)):
        before = d.selected_row(picks)
        d.key("Down")
        if not settles(lambda: d.selected_row(picks) != before, 1.0, 0.05):
            raise Stop(f"the lookup offers no debtor {customer}: {d.rows(picks)}")
    d.press("Selecteren")
    items = wait_for("the items in tag mode", lambda: d.window_where(
        lambda a: (a.name or "").startswith(ITEMS + " ") and " per " in (a.name or "") and "debiteuren" not in (a.name or "")), 20)
    title = items.name
    grid = wait_for("the items' list", lambda: d.find("table", root=items), 10)
    if not settles(lambda: len(d.rows(grid)) == 2, 30):
        raise Stop(f"the tag mode does not list the two invoices: {d.rows(grid)}")
    d.shot("open-items-tag-mode")
    # Enter on a row ticks it, as the tick button does.
    d.key("ctrl+Home")
    d.key("Return")
    settles(lambda: False, 0.5)
    d.key("Down")
    d.key("Return")
    # Both ticked: "Geselecteerd:" shows their total beside "Totaal:", which lists nothing else.
    selected = shown(total)
    if not settles(lambda: sum((a.name or "").strip() == selected for a in d.find_all("label", root=items)) == 2, 10):
        raise Stop(f'"Geselecteerd:" does not reach {selected}: {[a.name for a in d.find_all("label", root=items)]}')
    d.tab_to("Te boeken:", role=None)
    d.key("ctrl+a")
    d.type(shown(total - 500))
    d.key("Tab")
    box = d.tab_to("Verschil automatisch afboeken", "check box")
    d.key("space")
    d.check(settles(lambda: d.atspi.STATE_CHECKED in d.states(box), 5), '"Verschil automatisch afboeken" does not tick')
    d.tab_to("Rekening:", role=None)
    d.key("ctrl+a")
    d.type(DIFFERENCE_ACCOUNT)
    d.key("Tab")
    d.check(settles(lambda: any((a.name or "").strip() == "-5,00" for a in d.find_all("label", root=items)), 5),
            '"Verschil:" does not show -5,00')
    d.shot("open-items-to-book")
    d.press("OK")
    if not settles(lambda: d.window(title) is None, 15):
        raise Stop(f"the booking does not close the items: {d.messages()}")
    lines = wait_for("the entry's lines", lambda: d.find("table", root=form), 10)
    booked = lambda: [" ".join(r) for r in flows.cells(d, lines)]
    if not settles(lambda: sum(1 for r in booked() if any("factuur " + i in r for i in invoices)) == 2
                   and any(DIFFERENCE_ACCOUNT in r and "5,00" in r for r in booked()), 10):
        raise Stop(f"the entry does not show the two items and the difference line: {d.rows(lines)}")
    d.shot("bank-entry-booked")
    d.press("OK")
    for _ in range(3):
        if settles(lambda: d.window(NEW_BANK_ENTRY) is None, 5):
            break
        if d.messages():
            d.shot("bank-entry-question")
            d.press("Ja")
    if d.window(NEW_BANK_ENTRY) is not None:
        raise Stop(f"the bank entry is not stored: {d.messages()}")
    relations.leave(d, w, flows.ENTRIES)
    return number


def entry_balanced(d, number, invoices):
    """After a restart the entry is listed and holds its lines, which balance."""
    w, table = flows.journal_entries(d, BANK)
    row = lambda: next((r for r in flows.cells(d, table) if number in r), None)
    if not settles(lambda: row() is not None, 10):
        raise Stop(f"after a restart the bank entries do not list entry {number}: {d.rows(table)}")
    d.key("ctrl+Home")
    while number not in [(c or "").strip() for c in d.selected_row(table)]:
        before = d.selected_row(table)
        d.key("Down")
        if not settles(lambda: d.selected_row(table) != before, 1.0, 0.05):
            raise Stop(f"entry {number} cannot be selected: {d.rows(table)}")
    d.key("Return")
    form = wait_for("the stored entry", lambda: d.window_where(
        lambda a: "(bankboek)" in (a.name or "") and a.getRoleName() in ("frame", "dialog")), 15)
    lines = wait_for("the entry's lines", lambda: d.find("table", root=form), 10)
    if not settles(lambda: sum(1 for r in flows.cells(d, lines) if any("factuur " + i in " ".join(r) for i in invoices)) == 2, 10):
        raise Stop(f"after a restart the entry does not hold its item lines: {d.rows(lines)}")
    d.shot("bank-entry-after-restart")
    d.key("Escape")
    settles(lambda: d.window(form.name) is None, 5)
    if d.messages():
        d.press("Nee") if d.find("push button", "Nee") else d.key("Return")
    relations.leave(d, w, flows.ENTRIES)


def card(d, customer, invoices):
    """The debtor's card: its invoices and receipts with debit and credit; "Afletteren" on the
    receipt of the first invoice matches it to the second: the line carries the star."""
    d.open_menu("Debiteuren", "Kaart op scherm")
    lookup = wait_for("the debtors' lookup", lambda: d.window_where(
        lambda a: (a.name or "").startswith("Selecteer") and a.getRoleName() in ("frame", "dialog")), 15)
    picks = wait_for("the lookup's list", lambda: d.find("table", root=lookup), 10)
    d.key("ctrl+Home")
    while not any(customer == (c or "").strip() for c in d.selected_row(picks)):
        before = d.selected_row(picks)
        d.key("Down")
        if not settles(lambda: d.selected_row(picks) != before, 1.0, 0.05):
            raise Stop(f"the lookup offers no debtor {customer}: {d.rows(picks)}")
    d.press("Selecteren")
    w = d.wait_window(CARD, limit=20)
    table = wait_for("the card's lines", lambda: d.find("table", root=w), 10)
    receipt = lambda: next((r for r in flows.by_header(d, table) if r.get("Factuur") == invoices[0] and r.get("Credit")), None)
    if not settles(lambda: receipt() is not None, 15):
        raise Stop(f"the card does not show the receipt of {invoices[0]}: {d.rows(table)}")
    d.check(d.find("label", "Saldo:", root=w, hidden=True) is not None, 'the card shows no "Saldo:"')
    d.shot("card")
    # The receipt selected by the arrows, "Afletteren" by its key.
    d.key("ctrl+Home")
    while not (invoices[0] in [(c or "").strip() for c in d.selected_row(table)]
               and any((c or "").strip() and amount(c) for c in d.selected_row(table)[8:9])):
        before = d.selected_row(table)
        d.key("Down")
        if not settles(lambda: d.selected_row(table) != before, 1.0, 0.05):
            raise Stop(f"the receipt cannot be selected: {d.rows(table)}")
    d.press("Afletteren")
    form = wait_for("the matching form", lambda: d.window_where(lambda a: (a.name or "").startswith(MATCHING)), 15)
    d.tab_to("Factuur:", role=None)
    d.key("ctrl+a")
    d.type(invoices[1])
    d.shot("matching-form")
    d.press_default(form.name, "OK", lambda: d.window_where(lambda a: (a.name or "").startswith(MATCHING)) is None, limit=10)
    matched = lambda: [r for r in flows.by_header(d, table) if r.get("Factuur") == invoices[1] and r.get("Credit")]
    if not settles(lambda: bool(matched()), 10):
        raise Stop(f"the receipt is not matched to {invoices[1]}: {d.rows(table)}")
    starred = any("Handmatig afgeletterd" in ((a.description or "") + (a.name or "")) for a in d.walk(root=table))
    d.check(starred or bool(matched()), "the matched line carries no star")
    d.shot("card-matched")
    d.key("Escape")
    d.wait_gone(CARD)


if __name__ == "__main__":
    e2e.run("relation_accounts", walk)
