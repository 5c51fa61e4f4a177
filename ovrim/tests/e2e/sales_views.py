"""The sales views by keyboard, over a customer with invoices of this month and the month before
that seed tools write: the relation form's "Omzet" shows the turnover graph of that customer,
whose chart gives this month's turnover to the accessibility tree; the period length chosen there
by keyboard, by quarter, is kept: after a restart the customer's graph opens by quarter and shows
the quarter's turnover."""

import datetime
import subprocess

import e2e
import flows
import relations
from e2e import Stop, settles, wait_for

GRAPH = "Grafiek"
CUSTOMER = "90001"  # "Akkerbouw De Vries" of the open items' seed
CHANGE_DEBTOR = "Debiteur wijzigen"
# The months as the graph names them under its columns.
MONTHS = ["jan", "feb", "maa", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"]
# What the sales seed invoices this month and the month before.
THIS_MONTH, MONTH_BEFORE = 1500, 1200


def walk(d):
    flows.signed_on(d)
    for tool, *more in (("ovrim_seed_open_items",), ("ovrim_seed_sales", CUSTOMER)):
        done = subprocess.run([str(e2e.BUILD / "ovrim" / tool), str(d.work), "1", *more], capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            raise Stop(f"{tool} cannot write its rows: {done.stderr.strip()}")
    today = datetime.date.today()
    w, list_window = graph_of_customer(d)
    label = MONTHS[today.month - 1]
    d.check(settles(lambda: f"{label}: {amount(THIS_MONTH)}" in current_year(d, w, today), 10),
            f"the customer's graph does not show {amount(THIS_MONTH)} under {label}: {series_of(d, w)}")
    d.shot("graph-month")
    by_quarter(d, w)
    d.check(settles(lambda: f"{quarter_label(today)}: {amount(quarter_turnover(today))}" in current_year(d, w, today), 10),
            f"by quarter the graph does not show {amount(quarter_turnover(today))}: {series_of(d, w)}")
    d.shot("graph-quarter")
    leave_graph(d, list_window)

    flows.restart(d)
    w, list_window = graph_of_customer(d)
    d.check(settles(lambda: f"{quarter_label(today)}: {amount(quarter_turnover(today))}" in current_year(d, w, today), 10),
            f"after a restart the graph does not open by quarter: {series_of(d, w)}")
    d.shot("graph-kept")
    leave_graph(d, list_window)


def amount(value):
    """A whole amount as the chart describes it: a point between the thousands."""
    return f"{value:,}".replace(",", ".")


def quarter_label(today):
    return f"{(today.month + 2) // 3}e kwartaal"


def quarter_turnover(today):
    """This month's, and the month before's where it lies in the same quarter of the same year."""
    before = (today.replace(day=1) - datetime.timedelta(days=1))
    same = before.year == today.year and (before.month + 2) // 3 == (today.month + 2) // 3
    return THIS_MONTH + (MONTH_BEFORE if same else 0)


def graph_of_customer(d):
    """The debtors' list, the customer's form by Ctrl+Enter on the first row, and its "Omzet"."""
    w, table = relations.open_debtors(d)
    relations.listed(d, table, "Akkerbouw De Vries", "the Debiteuren list does not show")
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = d.wait_window(CHANGE_DEBTOR)
    d.reach("Omzet", "push button", form)
    d.key("space")
    graph = d.wait_window(GRAPH, limit=20)
    wait_for("the turnover chart", lambda: d.find("chart", root=graph), 10)
    return graph, w


def series_of(d, w):
    chart = d.find("chart", root=w)
    if chart is None:
        return {}
    return {s.name: s.description for s in (chart.getChildAtIndex(i) for i in range(chart.childCount))}


def current_year(d, w, today):
    """The description of the series of the fiscal year shown, named by that year."""
    described = series_of(d, w)
    return described.get(str(today.year), "")


def by_quarter(d, w):
    """Alt and the prompt's letter reach the period list; its second choice is "Kwartaal"."""
    d.key("alt+p")
    d.check(settles(lambda: d.focused() is not None and d.focused().getRoleName() == "combo box", 5),
            "Alt+P does not reach the period list")
    d.key("Home", "Down")
    d.check(settles(lambda: "Kwartaal" in (d.focused().name or "") + d.text(d.focused()), 5),
            "the period list does not show \"Kwartaal\"")


def leave_graph(d, list_window):
    d.key("Escape")
    d.wait_gone(GRAPH)
    d.wait_window(CHANGE_DEBTOR)
    d.key("Escape")
    d.wait_gone(CHANGE_DEBTOR)
    relations.leave(d, list_window, relations.DEBTORS)


if __name__ == "__main__":
    e2e.run("sales_views", walk)
