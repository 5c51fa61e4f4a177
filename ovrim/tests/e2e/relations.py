"""The relation lists by keyboard: debtors, creditors and prospects each from the Stamgegevens
menu, with their own caption and expired check box, left with Escape. The frame takes the
screen; each list opens at the top left of the frame's area, shows its rows and the whole width
of its columns, and a second list opened beside the first stands a step down and to the right
of it."""

import e2e
import flows
from e2e import wait_for

# The list's caption and the text of its expired check box.
LISTS = [
    ("Debiteuren", "Toon vervallen debiteuren"),
    ("Crediteuren", "Toon vervallen crediteuren"),
    ("Prospects", "Toon vervallen prospects"),
]
ROWS_SHOWN = 16  # the relation list's declared rows


def walk(d):
    flows.first_start(d)
    frame = flows.wait_ready(d)
    fx, fy, fw, fh = d.extents(frame)
    d.check(fw >= e2e.SCREEN[0] * 0.95 and fh >= e2e.SCREEN[1] * 0.9,
            f"the frame opens at {fw}x{fh} on a screen of {e2e.SCREEN[0]}x{e2e.SCREEN[1]}")
    first = None
    for caption, expired in LISTS:
        d.open_menu("Stamgegevens", caption)
        w = d.wait_window(caption)
        table = wait_for(f"the list of {caption}", lambda: d.find("table", root=w))
        d.check(d.find("check box", expired, root=w) is not None, f'{caption} has no "{expired}"')
        d.shot(caption.lower())
        shows_its_page(d, caption, w, table, (fx, fy, fw, fh))
        if first is None:
            # A second list opened while the first is open cascades from it.
            first = d.extents(w)
            d.open_menu("Stamgegevens", "Crediteuren")
            second = d.wait_window("Crediteuren")
            d.shot("two-lists")
            x, y, _, _ = d.extents(second)
            d.check(first[0] < x <= first[0] + 60 and first[1] < y <= first[1] + 60,
                    f"a second list opens at ({x}, {y}), not a step down and right of the first at "
                    f"({first[0]}, {first[1]})")
            leave(d, second, "Crediteuren")
            w = d.wait_window(caption)
        leave(d, w, caption)


def shows_its_page(d, caption, w, table, frame):
    """The list's window at the top left of the frame, its table the declared rows high and as
    wide as its columns where the frame has room."""
    fx, fy, fw, fh = frame
    x, y, width, height = d.extents(w)
    d.check(x - fx <= fw // 10 and y - fy <= fh // 4,
            f"{caption} opens at ({x - fx}, {y - fy}) in a frame of {fw}x{fh}, not at its top left")
    # A row is some 21 pixels high in the program's font: at 24 the count errs on the short side.
    rows = d.extents(table)[3] // 24
    d.check(rows >= ROWS_SHOWN - 2, f"{caption} has room for about {rows} rows; it declares {ROWS_SHOWN}")
    # As wide as its columns, as far as the frame has room.
    across = [b for b in d.find_all("scroll bar", root=table) if d.atspi.STATE_HORIZONTAL in d.states(b)]
    d.check(not across or width >= fw * 0.95,
            f"{caption} is {width} wide in a frame of {fw} and scrolls its columns sideways")


def leave(d, w, caption):
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table", w)
    d.key("Escape")
    d.wait_gone(caption)


if __name__ == "__main__":
    e2e.run("relations", walk)
