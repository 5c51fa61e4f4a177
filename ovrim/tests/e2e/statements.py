"""The ledger statements by keyboard, over the ledger of two debtors written by the seed tool.
"Balans" from the Grootboek menu opens its options window with the fiscal year of the booking
date and the printer chosen; a subtotal level typed, OK shows the preview, which is saved as PDF
and reads "Balans" with its columns. Switching the options window to Excel shuts the subtotal
level. "BTW aangifte" proposes the period of the booking date; OK shows the return, whose
rubric 1a on its PDF holds the VAT of the revenue booked in that period. "Saldilijst" of the
debtors goes to a sheet that lists both debtors; after a restart its window opens with Excel
chosen again, and switched to the printer its PDF lists them with their balances."""

import datetime
import re
import subprocess

import e2e
import flows
import printing
from e2e import Stop, settles, wait_for

OPTIONS = "Afdrukken balans"
PREVIEW = "Afdrukvoorbeeld Balans"
VAT = "BTW aangifte berekening"
VAT_PREVIEW = "Afdrukvoorbeeld BTW-aangifte berekening"
BALANCES = "Afdrukken saldilijst debiteuren"
BALANCES_PREVIEW = "Afdrukvoorbeeld Saldilijst debiteuren"

# What ovrim_seed_open_items books for its two debtors, days before today: the receivable on
# the debtor, the revenue against it on account 8000 (rubric 1a in the standard chart), all in
# the fiscal year of today and the period of the line's month.
DEBTORS = {90001: "Akkerbouw De Vries", 90002: "Loonbedrijf Hoekstra"}
BOOKINGS = [(90001, 20, "1210.00"), (90001, 45, "363.00"), (90001, 120, "96.80"), (90002, 75, "2420.00"),
            (90002, 50, "-121.00"), (90001, 80, "500.00"), (90001, 66, "-500.00"), (90002, 100, "800.00"),
            (90002, 90, "-400.00"), (90002, 70, "-400.00")]


def walk(d):
    flows.signed_on(d)
    seed(d)
    balance_to_pdf(d)
    sheet_shuts_the_level(d)
    vat_return(d)
    balances_to_sheet(d)
    # The output chosen last is kept: after a restart the window opens with it.
    flows.restart(d)
    balances_to_pdf(d)


def seed(d):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_open_items"
    done = subprocess.run([str(tool), str(d.work), "1"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the debtors' ledger cannot be written: {done.stderr.strip()}")


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True, check=True,
                          timeout=60).stdout


def cents(text):
    return int(round(float(text) * 100))


def whole(amount_cents):
    """Cents to whole units, halves away from zero, shown with a point between thousands."""
    units = (abs(amount_cents) + 50) // 100
    shown = f"{units:,}".replace(",", ".")
    return ("-" + shown) if amount_cents < 0 and units else shown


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


def vat_return(d):
    """The proposed period as the window shows it; the return's rubric 1a holds the VAT of the
    revenue of those periods, in whole units."""
    d.open_menu("Grootboek", "BTW aangifte")
    w = d.wait_window(VAT)
    d.shot("vat-options")
    year_field = d.field("Boekjaar:", root=w)
    d.check(year_field is not None, "the VAT return's window has no fiscal year")
    year = int(re.sub(r"\D", "", d.text(year_field)) or 0)
    spin = d.field("Periode:", root=w)
    today = datetime.date.today()
    if spin is None or not d.showing(spin):
        kind, periods = "J", range(1, 13)
    else:
        period = int(re.sub(r"\D", "", d.text(spin)) or 0)
        quarter = d.find("label", where=lambda a: (a.name or "").endswith("kwartaal"), root=w)
        kind = "K" if quarter is not None else "M"
        periods = range(3 * period - 2, 3 * period + 1) if kind == "K" else range(period, period + 1)
        d.check(1 <= period <= (4 if kind == "K" else 12), f"the proposed period is {period}")
    # The seed books in today's fiscal year; a proposal of the year before holds none of it.
    booked = sum(cents(a) for _, days, a in BOOKINGS
                 if year == today.year and (today - datetime.timedelta(days=days)).month in periods)
    d.press_default(VAT, "OK", lambda: d.window(VAT_PREVIEW))
    preview = d.wait_window(VAT_PREVIEW, limit=60)
    d.shot("vat-preview")
    text = pdf_text(printing.save_pdf(d, preview, "Btw-aangifte.pdf"))
    d.press("Sluiten")
    d.wait_gone(VAT_PREVIEW)
    d.check("Tijdvak:" in text, f"the VAT return's PDF names no period:\n{text}")
    line = next((l for l in text.splitlines() if l.strip().startswith("1a ")), None)
    d.check(line is not None, f"the VAT return's PDF has no rubric 1a:\n{text}")
    figures = re.findall(r"-?\d[\d.]*", line.split("%", 1)[-1]) if line else []
    expected = whole(booked) if booked else None
    if expected is None:
        d.check(not figures, f"rubric 1a shows {figures} for a period without revenue ({kind}, {year})")
    else:
        d.check(bool(figures) and figures[-1] == expected,
                f"rubric 1a's VAT is {figures[-1:] or 'blank'}, expected {expected} ({kind} {list(periods)} {year}):\n{line}")
    d.wait_gone(VAT)


def open_balances(d):
    d.open_menu("Debiteuren", "Saldilijst")
    return d.wait_window(BALANCES)


def balances_to_sheet(d):
    """Excel chosen and OK: the sheet the document opener gets lists both debtors."""
    w = open_balances(d)
    d.shot("balances-options")
    d.reach("Printer", "combo box", w)  # a drop list is named by its choice
    d.key("Down")
    wait_for("the choice Excel", lambda: d.find("combo box", "Excel", root=w), 5)
    d.press_default(BALANCES, "OK", lambda: d.window(BALANCES) is None)
    book = wait_for("the balances list's sheet to be opened", lambda: sorted(d.opened.glob("*.xlsx")), 60)[0]
    cells = printing.read_sheet(book)
    names = {v for k, v in cells.items() if k.startswith("B")}
    for name in DEBTORS.values():
        d.check(name in names, f"the balances list's sheet lacks {name!r}: {sorted(names)}")


def balances_to_pdf(d):
    """The window opens with Excel, kept from before the restart; the printer chosen, the PDF
    lists both debtors with their balances."""
    w = open_balances(d)
    d.check(settles(lambda: d.find("combo box", "Excel", root=w) is not None, 5),
            "after a restart the balances list does not open with Excel, the output chosen last")
    d.shot("balances-options-kept")
    d.reach("Excel", "combo box", w)
    d.key("Up")
    wait_for("the choice Printer", lambda: d.find("combo box", "Printer", root=w), 5)
    d.press_default(BALANCES, "OK", lambda: d.window(BALANCES_PREVIEW))
    preview = d.wait_window(BALANCES_PREVIEW, limit=60)
    d.shot("balances-preview")
    text = pdf_text(printing.save_pdf(d, preview, "Saldilijst.pdf"))
    d.press("Sluiten")
    d.wait_gone(BALANCES_PREVIEW)
    for number, name in DEBTORS.items():
        balance = sum(cents(a) for r, _, a in BOOKINGS if r == number)
        shown = f"{balance // 100:,}".replace(",", ".") + f",{balance % 100:02d}"
        line = next((l for l in text.splitlines() if name in l), "")
        d.check(shown in line, f"the balances list's PDF shows {name!r} without {shown}:\n{text}")


if __name__ == "__main__":
    e2e.run("statements", walk)
