"""The administrations by keyboard: the new administration's preferences stored as the wizard
left them, a copy of the invoice layout made in the layouts' list and chosen in the
preferences through the layout button's key, their list from the menu, a second one added with
its form, the settings that Alt+U shows on the form, the frame's choice of an administration,
which then opens the one chosen, and the data server's protection on the application
preferences, which asks for the server's certificate before it checks the server."""

import e2e
import flows
from e2e import Stop, settles, wait_for

LIST = "Basisgegevens administratie"
CHOOSE = "Selecteer een administratie"
NEW = "Een nieuwe administratie aanmaken"
CHANGE = "Basisgegevens administratie wijzigen"
SECOND = "Tweede bedrijf"
PREFERENCES = "Administratie voorkeuren"
DECLARANT = "Bedrijfsnaam (aangever):"
LAYOUTS = "Variabele lay-outs"
CHOOSE_LAYOUT = "Selecteer een lay-out"
COPY_LAYOUT = "Lay-out kopiëren"
INVOICE_LAYOUT = "Lay-out factuur:"
OWN_LAYOUT = "Factuur met logo"


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    preferences(d)
    layouts(d)

    d.open_menu("Bestand", "Basisgegevens administraties")
    w = d.wait_window(LIST)
    table = wait_for("the list", lambda: d.find("table", root=w))
    wait_for("the first administration", lambda: len(d.rows(table)) == 1, 10)
    d.shot("administrations")
    d.check(d.find("push button", "Afdrukken", root=w) is None, "the administrations' list has a print button")

    to_list(d, w)
    d.key("Insert")
    f = d.wait_window(NEW)
    d.wait_focus("the number to have the focus", lambda x: x.name == "Nummer:")
    d.lined_up(f, ("Nummer:", "Naam:", "Map:", "Wachtwoord:", "Valuta:", "Munt:"))
    d.check(d.text(d.field("Nummer:", root=f)) == "002", "a new administration is not proposed as 002")
    d.shot("new-administration")
    d.key("alt+n")
    d.wait_focus("Alt+N to reach the name", lambda x: x.name == "Naam:")
    d.type(SECOND)
    d.press_default(NEW, "OK", lambda: d.window(NEW) is None or d.messages(), limit=10)
    if d.messages():
        raise Stop(f"storing the new administration says {d.messages()}")
    d.wait_gone(NEW)
    wait_for("two administrations", lambda: len(d.rows(table)) == 2, 10)
    d.shot("two-administrations")

    # The first administration's settings, which the wizard wrote, behind Alt+U.
    to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    f = d.wait_window(CHANGE)
    d.wait_focus("the number to have the focus", lambda x: x.name == "Nummer:")
    d.check(d.find("table", root=f) is None, "the form shows the settings before Alt+U")
    d.key("alt+u")
    settings = wait_for('Alt+U to show the settings on the "Browse" tab', lambda: d.find("table", root=f), 5)
    wait_for("the settings' rows", lambda: len(d.rows(settings)) > 10, 5)
    d.shot("settings-behind-alt-u")
    d.key("Escape")
    d.wait_gone(CHANGE)
    to_list(d, w)
    d.key("Escape")
    d.wait_gone(LIST)

    d.open_menu("Bestand", "Selecteer een administratie")
    c = d.wait_window(CHOOSE)
    table = wait_for("the list", lambda: d.find("table", root=c))
    wait_for("both administrations", lambda: len(d.rows(table)) == 2, 10)
    d.shot("choose-administration")
    to_list(d, c)
    d.key("ctrl+End")
    wait_for("the second administration", lambda: d.selected_row(table)[-1:] == [SECOND], 5)
    d.key("Return")
    d.wait_gone(CHOOSE, limit=30)
    # The form makes no fiscal year: opening the administration offers one.
    wait_for("the offer of a fiscal year", lambda: any(t == "Nieuw boekjaar" for t, _ in d.messages()), 30)
    d.shot("new-fiscal-year")
    d.press("Ja")
    wait_for("the offer to close", lambda: not d.messages(), 10)
    frame = flows.wait_ready(d)
    wait_for("the frame to name the chosen administration", lambda: any(
        SECOND in a.name for a in d.find_all("label", root=frame, skip=("menu bar",))), 30)
    d.shot("second-administration-open")

    # The users with their rights, and both preference windows, by keyboard from the menus.
    d.open_menu("Beheer", "Gebruikers")
    u = d.wait_window("Applicatie gebruikers")
    table = wait_for("the users", lambda: d.find("table", root=u))
    wait_for("the signed-on user", lambda: len(d.rows(table)) >= 1, 10)
    d.shot("users")
    # A new user sees both administrations, to be blocked once he is stored; a stored one
    # blocks them there.
    for key, title, usable in (("Insert", "Een nieuwe gebruiker aanmaken", False),
                               ("ctrl+Return", "Gebruiker gegevens wijzigen", True)):
        to_list(d, u)
        d.key(key)
        f = d.wait_window(title, limit=20)
        administrations_of_user(d, f, usable)
        d.key("Escape")
        d.wait_gone(title)
    to_list(d, u)
    d.key("Escape")
    d.wait_gone("Applicatie gebruikers")
    d.open_menu("Beheer", "Voorkeuren")
    w = d.wait_window("Applicatie voorkeurinstellingen")
    d.shot("application-preferences")
    data_server_protection(d, w)
    d.open_menu("Bestand", "Voorkeuren")
    d.wait_window("Voorkeuren")
    d.shot("user-preferences")
    d.key("Escape")
    d.wait_gone("Voorkeuren")


PROTECTION_DEFAULT = "Standaard: versleuteld (TLS) vereist"
PROTECTION_CHECKED = "Versleuteld (TLS) vereist, certificaat van de server controleren"


def data_server_protection(d, w):
    """The tab "IP-server": the connection's protection shows libpq's default; the choice that
    checks the server is refused on OK without the server's certificate, with the field named,
    and Annuleren stores nothing."""
    tab = d.find("page tab", "IP-server", root=w)
    if tab is None:
        raise Stop('"Applicatie voorkeurinstellingen" has no tab "IP-server"')
    d.click(tab)
    server = wait_for("the server's entry", lambda: d.field("Server:", root=w), 5)
    d.check(d.find("combo box", PROTECTION_DEFAULT, root=w) is not None,
            f'the protection does not show "{PROTECTION_DEFAULT}"')
    d.click(server)
    d.wait_focus("the server's entry to take the focus", lambda f: f.name == "Server:")
    d.type("db.kantoor.example")
    d.reach(PROTECTION_DEFAULT, "combo box", w)
    d.key("Down")
    wait_for("the choice that checks the server", lambda: d.find("combo box", PROTECTION_CHECKED, root=w), 5)
    d.shot("data-server-protection")
    d.press_default("Applicatie voorkeurinstellingen", "OK", lambda: d.messages(), limit=5)
    told = wait_for("the refusal", lambda: d.messages(), 5)
    d.check(any('"Certificaat"' in text for _, text in told), f"OK without a certificate says {told}")
    d.shot("data-server-certificate-asked")
    d.key("Return")
    wait_for("the refusal to close", lambda: not d.messages(), 5)
    d.wait_focus("the certificate's entry to take the focus", lambda f: f.name == "Certificaat:")
    d.press("Annuleren")
    d.wait_gone("Applicatie voorkeurinstellingen")
    appset = (d.work / "appset.ini").read_text(encoding="utf-8", errors="replace") if (d.work / "appset.ini").exists() else ""
    d.check("db.kantoor.example" not in appset and "IPbeveiliging=verify-full" not in appset,
            "Annuleren stored the data server's settings")


def administrations_of_user(d, f, usable):
    """The user form's tab "Beheer": every tab's caption whole, the administrations listed."""
    tabs = d.find_all("page tab", root=f)
    left, _, width, _ = d.extents(f)
    for t in tabs:
        x, _, w, _ = d.extents(t)
        d.check(left <= x and x + w <= left + width, f'the tab "{t.name}" of "{f.name}" is cut off')
    beheer = d.find("page tab", "Beheer", root=f)
    if beheer is None:
        raise Stop(f'"{f.name}" has no tab "Beheer"; its tabs: {[t.name for t in tabs]}')
    d.click(beheer)
    table = wait_for("the administrations of the user", lambda: d.find("table", root=f), 5)
    settles(lambda: len(d.rows(table)) == 2, 3)
    d.shot("user-administrations" + ("" if usable else "-new"))
    rows = d.rows(table)
    d.check([r[-1] for r in rows] == [flows.ADMINISTRATION_NAME, SECOND],
            f'"{f.name}" lists the administrations {rows}')
    d.check(d.enabled(table) == usable,
            f'the administrations of "{f.name}" are {"disabled" if usable else "usable before the user is stored"}')


def to_list(d, w):
    if d.focused() is None or d.focused().getRoleName() != "table cell":
        d.reach(None, "table cell", w)


def preferences(d):
    """The wizard's administration, its preferences stored unchanged: OK refuses nothing, and
    opened again they show what was stored (the declarant's name, proposed from the
    administration's)."""
    open_preferences(d, "the declarant's name is")
    d.shot("administration-preferences")
    d.press_default(PREFERENCES, "OK", lambda: d.window(PREFERENCES) is None or d.messages(), limit=10)
    if d.messages():
        d.shot("administration-preferences-refused")
        raise Stop(f"the new administration's preferences cannot be stored unchanged: {d.messages()}")
    d.wait_gone(PREFERENCES, limit=20)
    open_preferences(d, "opened again, the declarant's name is")
    d.key("Escape")
    d.wait_gone(PREFERENCES, limit=20)


def layouts(d):
    """The wizard's invoice layout copied in the layouts' list (the copy takes number 20, the
    first after the system layouts), then chosen for the invoices in the preferences: F6 on
    the field opens the list of invoice layouts, Enter takes the row. Stored, and opened again,
    the field holds the copy with its name beside it."""
    d.open_menu("Beheer", LAYOUTS)
    w = d.wait_window(LAYOUTS, limit=20)
    table = wait_for("the layouts", lambda: d.find("table", root=w))
    invoice = wait_for("the invoice layout", lambda: next(
        (i for i, r in enumerate(d.rows(table)) if r[1:] == ["Factuur", "Factuur"]), None), 10)
    d.shot("layouts")
    d.check([r[1] for r in d.rows(table) if r[0].strip() == "2"] == ["Aanmaning"],
            f"the layouts' list made no reminder layout 2: {d.rows(table)}")
    to_list(d, w)
    d.key("ctrl+Home")
    for _ in range(invoice):
        d.key("Down")
    wait_for("the invoice layout selected", lambda: d.selected_row(table)[1:2] == ["Factuur"], 5)
    d.press("Kopiëren")
    c = d.wait_window(COPY_LAYOUT)
    number = wait_for("the copy's number", lambda: d.field("Nummer:", root=c))
    d.check(d.text(number).strip() == "20", f'the copy proposes number "{d.text(number)}", not 20')
    d.key("alt+o")
    d.wait_focus("Alt+O to reach the description", lambda x: x.name == "Omschrijving:")
    d.type(OWN_LAYOUT)
    d.shot("layout-copy")
    d.press_default(COPY_LAYOUT, "OK", lambda: d.window(COPY_LAYOUT) is None or d.messages(), limit=10)
    if d.messages():
        raise Stop(f"copying the layout says {d.messages()}")
    d.wait_gone(COPY_LAYOUT)
    to_list(d, w)
    d.key("ctrl+End")
    wait_for("the copy last in the list", lambda: [c.strip() for c in d.selected_row(table)[:2]] == ["20", OWN_LAYOUT], 10)
    d.key("Escape")
    d.wait_gone(LAYOUTS)

    w = open_preferences(d, "with the layouts, the declarant's name is")
    tab_of(d, w, INVOICE_LAYOUT)
    d.tab_to(INVOICE_LAYOUT, role="text")
    d.key("F6")
    lw = d.wait_window(CHOOSE_LAYOUT)
    table = wait_for("the invoice layouts", lambda: d.find("table", root=lw))
    wait_for("the two invoice layouts", lambda: [r[1] for r in d.rows(table)] == ["Factuur", OWN_LAYOUT], 10)
    d.shot("choose-layout")
    to_list(d, lw)
    d.key("ctrl+End")
    wait_for("the copy selected", lambda: d.selected_row(table)[1:2] == [OWN_LAYOUT], 5)
    d.key("Return")
    d.wait_gone(CHOOSE_LAYOUT)
    field = d.wait_focus("the focus back in the invoice layout", lambda x: x.name == INVOICE_LAYOUT)
    d.check(d.text(field).strip() == "20", f'the invoice layout reads "{d.text(field)}" after the choice, not 20')
    d.press_default(PREFERENCES, "OK", lambda: d.window(PREFERENCES) is None or d.messages(), limit=10)
    if d.messages():
        raise Stop(f"the preferences with the chosen layout cannot be stored: {d.messages()}")
    d.wait_gone(PREFERENCES, limit=20)
    w = open_preferences(d, "opened after the layout was chosen, the declarant's name is")
    field = tab_of(d, w, INVOICE_LAYOUT)
    d.check(d.text(field).strip() == "20", f'the stored invoice layout reads "{d.text(field)}", not 20')
    d.check(d.find("label", OWN_LAYOUT, root=w) is not None, f'"{OWN_LAYOUT}" is not named beside the field')
    d.shot("preferences-layout-stored")
    d.key("Escape")
    d.wait_gone(PREFERENCES, limit=20)


def tab_of(d, w, label):
    """Ctrl+PgDn through the tabs until the field of that label shows."""
    for _ in range(6):
        field = d.field(label, root=w)
        if field is not None:
            return field
        d.key("ctrl+Next")
        settles(lambda: d.field(label, root=w) is not None, 1.5)
    raise Stop(f'Ctrl+PgDn does not reach the tab of "{label}"')


def open_preferences(d, fault):
    d.open_menu("Beheer", "Administratie")
    w = d.wait_window(PREFERENCES, limit=30)
    name = wait_for("the declarant's name", lambda: d.field(DECLARANT, root=w))
    d.check(d.text(name) == flows.ADMINISTRATION_NAME, f'{fault} "{d.text(name)}", not the administration\'s')
    return w


if __name__ == "__main__":
    e2e.run("administrations", walk)
