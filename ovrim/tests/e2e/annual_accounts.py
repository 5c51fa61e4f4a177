"""The annual accounts from the Grootboek menu by keyboard, over two financial-statement headings
whose accounts a seed tool books this year and last year: "Jaarrekening", "Balans" opens its
window with the year of the booking date; with the year before ticked, a workbook template
typed and the cells of the company name and the year labels, OK fills the template into a new
workbook that the desktop opens: the headings' names and balances in their cells, the labels,
the template's sum left to be worked out. After a restart the window shows the template and
the cells again."""

import datetime
import re
import subprocess
import zipfile

import e2e
import flows
from e2e import Stop, settles, wait_for

WINDOW = "Jaarrekening balans"


def walk(d):
    flows.signed_on(d)
    seed(d)
    template = write_template(d)
    fill(d, template)
    flows.restart(d)
    kept(d, template)


def seed(d):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_headings"
    done = subprocess.run([str(tool), str(d.work), "1"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the headings and their ledger cannot be written: {done.stderr.strip()}")


def write_template(d):
    """A template as a user lays one out: a title, a sum under the balances."""
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    template = d.tmp / "Jaarrekening.xltx"
    with zipfile.ZipFile(template, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.spreadsheetml.template.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.spreadsheetml.worksheet+xml"/></Types>')
        z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                   f'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/'
                   'officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{main}" '
                   f'xmlns:r="{rel}"><sheets><sheet name="Balans" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships '
                   'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
                   f'Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{main}">'
                   '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Titel</t></is></c></row>'
                   '<row r="10"><c r="B10"><f>SUM(B3:B9)</f><v>0</v></c></row></sheetData></worksheet>')
    return template


def cells_of(book):
    """The first sheet's cells: reference -> (formula, value or text)."""
    with zipfile.ZipFile(book) as z:
        xml = z.read("xl/worksheets/sheet1.xml").decode("utf-8")
    out = {}
    for ref, body in re.findall(r'<c r="([A-Z]+[0-9]+)"[^>]*?(?:/>|>(.*?)</c>)', xml):
        formula = re.search(r"<f>(.*?)</f>", body or "")
        value = re.search(r"<v>(.*?)</v>", body or "") or re.search(r"<t[^>]*>(.*?)</t>", body or "")
        out[ref] = (formula.group(1) if formula else "", value.group(1) if value else "")
    return out


def fill(d, template):
    d.open_menu("Grootboek", "Jaarrekening", "Balans")
    w = d.wait_window(WINDOW, limit=20)
    year = datetime.date.today().year
    spin = d.field("Boekjaar:", root=w)
    d.check(spin is not None and str(year) in d.text(spin), f"the window proposes the year {d.text(spin)!r}")
    d.shot("annual-options")
    box = d.tab_to("Vorig boekjaar tonen", "check box")
    d.key("space")
    d.check(settles(lambda: d.atspi.STATE_CHECKED in d.states(box), 5), "the year before cannot be ticked")
    d.tab_to("Excel bestand:", role="text")
    d.key("ctrl+a", "BackSpace")
    d.type(str(template))
    for label, cell in (("Cel bedrijfsnaam:", "a1"), ("Cel boekjaar:", "B2"), ("Cel vorig boekjaar:", "C2")):
        d.tab_to(label, role="text")
        d.key("ctrl+a", "BackSpace")
        d.type(cell)
    d.key("Tab")
    name_cell = d.field("Cel bedrijfsnaam:", root=w)
    d.check(settles(lambda: d.text(name_cell) == "A1", 5), f"the cell reads {d.text(name_cell)!r}, not upper case")
    d.shot("annual-filled")
    d.press_default(WINDOW, "OK", lambda: d.window(WINDOW) is None, limit=30)
    book = wait_for("the workbook to be opened", lambda: sorted(d.opened.glob("*.xlsx")), 60)[0]
    if d.messages():
        d.fault(f"messages after the annual accounts: {d.messages()}")
    cells = cells_of(book)
    expected = {"B2": ("", f"31-12-{year}"), "C2": ("", f"31-12-{year - 1}"),
                "A3": ("", "Vaste activa"), "B3": ("", "12346"), "C3": ("", "10000"),
                "A4": ("", "Eigen vermogen"), "B4": ("", "-12346"), "C4": ("", "-10000"),
                "B10": ("SUM(B3:B9)", "")}
    for ref, want in expected.items():
        d.check(cells.get(ref) == want, f"cell {ref} of the workbook holds {cells.get(ref)!r}, not {want!r}")
    d.check(cells.get("A1", ("", ""))[1] not in ("", "Titel"), f"the company name's cell holds {cells.get('A1')!r}")
    d.check(book.name.startswith("Jaarrekening "), f"the workbook is named {book.name!r}")


def kept(d, template):
    d.open_menu("Grootboek", "Jaarrekening", "Balans")
    w = d.wait_window(WINDOW, limit=20)
    entry = d.field("Excel bestand:", root=w)
    d.check(entry is not None and d.text(entry) == str(template),
            f"after a restart the template reads {d.text(entry) if entry else None!r}")
    for label, cell in (("Cel bedrijfsnaam:", "A1"), ("Cel boekjaar:", "B2"), ("Cel vorig boekjaar:", "C2")):
        f = d.field(label, root=w)
        d.check(f is not None and d.text(f) == cell, f"after a restart {label} reads {d.text(f) if f else None!r}")
    d.shot("annual-kept")
    d.press("Annuleren")
    d.wait_gone(WINDOW)


if __name__ == "__main__":
    e2e.run("annual_accounts", walk)
