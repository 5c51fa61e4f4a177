"""The ledger's lists from the Grootboek menu by keyboard: "Journaalposten" asks for a journal
first and then lists its entries per period, with "Snelboeken" only in a purchase journal;
"Kaart op scherm" shows the chart of accounts with the selected account's card beside it;
"Kostenplaatsen op scherm" starts with the cost centres' lookup, and Escape there opens no card.
Then a memorial entry by keyboard: "Toevoegen" in the memorial journal's entries, a description,
one line of 125,00 on the general costs: OK asks whether to store the entry with a balance still
to book, and "Nee" keeps it open; a second line of -125,00 on the other debts balances it and OK
stores it. After a restart the entries list shows it, and the card of each account its line."""

import e2e
import flows
import relations
from e2e import Stop, settles, wait_for

JOURNALS = flows.JOURNALS
ENTRIES = flows.ENTRIES
ACCOUNTS = flows.ACCOUNTS
CENTRES = "Selecteer een kostenplaats"
MEMORIAL = "Memoriaal"
NEW_ENTRY = "Nieuwe journaalpost aanmaken (memoriaal)"
NEW_LINE = "Nieuwe boekingsregel aanmaken"
BALANCE_CHECK = "Boekingscontrole"
UNBALANCED = "U heeft nog een saldo te boeken, weet u zeker dat u de journaalpost wilt opslaan?"
DESCRIPTION = "e2e memoriaal"
# Two accounts of the base data that no journal or relation group books on.
LINES = [(4590, "125,00"), (1800, "-125,00")]


def walk(d):
    flows.signed_on(d)
    entries(d)
    accounts(d)
    cost_centres(d)
    number = memorial_entry(d)
    flows.restart(d)
    memorial_listed(d, number)
    for account, amount in LINES:
        on_card(d, account, amount, number)


def entries(d):
    """The journal lookup first; Enter takes the journal selected and the entries list opens with
    its period tabs."""
    d.open_menu("Grootboek", "Journaalposten")
    lookup = d.wait_window(JOURNALS)
    table = wait_for("the journals", lambda: d.find("table", root=lookup))
    wait_for("a journal selected", lambda: d.selected_row(table), 10)
    d.shot("journals")
    d.key("Return")
    d.wait_gone(JOURNALS)
    w = d.wait_window(ENTRIES)
    d.shot("entries")
    for tab in ("Jaar", "Jan", "Dec"):
        d.check(d.find("page tab", tab, root=w, hidden=True) is not None, f'the entries list has no tab "{tab}"')
    d.check(d.find("push button", "Toevoegen", root=w) is not None, 'the entries list has no "Toevoegen"')
    d.key("Escape")
    d.wait_gone(ENTRIES)


def accounts(d):
    """The chart of accounts with the card of the account selected beside it."""
    d.open_menu("Grootboek", "Kaart op scherm")
    w = d.wait_window(ACCOUNTS)
    table = wait_for("the accounts", lambda: d.find("table", root=w))
    d.check(settles(lambda: bool(d.rows(table)), 10), "the chart of accounts shows no accounts")
    d.check(len(d.find_all("table", root=w)) == 2, "the accounts window shows no card beside the accounts")
    d.shot("accounts")
    d.check(d.find("label", "Saldo:", root=w, hidden=True) is not None, 'the accounts window shows no "Saldo:"')
    d.key("Escape")
    d.wait_gone(ACCOUNTS)


def cost_centres(d):
    """The cost centres' lookup opens first; Escape there ends without a card."""
    d.open_menu("Grootboek", "Kostenplaatsen op scherm")
    d.wait_window(CENTRES)
    d.shot("cost-centres")
    d.key("Escape")
    d.wait_gone(CENTRES)
    d.check(d.holds_off(lambda: d.window("Kostenplaats") is not None, 2),
            "Escape in the cost centres' lookup still opens the card")


def memorial_entry(d):
    """The memorial journal's entries, Insert: the form starts on the description; a line that
    leaves a balance is refused at OK with its question, the second line balances it; OK stores
    the entry, which the list shows. Its document number."""
    w, table = flows.journal_entries(d, MEMORIAL)
    relations.to_list(d, w)
    d.key("Insert")
    form = d.wait_window(NEW_ENTRY)
    d.wait_focus("the description to have the focus", lambda f: f.name == "Omschrijving:")
    d.type(DESCRIPTION)
    number_field = d.field("Boekstuk:", root=form)
    number = (d.text(number_field) or "").strip() if number_field is not None else ""
    d.check(number.isdigit(), f"the new entry shows no document number: {number!r}")
    grid = wait_for("the entry's lines", lambda: d.find("table", root=form))
    add_line(d, form, grid, *LINES[0])
    d.shot("memorial-one-line")
    d.press("OK")
    asked = wait_for("the balance question", lambda: d.messages(), 5)
    d.check(any(t == BALANCE_CHECK and UNBALANCED in text for t, text in asked),
            f"OK on an entry that does not balance tells {asked}, not \"{UNBALANCED}\"")
    d.shot("memorial-unbalanced")
    # "Nee" is the default: Enter keeps the entry open.
    d.key("Return")
    d.check(settles(lambda: not d.messages(), 3), f"the balance question stays: {d.messages()}")
    d.check(d.holds_off(lambda: d.window(NEW_ENTRY) is None, 1), '"Nee" to the balance question closes the entry')
    add_line(d, form, grid, *LINES[1])
    d.shot("memorial-balanced")
    d.press("OK")
    if not settles(lambda: d.window(NEW_ENTRY) is None, 5):
        raise Stop(f"the balanced entry is not stored: {d.messages()}")
    d.check(settles(lambda: any(number in r and DESCRIPTION in r for r in flows.cells(d, table)), 5),
            f"the entries list does not show entry {number} \"{DESCRIPTION}\": {d.rows(table)}")
    d.shot("memorial-listed")
    relations.leave(d, w, ENTRIES)
    return number


def add_line(d, form, grid, account, amount):
    """"Toevoegen" under the lines opens the line form; the account, the amount, Enter: the
    list of lines shows the account."""
    d.press("Toevoegen")
    line = wait_for("the line form", lambda: d.find(
        where=lambda a: (a.name or "").startswith(NEW_LINE) and a.getRoleName() in ("frame", "dialog")))
    title = line.name
    d.tab_to("Rekening:", role=None)
    d.key("ctrl+a")
    d.type(str(account))
    d.tab_to("Bedrag:", role=None)
    d.key("ctrl+a")
    d.type(amount)
    d.shot(f"line-{account}")
    d.press_default(title, "OK", lambda: d.window(title) is None or d.messages(), limit=5)
    if d.messages() or not settles(lambda: d.window(title) is None, 5):
        raise Stop(f"the line on {account} is not stored: {d.messages()}")
    d.check(settles(lambda: any(str(account) in r and amount.lstrip("-") in r for r in flows.cells(d, grid)), 5),
            f"the entry's lines do not show {account} with {amount}: {d.rows(grid)}")


def memorial_listed(d, number):
    w, table = flows.journal_entries(d, MEMORIAL)
    d.check(settles(lambda: any(number in r and DESCRIPTION in r for r in flows.cells(d, table)), 5),
            f"after a restart the entries list does not show entry {number}: {d.rows(table)}")
    d.shot("memorial-after-restart")
    relations.leave(d, w, ENTRIES)


def on_card(d, account, amount, number):
    """The account's card shows the entry's line with its amount on its side; the balance under
    the card is that amount."""
    w, card = flows.ledger_card(d, account)
    side = "Credit" if amount.startswith("-") else "Debet"
    figure = amount.lstrip("-")
    d.check(settles(lambda: any(r.get("Stuknr.") == number and r.get(side) == figure for r in flows.by_header(d, card)), 5),
            f"the card of {account} does not show entry {number} with {figure} in \"{side}\": {d.rows(card)}")
    shown = [(a.name or "").strip() for a in d.find_all("label", root=w)]
    d.check(amount in shown, f"the card of {account} does not give the balance {amount}: {shown}")
    d.shot(f"card-{account}")
    d.key("Escape")
    d.wait_gone(ACCOUNTS)


if __name__ == "__main__":
    e2e.run("ledger", walk)
