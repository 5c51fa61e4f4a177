"""The receivables' options windows by keyboard, from the Debiteuren menu: the statement of one
debtor with its output "E-mail" showing the address and the mail client, the ageing analysis
with its limits and territory, and the payment behaviour with its one-debtor choice; the
payment behaviour of a book year without ledger lines then says that it found nothing."""

import e2e
import flows
from e2e import settles, wait_for

STATEMENT = "Afdrukken rekeningoverzicht"
AGEING = "Afdrukken ouderdomsanalyse debiteuren"
BEHAVIOUR = "Betalingsgedrag debiteuren"
NOTHING = "Geen items"


def walk(d):
    flows.signed_on(d)
    statement(d)
    ageing(d)
    behaviour(d)


def statement(d):
    d.open_menu("Debiteuren", "Rekeningoverzicht")
    w = d.wait_window(STATEMENT, limit=20)
    d.shot("statement-options")
    # "E-mail" in the output choice shows the address and the mail client's box.
    d.key("alt+u")
    d.wait_focus("the output choice", lambda x: x.getRoleName() == "combo box")
    d.key("End")
    shown = settles(lambda: d.find("check box", "Verzenden met Microsoft Outlook", root=w) is not None
                    and d.atspi.STATE_SHOWING in d.states(d.find("check box", "Verzenden met Microsoft Outlook", root=w)),
                    5)
    d.check(shown, "the output E-mail does not show the mail client's box")
    d.shot("statement-mail")
    d.key("Escape")
    d.wait_gone(STATEMENT)


def ageing(d):
    d.open_menu("Debiteuren", "Ouderdomsanalyse")
    w = d.wait_window(AGEING, limit=20)
    d.check(d.find("text", "Rayon/verkoper:", root=w) is not None or d.field("Rayon/verkoper:", root=w) is not None,
            "the debtors' ageing has no territory")
    d.shot("ageing-options")
    d.key("Escape")
    d.wait_gone(AGEING)


def behaviour(d):
    d.open_menu("Debiteuren", "Betalingsgedrag")
    d.wait_window(BEHAVIOUR, limit=20)
    d.shot("behaviour-options")
    d.press_default(BEHAVIOUR, "OK", lambda: d.window(NOTHING) is not None, limit=20)
    wait_for("the message that nothing was found", lambda: d.window(NOTHING), 30)
    d.check(any("Er zijn geen gegevens gevonden voor verwerking." in t for _, t in d.messages()),
            f"the message does not say that nothing was found: {d.messages()}")
    d.shot("behaviour-nothing-found")
    d.key("Return")
    d.wait_gone(NOTHING)


if __name__ == "__main__":
    e2e.run("receivables", walk)
