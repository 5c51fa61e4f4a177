"""A bank statement read by keyboard: the debtors' ledger of the open-items seed, and what no
step of this walk sets written as a seed tool writes it (the bank journal given the IBAN of the
sample statement, the debtor given the IBAN it pays from, the suspense account and the import
folder); the sample in that folder. In "Journaalposten" of the bank journal "Importeren" opens
the import window; "Bestand" reads the sample, "Voorstel" matches the debtor's payment to its
open invoice and leaves the rest on suspense, "Afschrift" with "Ja" books it, and the message
names the document. After a restart of the program the bank journal's entries list that
document, the receivable account's card shows the receipt, and the debtor's statement no longer
has the invoice paid among its open items; "Tikkie betaalverzoeken" opens from the Debiteuren
menu."""

import pathlib
import shutil
import subprocess

import e2e
import flows
import receivables
import relations
from e2e import Stop, settles, wait_for

JOURNAL = "Bank"
JOURNAL_NUMBER = 2
ENTRIES = flows.ENTRIES
IMPORT = "Importeren bankmutaties"
OPEN_FILE = "Selecteer een bestand"
PAYMENT_REQUESTS = "Tikkie betaalverzoeken"
SAMPLE = pathlib.Path(__file__).resolve().parents[3] / "tests" / "data" / "camt" / "camt053_02.xml"
OWN_IBAN = "NL91ABNA0417164300"
DEBTOR, DEBTOR_NAME, DEBTOR_IBAN = 90001, "Kwekerij De Bloemhof & Zonen", "NL02RABO0123456789"
SUSPENSE = 2000
RECEIVABLE = 1300
PAID = "1.210,00"
# The debtor's open invoices before the payment; the one it pays, by its equal amount.
PAID_INVOICE = "95001"
STILL_OPEN = "459,80"


def walk(d):
    flows.signed_on(d)
    folder = seed(d)
    w = import_window(d)
    read_file(d, w, folder / SAMPLE.name)
    propose(d, w)
    number = book(d)
    settings(d, w)
    relations.leave(d, w, IMPORT)
    d.key("Escape")
    d.wait_gone(ENTRIES)
    # What the booking stored is there after a restart.
    flows.restart(d)
    in_journal(d, number)
    on_card(d, number)
    paid_off(d)
    payment_requests(d)


def seed(d):
    """The import folder with the sample in it."""
    folder = d.work / "bankimport"
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(SAMPLE, folder / SAMPLE.name)
    for tool, args in (("ovrim_seed_open_items", []),
                       ("ovrim_seed_bank", [str(JOURNAL_NUMBER), OWN_IBAN, str(DEBTOR), DEBTOR_IBAN,
                                            str(SUSPENSE), str(folder)])):
        done = subprocess.run([str(e2e.BUILD / "ovrim" / tool), str(d.work), "1", *args],
                              capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise Stop(f"{tool} cannot write what the walk needs: {done.stderr.strip()}")
    return folder


def import_window(d):
    w, table = flows.journal_entries(d, JOURNAL)
    d.press("Importeren")
    return d.wait_window(IMPORT, limit=20)


def read_file(d, w, path):
    d.press("Bestand")
    dialog = d.wait_window(OPEN_FILE)
    d.shot("open-file")
    d.key("ctrl+a")
    d.type(str(path))
    d.key("Return")
    d.wait_gone(OPEN_FILE)
    if d.messages():
        raise Stop(f"the sample is not read: {d.messages()}")
    tables = wait_for("the statements and entries", lambda: len(d.find_all("table", root=w)) >= 2 and d.find_all("table", root=w), 10)
    d.check(settles(lambda: any(OWN_IBAN in " ".join(r) for t in tables for r in d.rows(t)), 5),
            f"the import window does not show the statement of {OWN_IBAN}: {[d.rows(t) for t in tables]}")
    d.check(settles(lambda: any(DEBTOR_NAME in " ".join(r) for t in tables for r in d.rows(t)), 5),
            f"the import window does not show the payment of {DEBTOR_NAME}")
    d.shot("file-read")


def propose(d, w):
    d.press("Voorstel")
    # The proposal of the debtor's payment, the first entry, names the debtor beside it.
    tables = d.find_all("table", root=w)
    entries, proposal = tables[1], tables[2]
    d.reach(None, ("table", "table cell"), w)
    for _ in range(4):  # from the statements on to the entries
        f = d.focused()
        if f is not None and (f == entries or f.parent == entries):
            break
        d.key("Tab")
    d.key("ctrl+Home")
    d.check(settles(lambda: any(str(DEBTOR) in r for r in flows.cells(d, proposal)), 10),
            f"the proposal does not name debtor {DEBTOR}: {d.rows(proposal)} {d.messages()}")
    d.shot("proposal")


def settings(d, w):
    """The settings tab: the suspense account the seed set, with its name beside it, and the
    import folder, both to be typed in."""
    d.key("ctrl+Tab")
    field = wait_for('"Vraagposten:"', lambda: d.field("Vraagposten:", root=w), 5)
    d.check(settles(lambda: (d.text(field) or "").strip() == str(SUSPENSE), 5),
            f'"Vraagposten:" reads {d.text(field)!r}, not {SUSPENSE}')
    folder = d.field("Map:", root=w)
    d.check(folder is not None and d.atspi.STATE_EDITABLE in d.states(folder), '"Map:" cannot be typed in')
    d.shot("settings")
    d.key("ctrl+shift+Tab")


def book(d):
    """"Afschrift", then "Ja" on every question; the message naming the document, closed. The
    document's number."""
    d.press("Afschrift")
    for _ in range(3):
        asked = wait_for("a question or the message", lambda: d.messages(), 15)
        title, text = asked[0]
        if "geïmporteerd in boekstuk" in text:
            break
        if title == "Fout" or "Ja" not in [b.name for b in d.find_all("push button", root=d.window(title))]:
            raise Stop(f'"Afschrift" says {asked}')
        d.shot("question")
        d.press("Ja")
        settles(lambda: d.messages() != asked, 5)
    else:
        raise Stop(f'"Afschrift" keeps asking: {d.messages()}')
    d.shot("booked")
    number = text.rsplit(" ", 1)[-1].strip(". ")
    d.check(number.isdigit(), f"the message names no document: {text!r}")
    d.key("Return")
    d.check(settles(lambda: not d.messages(), 5), "the message does not close")
    return number


def in_journal(d, number):
    """The bank journal's entries list document `number`."""
    w, table = flows.journal_entries(d, JOURNAL)
    d.check(settles(lambda: any(number in r for r in flows.cells(d, table)), 10),
            f"the entries of journal {JOURNAL} do not list document {number}: {d.rows(table)}")
    d.shot("journal")
    d.key("Escape")
    d.wait_gone(ENTRIES)


def on_card(d, number):
    """The receivable account's card shows the receipt of entry `number` in "Credit"."""
    w, card = flows.ledger_card(d, RECEIVABLE)
    d.check(settles(lambda: any(r.get("Stuknr.") == number and r.get("Credit") == PAID for r in flows.by_header(d, card)), 5),
            f"the card of {RECEIVABLE} does not show entry {number} with {PAID} in \"Credit\": {d.rows(card)}")
    d.shot("card")
    d.key("Escape")
    d.wait_gone(flows.ACCOUNTS)


def paid_off(d):
    """The debtor's statement on the screen: the invoice paid is gone from its open items, the
    others stand."""
    d.open_menu("Debiteuren", "Rekeningoverzicht")
    w = d.wait_window(receivables.STATEMENT, limit=20)
    d.key("alt+d")
    d.wait_focus('"Debiteur:"', lambda x: x.getRoleName() in ("text", "spin button"))
    d.type(str(DEBTOR))
    d.key("Tab")
    # On to the preview's box, off the debtor's lookup button, which Enter would press.
    box = d.tab_to("Voorbeeld tonen op scherm", "check box", limit=40)
    if d.atspi.STATE_CHECKED not in d.states(box):
        d.key("space")
        d.check(settles(lambda: d.atspi.STATE_CHECKED in d.states(box), 5), "the preview cannot be ticked")
    d.press_default(receivables.STATEMENT, "OK",
                    lambda: d.window_where(lambda a: (a.name or "").startswith(receivables.PREVIEW)), limit=20)
    text = receivables.preview(d, "statement-preview")
    d.check(PAID_INVOICE not in text and STILL_OPEN in text,
            f"the statement of {DEBTOR} still has invoice {PAID_INVOICE} open, or not {STILL_OPEN} in all:\n{text}")
    d.wait_gone(receivables.STATEMENT, limit=20)


def payment_requests(d):
    d.open_menu("Debiteuren", PAYMENT_REQUESTS)
    w = d.wait_window(PAYMENT_REQUESTS, limit=20)
    wait_for("the payment requests' list", lambda: d.find("table", root=w), 10)
    d.check(d.find("push button", "Verversen", root=w) is not None, 'the payment requests have no "Verversen"')
    d.shot("payment-requests")
    relations.leave(d, w, PAYMENT_REQUESTS)


if __name__ == "__main__":
    e2e.run("bank_statement", walk)
