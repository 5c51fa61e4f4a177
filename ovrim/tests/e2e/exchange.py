"""The journal exchange by keyboard: a memorial entry booked as the ledger scenario books it;
"Bestand" > "Importeren / Exporteren" > "Exporteren" > "Journaalposten" with the memorial
journal chosen proposes a file named after journal, year and periods; a name typed, OK writes
the file, which holds the entry. "Importeren" > "Journaalposten": OK is off until
"Bestandscontrole" has checked the file; the check finds the entry's document number and asks
to overwrite, "Ja" switches OK on, OK imports the file over the entry. After a restart the
memorial journal lists the entry still."""

import ledger
import e2e
import flows
from e2e import Stop, settles, wait_for

EXPORT = "Exporteren journaalposten"
IMPORT = "Importeren journaalposten"
EXPORT_RESULT = "Resultaat export"
OVERWRITE = "Journaalposten overschrijven"
IMPORTED = "Importeren voltooid"


def walk(d):
    flows.signed_on(d)
    number = ledger.memorial_entry(d)
    path = d.tmp / "memoriaal.txt"
    export(d, path, number)
    import_file(d, path)
    flows.restart(d)
    ledger.memorial_listed(d, number)


def answer(d, title, button):
    """The message box of that title, answered with its button."""
    wait_for(f'the message "{title}"', lambda: any(t == title for t, _ in d.messages()), 30)
    d.shot(title.lower().replace(" ", "-"))
    d.press(button)
    d.check(settles(lambda: not any(t == title for t, _ in d.messages()), 5), f'"{title}" stays open')


def choose_journal(d, w, name):
    """The journal drop list, the last one of the window, turned by the arrows to `name`."""
    d.tab_to(None, role="combo box")
    d.key("Tab")
    combo = d.tab_to(None, role="combo box")
    for _ in range(20):
        if (d.focused().name or "").strip() == name:
            return combo
        before = d.focused().name
        d.key("Down")
        settles(lambda: d.focused().name != before, 1.0, 0.05)
    raise Stop(f'the journal list offers no "{name}"')


def export(d, path, number):
    d.open_menu("Bestand", "Importeren / Exporteren", "Exporteren", "Journaalposten")
    w = d.wait_window(EXPORT)
    choose_journal(d, w, ledger.MEMORIAL)
    proposed = wait_for("the proposed file name",
                        lambda: (d.text(d.field("Uitvoerbestand:", root=w)) or "").strip() or None, 5)
    d.check("Memoriaal" in proposed and proposed.endswith(".txt"),
            f"the proposed export file is not named after the journal: {proposed!r}")
    d.shot("export-window")
    d.tab_to("Uitvoerbestand:", role=None, back=True)
    d.key("ctrl+a")
    d.type(str(path))
    d.key("Tab")
    d.press_default(EXPORT, "OK", lambda: d.messages(), limit=10)
    answer(d, EXPORT_RESULT, "OK")
    d.check(d.window(EXPORT) is not None, "the export window closed after its run")
    text = path.read_bytes().decode("cp1252") if path.exists() else ""
    lines = text.split("\r\n")
    d.check(lines[0].startswith("H") and any(l.startswith("D") and ledger.DESCRIPTION in l for l in lines)
            and any(l.startswith("S") for l in lines),
            f"the export file does not hold the entry {number}: {text!r}")
    d.press("Annuleren")
    d.wait_gone(EXPORT)


def import_file(d, path):
    d.open_menu("Bestand", "Importeren / Exporteren", "Importeren", "Journaalposten")
    w = d.wait_window(IMPORT)
    ok = wait_for("the OK button", lambda: d.find("push button", "OK", root=w))
    d.check(not d.enabled(ok), "the import's OK is on before any check")
    d.tab_to("Bestand:", role=None)
    d.key("ctrl+a")
    d.type(str(path))
    d.key("Tab")
    check = wait_for("the check button", lambda: d.find("push button", "Bestandscontrole", root=w))
    d.check(settles(lambda: d.enabled(check), 5), '"Bestandscontrole" stays off for a file that is there')
    d.check(not d.enabled(ok), "the import's OK is on before the check")
    d.shot("import-window")
    d.press("Bestandscontrole")
    answer(d, OVERWRITE, "Ja")
    d.check(settles(lambda: d.enabled(ok), 5), 'OK stays off after "Ja" to overwrite')
    d.shot("import-checked")
    d.press("OK")
    answer(d, IMPORTED, "Nee")
    d.check(d.window(IMPORT) is not None, "the import window closed after its run")
    d.check(settles(lambda: not d.enabled(ok), 5), "OK stays on after the import, without a new check")
    # The other package's XML: journal and period in place of the check, OK on at once.
    d.tab_to("Ovrim", role="combo box")
    for _ in range(2):
        before = d.focused().name
        d.key("Down")
        settles(lambda: d.focused().name != before, 1.0, 0.05)
    d.check(settles(lambda: d.find("push button", "Bestandscontrole", root=w) is None
                    and d.field("Dagboek:", root=w) is not None, 5),
            "the XML format does not show journal and period in place of the check")
    d.check(settles(lambda: d.enabled(ok), 5), "OK is off for the XML format")
    d.shot("import-xml-layout")
    d.press("Annuleren")
    d.wait_gone(IMPORT)


if __name__ == "__main__":
    e2e.run("exchange", walk)
