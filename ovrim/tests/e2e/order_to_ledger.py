"""The whole road from an order to the ledger by keyboard, nothing written around the windows: the
administration's price unit with decimals switched on, a debtor, two articles at 10,00 (one per
piece, one per 2,50 pieces), an order of three lines typed in, processed to a packing slip and a
provisional invoice, that invoice finalised and posted. The invoice's copy in the preview, the
sales journal's entries list and the cards of the debtors' and the revenue account all give the
amounts that the prices, the price units and the quantities make, to the cent."""

from decimal import ROUND_HALF_UP, Decimal

import articles
import e2e
import flows
import invoicing
import order_processing
import orders
import relations
from e2e import Stop, settles, wait_for
from invoicing import money
from price_agreements import list_on_tab

ADMIN_PREFERENCES = "Administratie voorkeuren"
PRICE_UNIT_SETTING = "Keuze prijseenheid (vermenigvuldigings-/delingsfactor)"
NEW_PRICE = "Verkoopprijs toevoegen"
GROUP = "101"  # sells at 21 % on the revenue account 8000
REVENUE_ACCOUNT = 8000
VAT = Decimal("21")
PRICE = Decimal("10.00")
REFERENCE = "e2e grootboek"
# (code, description, price unit)
ARTICLES = [("E2E-STUK", "Per stuk", Decimal("1")), ("E2E-UNIT", "Per 2,50 stuks", Decimal("2.50"))]
# (article, quantity): 3 × 10,00; 5 / 2,50 × 10,00; 1 / 2,50 × 10,00.
LINES = [("E2E-STUK", 3), ("E2E-UNIT", 5), ("E2E-UNIT", 1)]


def cents(x):
    return x.quantize(Decimal("0.01"), ROUND_HALF_UP)


def line_amount(code, quantity):
    unit = next(u for c, _, u in ARTICLES if c == code)
    return cents(PRICE * quantity / unit)


def expected():
    """Each line's amount, the sum without VAT and the total with it."""
    amounts = [line_amount(c, q) for c, q in LINES]
    net = sum(amounts)
    return amounts, net, net + cents(net * VAT / 100)


def walk(d):
    flows.signed_on(d)
    price_unit_with_decimals(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    new_articles(d)
    amounts, net, total = expected()

    number = order(d, customer, amounts, net)
    order_processing.process(d, number, "Orders")
    invoice = finalise(d)

    text = invoice_copy(d, invoice)
    figures = text.split()
    missing = [f for f in [money(a) for a in amounts] + [money(net), money(total)] if f not in figures]
    d.check(not missing, f"the invoice's copy does not show {missing}:\n{text}")
    invoicing.in_sales_journal(d, invoice, money(total))
    invoicing.on_card(d, invoicing.DEBTORS_ACCOUNT, "Debet", money(total), customer)
    invoicing.on_card(d, REVENUE_ACCOUNT, "Credit", money(net))


def price_unit_with_decimals(d):
    """"Beheer" > "Administratie", Ctrl+S shows the tab "Speciaal": the choice of a price unit
    ticked there and stored, so that an article's price unit takes two decimals."""
    d.open_menu("Beheer", "Administratie")
    w = d.wait_window(ADMIN_PREFERENCES)
    d.key("ctrl+s")
    # The tab shows as the last one; Ctrl+PgUp from the first comes round to it.
    shown = lambda: d.find("check box", PRICE_UNIT_SETTING, root=w)
    for _ in range(3):
        if settles(shown, 1):
            break
        d.key("ctrl+Prior")
    else:
        raise Stop(f'"{ADMIN_PREFERENCES}" does not show "{PRICE_UNIT_SETTING}" after Ctrl+S')
    articles.tick(d, w, PRICE_UNIT_SETTING)
    d.shot("price-unit-setting")
    d.press("OK")
    d.wait_gone(ADMIN_PREFERENCES)


def new_articles(d):
    """The article list, per article Insert: code, description, group, a sales price on the tab
    "Verkoopprijzen", back on "Algemeen" out of the stock, and the price unit; OK stores it."""
    d.open_menu("Stamgegevens", articles.LIST)
    w = d.wait_window(articles.LIST)
    wait_for("the article list", lambda: d.find("table", root=w))
    for code, description, unit in ARTICLES:
        articles.add(d, w, code, description, GROUP, lambda f, unit=unit: article_details(d, f, unit))
        wait_for(f"the list to show {code}", lambda: any(code in r for r in flows.cells(d, d.find("table", root=w))), 10)
    d.shot("articles")
    relations.leave(d, w, articles.LIST)


def article_details(d, f, unit):
    prices = list_on_tab(d, f, "Verkoopprijzen",
                         lambda x: None if relations.headed(d, x, "Leverancier") else relations.headed(d, x, "Valuta"))
    d.key("Insert")
    d.wait_window(NEW_PRICE)
    d.wait_focus("the price to have the focus", lambda x: x.name == "Prijs:")
    d.key("ctrl+a")
    d.type(money(PRICE))
    d.press_default(NEW_PRICE, "OK", lambda: d.window(NEW_PRICE) is None or d.messages(), limit=5)
    if d.messages() or not settles(lambda: d.window(NEW_PRICE) is None, 5):
        raise Stop(f"the sales price is not stored: {d.messages()}")
    d.check(settles(lambda: any(money(PRICE) in r for r in flows.cells(d, prices)), 5),
            f"the sales prices do not show {money(PRICE)}: {d.rows(prices)}")
    relations.to_tab(d, f, "Algemeen", lambda x: x.name == "Zoekcode:")
    box = d.find("check box", articles.STOCK, root=f)
    if box is not None and d.atspi.STATE_CHECKED in d.states(box):
        articles.tick(d, f, articles.STOCK)
    entry = d.tab_to("Prijseenheid:", role=None, back=True)
    d.key("ctrl+a")
    d.type(money(unit))
    d.key("Tab")
    shown = (d.text(entry) or "").strip()
    d.check(shown in (money(unit), f"{unit:.2f}"), f"the price unit typed as {money(unit)} reads {shown!r}")
    d.tab_to("Prijseenheid:", role=None, back=True)
    d.shot(f"article-{unit}")


def order(d, customer, amounts, net):
    """A new order for the customer with the three lines typed in; each line's amount in the
    grid and the sum under it as the price units make them. OK stores it: its number."""
    w, table, form, title, number = orders.start_document(d, "Orders", "order", customer, REFERENCE)
    grid = wait_for("the order's lines", lambda: d.find("table", root=form))
    for i, (code, quantity) in enumerate(LINES, 1):
        orders.add_line(d, form, grid, i, code, quantity)
    shown = flows.cells(d, grid)
    for (code, quantity), amount in zip(LINES, amounts):
        d.check(any(code in r and money(amount) in r for r in shown),
                f"the order shows no line of {quantity} {code} at {money(amount)}: {shown}")
    d.check(settles(lambda: money(net) in orders.labels(d, form), 5),
            f'"Subtotaal:" is not {money(net)}: {orders.labels(d, form)}')
    d.shot("order-typed")
    d.press("OK")
    d.wait_gone(title)
    d.check(settles(lambda: number in orders.numbers(d, table), 5), f'"Orders" does not show {number}')
    relations.leave(d, w, orders.ORDERS)
    return number


def finalise(d):
    """The processed order's invoice on "Proforma", with the order's reference, opened;
    "Factureren" and OK in "Factuur afdrukken en verwerken" post it. Its number."""
    w, table = invoicing.open_invoices(d)
    d.check(settles(lambda: any(REFERENCE in r for r in invoicing.rows(d, table)), 5),
            f'"Proforma" does not show the processed order\'s invoice: {d.rows(table)}')
    order_processing.to_rows(d)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the invoice's form", lambda: d.find(
        where=lambda a: a.getRoleName() in ("frame", "dialog") and "factuur" in (a.name or "").lower()
        and a.name != invoicing.INVOICES))
    title = form.name
    d.shot("provisional-invoice")
    d.press("Factureren")
    window = wait_for("the finalise window", lambda: d.window(invoicing.FINALISE), 15)
    number_field = d.field("Factuurnummer:", root=window)
    number = (d.text(number_field) or "").strip() if number_field is not None else ""
    if not number.isdigit():
        raise Stop(f'"{invoicing.FINALISE}" proposes no invoice number: {number!r}')
    d.shot("finalise")
    d.press_default(invoicing.FINALISE, "OK", lambda: d.window(invoicing.FINALISE) is None or d.messages(), limit=15)
    invoicing.answer_run(d)
    d.wait_gone(title)
    relations.leave(d, w, invoicing.INVOICES)
    return number


def invoice_copy(d, number):
    """"Historie" lists the posted invoice; its copy in the preview, saved as a PDF: its text."""
    w, table = invoicing.open_invoices(d)
    d.key("ctrl+Next")
    d.check(settles(lambda: any(number in r for r in invoicing.rows(d, table)), 5),
            f'"Historie" does not show invoice {number}: {d.rows(table)}')
    text = invoicing.print_copy(d, w, number, pdf="Factuur.pdf")
    relations.leave(d, w, invoicing.INVOICES)
    return text


if __name__ == "__main__":
    e2e.run("order_to_ledger", walk)
