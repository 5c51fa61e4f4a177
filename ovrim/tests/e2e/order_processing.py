"""Processing a sales order by keyboard: an order of two lines, the second short of stock with its
rest in backorder. On the order's form "Pakbon & Factuur" hands it over to "Order verwerken",
which proposes the administration's first packing slip number; OK processes it: the order leaves
"Orders" and stands on "Backorders" with the rest. Opened there, "Uit backorder" takes the rest
and "Pakbon & Factuur" with OK processes it again, with the next packing slip: the order is in
"Historie". The machine has no printer: each document's failure is told after the processing,
which stands. Then "Orders per artikel" lists nothing of the order. "Kopiëren" on "Historie" copies
the processed order: the closing message names the new number, the copy stands on "Orders", and
"Orders per artikel" lists its two lines open again with their full quantities."""

import subprocess

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for

PROCESSING = "Order verwerken"


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    number = orders.new_document(d, "Orders", "order", customer)
    # 3 delivered now; of the second line's 2 only 1 is in stock, the other waits.
    seed(d, number)

    first = process(d, number, "Orders")
    on_tab(d, "Backorders", number)
    process(d, number, "Backorders", from_backorder=True, expect_slip=str(int(first) + 1))
    on_tab(d, "Historie", number)
    nothing_open(d, number)
    copy = copy_processed(d, number)
    on_tab(d, "Orders", copy)
    open_again(d, copy)


def nothing_open(d, number):
    """"Orders per artikel" for the order's article lists no line of the processed order."""
    w, table = orders.open_lines_per_article(d)
    d.check(d.holds_off(lambda: number in orders.numbers(d, table), 2),
            f'"{orders.PER_ARTICLE}" still lists the processed order {number}: {d.rows(table)}')
    d.shot("nothing-open")
    relations.leave(d, w, orders.PER_ARTICLE)


def copy_processed(d, number):
    """"Kopiëren" on the processed order, OK with its own customer: the number the closing
    message names. Should the stock be asked about, the short line goes to backorder."""
    w, table = orders.open_list(d, "Orders")
    to_tab(d, "Historie")
    d.check(settles(lambda: number in orders.numbers(d, table), 5), f'"Historie" does not show {number}: {d.rows(table)}')
    to_rows(d)
    d.key("ctrl+Home")
    d.press("Kopiëren")
    form = wait_for("the copy window", lambda: orders.window_starting(d, "Kopiëren order"))
    title = form.name
    d.shot("copy-processed")
    d.press_default(title, "OK", lambda: d.messages() or d.window(title) is None, limit=10)
    told = wait_for("the copy's closing message", lambda: d.messages(), 10)
    for _ in range(4):
        if "gekopieerd naar nummer" in told[0][1]:
            break
        d.shot("copy-question")
        d.press("Ja")
        told = wait_for("the copy's closing message", lambda: d.messages(), 10)
    text = told[0][1]
    d.shot("copy-done")
    d.check(text.startswith("De order") and "gekopieerd naar nummer " in text, f"the copy ends with {told}")
    copy = text.split("gekopieerd naar nummer ", 1)[-1].split()[0].strip(".|") if "nummer " in text else ""
    d.key("Return")
    d.wait_gone(title)
    d.check(copy.isdigit() and copy != number, f"the copy's number {copy!r} is not a new one")
    relations.leave(d, w, orders.ORDERS)
    return copy


def open_again(d, copy):
    """"Orders per artikel" lists both lines of the copy, open with what was ordered (3 and 2)."""
    w, table = orders.open_lines_per_article(d)
    d.check(settles(lambda: copy in orders.numbers(d, table), 5),
            f'"{orders.PER_ARTICLE}" does not list the copy {copy}: {d.rows(table)}')
    quantities = sorted(r[0].strip() for r in d.rows(table) if copy in (c.strip() for c in r))
    d.check(quantities == ["2", "3"], f"the copy's open quantities are {quantities}, not 3 and 2")
    d.shot("copy-open")
    relations.leave(d, w, orders.PER_ARTICLE)


def seed(d, number):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_order_lines"
    done = subprocess.run([str(tool), str(d.work), "1", number, "1:3:10", "2:2:7.50:1"], capture_output=True,
                          text=True, timeout=60)
    if done.returncode != 0:
        raise Stop(f"the order's lines cannot be written: {done.stderr.strip()}")


# The list opens on "Orders"; the tab bar tells no current tab to the accessibility tree, so the
# tabs after it are counted.
STEPS = {"Orders": 0, "Backorders": 1, "Historie": 2}


def to_tab(d, tab):
    for _ in range(STEPS[tab]):
        d.key("ctrl+Next")
        settles(lambda: False, 0.4)


def to_rows(d):
    """Tab to the list's rows (on a tab other than the first the focus lands on a cell)."""
    for _ in range(12):
        f = d.focused()
        if f is not None and f.getRoleName() in ("table", "table cell"):
            return
        d.key("Tab")
        settles(lambda: d.focused() != f, 1.0, 0.05)
    raise Stop("Tab does not reach the order list's rows")


def open_order(d, tab, number):
    w, table = orders.open_list(d, "Orders")
    to_tab(d, tab)
    d.check(settles(lambda: number in orders.numbers(d, table), 5), f'"{tab}" does not show {number}: {d.rows(table)}')
    to_rows(d)
    d.key("ctrl+Home")
    d.key("ctrl+Return")
    form = wait_for("the order's form", lambda: orders.window_starting(d, "Wijzigen "))
    return w, form.name


def process(d, number, tab, from_backorder=False, expect_slip=None):
    """The order opened on `tab`, "Pakbon & Factuur", the processing window's OK: the packing
    slip number it proposed."""
    w, title = open_order(d, tab, number)
    form = d.window(title)
    if from_backorder:
        d.press("Uit backorder")
        wait_for("the question", lambda: d.messages(), 5)
        d.press("Ja")
        d.check(settles(lambda: not d.messages(), 5), f"taking the rest from backorder is refused: {d.messages()}")
    d.press(next(b.name for b in d.find_all("push button", root=form) if (b.name or "").strip() == "Pakbon & Factuur"))
    window = wait_for("the processing window", lambda: answered(d) or d.window(PROCESSING), 15)
    slip = d.field("Pakbon:", root=window)
    proposed = (d.text(slip) or "").strip() if slip is not None else ""
    d.check(proposed.isdigit(), f'"Order verwerken" proposes no packing slip number: {proposed!r}')
    if expect_slip is not None:
        d.check(proposed == expect_slip, f'"Order verwerken" proposes packing slip {proposed}, not {expect_slip}')
        # The slip stored by the first processing is named as the last one.
        last = [a.name for a in d.find_all("label", root=window) if (a.name or "").startswith("Laatste pakbon")]
        d.check(any(f"Laatste pakbon {int(expect_slip) - 1} (" in t for t in last),
                f'"Order verwerken" does not name packing slip {int(expect_slip) - 1} as the last: {last}')
    d.shot(f"processing-{tab.lower()}")
    # The invoice is made as a provisional one: finalising wants the ledger's set-up.
    box = d.find("check box", "Factuur afdrukken", root=window)
    if box is not None and d.atspi.STATE_CHECKED in d.states(box):
        d.tab_to("Factuur afdrukken", role="check box")
        d.key("space")
    d.press_default(PROCESSING, "OK", lambda: d.window(PROCESSING) is None, limit=10)
    # This machine has no printer: the slip and its labels are told not to have gone out, one
    # message each, and the processing stands (the tabs show it afterwards).
    for _ in range(6):
        if not settles(lambda: d.messages(), 2):
            break
        told = d.messages()
        d.shot(f"processing-message-{tab.lower()}")
        if any("Er is geen printer beschikbaar." not in text for _, text in told):
            raise Stop(f"processing the order tells {told}")
        # The next document's message may read the same: no waiting for a change.
        d.key("Return")
        settles(lambda: not d.messages(), 1)
    d.check(not d.messages(), f"processing the order goes on telling {d.messages()}")
    d.wait_gone(PROCESSING)
    d.wait_gone(title)
    relations.leave(d, w, orders.ORDERS)
    return proposed


def answered(d):
    """The checks before processing may ask (the credit room, a partial delivery): yes to each."""
    asked = d.messages()
    if asked:
        d.shot("processing-question")
        d.press("Ja")
    return None


def on_tab(d, tab, number):
    w, table = orders.open_list(d, "Orders")
    to_tab(d, tab)
    d.check(settles(lambda: number in orders.numbers(d, table), 5),
            f'after processing "{tab}" does not show {number}: {d.rows(table)}')
    d.shot(f"order-on-{tab.lower()}")
    to_rows(d)
    relations.leave(d, w, orders.ORDERS)


if __name__ == "__main__":
    e2e.run("order_processing", walk)
