"""Quit and start again: the password given on the first start signs on; a wrong one is refused
with a message, and the waits after failures show that the program is busy."""

import e2e
import flows
from e2e import settles, wait_for

FAILED = "Aanmelden mislukt"


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    flows.quit_program(d)

    d.start_program()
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
            # After a failure the code is kept and the focus is in it; the password is typed anew.
            d.key("Tab")
            d.wait_focus("the password", lambda f: f.name == "Wachtwoord:")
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
        if not settles(lambda: d.focused() is not None and d.focused().name == "Gebruikerscode:", 3):
            # Where the focus went instead tells a slow return from one that went astray.
            f = d.focused()
            d.fault("after a failure the focus is not in the user code but on " +
                    (f"{f.getRoleName()} {f.name!r}" if f is not None else "nothing"))
    d.check(d.find("frame", where=lambda a: a.name.startswith("Ovrim")) is not None and not d._program_gone(),
            "the program ended after wrong passwords")
    d.key("Tab")
    d.wait_focus("the password", lambda f: f.name == "Wachtwoord:")
    d.type(flows.PASSWORD)
    # The right password too waits out the failures before it.
    d.press_default(flows.SIGN_ON, "OK", lambda: d.window(flows.SIGN_ON) is None or
                    not d.enabled(d.find("push button", "OK", root=w)), limit=10)
    d.wait_gone(flows.SIGN_ON, limit=45)
    flows.wait_ready(d)
    d.shot("signed-on")


if __name__ == "__main__":
    e2e.run("sign_on", walk)
