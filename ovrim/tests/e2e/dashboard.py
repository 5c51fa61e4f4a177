"""The dashboard from the frame's toolbar, over two debtors' ledger and a month's sales beside the
month before that seed tools write: "Financieel", refreshed, shows the debtors' balance; "Verkoop"
by month with the comparison, refreshed, lists the invoiced turnover and the order intake of both
months with their differences and draws the four bars, whose figures the chart gives to the
accessibility tree. The page and the kind of period are kept: after a restart the dashboard
opens on "Verkoop" by month."""

import subprocess

import e2e
import flows
from e2e import Stop, settles, wait_for

DASHBOARD = "Dashboard"


def walk(d):
    flows.signed_on(d)
    for tool in ("ovrim_seed_open_items", "ovrim_seed_sales"):
        done = subprocess.run([str(e2e.BUILD / "ovrim" / tool), str(d.work), "1"], capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            raise Stop(f"{tool} cannot write its rows: {done.stderr.strip()}")
    w = open_dashboard(d)
    financial(d, w)
    sales(d, w)
    portfolio(d, w)
    d.key("Escape")
    d.wait_gone(DASHBOARD)

    flows.restart(d)
    w = open_dashboard(d)
    kind = d.find("combo box", root=w, where=lambda a: d.showing(a) and "Maand" in (a.name or "") + d.text(a))
    d.check(d.find("push button", "Vernieuwen", root=w) is not None and kind is not None,
            "after a restart the dashboard does not open on the sales page by month")
    d.shot("dashboard-kept")
    d.key("Escape")
    d.wait_gone(DASHBOARD)


def open_dashboard(d):
    """The toolbar's button, as the frame has no menu item for it."""
    button = wait_for("the toolbar's dashboard button",
                      lambda: d.find("push button", "Dashboard", skip=("menu bar", "status bar")), 20)
    d.click(button)
    return d.wait_window(DASHBOARD, limit=20)


def value_after(d, w, prompt):
    """The text that stands right of a prompt on the same line."""
    label = d.find("label", prompt, root=w)
    if label is None:
        raise Stop(f"no {prompt!r} on the dashboard")
    x, y, width, height = d.extents(label)
    middle = y + height / 2
    beside = [a for a in d.find_all("label", root=w)
              if a is not label and abs(d.extents(a)[1] + d.extents(a)[3] / 2 - middle) < height / 2 and d.extents(a)[0] > x]
    beside.sort(key=lambda a: d.extents(a)[0])
    return (beside[0].name or "").strip() if beside else ""


def financial(d, w):
    d.press("Financieel")
    d.press("Vernieuwen")
    d.check(settles(lambda: d.find("label", where=lambda a: (a.name or "").startswith("Boekjaar "), root=w) is not None, 10),
            "the financial page does not show its fiscal year after the refresh")
    debtors = value_after(d, w, "Debiteuren:")
    d.check(debtors not in ("", "0,00"), f"the debtors' balance shows {debtors!r}")
    d.shot("dashboard-financial")


def sales(d, w):
    d.press("Verkoop")
    kind = d.reach(None, "combo box", w)
    d.check(kind is not None, "no kind of period on the sales page")
    # The kind list: Dag, Week, Maand, Jaar; Maand is the third.
    d.key("Home", "Down", "Down")
    d.tab_to("Vergelijk met periode", "check box")
    d.key("space")
    d.press("Vernieuwen")
    table = wait_for("the sales list", lambda: d.find("table", root=w), 10)
    rows = wait_for("the sales list's rows", lambda: (lambda r: r if len(r) >= 6 else None)(d.rows(table)), 20)
    labels = [r[0].strip() for r in rows]
    d.check(labels[:3] == ["Gefactureerd *", "Gefactureerd *", "Verschil"] and labels[3:6] == ["Order intake *", "Order intake *", "Verschil"],
            f"the sales list shows {rows}")
    chart = wait_for("the bar chart", lambda: d.find("chart", root=w), 10)
    series = [chart.getChildAtIndex(i) for i in range(chart.childCount)]
    described = {s.name: s.description for s in series}
    d.check(set(described) == {"Periode 1", "Periode 2"}, f"the chart's series are {described}")
    d.check(all("gefactureerd" in v and "orderintake" in v for v in described.values()),
            f"the chart does not name its bars: {described}")
    d.check(any(": 50" in v for v in described.values()), f"no bar stands at the largest total's height: {described}")
    d.shot("dashboard-sales")


def portfolio(d, w):
    """The seeded orders are confirmed, none late; the portal's page waits for its connector."""
    d.press("Portefeuille")
    d.press("Vernieuwen")
    d.check(settles(lambda: value_after(d, w, "Aantal verkooporders:") not in ("", "0"), 10),
            "the portfolio counts no open orders after the refresh")
    d.shot("dashboard-portfolio")
    d.press("Onlinebestelsysteem")
    d.check(wait_for("the portal's list", lambda: d.find("table", root=w), 10) is not None, "the portal's page shows no list")
    d.shot("dashboard-portal")
    # Only the financial and sales pages open where the user left them: back to the sales page.
    d.press("Verkoop")


if __name__ == "__main__":
    e2e.run("dashboard", walk)
