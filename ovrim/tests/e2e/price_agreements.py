"""A customer's price agreement and a bulk price change by keyboard: an article seeded with its
price, a debtor added; on the debtor's form the tab "Afspraken", Ins on its list of agreements,
the article and a net price typed, OK; after a restart the agreement is in the list still. Then
"Verkoop" > "Prijswijzigingen (bulk)": +10 % and OK, after which the article's price form (the
article list, its form, the tab "Verkoopprijzen" and the price opened) shows the raised price."""

import subprocess

import e2e
import flows
import relations
from e2e import Stop, settles, wait_for

ARTICLE = "E2E-PRIJS"
PRICE = "9.99"
RAISED = "10,99"  # 9.99 + 10 %, to the cent
AGREED = "8,50"
NEW_AGREEMENT = "Nieuwe prijs-, korting- of staffelafspraak aanmaken"
CHANGE_DEBTOR = "Debiteur wijzigen"
BULK = "Prijswijzigingen (bulk) doorvoeren"
ARTICLES = "Artikelen"
CHANGE_ARTICLE = "Artikel wijzigen"
CHANGE_PRICE = "Verkoopprijs wijzigen"


def walk(d):
    flows.signed_on(d)
    seed(d)
    relations.add_debtor(d)
    add_agreement(d)
    flows.restart(d)
    agreement_listed(d)
    bulk_change(d)
    price_read_back(d)


def seed(d):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    items = ["vat:90:21", "group:90:90", f"article:{ARTICLE}:90:{PRICE}:0"]
    done = subprocess.run([str(tool), str(d.work), "1", *items], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the article cannot be written: {done.stderr.strip()}")


def debtor_form(d):
    w, table = relations.open_debtors(d)
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = d.wait_window(CHANGE_DEBTOR)
    return w, form, to_agreements(d, form)


def to_agreements(d, form):
    # The tab opens on its first field, the kind of agreement; its list stands after the fields.
    return list_on_tab(d, form, "Afspraken", lambda t: relations.headed(d, t, "Artikel(groep)"),
                       lambda f: f.getRoleName() == "radio button" and f.name == "Korting:")


def list_on_tab(d, form, caption, probe, first=None):
    """Ctrl+PgDn through the tabs to the tab of that caption (to its first control, found by
    `first`, where that is not the list itself), then Tab on to its list."""
    relations.to_tab(d, form, caption, lambda f: probe(f) or (first is not None and first(f)))
    for _ in range(12):
        f = d.focused()
        if f is not None and probe(f):
            return probe(f)
        d.key("Tab")
        settles(lambda: d.focused() != f, 1.0, 0.05)
    raise Stop(f'Tab does not reach the list on "{caption}"')


def add_agreement(d):
    """Ins on the agreements opens the form on the article; its code, then Tab to the price."""
    w, form, _ = debtor_form(d)
    d.key("Insert")
    d.wait_window(NEW_AGREEMENT)
    d.wait_focus("the article to have the focus", lambda f: (f.name or "").startswith("Artikel") or f.name == "")
    d.type(ARTICLE)
    d.tab_to("Prijs:", role=None)
    d.key("ctrl+a")
    d.type(AGREED)
    d.shot("new-agreement")
    relations.save(d, NEW_AGREEMENT, "the agreement")
    d.wait_focus("the focus back on the agreements",
                 lambda x: relations.in_window(d, x, form) and relations.headed(d, x, "Artikel(groep)"), 5)
    listed = relations.headed(d, d.focused(), "Artikel(groep)")
    d.check(settles(lambda: any(ARTICLE in c for c in relations.names(d, listed)), 5),
            f"the new agreement is not listed: {d.rows(listed)}")
    d.tab_to("OK")
    relations.save(d, CHANGE_DEBTOR, "the debtor")
    relations.leave(d, w, relations.DEBTORS)


def agreement_listed(d):
    w, form, agreements = debtor_form(d)
    d.check(settles(lambda: any(ARTICLE in c for c in relations.names(d, agreements)), 5),
            f"after a restart the agreement is not listed: {d.rows(agreements)}")
    d.check(settles(lambda: any(AGREED in c for c in relations.names(d, agreements)), 5),
            f"after a restart the agreement's price is not {AGREED}: {d.rows(agreements)}")
    d.shot("agreement-again")
    d.key("Escape")
    d.wait_gone(CHANGE_DEBTOR)
    relations.leave(d, w, relations.DEBTORS)


def bulk_change(d):
    d.open_menu("Verkoop", "Prijswijzigingen (bulk)")
    d.wait_window(BULK)
    d.tab_to("Percentage:", role=None)
    d.key("ctrl+a")
    d.type("10")
    d.shot("bulk")
    d.press_default(BULK, "OK", lambda: d.window(BULK) is None or d.messages(), limit=30)
    if d.messages():
        raise Stop(f"the bulk change is refused: {d.messages()}")
    d.wait_gone(BULK)


def price_read_back(d):
    d.open_menu("Stamgegevens", ARTICLES)
    w = d.wait_window(ARTICLES)
    wait_for("the article list", lambda: d.find("table", root=w))
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = d.wait_window(CHANGE_ARTICLE)
    # The sales prices' list: a currency column, no supplier's.
    list_on_tab(d, form, "Verkoopprijzen",
                lambda f: relations.headed(d, f, "Valuta") and not relations.headed(d, f, "Leverancier"))
    d.key("ctrl+Return")
    d.wait_window(CHANGE_PRICE)
    # The form opens with the focus on the price.
    price = d.wait_focus("the price to have the focus", lambda f: f.name == "Prijs:")
    shown = price.queryText().getText(0, -1).strip()
    d.check(shown == RAISED, f"after +10 % the article's price form shows {shown!r}, not {RAISED}")
    d.shot("price-raised")
    d.key("Escape")
    d.wait_gone(CHANGE_PRICE)
    d.key("Escape")
    d.wait_gone(CHANGE_ARTICLE)
    relations.leave(d, w, ARTICLES)


if __name__ == "__main__":
    e2e.run("price_agreements", walk)
