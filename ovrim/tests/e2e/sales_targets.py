"""The sales targets by keyboard, over a customer with invoices of this month and the month before
that the seed tools write: "Verkoopdoelen" > "Klant" with the customer typed lists nothing yet;
the year list's context menu (the menu key) adds this year's target, typed in its form; the list
then shows it with the realised turnover beside it, and again after a restart."""

import datetime
import subprocess

import e2e
import flows
from e2e import Stop, settles, wait_for

CUSTOMER = "90001"  # "Akkerbouw De Vries" of the open items' seed
WINDOW = "Verkoopdoelen klant"
TARGET = "5000"


def walk(d):
    flows.signed_on(d)
    for tool, *more in (("ovrim_seed_open_items",), ("ovrim_seed_sales", CUSTOMER)):
        done = subprocess.run([str(e2e.BUILD / "ovrim" / tool), str(d.work), "1", *more], capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            raise Stop(f"{tool} cannot write its rows: {done.stderr.strip()}")
    year = str(datetime.date.today().year)
    w, table = targets_of_customer(d)
    d.check(not [r for r in d.rows(table) if r and r[0] == year], f"the year list shows {year} before a target was added")
    d.shot("targets-empty")

    # The menu key on the year list offers "Toevoegen"; its form proposes this year.
    d.tab_to(None, "table")
    d.key("Menu")
    # The popup stands outside the windows' tree: its letter is typed once it had time to open.
    settles(lambda: False, 1)
    d.key("t")
    title = "Nieuw verkoopdoel klant: Akkerbouw De Vries"
    d.wait_window(title, limit=10)
    # The form opens in the turnover's "Preset:", after the turnover's months: the January
    # before it is the turnover's, the one after it the margin's.
    d.tab_to("Januari:", "text", back=True)
    d.type(TARGET)
    d.key("Tab")
    d.shot("target-form")
    d.press_default(title, "OK", lambda: d.window(title) is None)
    d.wait_gone(title)
    d.check(settles(lambda: listed(d, table, year), 10), f"the year list does not show the target of {year}: {d.rows(table)}")
    d.shot("targets-added")
    d.key("Escape")
    d.wait_gone(WINDOW)

    flows.restart(d)
    w, table = targets_of_customer(d)
    d.check(settles(lambda: listed(d, table, year), 10), f"after a restart the year list does not show {year}: {d.rows(table)}")
    d.shot("targets-kept")
    d.key("Escape")
    d.wait_gone(WINDOW)


def listed(d, table, year):
    """The year's row with the target typed under "Omzet doel", none under "Marge doel", and the
    realised turnover beside it."""
    return any(r[0] == year and r[1] == "5.000" and r[4] in ("", "0") and r[2] not in ("", None)
               for r in d.rows(table) if len(r) > 4)


def targets_of_customer(d):
    d.open_menu("Verkoop", "Overzichten", "Verkoopdoelen", "Klant")
    w = d.wait_window(WINDOW, limit=20)
    d.key("alt+k")
    d.check(settles(lambda: d.focused() is not None and d.focused().getRoleName() == "text", 5),
            "Alt+K does not reach the customer's entry")
    d.type(CUSTOMER)
    d.key("Tab")
    wait_for("the customer's name", lambda: d.find("label", "Akkerbouw De Vries", root=w), 10)
    table = wait_for("the year list", lambda: d.find("table", root=w), 10)
    return w, table


if __name__ == "__main__":
    e2e.run("sales_targets", walk)
