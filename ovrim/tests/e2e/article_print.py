"""Printing the article list by keyboard: two articles added through the article form, then the
list's "Afdrukken" opens the print options; the full list goes to the preview, which shows its
pages and saves them as a PDF that names the printed check boxes, and the short list goes to a
spreadsheet that holds the articles."""

import subprocess

import articles
import e2e
import flows
from e2e import Stop, settles, wait_for
from printing import page_shows_report, read_sheet, save_pdf

OPTIONS = "Afdrukken artikelen"
PREVIEW = "Afdrukvoorbeeld Artikelen"
SAVE_PDF = "Opslaan als PDF"
ARTICLES = {"KAAS-01": "Goudse kaas jong", "BOTER-02": "Roomboter"}


def walk(d):
    flows.signed_on(d)
    d.open_menu("Stamgegevens", articles.LIST)
    w = d.wait_window(articles.LIST)
    wait_for("the article list", lambda: d.find("table", root=w))
    for code, description in ARTICLES.items():
        articles.add(d, w, code, description, "101")

    # The full list to the preview: its pages show, and the PDF holds the articles and the
    # labels of the check boxes beside them.
    options = print_options(d, w)
    short = d.reach("Verkorte lijst afdrukken", "check box", options)
    d.key("space")
    wait_for("the short list to be unticked",
             lambda: d.atspi.STATE_CHECKED not in d.states(short), 5)
    d.shot("options-full-list")
    d.press_default(options.name, "OK", lambda: d.window(PREVIEW))
    preview = d.wait_window(PREVIEW, limit=60)
    page_shows_report(d, preview)
    text = pdf_text(d, save_pdf(d, preview, "Artikelen.pdf"))
    for expected in ("Artikelen", *ARTICLES, *ARTICLES.values(), "Prijslijst", "Voorraadadministratie",
                     "Leverancier:"):
        d.check(expected in text, f"the PDF of the full list lacks {expected!r}")
    d.check("[x]" not in text and "[ ]" not in text, "the PDF prints the check boxes as text")
    d.press("Sluiten")
    d.wait_gone(PREVIEW)

    # The short list to a spreadsheet: the document opener gets the .xlsx.
    options = print_options(d, w)
    d.reach("Printer", "combo box", options)  # a drop list is named by its choice
    d.key("Down")
    wait_for("the choice Excel", lambda: d.find("combo box", "Excel", root=options), 5)
    d.shot("options-excel")
    # The title read now: a closed window's accessible object may linger, its name emptied.
    title = options.name
    d.press_default(title, "OK", lambda: d.window(title) is None)
    book = wait_for("the spreadsheet to be opened", lambda: sorted(d.opened.glob("*.xlsx")), 60)[0]
    d.shot("exported")
    cells = read_sheet(book)
    d.check([cells.get(f"{c}1") for c in "BCD"] == ["Code", "Zoekcode", "Omschrijving"],
            f"the sheet's titles are {[cells.get(f'{c}1') for c in 'ABCD']}")
    rows = {cells.get(f"B{r}"): cells.get(f"D{r}") for r in range(2, 50) if cells.get(f"B{r}")}
    d.check(rows == ARTICLES, f"the sheet's articles are {rows}")
    articles.to_list(d, w)
    d.key("Escape")
    d.wait_gone(articles.LIST)


def print_options(d, w):
    """"Afdrukken" in the list: the print options window (its caption ends in a blank)."""
    articles.to_list(d, w)
    d.press("Afdrukken")
    o = wait_for(f'the window "{OPTIONS}"', lambda: d.find(where=lambda a: a.name.strip() == OPTIONS and
                                                           a.getRoleName() in ("frame", "dialog", "window")), 15)
    d.shot("print-options")
    return o


def pdf_text(d, pdf):
    try:
        return subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True,
                              check=True, timeout=60).stdout
    except subprocess.CalledProcessError as e:
        raise Stop(f"pdftotext cannot read the PDF: {e.stderr}")


if __name__ == "__main__":
    e2e.run("article_print", walk)
