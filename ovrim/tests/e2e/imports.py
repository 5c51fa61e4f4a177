"""The data import by keyboard, as a new user would: "Bestand" > "Importeren / Exporteren" >
"Importeren" > "Debiteuren", "Ja" to the warning, a CSV path typed into the file dialog; "AUTO"
links the columns by their headings, the group option is ticked and filled, "Proefverslag"
lists the one bad line with its reason and stores nothing; "OK", "Ja" twice, and the count. The
debtor list shows the four, and after a restart still does."""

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


if __name__ == "__main__":
    e2e.run("imports", walk)
