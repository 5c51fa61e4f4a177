"""The electronic documents from the administration's preferences, by keyboard: an invoice put
in the fresh administration first; on the EDI tab (Ctrl+E) the own location number, the portal
and the export folder, stored; opened again, "Stuur test factuur" (Ctrl+T) with the invoice's
number and "Versturen" sends it as a test message, whose file the export folder then holds.
On the application preferences' tab "Mail-server" the loopback stand-in takes the test
mail: "Test" sends it from the shared sending window "Verzenden e-mail", from the sender the
administration's preferences name, and the stand-in received it."""

import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import e2e
import flows
from administrations import PREFERENCES, open_preferences
from e2e import Stop, settles, wait_for

INVOICE = "26001"
CUSTOMER = "900"
OWN_GLN = "8712345000004"
TEST_ADDRESS = "test@example.nl"
APP_PREFERENCES = "Applicatie voorkeurinstellingen"
SENDER = "info@proefbedrijf.nl"


def walk(d):
    flows.signed_on(d)
    seed(d)
    # The folder's setting holds 40 characters: a short name of its own.
    export = Path(tempfile.mkdtemp(prefix="ovedi-"))
    try:
        edi_settings(d, export)
        test_invoice(d, export)
    finally:
        shutil.rmtree(export, ignore_errors=True)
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
    d.wait_focus(f'"{label}" to take the focus', lambda f: f.name == label or f.getRoleName() in ("text", "spin button"))
    d.key("ctrl+a")
    d.type(text)
    return field


def store(d, what):
    d.press_default(PREFERENCES, "OK", lambda: d.window(PREFERENCES) is None or d.messages(), limit=10)
    if d.messages():
        d.shot(f"{what}-refused")
        raise Stop(f"the preferences with {what} cannot be stored: {d.messages()}")
    d.wait_gone(PREFERENCES, limit=20)


def to_tab(d, w, name, label):
    """Clicks the tab `name` (the preferences have more tabs than Ctrl+PgDn is tried for) and
    waits for the field of `label` on it."""
    tab = wait_for(f'the tab "{name}"', lambda: d.find("page tab", name, root=w, where=d.showing), 5)
    d.click(tab)
    return wait_for(f'the field "{label}"', lambda: d.field(label, root=w), 5)


def window_key(d, w, key):
    """A key of the window itself, given with the focus on a button: an entry takes Ctrl+E as
    the end of its line."""
    d.tab_to("Annuleren", limit=10, back=True)
    d.key(key)


def edi_tab(d, w):
    """Ctrl+E shows the EDI tab."""
    window_key(d, w, "ctrl+e")
    return to_tab(d, w, "EDI", "Eigen GLN:")


def edi_settings(d, export):
    w = open_preferences(d, "the declarant's name is")
    edi_tab(d, w)
    type_into(d, w, "Eigen GLN:", OWN_GLN)
    d.key("Tab")
    d.wait_focus("Tab to reach the portal", lambda f: f.getRoleName() == "combo box")
    d.key("End")
    wait_for("the portal Transus", lambda: d.find("combo box", "Transus", root=w), 5)
    type_into(d, w, "Export map:", str(export))
    d.shot("edi-settings")
    store(d, "the EDI settings")


def test_invoice(d, export):
    w = open_preferences(d, "with the EDI settings, the declarant's name is")
    window_key(d, w, "ctrl+t")
    edi_tab(d, w)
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
    """The application preferences' tab "Mail-server": the stand-in's address and port, no
    protection, "Test" to an address typed; the shared window sends and closes, the answer says
    so, and the stand-in holds the mail. Annuleren stores nothing."""
    folder, port = start_smtp(d)
    # The sender is the administration's.
    w = open_preferences(d, "for the sender, the declarant's name is")
    to_tab(d, w, "Extra", "E-mailadres afzender:")
    type_into(d, w, "E-mailadres afzender:", SENDER)
    store(d, "the sender's address")
    d.open_menu("Beheer", "Voorkeuren")
    w = d.wait_window(APP_PREFERENCES)
    to_tab(d, w, "Mail-server", "SMTP server:")
    type_into(d, w, "SMTP server:", "127.0.0.1")
    type_into(d, w, "Poort:", port)
    type_into(d, w, "Stuur test e-mail naar:", TEST_ADDRESS)
    d.shot("test-mail-settings")
    d.press("Test")
    started = time.monotonic()
    box = wait_for("the test mail's answer", lambda: d.messages(), 30)
    d.shot("test-mail-sent")
    d.check(any(text == "E-mail verzonden" for _, text in box), f"the test mail says {box}")
    d.key("Return")
    wait_for("the answer to close", lambda: not d.messages(), 10)
    d.check(d.window("Verzenden e-mail") is None, 'the sending window "Verzenden e-mail" stays open')
    mails = wait_for("the stand-in's mail", lambda: sorted(folder.glob("mail-*.eml")),
                     max(1, 20 - (time.monotonic() - started)))
    mail = mails[0].read_text(encoding="utf-8", errors="replace")
    env = mails[0].with_suffix(".env").read_text(encoding="utf-8", errors="replace")
    d.check(f"to={TEST_ADDRESS}" in env and f"from={SENDER}" in env, f"the test mail went as {env!r}")
    d.check("Subject: Ovrim testbericht" in mail, "the stand-in's mail is not the test mail")
    d.check(len(mails) == 1, f"the stand-in received {len(mails)} mails")
    d.press("Annuleren")
    d.wait_gone(APP_PREFERENCES, limit=20)


if __name__ == "__main__":
    e2e.run("edocuments", walk)
