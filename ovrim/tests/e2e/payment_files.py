"""Payment files by keyboard, SEPA: a telebanking journal and two creditors with their IBANs
written as the seed tool writes what no step of this walk sets; then in "Journaalposten" of that
journal a new entry asks its kind first ("Betaal"), takes two payments to the creditors and is
saved; OK offers the orders as a file, "SEPA" opens the options window with the journal's own
account, the company's name typed on "Uw gegevens", and OK writes the file in the export folder:
it passes xmllint against the official schema, holds both orders, and the entry keeps the batch
of the file.

CLIEOP03: two debtors of the same journal with domestic accounts (a giro number, a bank account
passing the eleven test) and the journal's own account seeded alike; a new entry of kind
"Incasso" takes two collections, "CLIEOP03" in the choice of format opens its options window,
and OK writes ClieOp03.001 in the export folder: byte for byte the records the file's rules give
for those orders, and the entry keeps the file's number."""

import datetime
import pathlib
import sqlite3
import subprocess
import unicodedata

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
OWN_ACCOUNT = "123456789"
NEW_COLLECTIONS = "Nieuwe journaalpost aanmaken (telebankieren) incasso-opdrachten"
COLLECTIONS_FORMAT = "Incasso-opdrachten"
COLLECTIONS_OPTIONS = "Incasso-opdrachten exporteren"
# number, name, account, holder, place, amount typed, description typed
DEBTORS = [(1001, "Boerderij De Hoeve", "P7654321", "Fam. De Hoeve", "Raalte", "-125,50", "Contributie 2027"),
           (1002, "Café 't Hoekje – Melkveehouderij Ommen", "417164300", "", "Ommen", "-45,00", "Melk & kaas")]
SCHEMA = pathlib.Path(__file__).resolve().parents[3] / "tests" / "schemas" / "pain.001.001.03" / "pain.001.001.03.xsd"


def walk(d):
    flows.signed_on(d)
    seed(d)
    number = payments_entry(d)
    file = export(d)
    check_file(d, file)
    check_batch(d, number, "B")
    number = collections_entry(d)
    file = export_clieop03(d)
    check_records(d, file)
    check_batch(d, number, "I")


def seed(d):
    ro = orders.database(d, "DGB001")
    path = ro.execute("PRAGMA database_list").fetchone()[2]
    ro.close()
    con = sqlite3.connect(path, timeout=10)
    try:
        con.execute("INSERT INTO DGB001 (NUMMER, NAAM, SOORT, REKENING, IBAN, BANKREKENING) "
                    "VALUES (7, ?, 'T', 1110, ?, ?)", (JOURNAL, OWN_IBAN, OWN_ACCOUNT))
        for number, name, iban, _ in CREDITORS:
            con.execute("INSERT INTO REL001 (NUMMER, SOORT, GROEP, NAAM, IBAN) VALUES (?, 'C', 11, ?, ?)",
                        (number, name, iban))
        for number, name, account, holder, place, _, _ in DEBTORS:
            con.execute("INSERT INTO REL001 (NUMMER, SOORT, GROEP, NAAM, BANK, NAAMREKENINGHOUDER, PLAATS) "
                        "VALUES (?, 'D', 1, ?, ?, ?, ?)", (number, name, account, holder, place))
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
    return entry_of(d, NEW_ENTRY, "e2e betalingen", [(c, amount, None) for c, _, _, amount in CREDITORS],
                    "payments-entry")


def collections_entry(d):
    """A new entry of the same journal, of kind "Incasso", with the two collections; OK saves it.
    Its document number."""
    d.key("Insert")
    d.wait_window(KIND)
    d.press("Incasso")
    return entry_of(d, NEW_COLLECTIONS, "e2e incasso's",
                    [(n, amount, text) for n, _, _, _, _, amount, text in DEBTORS], "collections-entry")


def entry_of(d, title, description, lines, shot):
    """The new entry's form after the choice of kind: its description, the lines (relation,
    amount, description or None), OK. Its document number."""
    d.wait_gone(KIND)
    form = d.wait_window(title)
    d.wait_focus("the description to have the focus", lambda f: f.name == "Omschrijving:")
    d.type(description)
    number_field = d.field("Boekstuk:", root=form)
    number = (d.text(number_field) or "").strip() if number_field is not None else ""
    grid = wait_for("the entry's lines", lambda: d.find("table", root=form))
    for relation, amount, text in lines:
        add_order(d, grid, relation, amount, text)
    d.shot(shot)
    d.press("OK")
    return number


def add_order(d, grid, creditor, amount, description=None):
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
    if description is not None:
        d.tab_to("Omschrijving:", role=None)
        d.key("ctrl+a")
        d.type(description)
    d.shot(f"order-{creditor}")
    d.press_default(title, "OK", lambda: d.window(title) is None or d.messages(), limit=5)
    if d.messages() or not settles(lambda: d.window(title) is None, 5):
        raise Stop(f"the payment to {creditor} is not stored: {d.messages()}")
    shown = amount.lstrip("-")
    d.check(settles(lambda: any(any(shown in c for c in r) for r in flows.cells(d, grid)), 5),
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


def export_clieop03(d):
    """"CLIEOP03" in the choice of format, its options window with the journal's own account and
    the proposed file, OK. The file's path and the payment date shown."""
    choice = wait_for(f'the choice "{COLLECTIONS_FORMAT}"',
                      lambda: d.window(COLLECTIONS_FORMAT) or (d.messages() and Stop(d.messages())), 10)
    if isinstance(choice, Stop):
        raise choice
    d.shot("format-collections")
    d.press("CLIEOP03")
    w = d.wait_window(COLLECTIONS_OPTIONS)
    d.shot("options-clieop03")
    account = (d.text(d.field("Eigen rekening:", root=w)) or "").strip()
    d.check(account == OWN_ACCOUNT, f"the options show the account {account!r}, not the journal's")
    file = (d.text(d.field("Uitvoerbestand:", root=w)) or "").strip()
    d.check(file.endswith("ClieOp03.001"), f'the options propose "{file}", not a file ClieOp03.001')
    shown = (d.text(d.field("Incassodatum:", root=w)) or "").strip()
    try:
        date = datetime.datetime.strptime(shown, "%d-%m-%Y").date()
    except ValueError:
        raise Stop(f"the options show the date {shown!r}")
    pathlib.Path(file).parent.mkdir(parents=True, exist_ok=True)
    d.press_default(COLLECTIONS_OPTIONS, "OK", lambda: d.window(COLLECTIONS_OPTIONS) is None or d.messages(),
                    limit=10)
    if d.messages() or not settles(lambda: d.window(COLLECTIONS_OPTIONS) is None, 10):
        raise Stop(f"the file is not written: {d.messages()}")
    d.check(settles(lambda: d.window(NEW_COLLECTIONS) is None, 5), "the entry stays open after its file")
    return pathlib.Path(file), date


def bank_text(text):
    """A text as the banks' set holds it: accents to their base letters, other signs blanks."""
    kept = "/-?:().,'+ "
    out = ""
    for c in unicodedata.normalize("NFKD", text):
        if unicodedata.combining(c):
            continue
        out += c if c.isascii() and (c.isalnum() or c in kept) else " "
    return out.rstrip()


def record(kind, *fields):
    """One record of 50 characters: `kind`, then (position, width, value) with each value cut
    at its width; a number right-aligned with leading zeros."""
    line = list(kind.ljust(50))
    for at, width, value in fields:
        text = str(value).rjust(width, "0")[-width:] if isinstance(value, int) else value[:width]
        line[at - 1:at - 1 + len(text)] = text
    return "".join(line) + "\r\n"


def expected_records(date, administration):
    """The collections file of DEBTORS from OWN_ACCOUNT, the first of its day."""
    day = date.strftime("%d%m%y")
    own = int(OWN_ACCOUNT)
    out = [record("0001A", (6, 6, day), (12, 8, "CLIEOP03"), (20, 5, bank_text(administration)),
                  (25, 4, date.strftime("%d") + "01"), (29, 1, "1")),
           record("0010B", (6, 2, "10"), (8, 10, own), (18, 4, "0001"), (22, 3, "EUR")),
           record("0030B", (6, 1, "1"), (7, 6, day), (13, 30, bank_text(administration)), (48, 1, "P"))]
    total = hashed = 0
    for _, name, account, holder, place, amount, description in DEBTORS:
        giro = account.startswith("P")
        other = int(account.lstrip("P"))
        cents = round(-float(amount.replace(",", ".")) * 100)
        out += [record("0100A", (6, 4, "1002" if giro else "1001"), (10, 12, cents), (22, 10, other), (32, 10, own)),
                record("0110B", (6, 35, bank_text(holder or name))),
                record("0113B", (6, 35, bank_text(place))),
                record("0150A", (6, 16, bank_text(description)))]
        total += cents
        hashed = (hashed + own + other) % 10 ** 10
    out += [record("9990A", (6, 18, total), (24, 10, hashed), (34, 7, len(DEBTORS))), record("9999A")]
    return "".join(out).encode("cp1252")


def check_records(d, written):
    file, date = written
    d.check(file.exists(), f"no file {file}")
    if not file.exists():
        return
    con = sqlite3.connect(d.work / "ovrim.db")
    try:
        administration = con.execute("SELECT NAAM FROM BASIS WHERE NUMMER = 1").fetchone()[0]
    finally:
        con.close()
    got, want = file.read_bytes(), expected_records(date, administration)
    d.check(got == want, f"{file} differs from the records expected:\n{got!r}\n{want!r}")


def check_batch(d, number, kind):
    con = orders.database(d, "DBJ001")
    try:
        rows = con.execute("SELECT OPDRACHT, OPDRACHTBATCH FROM DBJ001 WHERE DAGBOEK = 7 AND OPDRACHT = ?",
                           (kind,)).fetchall()
    finally:
        con.close()
    d.check(rows == [(kind, 1)], f"the entry {number} keeps {rows}, not the order kind {kind} and batch 1")


if __name__ == "__main__":
    e2e.run("payment_files", walk)
