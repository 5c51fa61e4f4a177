"""The relation lists by keyboard: debtors, creditors and prospects each from the Stamgegevens
menu, with their own caption and expired check box, left with Escape. The frame takes the
screen; each list opens at the top left of the frame's area, shows its rows and the whole width
of its columns, and a second list opened beside the first stands a step down and to the right
of it. Then a debtor as a bookkeeper adds one by keyboard, found in the Debiteuren list, found
again and changed after a restart, its orders opened from its form and the frame's menu; deleting a relation with a contact person says that the
person goes too; and a user code that exists already is refused in words."""

import countries
import e2e
import flows
from e2e import Stop, settles, wait_for

# The list's caption and the text of its expired check box.
LISTS = [
    ("Debiteuren", "Toon vervallen debiteuren"),
    ("Crediteuren", "Toon vervallen crediteuren"),
    ("Prospects", "Toon vervallen prospects"),
]
ROWS_SHOWN = 16  # the relation list's declared rows
DEBTORS = "Debiteuren"
NEW_DEBTOR = "Debiteur toevoegen"
CHANGE_DEBTOR = "Debiteur wijzigen"
NAME = "Jansen Veevoer"
RENAMED = "Jansen Veevoer en Zn"
HOME_GROUP = "1"  # "Debiteuren binnenland" of a new administration
NEW_PERSON = "Een nieuwe contactpersoon toevoegen"
USERS = "Applicatie gebruikers"
ORDERS = "Verkooporders"
NEW_USER = "Een nieuwe gebruiker aanmaken"


def walk(d):
    frame = flows.signed_on(d)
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

    add_debtor(d)
    duplicate_user(d)
    flows.restart(d)
    change_debtor(d)
    orders_of_debtor(d)
    delete_with_contact_person(d)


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
        # A list whose rows came meanwhile takes the focus on its current cell.
        d.reach(None, ("table", "table cell"), w)
    d.key("Escape")
    d.wait_gone(caption)


def to_list(d, w):
    """The focus on the list, empty or not."""
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        # A list whose rows came meanwhile takes the focus on its current cell.
        d.reach(None, ("table", "table cell"), w)


def open_debtors(d):
    d.open_menu("Stamgegevens", DEBTORS)
    w = d.wait_window(DEBTORS)
    table = wait_for("the list of debtors", lambda: d.find("table", root=w))
    return w, table


def on_screen(d, acc):
    """Whether the object has a place on the screen: a hidden tab stays in the accessibility
    tree, without one."""
    try:
        return d.extents(acc)[2] > 0
    except NotImplementedError:
        return False


def names(d, table):
    return [cell.strip() for row in d.rows(table) for cell in row]


def save(d, title, what):
    """Enter saves the form; a message instead is the end of the walk."""
    d.press_default(title, "OK", lambda: d.window(title) is None or d.messages(), limit=5)
    if d.messages():
        raise Stop(f"{what} is refused: {d.messages()}")
    d.wait_gone(title)


def listed(d, table, name, what):
    return d.check(settles(lambda: name in names(d, table), 5), f'{what} "{name}": {d.rows(table)}')


def add_debtor(d):
    """Insert in the list, a name and a group by keyboard, Enter: the list shows the debtor."""
    w, table = open_debtors(d)
    to_list(d, w)
    d.key("Insert")
    form = d.wait_window(NEW_DEBTOR)
    # A debtor's form has a debtor's tabs: delivery addresses and own codes, not a creditor's
    # prices.
    tabs = [t.name.replace("&", "") for t in d.find_all("page tab", root=form) if on_screen(d, t)]
    d.check("Afleveradressen" in tabs and "Eigen codes" in tabs and "Prijzen" not in tabs,
            f'the new debtor\'s form has the tabs {tabs}')
    d.tab_to("Naam:", role=None)
    d.type(NAME)
    d.tab_to("Groep:", role=None)
    d.key("ctrl+a")
    d.type(HOME_GROUP)
    # Past the group's lookup button to the next entry: the group is checked on leaving it.
    d.tab_to("Zoeknaam:", role=None)
    d.shot("new-debtor")
    save(d, NEW_DEBTOR, "the new debtor")
    listed(d, table, NAME, "the Debiteuren list does not show the new debtor")
    d.shot("debtor-listed")
    leave(d, w, DEBTORS)


def change_debtor(d):
    """After a restart the debtor is in the list still; Ctrl+Enter changes its name."""
    w, table = open_debtors(d)
    if not listed(d, table, NAME, "after a restart the Debiteuren list does not show"):
        raise Stop("no debtor to change")
    to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    d.wait_window(CHANGE_DEBTOR)
    d.tab_to("Naam:", role=None)
    d.key("ctrl+a")
    d.type(RENAMED)
    save(d, CHANGE_DEBTOR, "the changed debtor")
    listed(d, table, RENAMED, "the Debiteuren list does not show the changed name")
    d.shot("debtor-changed")
    leave(d, w, DEBTORS)


def orders_of_debtor(d):
    """"Orders" on the debtor's form opens the order list of that debtor alone: its one tab
    "Klant" with his name; "Verkoop" > "Orders" opens every tab but the web orders'."""
    w, table = open_debtors(d)
    to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = d.wait_window(CHANGE_DEBTOR)
    d.reach("Orders", "push button", form)
    d.key("space")
    orders = d.wait_window(ORDERS)
    shown = wait_for("the order list's tabs", lambda: visible_tabs(d, orders))
    d.check(shown == ["Klant"], f"the debtor's order list shows the tabs {shown}")
    texts = [a.name for a in d.find_all("label", root=orders)]
    d.check(any(RENAMED in (t or "") for t in texts), f"the debtor's order list names {texts}, not {RENAMED}")
    d.shot("debtor-orders")
    leave(d, orders, ORDERS)
    d.key("Escape")
    d.wait_gone(CHANGE_DEBTOR)
    leave(d, w, DEBTORS)
    d.open_menu("Verkoop", "Orders")
    orders = d.wait_window(ORDERS)
    shown = wait_for("the order list's tabs", lambda: visible_tabs(d, orders))
    d.check(shown == ["Offertes", "Orders", "Backorders", "Historie", "Leverdatum", "Klant", "Rayon/verkoper"],
            f"the order list shows the tabs {shown}")
    d.shot("orders")
    leave(d, orders, ORDERS)


def visible_tabs(d, window):
    return [t.name.replace("&", "") for t in d.find_all("page tab", root=window) if on_screen(d, t)]


def delete_with_contact_person(d):
    """A contact person added on the debtor's form; deleting the debtor asks with the person
    named, "Nee" keeps both."""
    w, table = open_debtors(d)
    to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = d.wait_window(CHANGE_DEBTOR)
    to_tab(d, form, "Contactpersonen", lambda f: headed(d, f, "Voornaam"))
    d.shot("contact-persons-tab")
    d.key("Insert")
    d.wait_window(NEW_PERSON)
    d.tab_to("Naam:", role=None)
    d.type("Jansen")
    d.shot("new-contact-person")
    save(d, NEW_PERSON, "the contact person")
    # Back on the debtor's form, on the list that opened the person's form, where Enter would
    # open the person: Tab to OK and Enter store the debtor.
    d.wait_focus("the focus back on the contact persons", lambda x: in_window(d, x, form) and headed(d, x, "Voornaam"), 5)
    persons = headed(d, d.focused(), "Voornaam")
    d.check(settles(lambda: any(n.startswith("Jansen") for n in names(d, persons)), 5),
            f"the new contact person is not listed: {d.rows(persons)}")
    d.tab_to("OK")
    save(d, CHANGE_DEBTOR, "the debtor with its contact person")
    d.wait_gone(CHANGE_DEBTOR)

    to_list(d, w)
    d.key("Delete")
    text = countries.close_message(d, "Bevestig verwijderen", "Nee")
    d.check("Daarmee worden ook verwijderd: 1 contactpersoon." in text,
            f'the delete of a debtor with a contact person asks only "{text}"')
    d.check(RENAMED in names(d, table), '"Nee" on the delete removed the debtor')
    leave(d, w, DEBTORS)


def to_tab(d, w, caption, probe):
    """Ctrl+PgDn through the form's tabs until the focus is where `probe` finds it on the tab of
    that caption (the tab bar tells no current tab to the accessibility tree)."""
    for _ in range(12):
        f = d.focused()
        if f is not None and in_window(d, f, w) and probe(f):
            return f
        d.key("ctrl+Next")
        settles(lambda: d.focused() != f, 1.5, 0.05)
    raise Stop(f'Ctrl+PgDn does not reach the tab "{caption}" of "{w.name}"')


def headed(d, acc, header):
    """The list with a column of that header that the object is, or one of whose cells it is;
    None when it is none."""
    table = acc.parent if acc.getRoleName() == "table cell" else acc
    if table is None or table.getRoleName() != "table":
        return None
    return table if any(h.name == header for h in d.find_all("table column header", root=table)) else None


def in_window(d, acc, w):
    """Whether the object stands inside that window."""
    a = acc
    for _ in range(40):
        if a is None:
            return False
        if a == w:
            return True
        a = a.parent
    return False


def duplicate_user(d):
    """A new user with the code ADMIN: refused, saying in words that the code exists."""
    d.open_menu("Beheer", "Gebruikers")
    w = d.wait_window(USERS)
    wait_for("the list of users", lambda: d.find("table", root=w))
    to_list(d, w)
    d.key("Insert")
    d.wait_window(NEW_USER)
    d.wait_focus("the code to have the focus", lambda x: x.name == "Code:")
    d.type(flows.USER)
    d.key("Tab")
    d.type("Dubbel")
    d.press_default(NEW_USER, "OK", lambda: d.window(NEW_USER) is None or d.messages(), limit=5)
    text = countries.close_message(d, "Geen unieke waarde")
    d.check(text == f"Er bestaat al een gebruiker met code {flows.USER}.",
            f'a user code that exists already is refused with "{text}"')
    d.check(d.window(NEW_USER) is not None, "the user form closed after the duplicate code")
    d.key("Escape")
    countries.close_message(d, "Wijzigingen niet opslaan!", "Ja")
    d.wait_gone(NEW_USER)
    leave(d, w, USERS)


if __name__ == "__main__":
    e2e.run("relations", walk)
