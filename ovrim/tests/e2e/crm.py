"""The CRM window by keyboard: a kind of activity added first, then "CRM" > "Basis", the day in
fifteen-minute slots, an appointment at 10:00 with a reminder added in its slot and found in
the agenda and among the tasks; quit, start, and the slots chosen and the appointment back."""

import e2e
import flows
from e2e import Stop, settles, wait_for

KINDS = "Activiteitsoorten"
NEW_KIND = "Een nieuwe activiteit toevoegen"
CRM = "CRM"
NEW = "Toevoegen taak of afspraak"
SUBJECT = "Klantbezoek"


def add_kind(d):
    """A new administration has no kinds of activity, and an activity takes one."""
    d.open_menu("Stamgegevens", "Activiteiten")
    w = d.wait_window(KINDS)
    wait_for("the list of kinds", lambda: d.find("table", root=w))
    d.reach(None, ("table", "table cell"), w)
    d.key("Insert")
    f = d.wait_window(NEW_KIND)
    d.reach("Omschrijving:", "text", f)
    d.type("Bezoek")
    d.press_default(NEW_KIND, "OK", lambda: d.window(NEW_KIND) is None)
    d.wait_gone(NEW_KIND)
    d.key("Escape")
    d.wait_gone(KINDS)


def agenda_of(d, w):
    return wait_for("the agenda", lambda: d.find(
        "table", root=w, where=lambda t: "Tijd" in [h.name for h in d.find_all("table column header", root=t)]
        and "Onderwerp" in [h.name for h in d.find_all("table column header", root=t)]))


def in_table(d, table):
    a = d.focused()
    while a is not None:
        if a == table:
            return True
        a = a.parent
    return False


def to_agenda(d, w, table):
    for _ in range(40):
        if in_table(d, table):
            return
        before = d.focused()
        d.key("Tab")
        settles(lambda: d.focused() != before, 1.0, 0.05)
    d.fault("Tab does not reach the agenda")
    d.click(table)


def open_crm(d):
    d.open_menu("CRM", "Basis")
    w = d.wait_window(CRM)
    table = agenda_of(d, w)
    return w, table


def cells(d, table):
    return [c.name for c in d.find_all("table cell", root=table)]


def walk(d):
    flows.signed_on(d)
    add_kind(d)
    w, table = open_crm(d)
    d.shot("crm")
    d.check(settles(lambda: d.selected_row(table)[:1] == ["08:00"], 5),
            f"the agenda opens on {d.selected_row(table)[:1]}, not on 08:00")

    # Fifteen-minute slots.
    d.reach("30 minuten", "combo box", w)
    d.key("alt+Down")
    d.key("Down")
    d.key("Return")
    table = agenda_of(d, w)
    d.check(settles(lambda: d.selected_row(table)[:1] == ["08:00"], 5), "the slots of 15 minutes do not open on 08:00")

    to_agenda(d, w, table)
    for _ in range(8):
        d.key("Down")
    d.check(settles(lambda: d.selected_row(table)[:1] == ["10:00"], 5),
            f"eight rows down from 08:00 is {d.selected_row(table)[:1]}, not 10:00")
    d.press("Toevoegen")
    f = d.wait_window(NEW)
    d.shot("new-appointment")
    d.reach("Onderwerp:", "text", f)
    d.type(SUBJECT)
    d.reach("Activiteit:", "combo box", f)
    d.type("B")
    d.tab_to("Herinnering", "check box", limit=30)
    d.key("space")
    d.press_default(NEW, "OK", lambda: d.window(NEW) is None)
    d.wait_gone(NEW)
    d.check(settles(lambda: d.selected_row(table)[:2] == ["10:00", SUBJECT], 5),
            f"the agenda's 10:00 row shows {d.selected_row(table)}, not {SUBJECT}")
    d.shot("appointment")

    # Among the tasks of the day too.
    to_agenda(d, w, table)
    d.key("ctrl+Tab")
    tasks = wait_for("the tasks", lambda: d.find(
        "table", root=w, where=lambda t: "Datum" in [h.name for h in d.find_all("table column header", root=t)]))
    d.check(settles(lambda: any(SUBJECT in r for r in d.rows(tasks)), 5), f"the tasks are {d.rows(tasks)}")
    d.shot("tasks")
    d.key("Escape")
    d.wait_gone(CRM)

    flows.restart(d)
    w, table = open_crm(d)
    d.check(settles(lambda: "08:15" in cells(d, table) and SUBJECT in cells(d, table), 5),
            f"after a restart the agenda is not in slots of 15 minutes with the appointment: {cells(d, table)}")
    d.shot("after-restart")
    d.key("Escape")
    d.wait_gone(CRM)


if __name__ == "__main__":
    e2e.run("crm", walk)
