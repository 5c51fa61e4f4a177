"""Quit and start again: the password given on the first start signs on, also after the users
table, left large by an older version of the program, is brought up to date at the start with
its progress shown; a wrong one is refused with a message, the cursor waits in the password for the next try, and the waits after failures
show that the program is busy. Then the own password changed from the menu: a wrong old one is
said, a ninth character is not taken, the change is confirmed and signs on after a restart."""

import sqlite3

import e2e
import flows
from e2e import settles, wait_for

UPGRADE = "Bijwerken"

FAILED = "Aanmelden mislukt"
# Nine characters, of which the password entries keep eight.
NINE = "Kl4verw1j"


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    flows.quit_program(d)

    older_users_table(d, rows=600000)
    d.start_program()
    w = d.wait_window(UPGRADE, limit=60)
    d.shot("upgrade")
    # The window may show before its texts on a busy machine.
    def texts():
        return " ".join(a.name for a in d.find_all("label", root=w))
    d.check(settles(lambda: "Tabel USERS wordt bijgewerkt" in texts(), 10),
            f'the upgrade\'s window does not say which table: "{texts()}"')
    d.wait_gone(UPGRADE, limit=300)
    flows.sign_on(d, flows.USER, flows.PASSWORD, shot="sign-on-again")
    flows.wait_ready(d)
    d.shot("frame-again")
    flows.quit_program(d)

    d.start_program()
    attempts = 5
    for attempt in range(1, attempts + 1):
        w = d.wait_window(flows.SIGN_ON, limit=60)
        if attempt == 1:
            flows.sign_on(d, flows.USER, "fout", shot="wrong-password")
        else:
            # After a failure the code is kept and the password is typed anew where the cursor is.
            d.type("fout")
            d.press_default(flows.SIGN_ON, "OK", lambda: d.messages() or
                            not d.enabled(d.find("push button", "OK", root=w)), limit=10)
        if attempt == attempts and not settles(lambda: d.messages(), 0.5):
            # After several failures the answer waits: meanwhile OK is off and a line says why.
            d.shot("waiting")
            d.check(not d.enabled(d.find("push button", "OK", root=w)),
                    "during the wait after failed sign-ons OK stays enabled")
            labels = {"Gebruikerscode:", "Wachtwoord:", "Boekingsdatum:", ""}
            d.check(any(a.name not in labels for a in d.find_all("label", root=w)),
                    "during the wait after failed sign-ons no line of text says what goes on")
        text = wait_for("the refusal", lambda: [m for m in d.messages() if m[0] == FAILED], 40)[0][1]
        d.check("komen niet overeen" in text, f'a wrong password is refused with "{text}"')
        d.shot(f"refused-{attempt}")
        d.key("Return")
        wait_for("the refusal to close", lambda: not d.messages(), 10)
        d.check(d.text(d.field("Gebruikerscode:", root=w)) == flows.USER, "the user code is lost after a failure")
        password = d.field("Wachtwoord:", root=w)
        d.check(password is not None and d.text(password) == "", "the password is kept after a failure")
        if not settles(lambda: d.focused() is not None and d.focused().name == "Wachtwoord:", 3):
            # Where the focus went instead tells a slow return from one that went astray.
            f = d.focused()
            d.fault("after a failure the focus is not in the password but on " +
                    (f"{f.getRoleName()} {f.name!r}" if f is not None else "nothing"))
            d.tab_to("Wachtwoord:", role="password text")
    d.check(d.find("frame", where=lambda a: a.name.startswith("Ovrim")) is not None and not d._program_gone(),
            "the program ended after wrong passwords")
    d.type(flows.PASSWORD)
    # The right password too waits out the failures before it.
    d.press_default(flows.SIGN_ON, "OK", lambda: d.window(flows.SIGN_ON) is None or
                    not d.enabled(d.find("push button", "OK", root=w)), limit=10)
    d.wait_gone(flows.SIGN_ON, limit=45)
    flows.wait_ready(d)
    d.shot("signed-on")

    change_password(d)
    flows.quit_program(d)
    d.start_program()
    flows.sign_on(d, flows.USER, NINE[:8], shot="sign-on-changed")
    d.wait_gone(flows.SIGN_ON, limit=45)
    flows.wait_ready(d)
    d.shot("signed-on-changed")


def older_users_table(d, rows):
    """The users table as an older version of the program left it, with many users besides
    ADMIN: its definition kept without a version, the new rows' sort forms in another form."""
    files = [f for f in d.work.rglob("*.db")
             if sqlite3.connect(f).execute("SELECT 1 FROM sqlite_master WHERE name = 'USERS'").fetchone()]
    if len(files) != 1:
        raise e2e.Stop(f"the users table is in {len(files)} database files")
    con = sqlite3.connect(files[0])
    with con:
        con.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO USERS (CODE, NAAM, _sort_CODE) "
                    "SELECT printf('Z%07d', i), 'Gebruiker', CAST(printf('z%07d', i) AS BLOB) FROM n", (rows,))
        con.execute("UPDATE _ovrim_tables SET definition = 'v0' WHERE name = 'USERS'")
    con.close()


def change_password(d):
    """Bestand, Wijzigen wachtwoord: a wrong old password first, then the right one and a new
    one of nine characters, typed twice."""
    d.open_menu("Bestand", "Wijzigen wachtwoord")
    w = d.wait_window(flows.OWN_PASSWORD, limit=30)
    d.wait_focus("the old password", lambda f: f.name == "Oude wachtwoord:")
    d.type("fout")
    d.key("Tab")
    if d.check(settles(lambda: d.messages(), 5), "a wrong old password is passed over without a word"):
        d.shot("wrong-old-password")
        title, text = d.messages()[0]
        d.check("oude wachtwoord" in text and "niet juist" in text,
                f'a wrong old password is answered with "{title}: {text}"')
        d.key("Return")
        wait_for("the message to close", lambda: not d.messages(), 10)
    old = d.field("Oude wachtwoord:", root=w)
    d.check(old is not None and count(old) == 0, "the wrong old password stays in its entry")
    if not settles(lambda: d.focused() is not None and d.focused().name == "Oude wachtwoord:", 3):
        d.fault("after a wrong old password the cursor is not back in it")
        d.tab_to("Oude wachtwoord:", role="password text", back=True)
    if count(old):
        d.key("ctrl+a", "BackSpace")
    d.type(flows.PASSWORD)
    d.key("Tab")
    d.wait_focus("the right old password to open the new one", lambda f: f.name == "Nieuwe wachtwoord:", 10)
    d.type(NINE)
    new = d.field("Nieuwe wachtwoord:", root=w)
    d.check(count(new) == 8, f"the new-password entry takes {count(new)} of nine characters typed, not eight")
    d.key("Tab")
    d.wait_focus("the verification", lambda f: f.name == "Verificatie:")
    d.type(NINE)
    d.shot("new-password-nine")
    d.press_default(flows.OWN_PASSWORD, "OK", lambda: d.messages() or d.window(flows.OWN_PASSWORD) is None,
                    limit=10)
    if d.check(settles(lambda: d.messages(), 5), "a changed password is not confirmed"):
        d.shot("password-changed")
        title, text = d.messages()[0]
        d.check("gewijzigd" in text, f'the change of the password is answered with "{title}: {text}"')
        d.key("Return")
        wait_for("the confirmation to close", lambda: not d.messages(), 10)
    d.wait_gone(flows.OWN_PASSWORD, limit=10)


def count(entry):
    """The characters in an entry, also in a password entry that shows none of them."""
    return entry.queryText().characterCount if entry is not None else -1


if __name__ == "__main__":
    e2e.run("sign_on", walk)
