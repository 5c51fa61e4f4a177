"""Payment files by keyboard, SEPA: a telebanking journal and two creditors with their IBANs
written as the seed tool writes what no step of this walk sets; then in "Journaalposten" of that
journal a new entry asks its kind first ("Betaal"), takes two payments to the creditors and is
saved; OK offers the orders as a file, "SEPA" opens the options window with the journal's own
account, the company's name typed on "Uw gegevens", and OK writes the file in the export folder:
it passes xmllint against the official schema, holds both orders, and the entry keeps the batch
of the file."""

import pathlib
import sqlite3
import subprocess

import e2e
import flows
import orders
from e2e import Stop, settles, wait_for

JOURNAL = "Telebankieren"
KIND = "Kies opdrachtsoort"
NEW_ENTRY = "Nieuwe journaalpost aanmaken (telebankieren) betaalopdrachten"
NEW_LINE = "Nieuwe boekingsregel aanmaken"
FORMAT = "Betalingsopdrachten"
OPTIONS = "Betalingsopdrachten exporteren"
OWN_IBAN = "NL39RABO0300065264"
CREDITORS = [(2001, "Veevoer Oost", "NL20INGB0001234567", "125,00"),
             (2002, "Kunstmest West", "NL91ABNA0417164300", "80,50")]
COMPANY = "Proefbedrijf BV"
SCHEMA = pathlib.Path(__file__).resolve().parents[3] / "tests" / "schemas" / "pain.001.001.03" / "pain.001.001.03.xsd"


def walk(d):
    flows.signed_on(d)
    seed(d)
    number = payments_entry(d)
    file = export(d)
    check_file(d, file)
    check_batch(d, number)


def seed(d):
    ro = orders.database(d, "DGB001")
    path = ro.execute("PRAGMA database_list").fetchone()[2]
    ro.close()
    con = sqlite3.connect(path, timeout=10)
    try:
        con.execute("INSERT INTO DGB001 (NUMMER, NAAM, SOORT, REKENING, IBAN) VALUES (7, ?, 'T', 1110, ?)",
                    (JOURNAL, OWN_IBAN))
        for number, name, iban, _ in CREDITORS:
            con.execute("INSERT INTO REL001 (NUMMER, SOORT, GROEP, NAAM, IBAN) VALUES (?, 'C', 11, ?, ?)",
                        (number, name, iban))
        con.commit()
    finally:
        con.close()


def payments_entry(d):
    """A new entry of the telebanking journal: the kind first, then two payments; OK saves it.
    Its document number."""
    w, table = flows.journal_entries(d, JOURNAL)
    d.key("Insert")
    kind = d.wait_window(KIND)
    d.shot("order-kind")
    d.check(d.find("push button", "Incasso", root=kind) is not None, 'the choice of kind offers no "Incasso"')
    d.key("Return")  # "Betaal", the default
    d.wait_gone(KIND)
    form = d.wait_window(NEW_ENTRY)
    d.wait_focus("the description to have the focus", lambda f: f.name == "Omschrijving:")
    d.type("e2e betalingen")
    number_field = d.field("Boekstuk:", root=form)
    number = (d.text(number_field) or "").strip() if number_field is not None else ""
    grid = wait_for("the entry's lines", lambda: d.find("table", root=form))
    for creditor, name, _, amount in CREDITORS:
        add_order(d, grid, creditor, amount)
    d.shot("payments-entry")
    d.press("OK")
    return number


def add_order(d, grid, creditor, amount):
    d.press("Toevoegen")
    line = wait_for("the line form", lambda: d.find(
        where=lambda a: (a.name or "").startswith(NEW_LINE) and a.getRoleName() in ("frame", "dialog")))
    title = line.name
    # The creditor brings its group's account along.
    d.tab_to("Debiteur/crediteur:", role=None)
    d.key("ctrl+a")
    d.type(str(creditor))
    d.tab_to("Bedrag:", role=None)
    d.key("ctrl+a")
    d.type(amount)
    d.shot(f"order-{creditor}")
    d.press_default(title, "OK", lambda: d.window(title) is None or d.messages(), limit=5)
    if d.messages() or not settles(lambda: d.window(title) is None, 5):
        raise Stop(f"the payment to {creditor} is not stored: {d.messages()}")
    d.check(settles(lambda: any(amount in r for r in flows.cells(d, grid)), 5),
            f"the entry's lines do not show {amount}: {d.rows(grid)}")


def export(d):
    """"SEPA" in the choice of format, the options window: the journal's account, the company's
    name on "Uw gegevens", OK. The file's path."""
    choice = wait_for(f'the choice "{FORMAT}"', lambda: d.window(FORMAT) or (d.messages() and Stop(d.messages())), 10)
    if isinstance(choice, Stop):
        raise choice
    d.shot("format")
    d.key("Return")  # "SEPA", the default
    w = d.wait_window(OPTIONS)
    d.shot("options-general")
    file = (d.text(d.field("Uitvoerbestand:", root=w)) or "").strip()
    d.check(file.endswith("SCT0001.XML"), f'the options propose "{file}", not a file SCT0001.XML')
    pathlib.Path(file).parent.mkdir(parents=True, exist_ok=True)
    d.key("ctrl+Tab")
    name = wait_for("the name on Uw gegevens", lambda: d.field("Naam:", root=w))
    iban = d.field("IBAN:", root=w)
    d.check((d.text(iban) or "").strip() == OWN_IBAN, f"the options show the account {d.text(iban)!r}, not the journal's")
    d.reach("Naam:", "text", w)
    d.key("ctrl+a")
    d.type(COMPANY)
    d.shot("options-declarant")
    d.press_default(OPTIONS, "OK", lambda: d.window(OPTIONS) is None or d.messages(), limit=10)
    if d.messages() or not settles(lambda: d.window(OPTIONS) is None, 10):
        raise Stop(f"the file is not written: {d.messages()}")
    d.check(settles(lambda: d.window(NEW_ENTRY) is None, 5), "the entry stays open after its file")
    return pathlib.Path(file)


def check_file(d, file):
    d.check(file.exists(), f"no file {file}")
    if not file.exists():
        return
    lint = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", str(SCHEMA), str(file)],
                          capture_output=True, text=True)
    d.check(lint.returncode == 0, f"xmllint refuses {file}: {lint.stderr}")
    text = file.read_text(encoding="utf-8")
    for _, name, iban, _ in CREDITORS:
        d.check(iban in text and name in text, f"the file holds no order to {name} ({iban})")
    d.check("<CtrlSum>205.50</CtrlSum>" in text, "the file's total is not 205.50")
    d.check(f"<Nm>{COMPANY}</Nm>" in text, "the file does not name the company typed")


def check_batch(d, number):
    con = orders.database(d, "DBJ001")
    try:
        rows = con.execute("SELECT OPDRACHT, OPDRACHTBATCH FROM DBJ001 WHERE DAGBOEK = 7").fetchall()
    finally:
        con.close()
    d.check(rows == [("B", 1)], f"the entry {number} keeps {rows}, not the order kind B and batch 1")


if __name__ == "__main__":
    e2e.run("payment_files", walk)
