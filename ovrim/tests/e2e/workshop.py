"""The workshop by keyboard alone: "Werkplaats" > "Reparatie opdrachten", a new repair for a
customer on the "Ontvangst" tab, an unknown serial number added with "Ja", an article scanned
by its barcode and a line typed through the line form, saved; a second repair made on the
"RMA" tab. Each tab shows its own. After a restart the first repair opens again with its two
lines and the total they make."""

import subprocess
from decimal import Decimal

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for

REPAIRS = "Reparatieopdrachten"
SERIAL = "E2E-SN-0042"
SCANNED, TYPED = "E2E-ONDERDEEL", "E2E-ARBEID"
EAN = "8711000000420"


def money(x):
    """The amount as the form shows it: "1.234,56"."""
    text = f"{x.quantize(Decimal('0.01')):,.2f}"
    return text.replace(",", "_").replace(".", ",").replace("_", ".")


# The scanned part at 12.50, one piece; two hours of labour at 45.00.
TOTAL_EXCL = Decimal("12.50") + 2 * Decimal("45.00")


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    seed_articles(d)

    w, table = open_repairs(d)
    first = new_repair(d, customer)
    form = d.window(first)
    add_serial_number(d, form)
    scan_part(d, form)
    type_line(d, form)
    shown = orders.labels(d, form)
    d.check(money(TOTAL_EXCL) in shown, f'"Subtotaal:" is not {money(TOTAL_EXCL)}: {shown}')
    # Enter in a field of the header is "OK" (on the grid's buttons it presses the button).
    d.tab_to("Referentie:", role=None)
    d.type("e2e werkplaats")
    relations.save(d, first, "the new repair")
    number = first.split()[-1]
    d.check(settles(lambda: number in orders.numbers(d, table), 5), f'"Ontvangst" does not show {number}')

    # A second repair on the RMA tab: an authorisation, not yet received.
    choose_tab(d, w, "ctrl+shift+Tab")  # from "Ontvangst" back to "RMA"
    second = new_repair(d, customer, kind="RMA")
    relations.save(d, second, "the RMA")
    rma = second.split()[-1]
    d.check(settles(lambda: shows(d, table, rma) and not shows(d, table, number), 5),
            f'"RMA" shows {d.rows(table)}, not only {rma}')
    choose_tab(d, w, "ctrl+Tab")
    d.check(settles(lambda: shows(d, table, number) and not shows(d, table, rma), 5),
            f'"Ontvangst" shows {d.rows(table)}, not only {number}')
    d.shot("repair-list")
    relations.leave(d, w, REPAIRS)

    flows.restart(d)
    w, table = open_repairs(d)
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the repair's form", lambda: orders.window_starting(d, "Wijzigen reparatie"))
    title = form.name
    grid = wait_for("the repair's lines", lambda: d.find("table", root=form))
    codes = [c.strip() for r in d.rows(grid) for c in r]
    d.check(SCANNED in codes and TYPED in codes, f"after a restart the lines are {d.rows(grid)}")
    shown = orders.labels(d, form)
    d.check(money(TOTAL_EXCL) in shown, f'after a restart "Subtotaal:" is not {money(TOTAL_EXCL)}: {shown}')
    d.key("Escape")
    d.wait_gone(title)
    relations.leave(d, w, REPAIRS)


def shows(d, table, number):
    """The list has the repair of that number: its first numeric cell."""
    return any(next((c.strip() for c in r if c.strip().isdigit()), None) == number for r in d.rows(table))


def seed_articles(d):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    items = ["vat:90:21", "group:90:90", f"article:{SCANNED}:90:12.50:0:0:{EAN}", f"article:{TYPED}:90:45.00:0"]
    done = subprocess.run([str(seed), str(d.work), "1", *items], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the articles cannot be written: {done.stderr.strip()}")


def open_repairs(d):
    d.open_menu("Werkplaats", "Reparatie opdrachten")
    w = d.wait_window(REPAIRS)
    table = wait_for("the repair list", lambda: d.find("table", root=w))
    return w, table


def choose_tab(d, w, keys):
    """The list's tabs switch by Ctrl+Tab and Ctrl+Shift+Tab, from the list."""
    relations.to_list(d, w)
    d.key(keys)


def new_repair(d, customer, kind="reparatie"):
    """"Toevoegen" on the list, the customer typed: the new repair's form, stored and numbered."""
    d.press("Toevoegen")
    form = wait_for(f"the form of a new {kind}", lambda: orders.window_starting(d, f"Aanmaken nieuwe {kind}"))
    d.tab_to("Klant:", role=None)
    d.key("ctrl+a")
    d.type(customer)
    d.key("Tab")
    return form.name


def add_serial_number(d, form):
    """An unknown serial number: the question, "Ja", and the register holds it."""
    d.tab_to("Serienummer:", role=None)
    d.type(SERIAL)
    d.key("Tab")
    wait_for("the unknown serial number's question", lambda: any(
        "komt niet voor" in text for _, text in d.messages()))
    d.press("Ja")
    d.check(settles(lambda: not d.messages(), 5), f"the question stays: {d.messages()}")


def scan_part(d, form):
    """The scanner's switch, the barcode and Enter: a line at once."""
    d.tab_to("Scannen: UIT", role="check box")
    d.key("space")
    d.wait_focus("the barcode's entry to have the focus", lambda f: f.getRoleName() == "text")
    d.type(EAN)
    d.key("Return")
    grid = wait_for("the repair's lines", lambda: d.find("table", root=form))
    d.check(settles(lambda: any(SCANNED in c for r in d.rows(grid) for c in r), 5),
            f"the scanned part is not a line: {d.rows(grid)} {d.messages()}")
    # Leaving the entry switches the scanner off again.


def type_line(d, form):
    """"Toevoegen" under the grid (the next stop after the scanner's entry) opens the line form;
    the article, the quantity, OK."""
    grid = d.find("table", root=form)
    d.press("Toevoegen")
    title = wait_for("the new line's form", lambda: orders.window_starting(d, "Aanmaken nieuwe reparatieregel")).name
    d.type(TYPED)
    d.tab_to("Aantal:", role=None)
    d.key("ctrl+a")
    d.type("2")
    d.key("Tab")
    relations.save(d, title, "the typed line")
    d.check(settles(lambda: any(TYPED in c for r in d.rows(grid) for c in r), 5),
            f"the typed line is not in the grid: {d.rows(grid)}")


if __name__ == "__main__":
    e2e.run("workshop", walk)
