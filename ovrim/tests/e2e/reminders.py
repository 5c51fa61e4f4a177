"""The reminder and statement runs by keyboard: the loopback mail stand-in as the mail server,
a debtor that gets its reminders by e-mail, two invoices finalised for it; "Debiteuren" >
"Aanmaningen" at the year's last day (the work table holds the items of the reference date's
year) shows the window while its work table is built,
then the debtor with the invoices, its state icon and the settings of the four levels;
"Aan / Uit" ticks it; "Start", "Ja" mails its reminder with the PDF to the stand-in and the
debtor leaves the list; "Historie" lists the reminder with its reference and reprints it to the
preview. "Rekeningoverzichten (bulk)" at the same date lists the same debtor with its options;
the statement and the ageing analysis go to the preview. After a restart the history lists the
reminder still."""

import datetime
import random
import socket
import subprocess

import e2e
import edocuments
import flows
import invoicing
import orders
import receivables
import relations
from administrations import open_preferences
from e2e import Stop, settles, wait_for

REMINDERS = "Aanmaningen"
STATEMENTS = "Rekeningoverzicht"
REFERENCE = "Peildatum"
HISTORY = "Historie verzonden aanmaningen"
ADDRESS = "debiteur@example.nl"


def walk(d):
    flows.signed_on(d)
    folder = mail_server(d)
    mail_debtor(d)
    customer = orders.customer_number(d)
    invoicing.seed_articles(d)
    invoice(d, customer)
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
    send(d, w, table, customer, folder)
    history(d, customer)
    d.key("Escape")
    d.wait_gone(title_of(REMINDERS, date))

    w = open_run(d, "Rekeningoverzichten (bulk)", STATEMENTS, date)
    listed(d, w, customer)
    d.shot("statements-filled")
    d.key("Escape")
    d.wait_gone(title_of(STATEMENTS, date))
    d.check(table is not None, "no debtor list")
    statement(d, customer)
    ageing(d)

    # What the run stored is there after a restart: the history lists the reminder again.
    flows.restart(d)
    w = open_run(d, "Aanmaningen", REMINDERS, date)
    history(d, customer, reprint=False)
    d.key("Escape")
    d.wait_gone(title_of(REMINDERS, date))


def mail_server(d):
    """The stand-in as the application's mail server, the administration's sender beside it."""
    folder, port = start_smtp(d)
    w = open_preferences(d, "for the sender, the declarant's name is")
    edocuments.to_tab(d, w, "Extra", "E-mailadres afzender:")
    edocuments.type_into(d, w, "E-mailadres afzender:", edocuments.SENDER)
    edocuments.store(d, "the sender's address")
    d.open_menu("Beheer", "Voorkeuren")
    w = d.wait_window(edocuments.APP_PREFERENCES)
    edocuments.to_tab(d, w, "Mail-server", "SMTP server:")
    edocuments.type_into(d, w, "SMTP server:", "127.0.0.1")
    edocuments.type_into(d, w, "Poort:", port)
    d.press("OK")
    d.wait_gone(edocuments.APP_PREFERENCES, limit=20)
    return folder


def start_smtp(d):
    """The stand-in on a free port the mail server's setting can hold (1 to 32767)."""
    folder = d.tmp / "smtp"
    folder.mkdir()
    for port in random.sample(range(20000, 32000), 50):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
        break
    (folder / "wanted-port").write_text(str(port))
    d._spawn(["/usr/bin/python3", str(e2e.REPO / "tests" / "smtp_server.py"), str(folder), "plain"],
             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return folder, wait_for("the mail stand-in's port", lambda: (folder / "port").exists() and (folder / "port").read_text(), 20)


def mail_debtor(d):
    """A new debtor with an e-mail address that gets its reminders by e-mail."""
    w, table = relations.open_debtors(d)
    relations.to_list(d, w)
    d.key("Insert")
    form = d.wait_window(relations.NEW_DEBTOR)
    d.tab_to("Naam:", role=None)
    d.type(relations.NAME)
    d.tab_to("Groep:", role=None)
    d.key("ctrl+a")
    d.type(relations.HOME_GROUP)
    d.tab_to("Zoeknaam:", role=None)
    d.tab_to("E-mail:", role=None)
    d.type(ADDRESS)
    tab = wait_for('the tab "Extra"', lambda: d.find("page tab", "Extra", root=form, where=d.showing), 5)
    d.click(tab)
    box = "Klant ontvangt aanmaning per e-mail"
    acc = wait_for(f'"{box}"', lambda: d.find("check box", box, root=form, where=d.showing), 5)
    d.click(acc)
    d.check(settles(lambda: d.atspi.STATE_CHECKED in d.states(acc), 5), f'"{box}" does not tick')
    d.shot("mail-debtor")
    relations.save(d, relations.NEW_DEBTOR, "the new debtor")
    relations.listed(d, table, relations.NAME, "the Debiteuren list does not show the new debtor")
    relations.leave(d, w, relations.DEBTORS)


def statement(d, customer):
    d.open_menu("Debiteuren", "Rekeningoverzicht")
    w = d.wait_window(receivables.STATEMENT, limit=20)
    d.key("alt+d")
    d.wait_focus('"Debiteur:"', lambda x: x.getRoleName() in ("text", "spin button"))
    d.type(customer)
    d.key("Tab")
    box = d.tab_to("Voorbeeld tonen op scherm", "check box", limit=40)
    if d.atspi.STATE_CHECKED not in d.states(box):
        d.key("space")
        d.check(settles(lambda: d.atspi.STATE_CHECKED in d.states(box), 5), "the preview cannot be ticked")
    d.press_default(receivables.STATEMENT, "OK",
                    lambda: d.window_where(lambda a: (a.name or "").startswith(receivables.PREVIEW)), limit=20)
    text = receivables.preview(d, "statement-preview")
    d.check(relations.NAME in text, f"the statement does not name the debtor:\n{text}")
    d.wait_gone(receivables.STATEMENT, limit=20)


def ageing(d):
    d.open_menu("Debiteuren", "Ouderdomsanalyse")
    d.wait_window(receivables.AGEING, limit=20)
    d.press_default(receivables.AGEING, "OK",
                    lambda: d.window_where(lambda a: (a.name or "").startswith(receivables.PREVIEW)), limit=20)
    text = receivables.preview(d, "ageing-preview")
    d.check(relations.NAME in text, f"the ageing has no line for the debtor:\n{text}")
    d.wait_gone(receivables.AGEING, limit=20)


def send(d, w, table, customer, folder):
    d.press("Start")
    wait_for('the question "Bevestiging"', lambda: [m for m in d.messages() if m[0] == "Bevestiging"], 10)
    d.shot("reminders-confirm")
    d.press("Ja")
    # Whatever the run tells is answered; a mail that did not go out it names in its closing list.
    told = []
    for _ in range(6):
        if not settles(lambda: d.messages() or sorted(folder.glob("mail-*.eml")), 5) or not d.messages():
            break
        told += [text for _, text in d.messages()]
        d.shot("reminders-told")
        d.key("Return")
        settles(lambda: not d.messages(), 1)
    d.check(not any("aanmaning 1 (e-mail)" in t for t in told), f"the reminder's mail did not go out: {told}")
    mails = wait_for("the reminder's mail at the stand-in", lambda: sorted(folder.glob("mail-*.eml")), 30)
    env = mails[0].with_suffix(".env").read_text(encoding="utf-8", errors="replace")
    mail = mails[0].read_text(encoding="utf-8", errors="replace")
    d.check(f"to={ADDRESS}" in env, f"the reminder's mail went as {env!r}")
    d.check("application/pdf" in mail, "the reminder's mail carries no PDF")
    if not settles(lambda: not any(customer in [c.strip() for c in r] for r in d.rows(table)), 15):
        raise Stop(f"the debtor sent to stays in the list: {d.rows(table)}")
    d.shot("reminders-sent")


def history(d, customer, reprint=True):
    d.press("Historie")
    h = wait_for("the history", lambda: d.window(HISTORY), 15)
    table = wait_for("the history's list", lambda: d.find("table", root=h), 10)
    reference = f"{customer}-"
    if not settles(lambda: any(any(c.strip().startswith(reference) for c in r) for r in d.rows(table)), 10):
        raise Stop(f"the history does not list the reminder of {customer}: {d.rows(table)}")
    d.shot("history")
    if reprint:
        d.press("Afdrukken")
        text = receivables.preview(d, "history-reprint")
        d.check(relations.NAME in text, f"the reprinted reminder does not name the debtor:\n{text}")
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
