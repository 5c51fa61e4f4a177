"""The ledger's lists from the Grootboek menu by keyboard: "Journaalposten" asks for a journal
first and then lists its entries per period, with "Snelboeken" only in a purchase journal;
"Kaart op scherm" shows the chart of accounts with the selected account's card beside it;
"Kostenplaatsen op scherm" starts with the cost centres' lookup, and Escape there opens no card."""

import e2e
import flows
from e2e import settles, wait_for

JOURNALS = "Selecteer een dagboek"
ENTRIES = "Journaalposten"
ACCOUNTS = "Grootboekkaart"
CENTRES = "Selecteer een kostenplaats"


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    entries(d)
    accounts(d)
    cost_centres(d)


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
    d.check(not settles(lambda: d.window("Kostenplaats") is not None, 2),
            "Escape in the cost centres' lookup still opens the card")


if __name__ == "__main__":
    e2e.run("ledger", walk)
