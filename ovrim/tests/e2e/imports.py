"""The data import by keyboard, as a new user would: "Bestand" > "Importeren / Exporteren" >
"Importeren" > "Debiteuren", "Ja" to the warning, a CSV path typed into the file dialog; "AUTO"
links the columns by their headings, the group option is ticked and filled, "Proefverslag"
lists the one bad line with its reason and stores nothing; "OK", "Ja" twice, and the count. The
debtor list shows the four, and after a restart still does. Then articles from an .xlsx the
same way, found in the article list."""

import subprocess
import zipfile

import e2e
import flows
from e2e import Stop, settles, wait_for

WINDOW = "Importeren debiteuren"
OPEN_FILE = "Selecteer het te importeren bestand"
DEBTORS = "Debiteuren"
HOME_GROUP = "1"  # "Debiteuren binnenland" of a new administration
NAMES = ["Bakkerij de Graaf", "Hoeve Zonnig", "Van Dijk Agrarisch", "Smit; Zonen"]
FILE = ("Naam;Postcode;Plaats;KvK;Contactpersoon;Geslacht\r\n"
        "Bakkerij de Graaf;1234 AB;Assen;12345678;Jansen;M\r\n"
        "Hoeve Zonnig;9999 ZZ;Emmen;;;\r\n"
        "Kaas;;;veertig;;\r\n"
        "Van Dijk Agrarisch;2345 CD;Zwolle;;Pietersen;V\r\n"
        "\"Smit; Zonen\";3456 EF;Meppel;;;\r\n")
BAD_LINE = ["4", "4", "KvK", "veertig", "Geen geldig getal."]


def walk(d):
    flows.signed_on(d)
    path = d.work / "debiteuren.csv"
    path.write_bytes(FILE.encode())

    d.open_menu("Bestand", "Importeren / Exporteren", "Importeren", "Debiteuren")
    warning = wait_for("the warning before the import", lambda: [m for m in d.messages() if m[0] == "Importeren"], 15)
    d.check("back-up" in warning[0][1], f"the warning reads {warning}")
    d.press("Ja")
    d.wait_window(OPEN_FILE)
    d.shot("import-file-dialog")
    d.key("ctrl+a")
    d.type(str(path))
    d.key("Return")
    d.wait_gone(OPEN_FILE)
    w = d.wait_window(WINDOW, limit=30)
    d.shot("import-mapping")

    d.press("AUTO")
    targets = wait_for("the linked targets", lambda: linked(d, w), 10)
    # The targets in sight: the name and the visiting address's postcode and place.
    d.check(targets.get("Naam") == "Naam (1)" and targets.get("Postcode") == "Postcode (2)"
            and targets.get("Plaats") == "Plaats (3)",
            f'"AUTO" does not link the columns by their headings: {targets}')
    d.shot("import-linked")

    # The options on their own tab.
    d.key("ctrl+Tab")
    d.reach("Debiteuren in groep plaatsen", "check box", w)
    d.key("space")
    d.reach("Groep:", "text", w)
    d.key("ctrl+a", "BackSpace")
    d.type(HOME_GROUP)
    d.key("Tab")

    d.press("Proefverslag")
    trial = wait_for("the trial report", lambda: [r for t in d.find_all("table", root=w, where=d.showing)
                                                  for r in d.rows(t) if r[:1] == ["4"]], 15)
    d.shot("import-trial-report")
    d.check(trial[0] == BAD_LINE, f"the trial report shows {trial}, not the bad line {BAD_LINE}")

    d.press("OK")
    for title in ("Start importeren", "Start importeren"):
        wait_for(f'the question "{title}"', lambda: [m for m in d.messages() if m[0] == title], 15)
        d.press("Ja")
    done = wait_for("the closing message", lambda: [m for m in d.messages() if m[0] == "Gereed"], 30)
    d.check("4 records" in done[0][1], f"the closing message reads {done}")
    d.press("OK")
    if not settles(lambda: d.window(WINDOW) is None, 15):
        raise Stop(f"the import window stays open after the import; messages: {d.messages()}")

    check_debtors(d)
    flows.restart(d)
    check_debtors(d)
    import_articles(d)


def linked(d, w):
    """The target list's rows that are linked: name -> "column (n)"."""
    out = {}
    for t in d.find_all("table", root=w, where=d.showing):
        for r in d.rows(t):
            if len(r) == 3 and r[2].strip():
                out.setdefault(r[1], r[2])
    return out


def check_debtors(d):
    d.open_menu("Stamgegevens", DEBTORS)
    w = d.wait_window(DEBTORS)
    table = wait_for("the list of debtors", lambda: d.find("table", root=w))
    shown = lambda: [c.strip() for r in d.rows(table) for c in r]
    d.check(settles(lambda: all(n in shown() for n in NAMES), 10),
            f"the debtor list does not show the four imported: {d.rows(table)}")
    d.check("Kaas" not in shown(), "the refused line was stored")
    d.shot("debtors-after-import")
    d.key("Escape")
    d.wait_gone(DEBTORS)


ARTICLES = [("E2E-IMP1", "Bout M8 verzinkt"), ("E2E-IMP2", "Moer M8")]


def workbook(path):
    """A small .xlsx as a spreadsheet program saves it: shared strings, a number cell."""
    strings = ["Artikelcode", "Omschrijving", "Bruto verkoopprijs", "Groep"] + [t for a in ARTICLES for t in a]
    si = "".join(f"<si><t>{s}</t></si>" for s in strings)
    rows = ['<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>'
            '<c r="D1" t="s"><v>3</v></c></row>']
    for n, _ in enumerate(ARTICLES):
        r = n + 2
        rows.append(f'<row r="{r}"><c r="A{r}" t="s"><v>{4 + 2 * n}</v></c><c r="B{r}" t="s"><v>{5 + 2 * n}</v></c>'
                    f'<c r="C{r}"><v>{12.5 + n}</v></c><c r="D{r}"><v>91</v></c></row>')
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml", f'<workbook xmlns="{main}" xmlns:r="{rel}"><sheets><sheet name="Blad1" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{main}">{si}</sst>')
        z.writestr("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{main}"><sheetData>{"".join(rows)}</sheetData></worksheet>')


def import_articles(d):
    # An article group for them: a new administration has none.
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    done = subprocess.run([str(seed), str(d.work), "1", "vat:90:21", "group:91:90"], capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        raise Stop(f"the article group cannot be written: {done.stderr.strip()}")
    path = d.work / "artikelen.xlsx"
    workbook(path)
    title = "Importeren artikelen (in- en verkoopprijzen)"
    d.open_menu("Bestand", "Importeren / Exporteren", "Importeren", "Artikelen (in- en verkoopprijzen)")
    wait_for("the warning before the import", lambda: [m for m in d.messages() if m[0] == "Importeren"], 15)
    d.press("Ja")
    d.wait_window(OPEN_FILE)
    d.key("ctrl+a")
    d.type(str(path))
    d.key("Return")
    d.wait_gone(OPEN_FILE)
    w = d.wait_window(title, limit=30)
    d.press("AUTO")
    targets = wait_for("the linked targets", lambda: linked(d, w), 10)
    d.check(targets.get("Artikelcode") == "Artikelcode (1)", f'"AUTO" does not link the article code: {targets}')
    d.shot("import-articles-linked")
    d.press("OK")
    wait_for('the question "Start importeren"', lambda: [m for m in d.messages() if m[0] == "Start importeren"], 15)
    d.press("Ja")
    done = wait_for("the closing message", lambda: [m for m in d.messages() if m[0] == "Gereed"], 30)
    d.check("2 records" in done[0][1], f"the closing message reads {done}")
    d.press("OK")
    if not settles(lambda: d.window(title) is None, 15):
        raise Stop(f"the import window stays open after the import; messages: {d.messages()}")
    d.open_menu("Stamgegevens", "Artikelen")
    lw = d.wait_window("Artikelen")
    table = wait_for("the article list", lambda: d.find("table", root=lw))
    shown = lambda: [c.strip() for r in d.rows(table) for c in r]
    d.check(settles(lambda: all(code in shown() for code, _ in ARTICLES), 10),
            f"the article list does not show the imported articles: {d.rows(table)}")
    d.shot("articles-after-import")
    d.key("Escape")
    d.wait_gone("Artikelen")


if __name__ == "__main__":
    e2e.run("imports", walk)
