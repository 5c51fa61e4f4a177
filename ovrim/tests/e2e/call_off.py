"""A call-off contract by keyboard: "Verkoop" > "Afroepcontracten" opens the contract list on its
tab "Actueel"; Insert opens the form of a new contract; the customer's number typed takes over his
payment condition and currency; Insert on the lines opens the line form, where an article's code
and a quantity are typed and OK keeps the line under the contract with its amount; the status
"Actief" chosen and OK stores the contract with its line: the list shows it under "Actueel".
After a restart the contract is on "Actueel" still and opens with its line."""

import subprocess

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for

CONTRACTS = "Afroepcontracten"
NEW_CONTRACT = "Toevoegen afroepcontract"
NEW_LINE = "Toevoegen regel afroepcontract"
CHANGE_CONTRACT = "Wijzigen afroepcontract"
ARTICLE = "E2E-AFROEP"
PRICE = "2.50"
QUANTITY = "40"
AMOUNT = "100,00"  # 40 at 2,50


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    seed_article(d)

    w, table = open_contracts(d)
    number = new_contract(d, w, table, customer)
    relations.leave(d, w, CONTRACTS)

    flows.restart(d)
    w, table = open_contracts(d)
    d.check(settles(lambda: number in orders.numbers(d, table), 5),
            f'after a restart "{CONTRACTS}" does not show contract {number}: {d.rows(table)}')
    d.shot("contracts-after-restart")
    reopen(d, w, number)
    relations.leave(d, w, CONTRACTS)


def seed_article(d):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    done = subprocess.run([str(seed), str(d.work), "1", "vat:90:21", "group:90:90", f"article:{ARTICLE}:90:{PRICE}:0"], capture_output=True,
                          text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the article cannot be written: {done.stderr.strip()}")


def open_contracts(d):
    d.open_menu("Verkoop", CONTRACTS)
    w = d.wait_window(CONTRACTS)
    table = wait_for("the contract list", lambda: d.find("table", root=w))
    return w, table


def labels(d, form):
    return [(a.name or "").strip() for a in d.find_all("label", root=form) if d.showing(a)]


def new_contract(d, w, table, customer):
    """Insert on the list; the customer typed; a line added by Insert on the lines; the status
    "Actief"; OK: the list shows the contract on "Actueel"."""
    relations.to_list(d, w)
    d.key("Insert")
    form = wait_for("the form of a new contract", lambda: orders.window_starting(d, NEW_CONTRACT))
    title = form.name
    number = title.split()[-1]
    d.wait_focus("the customer to have the focus", lambda f: f.name == "Klant:")
    d.type(customer)
    d.key("Tab")
    d.check(settles(lambda: any(relations.NAME in t for t in labels(d, form)), 5),
            f"the contract's address does not name {relations.NAME}: {labels(d, form)}")
    d.shot("new-contract")
    add_line(d, form)
    choose_status(d, form, "Actief")
    d.shot("new-contract-with-line")
    d.tab_to("Referentie:", role=None)
    d.type("e2e contract")
    relations.save(d, title, "the new contract")
    d.check(settles(lambda: number in orders.numbers(d, table), 5),
            f'"{CONTRACTS}" does not show the new contract {number} on "Actueel": {d.rows(table)}')
    d.check(settles(lambda: any(relations.NAME in c for r in d.rows(table) for c in r), 5),
            f'"{CONTRACTS}" does not name {relations.NAME}: {d.rows(table)}')
    d.shot("contract-listed")
    return number


def add_line(d, form):
    """Insert on the lines opens the line form at the article: its code, Tab, the quantity,
    OK: the line in the contract's grid with its amount and the total under it."""
    grid = wait_for("the contract's lines", lambda: d.find("table", root=form))
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.tab_to(None, role="table")
    d.key("Insert")
    line = wait_for("the line form", lambda: orders.window_starting(d, NEW_LINE))
    d.wait_focus("the article to have the focus", lambda f: f.name == "Artikel:")
    d.type(ARTICLE)
    d.key("Tab")
    d.tab_to("Aantal:", role=None)
    d.key("ctrl+a")
    d.type(QUANTITY)
    d.key("Tab")
    d.check(settles(lambda: any(AMOUNT in t for t in labels(d, line) + texts(d, line)), 5),
            f"the line's amount is not {AMOUNT}: {labels(d, line)} {texts(d, line)}")
    d.shot("contract-line")
    relations.save(d, line.name, "the contract's line")
    cells = lambda: [(c.name or "").strip() for c in d.find_all("table cell", root=grid)]
    d.check(settles(lambda: ARTICLE in cells(), 5), f"the contract's grid does not show {ARTICLE}: {cells()}")
    d.check(settles(lambda: AMOUNT in cells(), 5), f"the contract's grid does not show {AMOUNT}: {cells()}")


def texts(d, w):
    out = []
    for t in d.find_all("text", root=w):
        try:
            out.append((d.text(t) or "").strip())
        except Exception:  # a text without its interface says nothing
            pass
    return out


def choose_status(d, form, status):
    """The status list by keyboard (the list is named by the status it shows): Shift+Tab back to
    it from the lines, then Down until it shows `status`."""
    d.tab_to(None, role="combo box", back=True)
    for _ in range(5):
        if (d.focused().name or "").strip() == status:
            return
        d.key("Down")
        settles(lambda: (d.focused().name or "").strip() == status, 0.5)
    raise Stop(f'the status list does not come to "{status}": {d.focused().name!r}')


def reopen(d, w, number):
    """Ctrl+Enter on the contract opens it to change, with its line and total."""
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the contract's form", lambda: orders.window_starting(d, f"{CHANGE_CONTRACT} {number}"))
    title = form.name
    grid = wait_for("the contract's lines", lambda: d.find("table", root=form))
    cells = lambda: [(c.name or "").strip() for c in d.find_all("table cell", root=grid)]
    d.check(settles(lambda: ARTICLE in cells() and AMOUNT in cells(), 5),
            f"the contract does not open with its line of {AMOUNT}: {cells()}")
    d.shot("contract-reopened")
    d.key("Escape")
    d.wait_gone(title)


if __name__ == "__main__":
    e2e.run("call_off", walk)
