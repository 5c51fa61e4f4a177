"""Printing the countries: the print options, the preview showing the report, the pages saved as
PDF, and the export to a spreadsheet."""

import re
import subprocess
import zipfile

import e2e
import flows
from e2e import settles, wait_for

OPTIONS = "Afdrukken landen"
PREVIEW = "Afdrukvoorbeeld Landen"
SAVE_PDF = "Opslaan als PDF"


def walk(d):
    flows.signed_on(d)
    flows.open_countries(d)

    options = print_options(d)
    drop_list_escape(d, options)
    d.press_default(OPTIONS, "OK", lambda: d.window(PREVIEW))
    preview = d.wait_window(PREVIEW, limit=60)
    page_shows_report(d, preview)
    pdf = save_pdf(d, preview)
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    for expected in ("Landen", "Code", "Naam", "EU-lidstaat", "Nederland", "Afghanistan"):
        d.check(expected in text, f"the PDF lacks {expected!r}")
    d.check(re.search(r"^\s*NL\s+Nederland\b.*\bJa\b", text, re.M),
            "the PDF has no line for NL Nederland, an EU member")
    d.press("Sluiten")
    d.wait_gone(PREVIEW)

    options = print_options(d)
    d.reach(None, "combo box", options)
    d.key("Down")
    wait_for("the choice Excel", lambda: d.find("combo box", "Excel", root=options), 5)
    d.shot("options-excel")
    d.press_default(OPTIONS, "OK", lambda: d.window(OPTIONS) is None)
    book = wait_for("the spreadsheet to be opened", lambda: sorted(d.opened.glob("*.xlsx")), 60)[0]
    d.shot("exported")
    cells = read_sheet(book)
    d.check(cells.get("A1") == "Code" and cells.get("B1") == "Naam" and cells.get("C1") == "EU-lidstaat"
            and cells.get("D1") == "CBS", f"the sheet's titles are {[cells.get(c + '1') for c in 'ABCD']}")
    rows = {cells.get(f"A{r}"): (cells.get(f"B{r}"), cells.get(f"C{r}")) for r in range(2, 400)}
    d.check(rows.get("NL") == ("Nederland", "Ja"), f"the sheet's row for NL is {rows.get('NL')}")
    d.check(rows.get("US") == ("Verenigde Staten", "Nee"), f"the sheet's row for US is {rows.get('US')}")


def print_options(d):
    """F5 in the list: the print options window."""
    if d.window(flows.COUNTRIES) is None:
        flows.open_countries(d)
    d.key("F5")
    o = d.wait_window(OPTIONS)
    d.shot("print-options")
    return o


def drop_list_escape(d, options):
    """Esc on an open drop list closes the list, not the window."""
    combo = d.reach(None, "combo box", options)
    d.key("alt+Down")
    opened = settles(lambda: d.find("list", root=combo), 3)
    d.shot("drop-list-open")
    d.key("Escape")
    d.check(settles(lambda: d.window(OPTIONS) is not None and not d.find("list", root=combo), 2)
            and d.holds_off(lambda: d.window(OPTIONS) is None, 1),
            "Esc on the open drop list closes the print options window")
    if d.window(OPTIONS) is None:
        print_options(d)
    return opened


def page_shows_report(d, preview):
    """The page area shows the report, not an empty grey field."""
    close = wait_for("the preview's buttons", lambda: d.find("push button", "Sluiten", root=preview))
    x, y, w, h = d.extents(preview)
    _, by, _, bh = d.extents(close)
    top = by + bh + 8
    box = (max(x, 0) + 8, top, w - 16, y + h - top - 8)
    probe = d.tmp / "preview.png"

    def dark():  # the page is painted a moment after the window shows
        d.snap(probe)
        return d.dark_share(probe, box) > 0.002
    settles(dark, 5, 0.5)
    share = d.dark_share(d.shot("preview"), box)
    d.check(share > 0.002, f"the preview's page area is empty ({share:.4%} dark pixels)")


def save_pdf(d, preview, name="Landen.pdf"):
    d.press(SAVE_PDF)
    dialog = d.wait_window(SAVE_PDF)
    d.shot("save-pdf")
    buttons = [b.name for b in d.find_all("push button", root=dialog)]
    d.check("Opslaan" in buttons and "Annuleren" in buttons,
            f"the file dialog does not speak Dutch: its buttons are {buttons}")
    target = d.tmp / name
    d.key("ctrl+a")
    d.type(str(target))
    d.key("Return")
    d.wait_gone(SAVE_PDF)
    wait_for("the PDF to be written", lambda: target.exists() and target.stat().st_size > 1000, 30)
    return target


def read_sheet(path):
    """The cells of the first sheet as {"A1": text}."""
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        shared = []
        if "xl/sharedStrings.xml" in names:
            xml = z.read("xl/sharedStrings.xml").decode()
            shared = [re.sub(r"<[^>]+>", "", si) for si in re.findall(r"<si>(.*?)</si>", xml, re.S)]
        sheet = z.read("xl/worksheets/sheet1.xml").decode()
    cells = {}
    for ref, attrs, body in re.findall(r'<c r="([A-Z]+\d+)"([^>]*)>(.*?)</c>', sheet, re.S):
        v = re.search(r"<v>(.*?)</v>", body, re.S)
        t = re.search(r"<t[^>]*>(.*?)</t>", body, re.S)
        if 't="s"' in attrs and v:
            cells[ref] = unescape(shared[int(v.group(1))])
        elif t:
            cells[ref] = unescape(t.group(1))
        elif v:
            cells[ref] = v.group(1)
    return cells


def unescape(s):
    return s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"').replace("&apos;", "'") \
        .replace("&amp;", "&")


if __name__ == "__main__":
    e2e.run("printing", walk)
