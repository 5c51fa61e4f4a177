"""The values a Dutch office checks, on the relation form as a bookkeeper types them: a creditor
in a debtor group, a postcode, e-mail address, KvK number, VAT number and IBAN that cannot be
right are each refused with a Dutch message under the fields, "OK" stores nothing while one
stands; a VAT number whose checksum fails is told and kept; mended, the creditor is stored, is
in the list and shows what was typed when it is opened again."""

import e2e
import flows
from e2e import Stop, settles, wait_for

LIST = "Crediteuren"
NEW = "Crediteur toevoegen"
CHANGE = "Crediteur wijzigen"
NAME = "Zaadhandel Jansen"

# The label of the entry, the tab it is on, what cannot be right, the message, what is right.
CASES = [
    ("Groep:", "Algemeen", "1", "Groep 1 is een debiteurengroep; kies een crediteurengroep.", "11"),
    # The entry's picture takes no fifth digit; a number below 1000 fits it and is no postcode.
    ("Postcode + plaats:", "Algemeen", "12345", 'De waarde "12345" past niet bij Postcode + plaats (9999 AA).',
     "9712 AB"),
    ("Postcode + plaats:", "Algemeen", "0123 AB",
     "De postcode 0123 AB is geen Nederlandse postcode: vier cijfers en twee letters, zoals 1234 AB.", "9712 AB"),
    ("E-mail:", "Algemeen", "jansen@",
     "Het e-mailadres jansen@ heeft na de @ geen volledig domein (zoals domein.nl).", "info@jansen.nl"),
    ("K.v.K.:", "Algemeen", "123", "Het KvK-nummer 123 heeft geen acht cijfers.", "12345678"),
    ("BTW reg.nr.:", "Algemeen", "NL123",
     "Het btw-nummer NL123 heeft niet de vorm van een btw-nummer van NL, zoals NL123456789B01.", "NL123456782B01"),
    ("IBAN:", "Financieel", "NL00RABO0123456789",
     "Het IBAN NL00RABO0123456789 is ongeldig. De controlecijfers van dit IBAN kloppen niet.", "NL91ABNA0417164300"),
]
DOUBTFUL_VAT = "NL123456789B01"


def walk(d):
    flows.signed_on(d)
    d.open_menu("Stamgegevens", LIST)
    w = d.wait_window(LIST)
    table = wait_for("the list of creditors", lambda: d.find("table", root=w))
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table cell", w)
    d.key("Insert")
    f = d.wait_window(NEW)
    d.wait_focus("the name to have the focus", lambda x: x.name == "Naam:")
    d.type(NAME)
    d.key("Tab")

    for label, tab, wrong, message, right in CASES:
        entry = to_entry(d, f, label, tab)
        d.key("ctrl+a")
        d.type(wrong)
        d.key("Tab")
        shown = settles(lambda: said(d, f, message), 5)
        d.check(shown, f'"{wrong}" in "{label}" is not refused with "{message}"; the form says {lines(d, f)}')
        d.check(settles(lambda: d.focused() is not None and d.focused().name == label, 3),
                f'after refusing "{wrong}" the focus is not in "{label}" but on '
                f'{d.focused() and d.focused().name!r}')
        d.shot("refused-" + label.strip(":").lower().replace(" ", "-").replace(".", ""))
        # "OK" checks every field again: the form stays, nothing is stored.
        d.key("Return")
        d.check(d.holds_off(lambda: d.window(NEW) is None, 3),
                f'"OK" stored the creditor with "{wrong}" in "{label}"')
        if d.window(NEW) is None:
            raise Stop(f'the form closed with "{wrong}" in "{label}"')
        for _ in d.messages():
            d.key("Return")
        d.check(said(d, f, message), f'after "OK" the form no longer says why "{wrong}" is refused')
        entry = to_entry(d, f, label, tab)
        d.key("ctrl+a")
        d.type(right)
        d.key("Tab")
        d.check(settles(lambda: not said(d, f, message), 3), f'"{right}" in "{label}" is still refused')

    # A Dutch VAT number of the right form whose checksum fails may still be one: told, kept.
    to_entry(d, f, "BTW reg.nr.:", "Algemeen")
    d.key("ctrl+a")
    d.type(DOUBTFUL_VAT)
    d.key("Tab")
    doubt = settles(lambda: any(t == "Let op" for t, _ in d.messages()), 5)
    d.check(doubt, f'the VAT number {DOUBTFUL_VAT} whose checksum fails is not questioned')
    if doubt:
        d.shot("doubtful-vat-number")
        d.key("Return")
        wait_for("the question to close", lambda: not d.messages(), 10)

    # Tab left the VAT number for its "VIES" button, which Enter would press: back in an entry.
    to_entry(d, f, "Naam:", "Algemeen")
    d.press_default(NEW, "OK", lambda: d.window(NEW) is None or d.messages())
    if not settles(lambda: d.window(NEW) is None, 10):
        raise Stop(f"the mended creditor is not stored; messages: {d.messages()}, form says {lines(d, f)}")
    d.check(settles(lambda: any(NAME in r for r in d.rows(table)), 5),
            f"the stored creditor is not in the list: {d.rows(table)}")
    d.shot("stored")

    # Opened again, the form shows what was stored.
    if not settles(lambda: NAME in d.selected_row(table), 3):
        for r in d.find_all("table cell", root=table):
            if r.name == NAME:
                d.click(r)
                break
    d.key("ctrl+Return")
    f = d.wait_window(CHANGE)
    expected = dict((label, right) for label, _, _, _, right in CASES if label != "Groep:")
    expected["BTW reg.nr.:"] = DOUBTFUL_VAT
    for label, value in expected.items():
        tab = "Financieel" if label == "IBAN:" else "Algemeen"
        entry = to_entry(d, f, label, tab, focus=False)
        d.check(d.text(entry).strip() == value, f'"{label}" shows {d.text(entry)!r} after storing {value!r}')
    d.shot("opened-again")
    d.key("Escape")
    if not d.holds_off(lambda: d.messages(), 2):
        d.key("Return")
    d.wait_gone(CHANGE)


def said(d, form, message):
    return d.find("label", message, root=form) is not None


def lines(d, form):
    return [a.name for a in d.find_all("label", root=form) if a.name and len(a.name) > 30]


def to_entry(d, form, label, tab, focus=True):
    """The entry of the label, its tab in front (a click on the tab); with `focus` the entry
    takes the focus (a click in it)."""
    page = d.find("page tab", root=form, where=lambda a: a.name.replace("&", "") == tab)
    if page is not None and d.atspi.STATE_SELECTED not in d.states(page):
        d.click(page)
        # Not every tab says it is selected: the entry in sight says so as well.
        settles(lambda: d.atspi.STATE_SELECTED in d.states(page) or d.field(label, root=form) is not None, 2)
    entry = wait_for(f'the entry "{label}"', lambda: d.field(label, root=form))
    if focus and not (d.focused() is not None and d.focused().name == label):
        d.click(entry)
        d.wait_focus(f'"{label}" to take the focus', lambda x: x.name == label)
    return entry


if __name__ == "__main__":
    e2e.run("checks", walk)
