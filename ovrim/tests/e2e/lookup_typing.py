"""A lookup from a form and typing on, by keyboard: in a new debtor's form the country is chosen
from its list; the form is in front again with the chosen code in the field, and what is typed
next lands in the form. After a message box the same, and after choosing the form in the Venster
menu's list of windows. Then once more with the windows as tabs."""

import e2e
import flows
from e2e import Stop, settles, wait_for

LIST = "Debiteuren"
FORM = "Debiteur toevoegen"
LOOKUP = "Selecteer een land"
PREFERENCES = "Voorkeuren"


def walk(d):
    flows.signed_on(d)
    debtor_with_a_country(d, "windows")
    tabs_on(d)
    debtor_with_a_country(d, "tabs")


WINDOWS = ("frame", "dialog", "alert", "window", "internal frame")


def focus_in(d, title):
    """The window the focused control sits in is the one of this title."""
    a = d.focused()
    while a is not None:
        if a.getRoleName() in WINDOWS and a.name:  # the panes inside a window carry no name
            return a.name == title
        a = a.parent
    return False


def debtor_with_a_country(d, step):
    d.open_menu("Stamgegevens", LIST)
    w = d.wait_window(LIST)
    wait_for("the list of debtors", lambda: d.find("table", root=w))
    d.wait_focus("the list to have the focus", lambda f: f.getRoleName() in ("table", "table cell"), 10)
    d.key("Insert")
    form = d.wait_window(FORM)
    d.wait_focus("the form to take the focus", lambda f: focus_in(d, FORM), 10)
    if not settles(lambda: d.focused() is not None and d.focused().name == "Naam:", 3):
        d.tab_to("Naam:", "text", limit=4)
    d.type("Bakker")

    # To the country and its list, by keyboard.
    d.key("alt+l")
    if not settles(lambda: d.focused() is not None and d.focused().name == "Land:", 2):
        d.fault('Alt+L does not reach "Land:" in the form of a debtor')
        d.tab_to("Land:", "text", limit=40)
    land = d.focused()
    # The lookup key opens the country's list from its field: Tab goes past the list's button.
    d.key("F6")
    lookup = d.wait_window(LOOKUP)
    table = wait_for("the countries in the lookup", lambda: d.find("table", root=lookup))
    d.wait_focus("the countries to have the focus", lambda f: f.getRoleName() in ("table", "table cell"))
    d.key("Down", "Down")
    chosen = wait_for("a country to be selected", lambda: d.selected_row(table))[0]
    d.shot(f"{step}-lookup")
    d.key("Return")
    d.wait_gone(LOOKUP)
    d.shot(f"{step}-chosen")

    # Back in the form, in front of the list, the chosen code in the field that has the focus.
    back = settles(lambda: focus_in(d, FORM), 3)
    d.check(back, f"after the lookup the focus is not in the form but on {describe(d.focused())} ({step})")
    d.check(d.text(land).strip() == chosen, f'the country reads {d.text(land)!r}, not the chosen {chosen!r} ({step})')
    d.check(settles(lambda: d.focused() is not None and d.focused().name == "Land:", 2),
            f'after the lookup the focus is on {describe(d.focused())}, not on "Land:" ({step})')
    d.check(on_top(d, FORM, LIST), f"after the lookup the list lies over the form ({step})")
    if not back:
        d.click(d.field("Land:", root=form))
        wait_for("the form to take the focus", lambda: focus_in(d, FORM), 5)

    # Typing on lands in the form: the next field by Tab takes what is typed.
    d.key("Tab")
    settles(lambda: d.focused() is not None and d.focused().getRoleName() == "push button", 2)
    d.tab_to("Valuta:", "text", limit=4)
    d.key("ctrl+a")
    d.type("EUR")
    d.check(settles(lambda: d.text(d.field("Valuta:", root=form)).strip() == "EUR", 2),
            f'typed after the lookup, "EUR" went elsewhere: Valuta reads {d.text(d.field("Valuta:", root=form))!r} '
            f'({step})')
    d.check(d.text(land).strip() == chosen, f"typing on changed the country to {d.text(land)!r} ({step})")

    if step == "windows":
        # The Venster menu lists the open windows; the form chosen there keeps the keys.
        d.open_menu("Venster", "2 " + FORM)
        d.check(settles(lambda: focus_in(d, FORM), 3),
                f"after the Venster menu the focus is not in the form but on {describe(d.focused())}")

    # Escape asks whether the changes may go; "Nee" keeps the form, and the keys go there again.
    d.key("Escape")
    close_message(d, "Nee")
    d.check(settles(lambda: focus_in(d, FORM), 3),
            f"after the message the focus is not in the form but on {describe(d.focused())} ({step})")
    d.check(on_top(d, FORM, LIST), f"after the message the list lies over the form ({step})")
    d.shot(f"{step}-after-message")
    name = d.field("Naam:", root=form)
    d.tab_to("Naam:", "text", limit=60, back=True)
    d.key("End")
    d.type("s")
    d.check(settles(lambda: d.text(name).strip() == "Bakkers", 2),
            f'typed after the message, the name reads {d.text(name)!r}, not "Bakkers" ({step})')

    d.key("Escape")
    close_message(d, "Ja")
    d.wait_gone(FORM)
    d.check(settles(lambda: focus_in(d, LIST), 3),
            f"after the form closed the focus is not in the list but on {describe(d.focused())} ({step})")
    d.key("Escape")
    d.wait_gone(LIST)


def close_message(d, answer):
    """Answers the question that leaving a changed form asks."""
    title = wait_for("the question on leaving", d.messages, 10)[0][0]
    d.press(answer)
    wait_for(f'the message "{title}" to close', lambda: not d.messages(), 10)


def on_top(d, over, under):
    """The window `over` lies over `under`: a window raised in the frame's area goes last among
    the area's windows."""
    o, u = d.window(over), d.window(under)
    if o is None or u is None or o.parent != u.parent:
        return True
    return o.getIndexInParent() > u.getIndexInParent()


def describe(a):
    """The control and the windows it sits in."""
    if a is None:
        return "nothing"
    out = f"{a.getRoleName()} {a.name!r}"
    p = a.parent
    while p is not None:
        if p.getRoleName() in WINDOWS and p.name:
            out += f" in {p.name!r}"
        p = p.parent
    return out


def tabs_on(d):
    """Bestand, Voorkeuren: the windows as tabs."""
    d.open_menu("Bestand", PREFERENCES)
    w = d.wait_window(PREFERENCES)
    box = wait_for("the tab box", lambda: d.find("check box", "MDI tabbladen tonen", root=w, hidden=True))
    d.reach("MDI tabbladen tonen", "check box", w, limit=60)
    if d.atspi.STATE_CHECKED not in d.states(box):
        d.key("space")
    wait_for("the tab box to be ticked", lambda: d.atspi.STATE_CHECKED in d.states(box), 5)
    d.press("OK")
    # The look of the frame is read at signing on: the program says to start again.
    wait_for("the advice to start again", lambda: d.messages(), 10)
    d.key("Return")
    d.wait_gone(PREFERENCES)
    d.open_menu("Bestand", "Sluiten")
    if not d.program_ended(30):
        raise Stop(f"the program does not end after Bestand, Sluiten; windows: {d.windows()}")
    d.start_program()
    flows.sign_on(d, flows.USER, flows.PASSWORD)
    flows.wait_ready(d)


if __name__ == "__main__":
    e2e.run("lookup_typing", walk)
