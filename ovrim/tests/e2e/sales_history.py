"""A customer's sales history by keyboard: a debtor added, an invoice seeded for him, a new order for him
whose new line opens the history in select mode from its article; the earlier article is chosen
there and comes into the line. The history shows no details button in select mode. The article's
form then shows, on F4, the article's stock per warehouse."""

import subprocess

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for

INVOICE = "77001"
ARTICLE = "E2E-FACTUUR"
HISTORY = "Verkoophistorie"
STOCK = "Actuele voorraad informatie"
HISTORY_TIP = "Kies een artikel uit de verkoophistorie van de klant"


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    seed(d, customer)
    w, table, form, title, number = orders.start_document(d, "Orders", "order", customer, "e2e historie")
    wait_for("the order's lines", lambda: d.find("table", root=form))
    d.tab_to(None, role="table")
    d.key("Insert")
    line = wait_for("the line form", lambda: orders.window_starting(d, "Aanmaken nieuwe orderregel"))
    d.wait_focus("the article to have the focus", lambda f: f.name == "Artikel:")
    button = wait_for("the history button", lambda: d.find("push button", root=line,
                                                            where=lambda a: HISTORY_TIP in (a.description or "")
                                                            or a.name == HISTORY_TIP), 5)
    d.click(button)
    history = wait_for("the sales history", lambda: orders.window_starting(d, HISTORY), 20)
    grid = wait_for("the history's lines", lambda: d.find("table", root=history), 5)
    d.check(settles(lambda: any(ARTICLE in c for r in d.rows(grid) for c in r), 5),
            f"the history does not show the invoiced article: {d.rows(grid)}")
    d.check(d.find("push button", "Info", root=history) is None, "the history in select mode offers its details")
    d.shot("history-select")
    d.reach(None, "table cell", history)
    d.press("Selecteren")
    d.check(settles(lambda: orders.window_starting(d, HISTORY) is None, 10), "the history stays open after Selecteren")
    article = d.field("Artikel:", root=line)
    d.check(settles(lambda: article is not None and ARTICLE in d.text(article), 5),
            "the chosen article is not in the line")
    d.shot("line-with-article")
    stock_info(d)


def stock_info(d):
    """The article's form from the article list, F4: the stock per warehouse of the article."""
    d.open_menu("Stamgegevens", "Artikelen")
    w = d.wait_window("Artikelen")
    table = wait_for("the article list", lambda: d.find("table", root=w))
    d.reach("Zoek:", "text", w, limit=16)
    d.key("ctrl+a", "BackSpace")
    d.type(ARTICLE)
    d.key("Return")
    d.check(settles(lambda: any(ARTICLE in c for r in d.rows(table) for c in r), 5),
            f"the article list does not find {ARTICLE}: {d.rows(table)}")
    d.reach(None, "table cell", w)
    d.key("ctrl+Return")
    form = wait_for("the article's form", lambda: orders.window_starting(d, "Artikel wijzigen"), 20)
    d.key("F4")
    stock = wait_for("the stock information", lambda: d.window(STOCK), 20)
    d.check(settles(lambda: any(a.name == "Graszaad" or ARTICLE in (d.text(a) or "")
                                for a in d.walk(root=stock)), 5), "the stock information does not show the article")
    d.check(d.find("table", root=stock) is not None, "the stock information shows no warehouses")
    d.shot("stock-information")
    del form


def seed(d, customer):
    """The article, kept in stock, and an invoice of it for the customer."""
    articles = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    done = subprocess.run([str(articles), str(d.work), "1", "vat:90:21", "group:90:90", f"article:{ARTICLE}:90:12.50:1"],
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the article cannot be written: {done.stderr.strip()}")
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_invoice"
    done = subprocess.run([str(tool), str(d.work), "1", INVOICE, customer], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the invoice cannot be written: {done.stderr.strip()}")


if __name__ == "__main__":
    e2e.run("sales_history", walk)
