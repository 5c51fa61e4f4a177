"""The countries by keyboard alone: open from the menu, locate, add, change, view, delete, cancel
with changes, a duplicate code, an empty form; and sorting by a column header with the mouse."""

import e2e
import flows
from e2e import Stop, settles, wait_for

NEW = "Nieuw land toevoegen"
CHANGE = "Land wijzigen"
VIEW = "Land raadplegen"


def walk(d):
    flows.signed_on(d)
    w = flows.open_countries(d)
    table = d.find("table", root=w)
    d.shot("countries")
    first = d.selected_row(table)
    d.check(first[:1] == ["AD"], f"the list opens on {first}, not on the first country")

    type_on_the_list(d, w, table)
    leave_the_list(d, w, table)
    locate(d, w, table, "NL", "Nederland")
    empty_form(d, w, table)
    add(d, w, table)
    duplicate_and_cancel(d, w, table)
    change(d, w, table)
    view(d, w, table)
    delete(d, w, table)
    sort_by_header(d, w, table)
    minimum_size(d, w)


def to_list(d, w):
    if d.focused() is None or d.focused().getRoleName() != "table cell":
        d.reach(None, "table cell", w)


def leave_the_list(d, w, table):
    before = d.selected_row(table)
    d.key("Tab")
    left = settles(lambda: d.focused() is not None and d.focused().getRoleName() != "table cell", 1.5)
    d.check(left, "Tab in the list does not leave the list")
    d.check(d.selected_row(table) == before,
            f"Tab in the list moves the selection from {before} to {d.selected_row(table)}")
    if not left:
        d.key("shift+Tab")


def type_on_the_list(d, w, table):
    """Typing on the list finds the country, far below the page shown, as "Ga naar:" does."""
    d.type("nl")
    d.check(settles(lambda: d.selected_row(table)[:2] == ["NL", "Nederland"], 5),
            f'typing "nl" on the list selects {d.selected_row(table)}, not NL Nederland')
    d.shot("typed-nl")


def locate(d, w, table, code, name):
    """Types the code in "Ga naar:"; the list goes to that country."""
    entry = d.reach("Ga naar:", "text", w)
    d.key("ctrl+a", "BackSpace")
    d.type(code.lower())
    if not settles(lambda: d.selected_row(table)[:2] == [code, name], 5):
        raise Stop(f'"Ga naar:" {code} selects {d.selected_row(table)}, not {code} {name}')
    d.shot(f"located-{code}")
    return entry


def open_form(d, w, key, title):
    to_list(d, w)
    d.key(key)
    f = d.wait_window(title)
    d.wait_focus("the code to have the focus", lambda x: x.name == "Code:")
    return f


def close_message(d, title, answer=None):
    """Waits for a message box, answers it with its default button (Enter) or the named one
    (Tab to it, space), and returns its text."""
    t = wait_for(f'the message "{title}"', lambda: [m for m in d.messages() if m[0] == title], 10)[0][1]
    d.shot("message-" + title.lower().replace(" ", "-").replace("!", ""))
    if answer is None:
        d.key("Return")
    else:
        d.press(answer)
    wait_for(f'the message "{title}" to close', lambda: not [m for m in d.messages() if m[0] == title], 10)
    return t


def focus_in(d, window):
    """True when the focused control sits in this window."""
    a = d.focused()
    while a is not None:
        if a.getRoleName() in ("frame", "dialog", "alert", "window"):
            return a.name == window.name
        a = a.parent
    return False


def back_in_form(d, form):
    """After a message box the focus belongs in the form; where it is not, a click puts it back."""
    if not d.check(settles(lambda: focus_in(d, form), 3),
                   f"after a message the focus is not in the form but on {d.focused() and d.focused().name!r}"):
        d.click(d.field("Naam:", root=form))
        wait_for("the form to take the focus", lambda: focus_in(d, form), 5)


def empty_form(d, w, table):
    """OK on a form without a code stores nothing: the form stays, or says why."""
    for name in ("", "Naamloos"):
        open_form(d, w, "Insert", NEW)
        if name:
            d.key("Tab")
            d.type(name)
        d.press_default(NEW, "OK", lambda: d.window(NEW) is None or d.messages())
        d.check(d.holds_off(lambda: d.window(NEW) is None, 3),
                f"OK on a form with only the name {name!r} closes it and stores a country without a code")
        for _ in d.messages():
            d.key("Return")
        if d.window(NEW) is not None:
            back_in_form(d, d.window(NEW))
            d.key("Escape")
            if not d.holds_off(lambda: d.messages(), 2):
                close_message(d, "Wijzigingen niet opslaan!", "Ja")
            d.wait_gone(NEW)
        to_list(d, w)
        d.key("ctrl+Home")
        settles(lambda: d.selected_row(table)[:1] == d.rows(table)[0][:1], 3)
        top = d.rows(table)[:1]
        d.check(top and top[0][0].strip(),
                f"OK on a form with only the name {name!r} stored a country without a code: {top}")


def add(d, w, table):
    f = open_form(d, w, "Insert", NEW)
    d.shot("new-country")
    d.lined_up(f, ("Code:", "Naam:", "CBS:"))
    d.type("XQ")
    d.key("Tab")
    d.wait_focus("the name", lambda x: x.name == "Naam:")
    d.type("Testland")
    d.key("Tab")
    eu = d.wait_focus("the EU box", lambda x: x.getRoleName() == "check box")
    d.key("space")
    d.check(settles(lambda: d.atspi.STATE_CHECKED in d.states(eu)), "space does not tick the EU box")
    d.key("Tab")
    d.wait_focus("the CBS code", lambda x: x.name == "CBS:")
    d.key("ctrl+a")
    d.type("123")
    d.shot("new-country-typed")
    save_and_select(d, NEW, table, ["XQ", "Testland"], "added")


def save_and_select(d, form, table, row, step):
    """OK closes the form, and the list selects the row as stored."""
    d.press_default(form, "OK", lambda: d.window(form) is None)
    d.wait_gone(form)
    d.check(settles(lambda: d.selected_row(table)[:2] == row, 5),
            f"after {step}, the list shows {d.selected_row(table)}, not {row}")
    d.shot(step)


def duplicate_and_cancel(d, w, table):
    open_form(d, w, "Insert", NEW)
    d.type("NL")
    d.key("Tab")
    d.type("Dubbel")
    d.press_default(NEW, "OK", lambda: d.messages())
    text = close_message(d, "Geen unieke waarde")
    d.check(text == "Er bestaat al een land met code NL.", f'the duplicate code is reported as "{text}"')
    d.check(d.window(NEW) is not None, "the form closed after the duplicate code")
    back_in_form(d, d.window(NEW))
    # Esc with changes asks first; "Nee" keeps the form and what was typed.
    d.key("Escape")
    close_message(d, "Wijzigingen niet opslaan!", "Nee")
    d.check(d.window(NEW) is not None, '"Nee" on cancelling closed the form')
    back_in_form(d, d.window(NEW))
    d.check(d.text(d.field("Naam:", root=d.window(NEW))) == "Dubbel", "the typed name is lost after \"Nee\"")
    d.key("Escape")
    close_message(d, "Wijzigingen niet opslaan!", "Ja")
    d.wait_gone(NEW)
    locate(d, w, table, "NL", "Nederland")


def change(d, w, table):
    locate(d, w, table, "XQ", "Testland")
    open_form(d, w, "ctrl+Return", CHANGE)
    d.key("Tab")
    d.wait_focus("the name", lambda x: x.name == "Naam:")
    d.key("ctrl+a")
    d.type("Proefland")
    save_and_select(d, CHANGE, table, ["XQ", "Proefland"], "changed")


def view(d, w, table):
    f = open_form(d, w, "shift+Return", VIEW)
    d.shot("view")
    code = d.field("Code:", root=f)
    d.type("ZZ")
    d.check(d.text(code) == "XQ", f'the code can be typed over in "{VIEW}": {d.text(code)!r}')
    # The box and the number are either out of the Tab order or do not change.
    eu = d.field("EU lidstaat", root=f)
    ticked = d.atspi.STATE_CHECKED in d.states(eu)
    if reachable(d, "EU lidstaat", "check box"):
        d.key("space")
    d.check(d.holds_off(lambda: (d.atspi.STATE_CHECKED in d.states(eu)) != ticked, 1),
            f'the EU box can be ticked in "{VIEW}"')
    cbs = d.field("CBS:", root=f)
    before = d.text(cbs)
    if reachable(d, "CBS:", "spin button"):
        d.key("Up")
        d.type("9")
    d.check(d.holds_off(lambda: d.text(cbs) != before, 1), f'the CBS code can be changed in "{VIEW}"')
    d.key("Escape")
    if not settles(lambda: d.window(VIEW) is None, 3):
        for _ in d.messages():
            d.key("Return")
        d.press("OK")
    d.wait_gone(VIEW)
    f = open_form(d, w, "shift+Return", VIEW)
    d.check(d.atspi.STATE_CHECKED in d.states(d.field("EU lidstaat", root=f)) and
            d.text(d.field("CBS:", root=f)) == "123", "viewing changed the stored country")
    d.key("Escape")
    d.wait_gone(VIEW)


def reachable(d, name, role):
    try:
        d.tab_to(name, role, limit=6)
        return True
    except Stop:
        return False


def delete(d, w, table):
    locate(d, w, table, "XQ", "Proefland")
    to_list(d, w)
    d.key("Delete")
    close_message(d, "Bevestig verwijderen", "Nee")
    d.check(d.selected_row(table)[:1] == ["XQ"], "answering \"Nee\" removed the country")
    d.key("Delete")
    close_message(d, "Bevestig verwijderen", "Ja")
    d.check(settles(lambda: "XQ" not in [r[0] for r in d.rows(table)], 5), "the country is still in the list")
    d.shot("deleted")


def sort_by_header(d, w, table):
    """A click on "Naam" sorts by name; the selected row stays, "Ga naar:" starts empty."""
    locate(d, w, table, "NL", "Nederland")
    d.click(d.find("table column header", "Naam", root=table))
    d.check(settles(lambda: [r[1] for r in d.rows(table)] == sorted((r[1] for r in d.rows(table)), key=str.upper), 5),
            "a click on the header \"Naam\" does not sort the list by name")
    d.shot("sorted-by-name")
    d.check(d.selected_row(table)[:1] == ["NL"], f"sorting lost the selected row: {d.selected_row(table)}")
    d.check(d.text(d.field("Ga naar:", root=w)) == "", "sorting leaves the old \"Ga naar:\" text")


def minimum_size(d, w):
    """Dragging the window's corner far in with the mouse leaves its controls whole: the window
    stops at a minimum size."""
    x, y, width, height = d.extents(w)
    d.xdo("mousemove", str(x + width - 3), str(y + height - 3))
    d.xdo("mousedown", "1")
    for step in range(1, 6):
        d.xdo("mousemove", str(x + width - 3 - step * (width - 60) // 5),
              str(y + height - 3 - step * (height - 60) // 5))
    d.xdo("mouseup", "1")
    settles(lambda: d.extents(w)[2] < width, 2)
    d.shot("shrunk")
    x, y, width, height = d.extents(w)
    for name in ("Toevoegen", "Afdrukken"):
        b = d.find("push button", name, root=w)
        bx, by, bw, bh = d.extents(b) if b else (0, 0, 0, 0)
        d.check(b is not None and bw > 0 and bx + bw <= x + width and by + bh <= y + height,
                f'the window "{w.name}" shrinks until "{name}" is cut off ({width}x{height})')


if __name__ == "__main__":
    e2e.run("countries", walk)
