"""An order typed in by keyboard alone: thirty priced articles seeded before the order is made,
a new order for a customer, then per line Ins on the grid, the article's code, Tab to the
ordered quantity, the quantity and Enter; the new line is the selected row, in sight, and
"Wijzigen" opens it. Every line is priced by the customer's price; the totals under the grid
are what the prices and quantities make. After OK and a restart the order
opens again with its thirty lines; its first line gets a serial number typed into its
serial-number window, which shows it again when the line is opened anew."""

import subprocess
from decimal import ROUND_HALF_UP, Decimal

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for

COUNT = 30
VAT = Decimal("21")


def article(i):
    return f"E2E-{i:02d}"


def price(i):
    return Decimal("1.00") + Decimal("0.35") * i


def quantity(i):
    return 1 + i % 4


def money(x):
    """The amount as the form shows it: "1.234,56"."""
    text = f"{x.quantize(Decimal('0.01'), ROUND_HALF_UP):,.2f}"
    return text.replace(",", "_").replace(".", ",").replace("_", ".")


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    seed_articles(d)

    w, table, form, title, number = orders.start_document(d, "Orders", "order", customer, "e2e regels")

    grid = wait_for("the order's lines", lambda: d.find("table", root=form))
    for i in range(1, COUNT + 1):
        add_line(d, form, grid, i)
    d.shot("thirty-lines")
    change_last_line(d, form)

    excl = subtotal(COUNT)
    shown = orders.labels(d, form)
    d.check(money(excl) in shown, f'"Subtotaal:" is not {money(excl)}: {shown}')
    vat = (excl * VAT / 100).quantize(Decimal("0.01"), ROUND_HALF_UP)
    d.check(money(excl + vat) in shown, f'"Totaal incl. BTW:" is not {money(excl + vat)}: {shown}')

    # Enter on the lines opens a line, as in every list: OK is pressed as a button.
    d.press("OK")
    d.wait_gone(title)
    d.check(settles(lambda: number in orders.numbers(d, table), 5), f'"Orders" does not show {number}')
    relations.leave(d, w, orders.ORDERS)

    flows.restart(d)
    w, table = orders.open_list(d, "Orders")
    relations.to_list(d, w)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the order's form", lambda: orders.window_starting(d, "Wijzigen order"))
    title = form.name
    grid = wait_for("the order's lines", lambda: d.find("table", root=form))
    shown = orders.labels(d, form)
    d.check(money(excl) in shown, f'after a restart "Subtotaal:" is not {money(excl)}: {shown}')
    d.shot("thirty-lines-again")
    add_serial_number(d, form)
    d.key("Escape")
    d.wait_gone(title)
    relations.leave(d, w, orders.ORDERS)


def subtotal(n):
    return sum((price(i) * quantity(i)).quantize(Decimal("0.01"), ROUND_HALF_UP) for i in range(1, n + 1))


def seed_articles(d):
    seed = e2e.BUILD / "ovrim" / "ovrim_seed_articles"
    items = ["vat:90:21", "group:90:90"] + [f"article:{article(i)}:90:{price(i)}:0" for i in range(1, COUNT + 1)]
    done = subprocess.run([str(seed), str(d.work), "1", *items], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the articles cannot be written: {done.stderr.strip()}")


def add_line(d, form, grid, i):
    """Ins on the grid opens the line form on the article; its code, Tab (the article's rule
    puts the focus on the ordered quantity), the quantity, Enter: the grid shows the line."""
    orders.add_line(d, form, grid, i, article(i), quantity(i))
    # Priced by the customer's price: the subtotal under the grid grows by the line's amount.
    want = money(subtotal(i))
    d.check(settles(lambda: want in orders.labels(d, form), 5),
            f'after line {i} ({article(i)}) "Subtotaal:" is not {want}: {orders.labels(d, form)}')
    # The new line is the selected row and in sight (only cells in sight are read), also once
    # the lines no longer fit.
    d.check(settles(lambda: article(i) in selected_codes(d, grid), 5),
            f"after line {i} the selected row is not {article(i)}: {d.selected_row(grid)}")


def selected_codes(d, grid):
    return [(c or "").strip() for c in d.selected_row(grid)]


def change_last_line(d, form):
    """"Wijzigen" opens the selected line: the one added last."""
    d.press("Wijzigen")
    title = wait_for("the form of the last line", lambda: orders.window_starting(d, "Wijzigen orderregel")).name
    w = d.window(title)
    entry = d.field("Artikel:", root=w)
    code = d.text(entry).strip() if entry else ""
    d.check(code == article(COUNT), f'"Wijzigen" opened the line of {code!r}, not of {article(COUNT)}')
    d.key("Escape")
    d.wait_gone(title)


SERIAL = "E2E-SN-0001"


def open_serial_numbers(d, form):
    """Enter on the grid's first line opens its form; "Serienummers" there its serial numbers."""
    d.reach(None, "table cell", form)
    d.key("ctrl+Home")
    d.key("Return")
    line = wait_for("the form of line 1", lambda: orders.window_starting(d, "Wijzigen orderregel")).name
    d.press("Serienummers")
    w = d.wait_window("Serienummers")
    return line, w


def serial_cells(d, w):
    table = d.find("table", root=w)
    return [(c.name or "").strip() for c in d.find_all("table cell", root=table)] if table else []


def close_serial_numbers(d, line):
    d.key("Escape")
    d.wait_gone("Serienummers")
    d.key("Escape")
    d.wait_gone(line)


def add_serial_number(d, form):
    line, w = open_serial_numbers(d, form)
    d.check(serial_cells(d, w) == [], f"a new line shows serial numbers: {serial_cells(d, w)}")
    # The switch puts the focus in the entry; a scanner types the number and Enter.
    d.tab_to("Scannen: UIT", role="check box")
    d.key("space")
    d.wait_focus("the serial number's entry to have the focus", lambda f: f.getRoleName() == "text")
    d.check(d.find("check box", "Scannen: AAN", root=w) is not None, 'the switch does not read "Scannen: AAN"')
    d.type(SERIAL)
    d.key("Return")
    d.check(settles(lambda: serial_cells(d, w) == [SERIAL], 5),
            f"the list does not show {SERIAL}: {serial_cells(d, w)} {d.messages()}")
    d.check(d.window("Serienummers") is not None, "Enter in the entry closed the window")
    d.shot("serial-number")
    close_serial_numbers(d, line)
    line, w = open_serial_numbers(d, form)
    d.check(settles(lambda: serial_cells(d, w) == [SERIAL], 5),
            f"opened again, the list does not show {SERIAL}: {serial_cells(d, w)}")
    close_serial_numbers(d, line)


if __name__ == "__main__":
    e2e.run("order_entry", walk)
