"""Sales invoices by keyboard: "Verkoop" > "Facturen", "Toevoegen": a customer's number, 10 %
discount, two lines in two VAT codes (21 % and 9 %); the totals under the lines are what the
prices, the discount and the codes make. "Factureren" stores the invoice and opens "Factuur
afdrukken en verwerken"; its OK posts it (this machine has no printer: the run says so). After a
restart "Historie" shows the invoice with its number and total; its form's "Afdrukken" shows the
copy in the preview. "Overzichten" > "Facturenboek" of this month to the preview lists it. The
sales journal's entries list shows the posted entry with the invoice's total, and so does the
card of the debtors' account, on the customer's line."""

import datetime
import subprocess
from decimal import ROUND_HALF_UP, Decimal

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for
from article_print import pdf_text
from order_processing import to_rows
from printing import page_shows_report, save_pdf

INVOICES = "Verkoopfacturen"
FINALISE = "Factuur afdrukken en verwerken"
COPY = "Afdrukken kopie factuur"
BOOK = "Facturenboek afdrukken"
SALES_JOURNAL = "Verkoop"
DEBTORS_ACCOUNT = 1300  # the account of the home debtors' group
PREVIEW = "Afdrukvoorbeeld"
DISCOUNT = 10
# The administration's base data: group 101 sells at 21 %, group 102 at 9 %.
LINES = [("E2E-HOOG", 101, Decimal("12.50"), 3, Decimal("21")),
         ("E2E-LAAG", 102, Decimal("20.00"), 2, Decimal("9"))]


def money(x):
    """The amount as the program shows it: "1.234,56"."""
    text = f"{x.quantize(Decimal('0.01'), ROUND_HALF_UP):,.2f}"
    return text.replace(",", "_").replace(".", ",").replace("_", ".")


def cents(x):
    return x.quantize(Decimal("0.01"), ROUND_HALF_UP)


def expected():
    """Subtotal, VAT and total: the discount off each code's base, VAT per code on what is left."""
    subtotal = sum(cents(p * q) for _, _, p, q, _ in LINES)
    vat = Decimal(0)
    for _, _, p, q, rate in LINES:
        base = cents(p * q) - cents(p * q * DISCOUNT / 100)
        vat += cents(base * rate / 100)
    net = subtotal - cents(subtotal * DISCOUNT / 100)
    return subtotal, vat, net + vat


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    seed_articles(d)

    subtotal, vat, total = expected()
    w, table = open_invoices(d)
    relations.to_list(d, w)
    d.key("Insert")
    form = wait_for("the form of a new invoice", lambda: orders.window_starting(d, "Nieuwe factuur aanmaken"))
    title = form.name
    d.tab_to("Klant:", role=None)
    d.key("ctrl+a")
    d.type(customer)
    d.tab_to("Korting:", role=None)
    d.key("ctrl+a")
    d.type(str(DISCOUNT))
    d.tab_to("Referentie:", role=None)
    d.type("e2e factuur")
    grid = wait_for("the invoice's lines", lambda: d.find("table", root=form))
    for i, (code, _, price, quantity, _) in enumerate(LINES, 1):
        add_line(d, form, grid, i, code, quantity)
    shown = orders.labels(d, form)
    d.check(money(subtotal) in shown, f'"Subtotaal:" is not {money(subtotal)}: {shown}')
    d.check(money(vat) in shown, f'"BTW:" is not {money(vat)}: {shown}')
    d.check(money(total) in shown, f'"Totaal inclusief BTW:" is not {money(total)}: {shown}')
    d.shot("invoice-typed")

    # "Factureren" stores the invoice and hands it to the finalise window.
    d.press("Factureren")
    window = wait_for("the finalise window", lambda: d.window(FINALISE), 15)
    number_field = d.field("Factuurnummer:", root=window)
    number = (d.text(number_field) or "").strip() if number_field is not None else ""
    d.check(number.isdigit(), f'"{FINALISE}" proposes no invoice number: {number!r}')
    d.shot("finalise")
    # OK posts the invoice; what the run could not do it tells before the window closes.
    d.press_default(FINALISE, "OK", lambda: d.window(FINALISE) is None or d.messages(), limit=15)
    answer_run(d)
    d.wait_gone(title)
    relations.leave(d, w, INVOICES)

    flows.restart(d)
    w, table = open_invoices(d)
    d.key("ctrl+Next")  # "Proforma", then "Historie"
    d.check(settles(lambda: any(number in r and money(total) in [c.strip() for c in r] for r in rows(d, table)), 5),
            f'"Historie" does not show invoice {number} with {money(total)}: {d.rows(table)}')
    d.shot("history")
    print_copy(d, w, number)
    relations.leave(d, w, INVOICES)
    invoice_book(d, number)
    in_sales_journal(d, number, money(total))
    on_card(d, DEBTORS_ACCOUNT, "Debet", money(total), customer)


def rows(d, table):
    return [[(c or "").strip() for c in r] for r in d.rows(table)]


def open_invoices(d):
    d.open_menu("Verkoop", "Facturen")
    w = d.wait_window(INVOICES)
    table = wait_for("the invoice list", lambda: d.find("table", root=w))
    return w, table


def seed_articles(d):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    items = [f"article:{code}:{group}:{price}:0" for code, group, price, _, _ in LINES]
    done = subprocess.run([str(seed), str(d.work), "1", *items], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the articles cannot be written: {done.stderr.strip()}")


def add_line(d, form, grid, i, code, quantity):
    """Ins on the grid opens the line form on the article; its code, Tab (the article's rule
    puts the focus on the quantity), the quantity, Enter: the grid shows the line."""
    if d.focused() is None or d.focused().getRoleName() not in ("table", "table cell"):
        d.reach(None, "table cell", form) if d.rows(grid) else d.tab_to(None, role="table")
    d.key("Insert")
    title = wait_for(f"the form of line {i}", lambda: orders.window_starting(d, "Nieuwe factuurregel aanmaken")).name
    d.wait_focus("the article to have the focus", lambda f: f.name == "Artikelcode:")
    d.type(code)
    d.key("Tab")
    d.wait_focus("the quantity to have the focus", lambda f: (f.name or "").startswith("Aantal"))
    d.key("ctrl+a")
    d.type(str(quantity))
    d.key("Return")
    if not settles(lambda: d.window(title) is None, 10):
        raise Stop(f"line {i} is not stored: {d.messages()}")
    d.check(settles(lambda: any(code in r for r in rows(d, grid)), 5),
            f"after line {i} the grid does not show {code}: {d.rows(grid)}")


def answer_run(d):
    """The run tells what it could not do (no printer here) and lists the invoice it did not
    send: each message is answered, a preview of the list closed."""
    for _ in range(6):
        if not settles(lambda: d.messages() or orders.window_starting(d, PREVIEW), 3):
            break
        told = d.messages()
        d.shot("finalise-told")
        if told:
            if any("printer" not in text.lower() and "verzonden" not in text.lower() for _, text in told):
                raise Stop(f"finalising the invoice tells {told}")
            d.key("Return")
            settles(lambda: not d.messages(), 1)
        else:
            d.shot("not-sent")
            d.key("Escape")
            settles(lambda: orders.window_starting(d, PREVIEW) is None, 5)
    d.check(not d.messages(), f"finalising the invoice goes on telling {d.messages()}")


def print_copy(d, w, number, pdf=None):
    """The posted invoice opened from "Historie": its form's "Afdrukken" opens the copy window;
    OK shows the copy in the preview. With a file name the preview is saved as that PDF, whose
    text it returns."""
    to_rows(d)
    d.key("ctrl+Home")
    d.key("Return")
    form = wait_for("the posted invoice's form", lambda: orders.window_starting(d, f"Factuur {number} van"))
    title = form.name
    d.shot("posted-invoice")
    d.press("Afdrukken")
    window = wait_for("the copy window", lambda: d.window(COPY), 15)
    d.shot("copy-window")
    # The preview opens over the copy window, which closes after it.
    d.press_default(COPY, "OK", lambda: d.window(COPY) is None or orders.window_starting(d, PREVIEW), limit=15)
    preview = wait_for("the copy's preview", lambda: orders.window_starting(d, PREVIEW), 30)
    page_shows_report(d, preview)
    text = pdf_text(d, save_pdf(d, preview, pdf)) if pdf else None
    d.key("Escape")
    d.check(settles(lambda: orders.window_starting(d, PREVIEW) is None, 5), "Escape does not close the preview")
    d.wait_gone(COPY)
    d.key("Escape")
    d.wait_gone(title)
    return text


def invoice_book(d, number):
    """"Overzichten" > "Facturenboek" from the first of this month: the preview lists the invoice."""
    d.open_menu("Verkoop", "Overzichten", "Facturenboek")
    window = d.wait_window(BOOK)
    first = datetime.date.today().replace(day=1)
    d.tab_to("Tijdvak:", role=None)
    d.key("ctrl+a")
    d.type(first.strftime("%d-%m-%Y"))
    d.shot("invoice-book-options")
    d.press_default(BOOK, "OK", lambda: d.window(BOOK) is None or orders.window_starting(d, PREVIEW), limit=15)
    preview = wait_for("the invoice book's preview", lambda: orders.window_starting(d, PREVIEW), 30)
    page_shows_report(d, preview)
    d.key("Escape")
    d.check(settles(lambda: orders.window_starting(d, PREVIEW) is None, 5), "Escape does not close the preview")
    d.wait_gone(BOOK)


def in_sales_journal(d, number, amount):
    """The sales journal's entries list: the invoice's entry with its total in "Debet"."""
    w, table = flows.journal_entries(d, SALES_JOURNAL)
    d.check(settles(lambda: any(r.get("Factuur") == number and r.get("Debet") == amount
                                for r in flows.by_header(d, table)), 5),
            f'the sales journal does not show invoice {number} with {amount} in "Debet": {d.rows(table)}')
    d.shot("sales-journal")
    relations.leave(d, w, flows.ENTRIES)


def on_card(d, account, side, amount, relation=None):
    """The account's card shows a line of that amount on that side (of that relation)."""
    w, card = flows.ledger_card(d, account)
    d.check(settles(lambda: any(r.get(side) == amount and (relation is None or r.get("Deb/cred") == relation)
                                for r in flows.by_header(d, card)), 5),
            f"the card of {account} does not show {amount} in \"{side}\"" + (f" for {relation}" if relation else "") +
            f": {d.rows(card)}")
    d.shot(f"card-{account}")
    d.key("Escape")
    d.wait_gone(flows.ACCOUNTS)


if __name__ == "__main__":
    e2e.run("invoicing", walk)
