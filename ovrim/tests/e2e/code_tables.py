"""The ledger and trade code tables by keyboard: each list from the Stamgegevens menu, filled by
the new administration's base data, and an empty new row's form opened with Insert and left
with Escape."""

import e2e
import flows
from e2e import wait_for

# Menu item, the list's caption, the new row's form caption.
TABLES = [
    ("Rekeningschema", "Rekeningschema", "Nieuwe grootboekrekening aanmaken"),
    ("Dagboeken", "Dagboeken", "Nieuw dagboek aanmaken"),
    ("BTW-codes", "BTW-codes", "Nieuwe BTW-code aanmaken"),
    ("Valutasoorten", "Valutasoorten", "Nieuwe valutasoort aanmaken"),
    ("Betalingscondities", "Betalingscondities", "Een nieuwe betalingsconditie aanmaken"),
    ("Verzendwijzen", "Verzendwijzen", "Nieuwe verzendwijze aanmaken"),
    ("Magazijnen", "Magazijnen", "Nieuw magazijn aanmaken"),
]


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    for item, caption, new in TABLES:
        d.open_menu("Stamgegevens", item)
        w = d.wait_window(caption)
        table = wait_for(f"the list of {caption}", lambda: d.find("table", root=w))
        wait_for(f"rows in {caption}", lambda: len(d.rows(table)) >= 1, 10)
        d.shot(caption.lower().replace(" ", "-"))
        if d.focused() is None or d.focused().getRoleName() != "table cell":
            d.reach(None, "table cell", w)
        d.key("Insert")
        d.wait_window(new)
        d.shot("new-" + caption.lower().replace(" ", "-"))
        d.key("Escape")
        d.wait_gone(new)
        if d.focused() is None or d.focused().getRoleName() != "table cell":
            d.reach(None, "table cell", w)
        d.key("Escape")
        d.wait_gone(caption)


if __name__ == "__main__":
    e2e.run("code_tables", walk)
