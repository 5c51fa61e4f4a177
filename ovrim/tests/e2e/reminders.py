"""The reminder and statement runs by keyboard: an invoice finalised for a debtor; "Debiteuren" >
"Aanmaningen" at the year's last day (the work table holds the items of the reference date's
year) shows the window while its work table is built,
then the debtor with the invoice, its state icon and the settings of the four levels;
"Aan / Uit" ticks it; "Start", "Ja" sends its reminder (no printer here: the letter says so) and
the debtor leaves the list; "Historie" lists the reminder with its reference.
"Rekeningoverzichten (bulk)" at the same date lists the same debtor with its options."""

import datetime

import e2e
import flows
import invoicing
import orders
import relations
from e2e import Stop, settles, wait_for

REMINDERS = "Aanmaningen"
STATEMENTS = "Rekeningoverzicht"
REFERENCE = "Peildatum"
HISTORY = "Historie verzonden aanmaningen"


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    invoicing.seed_articles(d)
    invoice(d, customer)

    date = datetime.date(datetime.date.today().year, 12, 31).strftime("%d-%m-%Y")
    w = open_run(d, "Aanmaningen", REMINDERS, date)
    table = listed(d, w, customer)
    d.shot("reminders-filled")
    d.key("alt+a")  # "Aan / Uit" on the selected debtor, or "Alles aan": either ticks it
    settles(lambda: False, 1)
    d.shot("reminders-ticked")
    d.key("ctrl+Tab")
    d.check(settles(lambda: d.find("label", "Betalingstermijn:", root=w) is not None, 5),
            'the tab "Instellingen" does not show the payment terms')
    d.shot("reminders-settings")
    d.key("ctrl+shift+Tab")
    send(d, w, table, customer)
    history(d, customer)
    d.key("Escape")
    d.wait_gone(title_of(REMINDERS, date))

    w = open_run(d, "Rekeningoverzichten (bulk)", STATEMENTS, date)
    listed(d, w, customer)
    d.shot("statements-filled")
    d.key("Escape")
    d.wait_gone(title_of(STATEMENTS, date))
    d.check(table is not None, "no debtor list")


def send(d, w, table, customer):
    d.press("Start")
    wait_for('the question "Bevestiging"', lambda: [m for m in d.messages() if m[0] == "Bevestiging"], 10)
    d.shot("reminders-confirm")
    d.press("Ja")
    # What the letter could not do (no printer on this machine) it tells, and the run's closing
    # list names the letter with its debtor and level; each is answered.
    told = []
    for _ in range(6):
        if not settles(lambda: d.messages(), 3):
            break
        told += [text for _, text in d.messages()]
        d.shot("reminders-told")
        d.key("Return")
        settles(lambda: not d.messages(), 1)
    d.check(any(customer in t and "aanmaning 1 (brief)" in t for t in told),
            f"the run's closing list does not name the letter that did not go out: {told}")
    if not settles(lambda: not any(customer in [c.strip() for c in r] for r in d.rows(table)), 15):
        raise Stop(f"the debtor sent to stays in the list: {d.rows(table)}")
    d.shot("reminders-sent")


def history(d, customer):
    d.press("Historie")
    h = wait_for("the history", lambda: d.window(HISTORY), 15)
    table = wait_for("the history's list", lambda: d.find("table", root=h), 10)
    reference = f"{customer}-"
    if not settles(lambda: any(any(c.strip().startswith(reference) for c in r) for r in d.rows(table)), 10):
        raise Stop(f"the history does not list the reminder of {customer}: {d.rows(table)}")
    d.shot("history")
    d.key("Escape")
    d.wait_gone(HISTORY)


def title_of(window, date):
    return f"{window} | Peildatum {date}"


def open_run(d, item, window, date):
    """The menu item asks the reference date first; the run's window follows with it in its
    caption."""
    d.open_menu("Debiteuren", item)
    wait_for("the reference date", lambda: d.window(REFERENCE), 15)
    d.key("ctrl+a")
    d.type(date)
    d.key("Return")
    w = wait_for(f'the window "{window}"', lambda: d.window(title_of(window, date)), 20)
    d.shot(f"{window.lower()}-opened")
    return w


def listed(d, w, customer):
    table = wait_for("the debtor list", lambda: d.find("table", root=w), 10)
    if not settles(lambda: any(customer in [c.strip() for c in r] for r in d.rows(table)), 20):
        raise Stop(f"the run does not list debtor {customer}: {d.rows(table)}")
    return table


def invoice(d, customer):
    """A new invoice for the customer with one line, "Factureren", OK: it is posted."""
    w, table = invoicing.open_invoices(d)
    relations.to_list(d, w)
    d.key("Insert")
    form = wait_for("the form of a new invoice", lambda: orders.window_starting(d, "Nieuwe factuur aanmaken"))
    title = form.name
    d.tab_to("Klant:", role=None)
    d.key("ctrl+a")
    d.type(customer)
    d.tab_to("Referentie:", role=None)
    d.type("e2e aanmaning")
    grid = wait_for("the invoice's lines", lambda: d.find("table", root=form))
    code, _, _, quantity, _ = invoicing.LINES[0]
    invoicing.add_line(d, form, grid, 1, code, quantity)
    d.press("Factureren")
    wait_for("the finalise window", lambda: d.window(invoicing.FINALISE), 15)
    d.press_default(invoicing.FINALISE, "OK", lambda: d.window(invoicing.FINALISE) is None or d.messages(), limit=15)
    invoicing.answer_run(d)
    d.wait_gone(title)
    relations.leave(d, w, invoicing.INVOICES)


if __name__ == "__main__":
    e2e.run("reminders", walk)
