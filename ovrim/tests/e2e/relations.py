"""The relation lists by keyboard: debtors, creditors and prospects each from the Stamgegevens
menu, with their own caption and expired check box, left with Escape."""

import e2e
import flows
from e2e import wait_for

# The list's caption and the text of its expired check box.
LISTS = [
    ("Debiteuren", "Toon vervallen debiteuren"),
    ("Crediteuren", "Toon vervallen crediteuren"),
    ("Prospects", "Toon vervallen prospects"),
]


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    for caption, expired in LISTS:
        d.open_menu("Stamgegevens", caption)
        w = d.wait_window(caption)
        wait_for(f"the list of {caption}", lambda: d.find("table", root=w))
        d.check(d.find("check box", expired, root=w) is not None, f'{caption} has no "{expired}"')
        d.shot(caption.lower())
        if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
            d.reach(None, "table", w)
        d.key("Escape")
        d.wait_gone(caption)


if __name__ == "__main__":
    e2e.run("relations", walk)
