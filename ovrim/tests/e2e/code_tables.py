"""The ledger and trade code tables by keyboard: each list from the Stamgegevens menu, filled by
the new administration's base data, and an empty new row's form opened with Insert and left
with Escape. In some of the forms the keys a bookkeeper uses on the way: F6 opens a field's
lookup and Enter in its "Ga naar:" takes the row found, Enter on an open drop list chooses the
item, Tab goes on into the field that the value left opens, and Ctrl+Tab goes through the
form's tabs."""

import e2e
import flows
from e2e import Stop, settles, wait_for

# Menu item, the list's caption, the new row's form caption.
TABLES = [
    ("Rekeningschema", "Rekeningschema", "Nieuwe grootboekrekening aanmaken"),
    ("Dagboeken", "Dagboeken", "Nieuw dagboek aanmaken"),
    ("BTW-codes", "BTW-codes", "Nieuwe BTW-code aanmaken"),
    ("Valutasoorten", "Valutasoorten", "Nieuwe valutasoort aanmaken"),
    ("Betalingscondities", "Betalingscondities", "Een nieuwe betalingsconditie aanmaken"),
    ("Verzendwijzen", "Verzendwijzen", "Nieuwe verzendwijze aanmaken"),
    ("Magazijnen", "Magazijnen", "Nieuw magazijn aanmaken"),
    ("Rayon / verkoper", "Rayon / verkoper", "Een nieuw rayon / verkoper aanmaken"),
]


def in_window(d, acc, title):
    while acc is not None:
        if acc.getRoleName() in ("frame", "dialog", "alert", "window"):
            return acc.name == title
        acc = acc.parent
    return False


def form_has_focus(d, form):
    wait_for(f'the focus in "{form.name}"', lambda: in_window(d, d.focused(), form.name), 10)


def focus_named(d, name, role=None):
    return d.wait_focus(f"{name!r} to have the focus",
                        lambda f: f.name == name and (role is None or f.getRoleName() == role))


def vat_code(d, form):
    """F6 in "Korting-rekening:" opens the chart of accounts; Enter in its "Ga naar:" takes the
    account found into the field."""
    d.tab_to("Korting-rekening:", "text")
    d.key("F6")
    title = "Selecteer een grootboekrekening"
    if not settles(lambda: d.window(title) is not None, 5):
        d.fault('F6 in "Korting-rekening:" does not open the chart of accounts')
        return
    lookup = d.window(title)
    table = wait_for("the accounts", lambda: d.find("table", root=lookup))
    wait_for("an account selected", lambda: d.selected_row(table), 10)
    d.reach("Ga naar:", "text", lookup)
    chosen = d.selected_row(table)[0].strip()
    d.shot("account-lookup")
    d.key("Return")
    if not d.check(settles(lambda: d.window(title) is None, 5),
                   'Enter in the accounts\' "Ga naar:" does not take the account found'):
        d.key("Escape")
        d.wait_gone(title)
        return
    field = d.field("Korting-rekening:", root=d.window(form.name))
    digits = lambda t: "".join(c for c in t if c.isdigit()).lstrip("0")
    d.check(digits(d.text(field)) == digits(chosen),
            f'the account {chosen!r} chosen by Enter is not in "Korting-rekening:" but {d.text(field)!r}')
    # Where the focus goes after a lookup is another walk's question: a click takes it back.
    if not settles(lambda: in_window(d, d.focused(), form.name), 2):
        d.click(field)
        form_has_focus(d, form)


def journal(d, form):
    """Enter on the open "Soort:" list chooses the item it shows highlighted."""
    kind = d.tab_to(None, "combo box")
    before = kind.name  # a drop list is named by its choice
    d.key("alt+Down")
    wait_for("the list of kinds to open", lambda: d.find("list", root=kind), 5)
    d.key("Down", "Return")
    d.check(settles(lambda: d.window(form.name) is not None and not d.find("list", root=kind), 3)
            and d.holds_off(lambda: d.window(form.name) is None, 1),
            'Enter on the open "Soort:" list leaves it open or closes the form')
    d.check(settles(lambda: d.focused() is not None and d.focused().getRoleName() == "combo box"
                    and d.focused().name != before, 3),
            f'Enter on the open "Soort:" list does not choose the item after {before!r}')
    d.shot("kind-chosen")


def payment_condition(d, form):
    """A discount opens "binnen:", its term: Tab from the discount goes there."""
    d.key("alt+k")
    focus_named(d, "Betalingskorting:")
    d.key("ctrl+a")
    d.type("2")
    d.key("Tab")
    d.check(settles(lambda: d.focused() is not None and d.focused().name == "binnen:", 3),
            'Tab from a discount does not go to its term "binnen:" but to '
            f'{d.focused() and d.focused().name!r}')
    d.shot("discount-term")


def region(d, form):
    """Ctrl+Tab goes to the form's second tab, Ctrl+Shift+Tab back."""
    form = d.window(form.name)
    targets = lambda: d.find("table column header", "Boekjaar", root=form) is not None
    general = lambda: d.field("Code:", root=form) is not None
    d.key("ctrl+Tab")
    d.check(settles(lambda: targets() and not general(), 3),
            'Ctrl+Tab in the region form does not go to its tab "Verkoopdoelen"')
    d.shot("region-targets")
    d.key("ctrl+shift+Tab")
    d.check(settles(lambda: general() and not targets(), 3), 'Ctrl+Shift+Tab does not go back to "Algemeen"')


MAY_BE_EMPTY = ("Rayon / verkoper",)

# What the walk does in the new row's form of these tables before it leaves it.
IN_FORM = {
    "Dagboeken": journal,
    "BTW-codes": vat_code,
    "Betalingscondities": payment_condition,
    "Rayon / verkoper": region,
}


def leave_form(d, title):
    d.key("Escape")
    if not d.holds_off(lambda: d.messages(), 2):
        d.press("Ja")  # the changes go
        wait_for("the question to close", lambda: not d.messages(), 5)
    d.wait_gone(title)

GROUPS = "Debiteurengroepen"
CHANGE_GROUP = "Groep wijzigen"


def discount_shown(d, form):
    """The text of the group's default discount, the first spin box of its form."""
    spin = wait_for("the default discount", lambda: d.find("spin button", root=d.window(form)))
    return d.text(spin).strip()


def group_discount(d):
    """A debtor group's default discount takes the decimals the installation keeps for discounts,
    as every other discount entry does: a new installation keeps none, so "12,5" is taken, stored
    and shown again as 13%."""
    d.open_menu("Stamgegevens", "Groepen", "Debiteuren")
    w = d.wait_window(GROUPS)
    table = wait_for("the list of debtor groups", lambda: d.find("table", root=w))
    wait_for("rows in the debtor groups", lambda: len(d.rows(table)) >= 1, 10)
    shown = []
    for typed in ("12,5", None):
        if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
            d.reach(None, "table cell", w)
        d.key("ctrl+Home")
        d.key("ctrl+Return")
        d.wait_window(CHANGE_GROUP)
        if typed is not None:
            # Alt+K belongs to "Kostenrekening:" and to the choice " Korting:": they take turns.
            d.key("alt+k")
            focus_named(d, "Kostenrekening:")
            d.key("alt+k")
            if not settles(lambda: d.focused() is not None and d.focused().name == " Korting:", 3):
                d.fault('Alt+K a second time does not go on from "Kostenrekening:" to " Korting:"')
                d.tab_to(" Korting:", "radio button")
            d.key("space")
            d.tab_to(None, "spin button")
            d.key("ctrl+a")
            d.type(typed)
            d.key("Tab")
            settles(lambda: discount_shown(d, CHANGE_GROUP) != typed, 2)
            shown.append(discount_shown(d, CHANGE_GROUP))
            d.shot("group-discount")
            d.press_default(CHANGE_GROUP, "OK", lambda: d.window(CHANGE_GROUP) is None or d.messages(), limit=5)
            if d.messages():
                raise Stop(f"the debtor group is refused: {d.messages()}")
            d.wait_gone(CHANGE_GROUP)
        else:
            shown.append(discount_shown(d, CHANGE_GROUP))
            leave_form(d, CHANGE_GROUP)
    d.check(shown == ["13%", "13%"],
            f'the debtor group\'s discount "12,5" is shown and stored as {shown}, not as 13% twice')
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table cell", w)
    d.key("Escape")
    d.wait_gone(GROUPS)


def walk(d):
    flows.signed_on(d)
    for item, caption, new in TABLES:
        d.open_menu("Stamgegevens", item)
        w = d.wait_window(caption)
        table = wait_for(f"the list of {caption}", lambda: d.find("table", root=w))
        # The regions are the firm's own: a new administration has none.
        if item in MAY_BE_EMPTY:
            settles(lambda: len(d.rows(table)) >= 1, 3)
        else:
            wait_for(f"rows in {caption}", lambda: len(d.rows(table)) >= 1, 10)
        cell = "table cell" if d.rows(table) else "table"
        d.shot(caption.lower().replace(" ", "-").replace("/", ""))
        if d.focused() is None or d.focused().getRoleName() != cell:
            d.reach(None, cell, w)
        d.key("Insert")
        form = d.wait_window(new)
        d.shot("new-" + caption.lower().replace(" ", "-").replace("/", ""))
        if caption in IN_FORM:
            form_has_focus(d, form)
            IN_FORM[caption](d, form)
        leave_form(d, new)
        if d.focused() is None or d.focused().getRoleName() != cell:
            d.reach(None, cell, w)
        d.key("Escape")
        d.wait_gone(caption)
    group_discount(d)

if __name__ == "__main__":
    e2e.run("code_tables", walk)
