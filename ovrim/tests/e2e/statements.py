"""The balance sheet from the Grootboek menu by keyboard: "Balans" opens its options window
with the fiscal year of the booking date and the printer chosen; a subtotal level typed, OK
shows the preview, which is saved as PDF and reads "Balans" with its columns. Switching the
options window to Excel shuts the subtotal level."""

import subprocess

import e2e
import flows
import printing
from e2e import settles, wait_for

OPTIONS = "Afdrukken balans"
PREVIEW = "Afdrukvoorbeeld Balans"


def walk(d):
    flows.signed_on(d)
    balance_to_pdf(d)
    sheet_shuts_the_level(d)


def open_options(d):
    d.open_menu("Grootboek", "Balans")
    w = d.wait_window(OPTIONS)
    d.shot("balance-options")
    return w


def balance_to_pdf(d):
    w = open_options(d)
    d.tab_to("Niveau subtotalen:", role=None)
    d.key("ctrl+a")
    d.type("2")
    d.press_default(OPTIONS, "OK", lambda: d.window(PREVIEW))
    preview = d.wait_window(PREVIEW, limit=60)
    d.shot("balance-preview")
    pdf = printing.save_pdf(d, preview, "Balans.pdf")
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    for expected in ("Balans", "Periode:", "Rekening", "Openingsbalans", "Debet", "Credit", "blad: 1"):
        d.check(expected in text, f"the balance sheet's PDF lacks {expected!r}:\n{text}")
    d.press("Sluiten")
    d.wait_gone(PREVIEW)
    d.check(w is not None, "no options window")


def sheet_shuts_the_level(d):
    """Excel in the output list: the subtotal level cannot be edited; Annuleren closes."""
    options = open_options(d)
    d.reach(None, "combo box", options)
    d.key("Down")
    wait_for("the choice Excel", lambda: d.find("combo box", "Excel", root=options), 5)
    level = d.field("Niveau subtotalen:", root=options)
    d.check(level is not None and settles(lambda: not d.enabled(level), 3),
            "with Excel chosen the subtotal level can still be edited")
    d.shot("balance-options-excel")
    d.press("Annuleren")
    d.wait_gone(OPTIONS)


if __name__ == "__main__":
    e2e.run("statements", walk)
