"""Walks that several scenarios share: the first start and signing on."""

import os
import shutil
import sqlite3

from e2e import BUILD, Stop, settles, wait_for

USER = "ADMIN"
PASSWORD = "Gr4sland"
SIGN_ON = "Aanmelden"
OWN_PASSWORD = "Wijzigen eigen wachtwoord"
NEW_ADMINISTRATION = "Aanmaken nieuwe administratie"
ADMINISTRATION_NAME = "Proefbedrijf"


def frame(d):
    """The program's main window."""
    return d.find("frame", where=lambda a: a.name.startswith("Ovrim"))


def sign_on(d, user, password, shot=None):
    """Types the user code and the password in the sign-on dialog and presses OK (Enter)."""
    w = d.wait_window(SIGN_ON, limit=60)
    code = d.field("Gebruikerscode:", root=w)
    d.wait_focus("the user code to have the focus", lambda f: f.name == "Gebruikerscode:")
    d.type(user)
    d.key("Tab")
    d.wait_focus("the password to have the focus", lambda f: f.name == "Wachtwoord:")
    if password:
        d.type(password)
    if shot:
        d.shot(shot)
    if d.text(code) != user:
        raise Stop(f"the user code reads {d.text(code)!r} after typing {user!r}")
    # Checking a password takes a moment by design; meanwhile OK is off. The dialog may close
    # between one look and the next: an OK no longer there is pressed too.
    def pressed():
        if d.window(SIGN_ON) is None or d.messages():
            return True
        ok = d.find("push button", "OK", root=w)
        return ok is None or not d.enabled(ok)
    d.press_default(SIGN_ON, "OK", pressed, limit=10)


def first_start(d, through_run_sh=False):
    """From an empty working folder to the frame with a new administration: sign on as ADMIN
    without a password, give the new password, make the first administration with the wizard."""
    d.start_program(through_run_sh=through_run_sh, limit=300 if through_run_sh else 60)
    d.lined_up(d.wait_window(SIGN_ON, limit=60), ("Gebruikerscode:", "Wachtwoord:", "Boekingsdatum:"))
    d.shot("sign-on")
    sign_on(d, USER, "")

    w = d.wait_window(OWN_PASSWORD, limit=30)
    d.shot("new-password")
    d.lined_up(w, ("Oude wachtwoord:", "Nieuwe wachtwoord:", "Verificatie:"))
    # On a first start there is no old password to type: the dialog asks for the new one.
    texts = " ".join(a.name for a in d.find_all("label", root=w))
    d.check("oude wachtwoord in" not in texts,
            f'the new-password dialog of the first start asks for the old password: "{texts}"')
    new = wait_for("the new-password entry", lambda: d.field("Nieuwe wachtwoord:", root=w))
    if not settles(lambda: d.focused() is not None and d.focused().name == "Nieuwe wachtwoord:", 3):
        d.fault("the new-password dialog does not start in the new password")
        d.tab_to("Nieuwe wachtwoord:", role="password text")
    d.check(d.enabled(new), "the new-password entry is disabled on the first start")
    d.type(PASSWORD)
    d.key("Tab")
    d.wait_focus("the verification to have the focus", lambda f: f.name == "Verificatie:")
    d.type(PASSWORD)
    d.shot("new-password-typed")
    d.press_default(OWN_PASSWORD, "OK", lambda: d.window(OWN_PASSWORD) is None, limit=10)
    if not settles(lambda: d.window(OWN_PASSWORD) is None, 10):
        raise Stop(f'the new-password dialog cannot be left; messages: {d.messages()}')
    d.wait_gone(SIGN_ON, limit=30)

    # No administration yet: the frame offers to make one.
    wait_for("the offer of a new administration",
             lambda: any(t == NEW_ADMINISTRATION for t, _ in d.messages()), limit=60)
    d.shot("offer-new-administration")
    d.key("Return")  # "Ja" has the focus
    wizard(d)


# The working folder and home of a first start, made once per run of the suite by the scenario
# "world" (the same walk as first_start), which the scenarios that do not test the first start
# itself copy, so that each begins at the signed-on frame.
WORLD = BUILD / "e2e-world"


def make_world(d):
    """Walks the first start, ends the program and keeps its working folder and home as the
    world the other scenarios start from. Written beside and then renamed, so a scenario never
    copies half a world."""
    first_start(d)
    wait_ready(d)
    quit_program(d)
    part = WORLD.with_name(WORLD.name + f".{os.getpid()}")
    shutil.rmtree(part, ignore_errors=True)
    shutil.copytree(d.work, part / "work", symlinks=True)
    shutil.copytree(d.home, part / "home", symlinks=True,
                    ignore=shutil.ignore_patterns(".cache"))
    (part / "made-in").write_text(str(d.work))
    shutil.rmtree(WORLD, ignore_errors=True)
    os.rename(part, WORLD)


def signed_on(d):
    """The frame with the administration of a first start open, signed on as ADMIN: from a copy
    of the run's world where there is one, else by walking the first start (a scenario started
    by hand, outside the suite)."""
    if not (WORLD / "made-in").exists():
        first_start(d)
        return wait_ready(d)
    shutil.copytree(WORLD / "work", d.work, symlinks=True, dirs_exist_ok=True)
    shutil.copytree(WORLD / "home", d.home, symlinks=True, dirs_exist_ok=True)
    # The wizard proposes the administration's folder under the working folder; where it was
    # stored in full, the copy's folder is named instead of the original's.
    made_in = (WORLD / "made-in").read_text()
    with sqlite3.connect(d.work / "ovrim.db") as db:
        db.execute("UPDATE BASIS SET MAP = ? || substr(MAP, ?) WHERE substr(MAP, 1, ?) = ?",
                   (str(d.work), len(made_in) + 1, len(made_in), made_in))
    db.close()
    d.start_program()
    sign_on(d, USER, PASSWORD)
    return wait_ready(d)


def wizard(d):
    """Walks the new-administration wizard by keyboard: a name on the first step, the proposals
    of the others, and "Voltooien" on the last."""
    w = d.wait_window(NEW_ADMINISTRATION, limit=30)
    d.wait_focus("the number to have the focus", lambda f: f.name == "Nummer:")
    d.shot("wizard-step-1")
    d.lined_up(w, ("Nummer:", "Naam:", "Map:", "Valuta:", "Munt:"))
    d.key("alt+n")
    d.wait_focus("Alt+N to reach the name", lambda f: f.name == "Naam:")
    d.type(ADMINISTRATION_NAME)

    def step():
        tabs = d.find("page tab list", root=w)
        return tabs.name if tabs else ""

    def button(prefix):
        return d.find("push button", root=w, where=lambda a: a.name.startswith(prefix))

    for _ in range(10):
        if button("Voltooien"):
            break
        before = step()
        d.press_default(NEW_ADMINISTRATION, button("Volgende").name, lambda: step() != before)
        wait_for("the next step of the wizard", lambda: step() != before)
        d.shot("wizard-" + step().lower().replace(" ", "-"))
    else:
        raise Stop("the wizard shows no \"Voltooien\"")
    d.press_default(NEW_ADMINISTRATION, "Voltooien", lambda: d.window(NEW_ADMINISTRATION) is None, limit=30)
    d.wait_gone(NEW_ADMINISTRATION, limit=120)


def quit_program(d):
    """Bestand, Sluiten: the program ends by itself."""
    d.open_menu("Bestand", "Sluiten")
    if not d.program_ended(30):
        raise Stop(f"the program does not end after Bestand, Sluiten; windows: {d.windows()}")
    d.check(d.program.returncode == 0, f"the program ended with {d.program.returncode}")


def restart(d):
    """Quits the program and starts it again on the same working folder, signed on as before."""
    quit_program(d)
    d.start_program()
    sign_on(d, USER, PASSWORD)
    return wait_ready(d)


def wait_ready(d):
    """The frame with an open administration: its menus are switched on."""
    wait_for("the frame's menus to be switched on", lambda: d.find(
        "menu item", "Landen", hidden=True, skip=(), where=d.enabled), limit=60)
    return frame(d)


COUNTRIES = "Landen"


def open_countries(d):
    """Stamgegevens, Landen; the list has the focus."""
    d.open_menu("Stamgegevens", "Landen")
    w = d.wait_window(COUNTRIES)
    d.wait_focus("the list to have the focus", lambda f: f.getRoleName() in ("table cell", "table"))
    return w


JOURNALS = "Selecteer een dagboek"
ENTRIES = "Journaalposten"
ACCOUNTS = "Grootboekkaart"


def journal_entries(d, journal):
    """"Grootboek" > "Journaalposten", the journal of that name chosen in the lookup by the
    arrows and Enter: the entries list and its table, on the period of the booking date."""
    d.open_menu("Grootboek", "Journaalposten")
    lookup = d.wait_window(JOURNALS)
    table = wait_for("the journals", lambda: d.find("table", root=lookup))
    wait_for("a journal selected", lambda: d.selected_row(table), 10)
    d.key("ctrl+Home")
    # Down until the journal is selected or the selection stays on the last row: the cells read
    # in sight need not add up to whole rows, so their count is no bound.
    while not any(journal == (c or "").strip() for c in d.selected_row(table)):
        before = d.selected_row(table)
        d.key("Down")
        if not settles(lambda: d.selected_row(table) != before, 1.0, 0.05):
            raise Stop(f'the journals\' lookup offers no "{journal}": {d.rows(table)}')
    d.key("Return")
    d.wait_gone(JOURNALS)
    w = d.wait_window(ENTRIES)
    return w, wait_for("the entries", lambda: d.find("table", root=w))


def cells(d, table):
    """The rows of a list with the blanks around each cell's text taken off."""
    return [[(c or "").strip() for c in r] for r in d.rows(table)]


def by_header(d, table):
    """The rows of a list in sight as {header: text}, the blanks around each text taken off, every
    column of them: through the list's table interface, so that a column scrolled just past the
    right edge (the card's "Deb/cred" on a narrower window) is read as a user scrolling to it
    would."""
    try:
        t = table.queryTable()
    except NotImplementedError:
        t = None
    if t is None:
        headers = [(h.name or "").strip() for h in d.find_all("table column header", root=table)]
        return [dict(zip(headers, r)) for r in cells(d, table)]
    headers = []
    for c in range(t.nColumns):
        h = t.getColumnHeader(c)
        headers.append(((h.name if h is not None else "") or "").strip())
    rows = []
    for r in range(t.nRows):
        row = [t.getAccessibleAt(r, c) for c in range(t.nColumns)]
        if not any(cell is not None and d.showing(cell) for cell in row):
            continue
        rows.append({h: ((cell.name if cell is not None else "") or "").strip() for h, cell in zip(headers, row)})
    return rows


def ledger_card(d, account):
    """"Grootboek" > "Kaart op scherm", the account typed in "Ga naar:": the accounts window and
    the card of that account beside the accounts (its list and its figures' labels)."""
    d.open_menu("Grootboek", "Kaart op scherm")
    w = d.wait_window(ACCOUNTS)
    accounts = wait_for("the accounts", lambda: d.find("table", root=w))
    wait_for("the chart of accounts", lambda: d.rows(accounts), 10)
    d.reach("Ga naar:", "text", w, limit=20)
    d.key("ctrl+a", "BackSpace")
    d.type(str(account))
    if not settles(lambda: d.selected_row(accounts)[:1] and d.selected_row(accounts)[0].strip() == str(account), 5):
        raise Stop(f"\"Ga naar:\" {account} does not select the account: {d.selected_row(accounts)}")
    card = wait_for("the card beside the accounts", lambda: d.find("table", root=w, where=lambda t: t != accounts and d.find(
        "table column header", "Stuknr.", root=t) is not None), 10)
    return w, card
