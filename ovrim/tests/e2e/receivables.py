"""The receivables' windows by keyboard, from the Debiteuren menu, over two debtors whose ledger
a seed tool writes: the statement of one debtor with its output "E-mail" showing the address and
the mail client, then on paper to its preview; the ageing analysis with its limits and
territory, to its preview with a line per debtor; the payment behaviour to its preview with the
terms of the paid invoices."""

import subprocess

import e2e
import flows
import printing
from e2e import Stop, settles, wait_for

STATEMENT = "Afdrukken rekeningoverzicht"
AGEING = "Afdrukken ouderdomsanalyse debiteuren"
BEHAVIOUR = "Betalingsgedrag debiteuren"
PREVIEW = "Afdrukvoorbeeld"
MAIL_CLIENT = "Verzenden met Microsoft Outlook"


def walk(d):
    flows.signed_on(d)
    seed(d)
    statement(d)
    ageing(d)
    behaviour(d)


def seed(d):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_open_items"
    done = subprocess.run([str(tool), str(d.work), "1"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the debtors' ledger cannot be written: {done.stderr.strip()}")


def preview(d, name):
    """The preview that opened: shot, saved as PDF and read, closed again."""
    shown = wait_for("the print preview", lambda: d.window_where(lambda a: (a.name or "").startswith(PREVIEW)), 60)
    title = shown.name
    d.shot(name)
    pdf = printing.save_pdf(d, shown, name + ".pdf")
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    d.press("Sluiten")
    d.wait_gone(title)
    return text


def statement(d):
    d.open_menu("Debiteuren", "Rekeningoverzicht")
    w = d.wait_window(STATEMENT, limit=20)
    d.key("alt+d")
    d.wait_focus('"Debiteur:"', lambda x: x.getRoleName() in ("text", "spin button"))
    d.type("90001")
    d.key("Tab")
    d.check(settles(lambda: d.find("label", "Akkerbouw De Vries", root=w) is not None
                    or any("Akkerbouw De Vries" in (a.name or "") for a in d.walk(root=w)), 5),
            "the debtor's name does not show beside its number")
    d.shot("statement-options")
    # "E-mail" in the output choice shows the mail client's box.
    d.key("alt+u")
    d.wait_focus("the output choice", lambda x: x.getRoleName() == "combo box")
    d.key("End")

    def mail_shown():
        box = d.find("check box", MAIL_CLIENT, root=w)
        return box is not None and d.atspi.STATE_SHOWING in d.states(box)
    d.check(settles(mail_shown, 5), "the output E-mail does not show the mail client's box")
    d.shot("statement-mail")
    d.key("Home")
    d.check(settles(lambda: not mail_shown(), 5), "the output Printer still shows the mail client's box")
    # The mail cleared the preview; on paper it may be ticked again.
    box = d.find("check box", "Voorbeeld tonen op scherm", root=w)
    d.check(box is not None and d.atspi.STATE_CHECKED not in d.states(box), "the mail left the preview ticked")
    d.tab_to("Voorbeeld tonen op scherm", "check box", limit=40)
    d.key("space")
    d.check(settles(lambda: d.atspi.STATE_CHECKED in d.states(box), 5), "the preview cannot be ticked again")
    d.press_default(STATEMENT, "OK", lambda: d.window_where(lambda a: (a.name or "").startswith(PREVIEW)), limit=20)
    text = preview(d, "statement-preview")
    d.check("1.669,80" in text, f"the statement does not total the open items of 90001:\n{text}")
    d.wait_gone(STATEMENT, limit=20)


def ageing(d):
    d.open_menu("Debiteuren", "Ouderdomsanalyse")
    w = d.wait_window(AGEING, limit=20)
    d.check(d.field("Rayon/verkoper:", root=w) is not None, "the debtors' ageing has no territory")
    d.shot("ageing-options")
    d.press_default(AGEING, "OK", lambda: d.window_where(lambda a: (a.name or "").startswith(PREVIEW)), limit=20)
    text = preview(d, "ageing-preview")
    line = next((l for l in text.splitlines() if "Akkerbouw De Vries" in l), "")
    d.check(line.split()[-4:] == ["1.210,00", "363,00", "96,80", "1.669,80"],
            f"the ageing does not spread 90001 over its columns:\n{text}")
    d.wait_gone(AGEING, limit=20)


def behaviour(d):
    d.open_menu("Debiteuren", "Betalingsgedrag")
    d.wait_window(BEHAVIOUR, limit=20)
    d.shot("behaviour-options")
    d.press_default(BEHAVIOUR, "OK", lambda: d.window_where(lambda a: (a.name or "").startswith(PREVIEW)), limit=20)
    text = preview(d, "behaviour-preview")
    d.check("14 dgn" in text and "20 dgn" in text, f"the payment behaviour lacks the terms 14 and 20:\n{text}")
    d.wait_gone(BEHAVIOUR, limit=20)


if __name__ == "__main__":
    e2e.run("receivables", walk)
