"""The electronic documents from the administration's preferences, by keyboard: an invoice put
in the fresh administration first; on the EDI tab (Ctrl+E) the own location number, the portal
and the export folder, stored; opened again, "Stuur test factuur" (Ctrl+T) with the invoice's
number and "Versturen" sends it as a test message, whose file the export folder then holds.
On the tab "Extra" the administration's own mail server, the loopback stand-in, takes the test
mail: "Verstuur test e-mail" sends it from the shared sending window "Verzenden e-mail", and the
stand-in received it."""

import subprocess
import time

import e2e
import flows
from administrations import PREFERENCES, open_preferences, tab_of
from e2e import Stop, settles, wait_for

INVOICE = "26001"
CUSTOMER = "900"
OWN_GLN = "8712345000004"
TEST_ADDRESS = "test@example.nl"


def walk(d):
    flows.first_start(d)
    flows.wait_ready(d)
    seed(d)
    export = d.tmp / "edi-export"
    export.mkdir()
    edi_settings(d, export)
    test_invoice(d, export)
    test_mail(d)


def seed(d):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_invoice"
    done = subprocess.run([str(tool), str(d.work), "1", INVOICE, CUSTOMER], capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        raise Stop(f"the invoice cannot be written: {done.stderr.strip()}")


def type_into(d, w, label, text):
    """Clicks the field of that label and types `text` over what it holds."""
    field = wait_for(f'the field "{label}"', lambda: d.field(label, root=w), 5)
    d.click(field)
    d.wait_focus(f'"{label}" to take the focus', lambda f: f.name == label)
    d.key("ctrl+a")
    d.type(text)
    return field


def store(d, what):
    d.press_default(PREFERENCES, "OK", lambda: d.window(PREFERENCES) is None or d.messages(), limit=10)
    if d.messages():
        d.shot(f"{what}-refused")
        raise Stop(f"the preferences with {what} cannot be stored: {d.messages()}")
    d.wait_gone(PREFERENCES, limit=20)


def edi_tab(d, w):
    """Ctrl+E shows the EDI tab; Ctrl+PgDn goes through the tabs to it."""
    d.key("ctrl+e")
    wait_for("the EDI tab", lambda: d.find("page tab", "EDI", root=w), 5)
    return tab_of(d, w, "Eigen GLN:")


def edi_settings(d, export):
    w = open_preferences(d, "the declarant's name is")
    edi_tab(d, w)
    type_into(d, w, "Eigen GLN:", OWN_GLN)
    portal = wait_for("the portal's choice", lambda: d.field("Portaal:", root=w), 5)
    d.click(portal)
    d.wait_focus("the portal to take the focus", lambda f: f.name == "Portaal:")
    d.key("End")
    wait_for("the portal Transus", lambda: d.find("combo box", "Transus", root=w), 5)
    type_into(d, w, "Export map:", str(export))
    d.shot("edi-settings")
    store(d, "the EDI settings")


def test_invoice(d, export):
    w = open_preferences(d, "with the EDI settings, the declarant's name is")
    edi_tab(d, w)
    d.key("ctrl+t")
    wait_for('the group "Stuur test factuur"', lambda: d.field("Factuurnummer:", root=w), 5)
    button = d.find("push button", "Versturen", root=w)
    if button is None or not d.enabled(button):
        d.shot("test-invoice-off")
        raise Stop('"Versturen" of "Stuur test factuur" is not there or off')
    type_into(d, w, "Factuurnummer:", INVOICE)
    d.shot("test-invoice")
    d.press("Versturen")
    asked = wait_for("the question", lambda: d.messages(), 10)
    d.check(any("test factuur wilt insturen" in text for _, text in asked), f'"Versturen" asks {asked}')
    d.press("Ja")
    files = wait_for("the test invoice's file", lambda: list(export.glob("INV_*.XML")), 20)
    told = [m for m in d.messages() if m[0] in ("Fout", "Geannuleerd")]
    d.check(not told, f"sending the test invoice says {told}")
    text = files[0].read_text(encoding="utf-8", errors="replace")
    for part in (f"<InvoiceNumber>{INVOICE}</InvoiceNumber>", "<IsTestMessage>Y</IsTestMessage>",
                 f"<SupplierGLN>{OWN_GLN}</SupplierGLN>"):
        d.check(part in text, f"the test invoice's file {files[0].name} lacks {part}")
    d.shot("test-invoice-sent")
    d.key("Escape")
    d.wait_gone(PREFERENCES, limit=20)


def start_smtp(d):
    """The loopback stand-in (tests/smtp_server.py), plain and without a login."""
    folder = d.tmp / "smtp"
    folder.mkdir()
    d._spawn(["/usr/bin/python3", str(e2e.REPO / "tests" / "smtp_server.py"), str(folder), "plain"],
             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port = wait_for("the mail stand-in's port", lambda: (folder / "port").exists() and (folder / "port").read_text(), 20)
    return folder, port


def test_mail(d):
    folder, port = start_smtp(d)
    w = open_preferences(d, "for the test mail, the declarant's name is")
    tab_of(d, w, "E-mailadres afzender:")
    own = wait_for("the own mail server's box",
                   lambda: d.find("check box", "Afwijkende mailserver voor deze administratie", root=w), 5)
    if not d.states(own) & {d.atspi.STATE_CHECKED}:
        d.click(own)
        wait_for("the own mail server on", lambda: d.atspi.STATE_CHECKED in d.states(own), 5)
    type_into(d, w, "E-mailadres afzender:", "info@proefbedrijf.nl")
    type_into(d, w, "SMTP-server:", "127.0.0.1")
    type_into(d, w, "Poortnummer:", port)
    type_into(d, w, "Test e-mailadres:", TEST_ADDRESS)
    d.shot("test-mail-settings")
    d.press("Verstuur test e-mail")
    started = time.monotonic()
    box = wait_for("the test mail's answer", lambda: d.messages(), 30)
    d.shot("test-mail-sent")
    d.check(any(text == "E-mail verzonden" for _, text in box), f"the test mail says {box}")
    d.key("Return")
    wait_for("the answer to close", lambda: not d.messages(), 10)
    d.check(d.window("Verzenden e-mail") is None, 'the sending window "Verzenden e-mail" stays open')
    mails = wait_for("the stand-in's mail", lambda: sorted(folder.glob("mail-*.eml")), max(1, 20 - (time.monotonic() - started)))
    mail = mails[0].read_text(encoding="utf-8", errors="replace")
    env = mails[0].with_suffix(".env").read_text(encoding="utf-8", errors="replace")
    d.check(f"to={TEST_ADDRESS}" in env, f"the test mail went to {env!r}")
    d.check("Subject: Ovrim testbericht" in mail, "the stand-in's mail is not the test mail")
    d.check(len(mails) == 1, f"the stand-in received {len(mails)} mails")
    # Stored or not, what was tested: leave without storing.
    d.key("Escape")
    settles(lambda: d.window(PREFERENCES) is None or d.messages(), 3)
    if d.messages():
        d.press("Nee") if d.find("push button", "Nee") else d.key("Return")
    d.wait_gone(PREFERENCES, limit=20)


if __name__ == "__main__":
    e2e.run("edocuments", walk)
