"""The year transition from the Grootboek menu by keyboard, over last year's ledger that a seed
tool writes (capital in the bank, an open sales invoice, rent, money on the savings account; a
profit of 500,00): "Jaarovergang" proposes last year and the balance journal; on its tab
"Boekingsregels", where OK is off, a rule carries the savings account onto the bank through the
rule form; a concept run books the result, and a final run replaces the concept after its
questions. After a restart the memorial journal of last year lists the result entry, the balance
journal of this year the opening balance, and the cards of this year open with the bank's,
capital's and the debtor's balances as the run carried them."""

import datetime
import subprocess

import e2e
import flows
import relations
from e2e import Stop, settles, wait_for

WINDOW = "Automatische jaarovergang"
NEW_RULE = "Aanmaken nieuwe boekingsregel"
ENTRIES = flows.ENTRIES
ACCOUNTS = flows.ACCOUNTS
LAST_YEAR = datetime.date.today().year - 1
SAVINGS, BANK, CAPITAL, RECEIVABLE = 1110, 1100, 800, 1300
RESULT_ACCOUNT, MEMORIAL_JOURNAL = 9500, 3
# The opening balance: the bank takes the savings by the rule; capital the profit.
# (The chart shows an account of three digits with a leading zero.)
OPENING = [(str(BANK), "9.500,00"), ("0800", "-10.500,00"), (str(RECEIVABLE), "1.210,00")]


def walk(d):
    flows.signed_on(d)
    seed(d)
    flows.restart(d)
    w = open_window(d)
    add_rule(d, w)
    run(d, concept=True)
    w = open_window(d)
    run(d, concept=False)
    flows.restart(d)
    result_listed(d)
    opening_listed(d)
    for account, amount in OPENING:
        on_card(d, account, amount)


def seed(d):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_year"
    done = subprocess.run([str(tool), str(d.work), "1"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"last year's ledger cannot be written: {done.stderr.strip()}")


def open_window(d):
    """"Grootboek" > "Jaarovergang": last year proposed, the balance journal named beside its
    number."""
    d.open_menu("Grootboek", "Jaarovergang")
    w = d.wait_window(WINDOW, limit=20)
    year = d.field("Af te sluiten boekjaar:", root=w)
    d.check(year is not None and settles(lambda: d.text(year).strip() == str(LAST_YEAR), 5),
            f"the window does not propose {LAST_YEAR}: {d.text(year) if year is not None else None!r}")
    d.check(settles(lambda: d.find("label", "Balans", root=w) is not None, 5),
            "the balance journal's name does not show beside its number")
    return w


def ok_button(d, w):
    return d.find("push button", "OK", root=w)


def add_rule(d, w):
    """The rules' tab by Ctrl+Tab: OK is off there; "Toevoegen" opens the rule form, the two
    accounts typed and OK: the list shows the rule with both names."""
    d.shot("year-end-general")
    d.key("ctrl+Tab")
    table = wait_for("the rules' list", lambda: d.find("table", root=w), 5)
    d.check(settles(lambda: not d.enabled(ok_button(d, w)), 5), 'OK is on while "Boekingsregels" is shown')
    d.press("Toevoegen")
    form = d.wait_window(NEW_RULE)
    d.wait_focus("the from-account to have the focus", lambda f: f.name == "Saldo van rekening:")
    d.type(str(SAVINGS))
    d.tab_to("Overboeken naar:", role=None)
    d.type(str(BANK))
    d.key("Tab")
    d.check(settles(lambda: d.find("label", "Spaarrekening", root=form) is not None, 5),
            "the rule form does not name the from-account")
    d.shot("booking-rule-form")
    d.press_default(NEW_RULE, "OK", lambda: d.window(NEW_RULE) is None or d.messages(), limit=5)
    if d.messages() or not settles(lambda: d.window(NEW_RULE) is None, 5):
        raise Stop(f"the rule is not stored: {d.messages()}")

    def listed():
        return any(str(SAVINGS) in " ".join(r) and "Spaarrekening" in r and "Bank" in r for r in flows.cells(d, table))
    d.check(settles(listed, 5), f"the rules' list does not show the rule {SAVINGS} > {BANK}: {d.rows(table)}")
    d.shot("year-end-rules")
    d.key("ctrl+Tab")
    d.check(settles(lambda: d.enabled(ok_button(d, w)), 5), 'OK stays off after "Algemeen" is shown again')


def answer_yes(d, texts):
    """Each question in turn, with its text, answered "Ja"."""
    for text in texts:
        asked = wait_for(f'the question "{text}"', lambda: [m for m in d.messages() if text in m[1]], 15)
        d.check(asked[0][0] == "Bevestiging" or "Afsluiten" in asked[0][0], f"the question comes as {asked}")
        d.shot("year-end-question")
        d.press("Ja")
        settles(lambda: not [m for m in d.messages() if text in m[1]], 5)


def run(d, concept):
    """The result ticked, computed as the year's profit; its accounts and journal typed where
    the window does not know them yet; a concept, or "Boekjaar afsluiten" with its questions."""
    w = d.window(WINDOW)
    d.reach("Resultaat automatisch boeken", "check box", w, limit=20)
    d.key("space")
    amount = d.field("Resultaat:", root=w)
    d.check(amount is not None and settles(lambda: d.text(amount).strip() == "-500,00", 10),
            f"the year's result shows as {d.text(amount) if amount is not None else None!r}, not -500,00")
    for label, value in (("Resultatenrekening:", RESULT_ACCOUNT), ("Kapitaalsrekening:", CAPITAL),
                         ("Dagboek:", MEMORIAL_JOURNAL)):
        field = d.field(label, root=w)
        if field is not None and d.text(field).strip().lstrip("0") == str(value):
            continue
        d.tab_to(label, role=None)
        d.key("ctrl+a")
        d.type(str(value))
        d.key("Tab")
    d.check(settles(lambda: d.find("label", "Eigen vermogen", root=w) is not None, 5),
            "the capital account's name does not show beside it")
    if not concept:
        # Tab reaches the option's chosen button; the arrow takes the other.
        d.reach("Concept", "radio button", w, limit=30)
        d.key("Down")
        final = d.find("radio button", "Boekjaar afsluiten", root=w)
        d.check(final is not None and settles(lambda: d.atspi.STATE_CHECKED in d.states(final), 5),
                '"Boekjaar afsluiten" is not chosen by the arrow')
    d.shot("year-end-concept" if concept else "year-end-final")
    d.reach("OK", "push button", w, limit=40)
    d.key("space")
    if not concept:
        answer_yes(d, ("definitieve jaarovergang", "eerdere resultaatboeking", "eerdere concept jaarovergang"))
    if not settles(lambda: d.window(WINDOW) is None, 30):
        raise Stop(f"the year transition does not end: {d.messages()}")


def result_listed(d):
    """The memorial journal of last year, the whole year's tab: the result entry."""
    w, table = flows.journal_entries(d, "Memoriaal")
    d.tab_to(None, "spin button")
    d.key("ctrl+a")
    d.type(str(LAST_YEAR))
    d.key("Tab")
    # The whole year's tab by its Alt key, whatever month the booking date is in.
    whole = d.find("page tab", "Jaar", root=w, hidden=True)
    if whole is None:
        raise Stop('the entries list has no tab "Jaar"')
    binding = d.mnemonic(whole).replace("<Alt>", "alt+").replace("Alt+", "alt+").lower()
    if binding:
        d.key(binding)

    def listed():
        return any("Resultaat boekjaar" in r for r in flows.cells(d, table))
    if not binding or not settles(listed, 5):
        d.fault('the tab "Jaar" of the entries list is not reached by its Alt key')
        d.click(whole)
    d.check(settles(listed, 10), f"the memorial journal of {LAST_YEAR} does not list the result entry: {d.rows(table)}")
    results = [r for r in flows.cells(d, table) if any(c.startswith("Resultaat boekjaar") for c in r)]
    d.check(len(results) == 1 and "Resultaat boekjaar" in results[0],
            f"the final run does not leave one final result entry: {results}")
    d.shot("result-entry-listed")
    relations.leave(d, w, ENTRIES)


def opening_listed(d):
    """The balance journal of this year: the opening balance, final."""
    w, table = flows.journal_entries(d, "Balans")
    d.check(settles(lambda: any("Openingsbalans" in r for r in flows.cells(d, table)), 10),
            f"the balance journal does not list the opening balance: {d.rows(table)}")
    d.check(not any("Concept openingsbalans" in r for r in flows.cells(d, table)),
            f"the concept opening balance is still listed: {d.rows(table)}")
    d.shot("opening-balance-listed")
    relations.leave(d, w, ENTRIES)


def on_card(d, account, amount):
    """The account's card of this year opens with the opening balance's line: period 00, the
    balance journal, the amount on its side; the card's balance is that amount."""
    w, card = flows.ledger_card(d, account)
    side = "Credit" if amount.startswith("-") else "Debet"
    figure = amount.lstrip("-")

    def opening_line():
        return any(r.get("Per") == "00" and r.get("Dagboek") == "Balans" and r.get(side) == figure
                   for r in flows.by_header(d, card))
    d.check(settles(opening_line, 5),
            f"the card of {account} does not open with {figure} in \"{side}\" from the balance journal: {d.rows(card)}")
    shown = [(a.name or "").strip() for a in d.find_all("label", root=w)]
    d.check(amount in shown, f"the card of {account} does not give the balance {amount}: {shown}")
    d.shot(f"card-{account}")
    d.key("Escape")
    d.wait_gone(ACCOUNTS)


if __name__ == "__main__":
    e2e.run("year_end", walk)
