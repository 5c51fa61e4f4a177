"""A mail-merge letter as a bookkeeper makes one: a creditor added by keyboard, the creditors'
print options with the output "Microsoft Word", a template that is not there (told), then the
example letter that comes with the program chosen in the template dialog, which starts in the
templates' folder; the letter the program opens is read back through the word processor."""

import subprocess
import zipfile

import e2e
import flows
from e2e import Stop, settles, wait_for

LIST = "Crediteuren"
NEW = "Crediteur toevoegen"
OPTIONS = "Afdrukken crediteuren stamgegevens"
CHOOSE = "Selecteer document"
EXAMPLE = "Voorbeeldbrief.docx"

NAME = "Zaadhandel De Akker"
STREET, NUMBER, POSTCODE, PLACE = "Dorpsstraat", "12", "1234 AB", "Ede"


def walk(d):
    flows.signed_on(d)
    d.open_menu("Stamgegevens", LIST)
    w = d.wait_window(LIST)
    wait_for("the creditor list", lambda: d.find("table", root=w))
    add_creditor(d, w)

    options = open_options(d, w)
    choose_word(d, options)
    missing_template(d, options)
    guessed_fields(d, options)
    letter = merge_example(d, options)
    text = read_back(d, letter)
    for expected in (NAME, f"{STREET} {NUMBER}", f"{POSTCODE}  {PLACE}", "Geachte heer/mevrouw,",
                     "Met vriendelijke groet,"):
        d.check(expected in text, f"the merged letter lacks {expected!r}: {text[:400]!r}")
    d.check("«" not in text, f"the merged letter still shows a merge field: {text[:400]!r}")


def to_list(d, w):
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table", w)


def type_into(d, label, text):
    d.tab_to(label, role="text")
    d.type(text)


def add_creditor(d, w):
    """Insert in the list opens the form; name, group and address typed; OK stores it."""
    to_list(d, w)
    d.key("Insert")
    f = d.wait_window(NEW, limit=20)
    # The number is the next free one; the name comes first.
    d.wait_focus("the name to have the focus", lambda x: x.name == "Naam:")
    d.type(NAME)
    # "Crediteuren binnenland" of the new administration's base data.
    type_into(d, "Groep:", "11")
    type_into(d, "Bezoekadres:", STREET)
    type_into(d, "Huisnummer + toev.:", NUMBER)
    type_into(d, "Postcode + plaats:", POSTCODE)
    d.key("Tab")
    d.type(PLACE)
    d.shot("creditor")
    d.press_default(NEW, "OK", lambda: d.window(NEW) is None, limit=10)
    if not settles(lambda: d.window(NEW) is None, 10):
        raise Stop(f"the creditor is not stored: {d.messages()}")
    wait_for("the list to show the creditor", lambda: any(NAME in r for r in d.rows(d.find("table", root=w))), 10)


def open_options(d, w):
    to_list(d, w)
    d.press("Afdrukken")
    o = d.wait_window(OPTIONS)
    d.shot("print-options")
    return o


def choose_word(d, options):
    """The output "Microsoft Word": the template's entry and its lookup are switched on."""
    combo = d.find("combo box", "Printer", root=options)
    if combo is None:
        raise Stop("the print options have no output list showing \"Printer\"")
    d.reach("Printer", "combo box", options)
    for _ in range(3):
        d.key("Down")
    wait_for("the output Microsoft Word", lambda: d.find("combo box", "Microsoft Word", root=options), 5)
    entry = wait_for("the template's entry", lambda: d.field("Bestand:", root=options))
    wait_for("the template's entry to be switched on", lambda: d.enabled(entry), 5)
    d.shot("output-word")


def missing_template(d, options):
    """A template that is not there is told, and the window stays open on the entry."""
    d.tab_to("Bestand:", role="text")
    d.type(str(d.tmp / "bestaat-niet.docx"))
    d.press_default(OPTIONS, "OK", lambda: d.messages(), limit=5)
    told = settles(lambda: any("bestaat niet" in text for _, text in d.messages()), 5)
    d.check(told, f"a template that is not there is not told: {d.messages()}")
    d.shot("missing-template")
    if told:
        d.key("Return")
        wait_for("the message to close", lambda: not d.messages())
    d.check(d.window(OPTIONS) is not None, "the print options closed on a template that is not there")
    d.wait_focus("the focus back on the template's entry", lambda f: f.name == "Bestand:")
    d.key("ctrl+a", "BackSpace")


def guessed_fields(d, options):
    """A letter made in a word processor with merge fields of the user's own guessing: the
    merge says which fields are not there and which are, and makes no letter."""
    own = d.tmp / "eigen-brief.docx"
    field = ('<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> MERGEFIELD {0} '
             '\\* MERGEFORMAT </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>'
             '<w:r><w:t>\u00ab{0}\u00bb</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>')
    body = "".join(f"<w:p>{field.format(name)}</w:p>" for name in ("Naam", "Adres"))
    with zipfile.ZipFile(own, "w") as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("word/document.xml", '<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.'
                   f'openxmlformats.org/wordprocessingml/2006/main"><w:body>{body}</w:body></w:document>')
    d.type(str(own))
    d.press_default(OPTIONS, "OK", lambda: d.messages(), limit=5)
    told = settles(lambda: any("\u00abNaam\u00bb en \u00abAdres\u00bb" in text and "Naw1" in text
                               for _, text in d.messages()), 30)
    d.check(told, f"a template with fields that are not there is not told: {d.messages()}")
    d.shot("guessed-fields")
    if told:
        d.key("Return")
        wait_for("the message to close", lambda: not d.messages())
    d.check(not sorted(d.opened.glob("*.docx")), "a letter was made with fields that are not there")
    d.check(d.window(OPTIONS) is not None, "the print options closed after the refused template")
    d.tab_to("Bestand:", role="text")
    d.key("ctrl+a", "BackSpace")


def merge_example(d, options):
    """The lookup's dialog starts in the templates' folder, where the example letter is; chosen,
    it comes into the entry, and OK merges the creditor into a letter the desktop opens."""
    d.tab_to(None, role="push button")
    lookup = d.find("push button", root=options,
                    where=lambda a: a.name in ("", "Selecteer het document wat u wilt samenvoegen (mailmerge)")
                    and d.enabled(a))
    d.reach(lookup.name if lookup is not None else None, "push button", options)
    d.key("space")
    dialog = d.wait_window(CHOOSE)
    d.shot("template-dialog")
    name = wait_for("the file name entry", lambda: d.focused() if d.focused() and d.focused().getRoleName() == "text"
                    else None, 5)
    d.check(d.text(name) == "", f"the template dialog proposes {d.text(name)!r} as a file name")
    listed = settles(lambda: d.find(name=EXAMPLE, root=dialog), 5)
    d.check(listed, f"the template dialog does not show {EXAMPLE} in the templates' folder")
    d.type(EXAMPLE)
    d.key("Return")
    d.wait_gone(CHOOSE)
    entry = d.field("Bestand:", root=options)
    d.check(d.text(entry).endswith("/Sjablonen/" + EXAMPLE), f"the template's entry reads {d.text(entry)!r}")
    # The keys are back in the options, on the button that opened the dialog (Enter would open
    # it again): on to "OK".
    d.wait_focus("the focus back on the lookup's button", lambda f: f.getRoleName() == "push button")
    d.press("OK")
    if not settles(lambda: d.window(OPTIONS) is None, 30):
        raise Stop(f'"OK" does not close the options: {d.messages()}')
    letter = wait_for("the letter to be opened", lambda: sorted(d.opened.glob("*.docx")), 60)[0]
    d.shot("merged")
    if d.messages():
        d.fault(f"messages after the merge: {d.messages()}")
    return letter


def read_back(d, letter):
    """The letter's text as the word processor reads it; its first page kept with the
    screenshots, to be looked at."""
    out = d.tmp / "converted"
    out.mkdir(exist_ok=True)
    profile = d.tmp / "lo-profile"
    for target in ("txt:Text", "pdf"):
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", target,
                        "--outdir", str(out), str(letter)], env=d.env, capture_output=True, timeout=180, check=False)
    converted = out / (letter.stem + ".txt")
    if not converted.exists():
        raise Stop(f"the word processor could not read the letter {letter.name}")
    pdf = out / (letter.stem + ".pdf")
    if pdf.exists():
        d.steps += 1
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", str(pdf),
                        str(d.shots / f"{d.steps:02d}-letter")], capture_output=True, timeout=60, check=False)
    return converted.read_text(encoding="utf-8-sig", errors="replace")


if __name__ == "__main__":
    e2e.run("mail_merge", walk)
