"""The EU sales statistics by keyboard, from "Verkoop" > "Overzichten", over last month's
invoices to a Belgian customer that a seed tool writes (one without VAT, one with VAT, of a
weighed article): "Intracommunautaire prestaties (ICP)" to a sheet, which lists the invoice
without VAT alone and the booked 3b amount beside its total; "Intracommunautaire leveringen
(ICL)" in the format "Web" writes the declaration file in the export folder, read back: header,
a line per invoice line (the declaration asks no VAT: 100 kg for 500 and 25 kg for 100), closing
record; the format is kept for the next declaration, after a restart too."""

import subprocess
from pathlib import Path

import e2e
import flows
from e2e import Stop, settles, wait_for
from printing import read_sheet

ICP = "Intracommunautaire leveringen en diensten (ICP)"
ICL = "Aangifte ICL intrastat CBS"


def walk(d):
    flows.signed_on(d)
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_eu_sales"
    done = subprocess.run([str(tool), str(d.work), "1"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the EU invoices cannot be written: {done.stderr.strip()}")
    supplies_sheet(d)
    declaration(d)
    # The declaration's choices are the administration's: after a restart the format is "Web".
    flows.restart(d)
    d.open_menu("Verkoop", "Overzichten", "Intracommunautaire leveringen (ICL)")
    w = d.wait_window(ICL, limit=20)
    d.check(settles(lambda: d.find("combo box", "Web", root=w) is not None, 5),
            "after a restart the declaration does not open in the format Web")
    d.shot("icl-kept")
    d.press("Annuleren")
    d.wait_gone(ICL, limit=20)


def supplies_sheet(d):
    d.open_menu("Verkoop", "Overzichten", "Intracommunautaire prestaties (ICP)")
    w = d.wait_window(ICP, limit=20)
    d.shot("icp-options")
    d.reach("Printer", "combo box", w)  # a drop list is named by its choice
    d.key("Down")
    wait_for("the choice Excel", lambda: d.find("combo box", "Excel", root=w), 5)
    before = set(d.opened.glob("*.xlsx"))
    d.press_default(ICP, "OK", lambda: d.window(ICP) is None, limit=10)
    book = wait_for("the listing's sheet to be opened", lambda: sorted(set(d.opened.glob("*.xlsx")) - before), 60)[0]
    sheet = read_sheet(book)
    row = {c: sheet.get(f"{c}2") for c in "ABEFGI"}
    d.check(row == {"A": "97001", "B": "Boerderij Peeters", "E": "BE", "F": "BE0123456789", "G": "97001", "I": "500"},
            f"the listing's row is {row}")
    d.check((sheet.get("B3") or "").startswith("In deze boekingsperiode heeft u geboekt op rubriek 3b:")
            and sheet.get("H3") == "Totaal", f"the row below the invoice is {sheet.get('B3')!r}, {sheet.get('H3')!r}")
    d.check(sheet.get("A4") is None, f"the invoice with VAT is listed too: {sheet}")


def choose_format(d, name):
    """The format's drop list, reached by its prompt's letter, turned by the arrows to `name`."""
    d.key("alt+f")
    wait_for("the format's drop list", lambda: d.focused() is not None and d.focused().getRoleName() == "combo box", 5)
    for _ in range(6):
        if (d.focused().name or "").strip() == name:
            return
        before = d.focused().name
        d.key("Down")
        settles(lambda: d.focused().name != before, 1.0, 0.05)
    raise Stop(f'the format list offers no "{name}"')


def declaration(d):
    d.open_menu("Verkoop", "Overzichten", "Intracommunautaire leveringen (ICL)")
    w = d.wait_window(ICL, limit=20)
    choose_format(d, "Web")
    field = d.field("Uitvoerbestand:", root=w)
    d.check(field is not None and d.showing(field), "the web format shows no output file")
    proposed = Path((d.text(field) or "").strip().replace("\\", "/"))
    d.check(proposed.name == "IntrastatAangifte.CBS" and proposed.parent.name == "Export",
            f"the proposed file is not the export folder's declaration: {proposed}")
    proposed.parent.mkdir(parents=True, exist_ok=True)
    d.shot("icl-options")
    d.press_default(ICL, "OK", lambda: d.messages(), limit=20)
    wait_for('the message "Voltooid"', lambda: any(t == "Voltooid" for t, _ in d.messages()), 30)
    d.shot("icl-done")
    d.press("OK")
    d.wait_gone(ICL, limit=20)
    lines = proposed.read_bytes().decode("cp1252").split("\r\n") if proposed.exists() else []
    records = [l for l in lines if l]
    d.check(len(records) == 4, f"the declaration is not header, two lines and closing: {records}")
    for line, mass, value in ((records[1], "100", "500"), (records[2], "25", "100")):
        d.check(line[27:29] == "BE" and line[37:45] == "10019000" and line[47] == "+"
                and line[48:58].strip() == mass and line[70:80].strip() == value,
                f"the declared line is {line!r}")
    d.check(records[3].startswith("9899"), f"the last record is {records[3]!r}")


if __name__ == "__main__":
    e2e.run("sales_statistics", walk)
