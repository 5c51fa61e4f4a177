"""Parcels of a packing slip registered with the carrier by keyboard. A stand-in GLS service runs
on the loopback address; its address is typed into the administration's preferences ("Logistiek",
GLS "URL:"); the tab's "Test API" then asks the stand-in and says "Aanmelding geslaagd". A packing slip of two parcels for the scenario's customer, on a GLS shipping method,
is written before the list opens. "Verkoop" > "Pakbonnen" lists it; its window's "Zending
(opnieuw) aanmelden" opens "Zending aanmelden": the second parcel's weight typed, "Aanmelden"
makes two labels at the service, listed under "Labels"; "Afdrukken" hands both label files to the
desktop and "Klaar" closes. Opened again, the slip's "Track 'n' Trace" tab lists both; one is
deleted ("Verwijderen", "Ja"): the service is asked to cancel it and the tab lists one. The slip's
"Afdrukken" shows a copy in the preview; "Overzichten" > "Intake verkooporders" to the preview."""

import base64
import json
import subprocess
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import e2e
import flows
import orders
import relations
from e2e import Stop, settles, wait_for
from order_processing import to_rows
from printing import page_shows_report

SLIP = "7001"
SLIPS = "Pakbonnen"
SLIP_WINDOW = f"Raadplegen  pakbon {SLIP}"
REGISTER = f"Zending aanmelden (pakbon {SLIP})"
PREFERENCES = "Administratie voorkeuren"
COPY = "Afdrukken (kopie) pakbon"
INTAKE = "Afdrukken intake verkooporders"
PREVIEW = "Afdrukvoorbeeld"
LABEL = b"%PDF-1.4\n% e2e label\n%%EOF\n"


class Carrier:
    """The stand-in GLS service: a label per create, every cancel taken back; what came in is kept."""

    def __init__(self):
        self.requests = []
        carrier = self

        class Handler(BaseHTTPRequestHandler):
            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
                carrier.requests.append((self.path, json.loads(body or b"{}")))
                if self.path.endswith("/Label/Create?api-version=1.0"):
                    n = sum(1 for p, _ in carrier.requests if "Create" in p)
                    reply = {"status": "200", "unitNo": f"U{n}", "uniqueNo": f"ZNE2E{n}",
                             "unitTrackingLink": f"https://gls.example/t/ZNE2E{n}",
                             "label": base64.b64encode(LABEL).decode()}
                else:
                    reply = {"status": 200}
                data = json.dumps(reply).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/V1/api"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def paths(self, word):
        return [p for p, _ in self.requests if word in p]

    def stop(self):
        self.server.shutdown()


def walk(d):
    flows.signed_on(d)
    relations.add_debtor(d)
    customer = orders.customer_number(d)
    carrier = Carrier()
    try:
        set_carrier_address(d, carrier.url)
        test_login(d, carrier)
        seed(d, customer)
        w, table = open_slips(d)
        register(d, table, carrier)
        delete_one(d, table, carrier)
        print_copy(d)
        relations.leave(d, w, SLIPS)
        order_intake(d)
    finally:
        carrier.stop()


def seed(d, customer):
    tool = e2e.BUILD / "ovrim" / "ovrim_seed_slip"
    done = subprocess.run([str(tool), str(d.work), "1", SLIP, customer, "2", "8"], capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        raise Stop(f"the packing slip cannot be written: {done.stderr.strip()}")


def set_carrier_address(d, url):
    """"Beheer" > "Administratie", the tab "Logistiek": the GLS "URL:" typed, OK."""
    d.open_menu("Beheer", "Administratie")
    w = d.wait_window(PREFERENCES, limit=20)
    tab = wait_for('the tab "Logistiek"', lambda: d.find("page tab", "Logistiek", root=w))
    d.click(tab)
    settles(lambda: False, 0.5)
    field = wait_for('the GLS "URL:"', lambda: d.field("URL:", root=w))
    d.click(field)
    d.wait_focus('the GLS "URL:" to have the focus', lambda f: f.name == "URL:")
    d.key("ctrl+a")
    d.type(url)
    d.key("Tab")
    d.shot("carrier-address")
    d.press_default(PREFERENCES, "OK", lambda: d.window(PREFERENCES) is None, limit=10)
    d.wait_gone(PREFERENCES)


def test_login(d, carrier):
    """"Beheer" > "Administratie", the tab "Logistiek": the GLS "Test API" asks the stand-in, which
    takes the login; the message says so. OK closes the preferences."""
    d.open_menu("Beheer", "Administratie")
    w = d.wait_window(PREFERENCES, limit=20)
    tab = wait_for('the tab "Logistiek"', lambda: d.find("page tab", "Logistiek", root=w))
    d.click(tab)
    settles(lambda: False, 0.5)
    button = wait_for('the GLS "Test API"', lambda: d.find("push button", "Test API", root=w))
    d.click(button)
    told = wait_for("the outcome of the login test", lambda: d.messages(), 20)
    d.shot("carrier-login")
    d.check(any("Aanmelding geslaagd" in text for _, text in told), f"the login test says {told}")
    d.check(carrier.paths("ValidateLogin"), "the login test asked the carrier nothing")
    d.key("Return")
    wait_for("the message to close", lambda: not d.messages(), 10)
    # The focus is on "Test API", which Enter would press again: back into an entry first.
    field = wait_for('the GLS "URL:"', lambda: d.field("URL:", root=w))
    d.click(field)
    d.wait_focus('the GLS "URL:" to have the focus', lambda f: f.name == "URL:")
    d.press_default(PREFERENCES, "OK", lambda: d.window(PREFERENCES) is None, limit=10)
    d.wait_gone(PREFERENCES)


def open_slips(d):
    d.open_menu("Verkoop", SLIPS)
    w = d.wait_window(SLIPS)
    table = wait_for("the packing slip list", lambda: d.find("table", root=w))
    d.check(settles(lambda: SLIP in orders.numbers(d, table), 5), f'"{SLIPS}" does not list {SLIP}: {d.rows(table)}')
    d.shot("slips")
    return w, table


def open_slip(d):
    to_rows(d)
    d.key("ctrl+Home")
    d.key("Return")
    return wait_for("the packing slip's window", lambda: d.window(SLIP_WINDOW), 15)


def label_rows(d, w):
    table = d.find("table", root=w, where=lambda t: any("ZNE2E" in c for r in d.rows(t) for c in r))
    return [] if table is None else [[c.strip() for c in r] for r in d.rows(table) if any("ZNE2E" in c for c in r)]


def register(d, table, carrier):
    slip = open_slip(d)
    d.shot("slip")
    d.press("Zending (opnieuw) aanmelden")
    w = wait_for("the registration window", lambda: d.window(REGISTER), 15)
    d.shot("registration")
    d.tab_to("Gewicht collo 2:", role=None)
    d.key("ctrl+a")
    d.type("3")
    d.key("Tab")
    d.press("Aanmelden")
    d.check(settles(lambda: len(label_rows(d, w)) == 2, 15),
            f'"Aanmelden" does not list two labels: {label_rows(d, w)}; told {d.messages()}')
    d.shot("labels")
    creates = carrier.paths("Create")
    d.check(len(creates) == 2, f"the carrier was asked for {len(creates)} labels, not 2")
    weights = [b["Units"][0]["weight"] for p, b in carrier.requests if "Create" in p]
    d.check(weights == [8, 3], f"the labels' weights are {weights}, not [8, 3]")
    d.press("Afdrukken")
    d.check(settles(lambda: len(list(d.opened.glob("ZNE2E*.PDF"))) == 2, 10),
            f'"Afdrukken" does not hand both labels to the desktop: {list(d.opened.iterdir())}')
    d.press("Klaar")
    d.wait_gone(REGISTER)
    d.key("Escape")
    d.wait_gone(SLIP_WINDOW)


def delete_one(d, table, carrier):
    slip = open_slip(d)
    tab = wait_for("the Track 'n' Trace tab", lambda: d.find("page tab", "Track 'n' Trace", root=slip))
    d.click(tab)
    d.check(settles(lambda: len(label_rows(d, slip)) == 2, 5), f"the slip lists {label_rows(d, slip)}, not two labels")
    d.shot("slip-shipments")
    d.press("Verwijderen")
    wait_for("the question", lambda: d.messages(), 5)
    d.press("Ja")
    d.check(settles(lambda: len(label_rows(d, slip)) == 1, 10),
            f'"Verwijderen" leaves {label_rows(d, slip)}; told {d.messages()}')
    d.check(len(carrier.paths("Delete")) == 1, f"the carrier was asked to cancel {len(carrier.paths('Delete'))} labels")
    d.shot("label-deleted")


def print_copy(d):
    """The slip window's "Afdrukken": the copy window, OK, the preview."""
    d.press("Afdrukken")
    wait_for("the copy window", lambda: d.window(COPY), 15)
    d.shot("copy-window")
    d.press_default(COPY, "OK", lambda: d.window(COPY) is None or orders.window_starting(d, PREVIEW), limit=15)
    preview = wait_for("the copy's preview", lambda: orders.window_starting(d, PREVIEW), 30)
    page_shows_report(d, preview)
    d.shot("slip-preview")
    d.key("Escape")
    d.check(settles(lambda: orders.window_starting(d, PREVIEW) is None, 5), "Escape does not close the preview")
    d.wait_gone(COPY)
    d.key("Escape")
    d.wait_gone(SLIP_WINDOW)


def order_intake(d):
    d.open_menu("Verkoop", "Overzichten", "Intake verkooporders")
    d.wait_window(INTAKE)
    d.shot("intake-options")
    d.press_default(INTAKE, "OK", lambda: d.window(INTAKE) is None or orders.window_starting(d, PREVIEW), limit=15)
    preview = wait_for("the intake's preview", lambda: orders.window_starting(d, PREVIEW), 30)
    page_shows_report(d, preview)
    d.shot("intake-preview")
    d.key("Escape")
    d.check(settles(lambda: orders.window_starting(d, PREVIEW) is None, 5), "Escape does not close the preview")
    d.wait_gone(INTAKE)


if __name__ == "__main__":
    e2e.run("shipments", walk)
