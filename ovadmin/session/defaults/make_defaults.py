#!/usr/bin/env python3
"""Writes Defaults.txt: the base data a new administration is filled with.

Fixed columns, code page 1252, CR LF line ends. Countries come from the ISO 3166-1 list and its
Dutch names as Debian's iso-codes package ships them; EU membership from the list of the 27 member
states. The program carries the same lines in defaults_data.cpp, from which it writes the file
into its working folder when the file is not there. Run it again after changing the tables
below; it rewrites both files beside itself:

    python3 ovadmin/session/defaults/make_defaults.py
"""

import gettext
import json
import os

CHART_SETS = {"E": "PRE0", "O": "PRE1", "4": "PRE4", "6": "PRE6"}

# Headings: number, name, kind of the accounts under it (for reading only).
RUBRIEKEN = [
    (100, "Immateriële vaste activa"),
    (110, "Materiële vaste activa"),
    (120, "Financiële vaste activa"),
    (150, "Eigen vermogen"),
    (160, "Voorzieningen"),
    (170, "Langlopende schulden"),
    (200, "Liquide middelen"),
    (210, "Vorderingen"),
    (220, "Kortlopende schulden"),
    (230, "Belastingen en premies"),
    (290, "Tussenrekeningen"),
    (300, "Voorraden"),
    (400, "Personeelskosten"),
    (410, "Huisvestingskosten"),
    (420, "Vervoerskosten"),
    (430, "Kantoorkosten"),
    (440, "Verkoopkosten"),
    (450, "Algemene kosten"),
    (460, "Afschrijvingen"),
    (700, "Kostprijs van de omzet"),
    (800, "Netto-omzet"),
    (900, "Financiële baten en lasten"),
    (950, "Buitengewone baten en lasten"),
]
RUBRIEK_VPB = (990, "Belastingen naar de winst")

# Accounts of the 4-digit chart shared by every legal form: number, name, kind (B balance,
# V loss, W profit), heading, summarise flag, VAT return box.
COMMON = [
    (100, "Goodwill", "B", 100, 0, ""),
    (110, "Afschrijving goodwill", "B", 100, 0, ""),
    (200, "Bedrijfsgebouwen", "B", 110, 0, ""),
    (210, "Afschrijving bedrijfsgebouwen", "B", 110, 0, ""),
    (300, "Machines en installaties", "B", 110, 0, ""),
    (310, "Afschrijving machines", "B", 110, 0, ""),
    (400, "Inventaris", "B", 110, 0, ""),
    (410, "Afschrijving inventaris", "B", 110, 0, ""),
    (500, "Vervoermiddelen", "B", 110, 0, ""),
    (510, "Afschrijving vervoermiddelen", "B", 110, 0, ""),
    (600, "Leningen u/g", "B", 120, 0, ""),
    (610, "Waarborgsommen", "B", 120, 0, ""),
    (900, "Voorziening groot onderhoud", "B", 160, 0, ""),
    (950, "Leningen o/g", "B", 170, 0, ""),
    (960, "Hypothecaire lening", "B", 170, 0, ""),
    (1000, "Kas", "B", 200, 0, ""),
    (1100, "Bank", "B", 200, 0, ""),
    (1110, "Spaarrekening", "B", 200, 0, ""),
    (1290, "Nog te ontvangen facturen", "B", 220, 0, ""),
    (1300, "Debiteuren", "B", 210, 1, ""),
    (1310, "Voorziening dubieuze debiteur", "B", 210, 0, ""),
    (1350, "Overige vorderingen", "B", 210, 0, ""),
    (1360, "Vooruitbetaalde kosten", "B", 210, 0, ""),
    (1500, "Te betalen BTW hoog", "B", 230, 0, "1a"),
    (1510, "Te betalen BTW laag", "B", 230, 0, "1b"),
    (1520, "Te betalen BTW overige", "B", 230, 0, "1c"),
    (1530, "Te betalen BTW verlegd", "B", 230, 0, "2a"),
    (1540, "Te betalen BTW verwerving EU", "B", 230, 0, "4b"),
    (1545, "Te betalen BTW invoer", "B", 230, 0, "4a"),
    (1550, "Voorbelasting", "B", 230, 0, "5b"),
    (1560, "Voorbelasting verlegd", "B", 230, 0, "5b"),
    (1570, "Voorbelasting verwerving EU", "B", 230, 0, "5b"),
    (1575, "Voorbelasting invoer", "B", 230, 0, "5b"),
    (1590, "Afdracht omzetbelasting", "B", 230, 0, ""),
    (1600, "Crediteuren", "B", 220, 1, ""),
    (1700, "Te betalen loonheffing", "B", 230, 0, ""),
    (1710, "Te betalen pensioenpremies", "B", 220, 0, ""),
    (1720, "Te betalen nettolonen", "B", 220, 0, ""),
    (1730, "Reservering vakantiegeld", "B", 220, 0, ""),
    (1800, "Overige schulden", "B", 220, 0, ""),
    (1810, "Nog te betalen kosten", "B", 220, 0, ""),
    (1820, "Vooruitontvangen bedragen", "B", 220, 0, ""),
    (2000, "Vraagposten", "B", 290, 0, ""),
    (2100, "Tussenrekening lonen", "B", 290, 0, ""),
    (2200, "Kruisposten", "B", 290, 0, ""),
    (2900, "Systeem sluitrekening", "B", 290, 0, ""),
    (2901, "Periode tussenrekening", "B", 290, 0, ""),
    (3000, "Voorraad handelsgoederen", "B", 300, 0, ""),
    (3005, "Prijsverschillen inkoop", "V", 700, 0, ""),
    (3010, "Goederen onderweg", "B", 300, 0, ""),
    (3100, "Voorraad verpakkingsmateriaal", "B", 300, 0, ""),
    (4000, "Brutolonen", "V", 400, 0, ""),
    (4010, "Sociale lasten", "V", 400, 0, ""),
    (4020, "Pensioenlasten", "V", 400, 0, ""),
    (4030, "Reiskostenvergoedingen", "V", 400, 0, ""),
    (4040, "Opleidingskosten", "V", 400, 0, ""),
    (4090, "Overige personeelskosten", "V", 400, 0, ""),
    (4100, "Huur bedrijfsruimte", "V", 410, 0, ""),
    (4110, "Gas, water en elektra", "V", 410, 0, ""),
    (4120, "Onderhoud bedrijfsruimte", "V", 410, 0, ""),
    (4130, "Schoonmaakkosten", "V", 410, 0, ""),
    (4140, "Verzekering bedrijfsruimte", "V", 410, 0, ""),
    (4200, "Brandstof", "V", 420, 0, ""),
    (4210, "Onderhoud vervoermiddelen", "V", 420, 0, ""),
    (4220, "Verzekering vervoermiddelen", "V", 420, 0, ""),
    (4230, "Motorrijtuigenbelasting", "V", 420, 0, ""),
    (4240, "Leasekosten vervoermiddelen", "V", 420, 0, ""),
    (4300, "Kantoorbenodigdheden", "V", 430, 0, ""),
    (4303, "Voorraadcorrecties", "V", 700, 0, ""),
    (4310, "Telefoon en internet", "V", 430, 0, ""),
    (4320, "Porti", "V", 430, 0, ""),
    (4330, "Automatiseringskosten", "V", 430, 0, ""),
    (4400, "Reclame en advertenties", "V", 440, 0, ""),
    (4410, "Representatiekosten", "V", 440, 0, ""),
    (4420, "Verzendkosten", "V", 440, 0, ""),
    (4430, "Provisies", "V", 440, 0, ""),
    (4500, "Accountantskosten", "V", 450, 0, ""),
    (4510, "Advieskosten", "V", 450, 0, ""),
    (4520, "Algemene verzekeringen", "V", 450, 0, ""),
    (4530, "Bankkosten", "V", 450, 0, ""),
    (4540, "Contributies en abonnementen", "V", 450, 0, ""),
    (4590, "Overige algemene kosten", "V", 450, 0, ""),
    (4600, "Afschrijving goodwill", "V", 460, 0, ""),
    (4610, "Afschrijving bedrijfsgebouwen", "V", 460, 0, ""),
    (4620, "Afschrijving machines", "V", 460, 0, ""),
    (4630, "Afschrijving inventaris", "V", 460, 0, ""),
    (4640, "Afschrijving vervoermiddelen", "V", 460, 0, ""),
    (7000, "Inkoopwaarde omzet hoog", "V", 700, 0, ""),
    (7010, "Inkoopwaarde omzet laag", "V", 700, 0, ""),
    (7020, "Inkoopwaarde omzet overig", "V", 700, 0, ""),
    (7100, "Inkopen binnen de EU", "V", 700, 0, ""),
    (7200, "Inkopen buiten de EU", "V", 700, 0, ""),
    (7300, "Inkoopvrachten", "V", 700, 0, ""),
    (7900, "Inkoopkortingen", "V", 700, 0, ""),
    (8000, "Omzet hoog", "W", 800, 0, "1a"),
    (8010, "Omzet laag", "W", 800, 0, "1b"),
    (8020, "Omzet overige tarieven", "W", 800, 0, "1c"),
    (8030, "Omzet nul of niet belast", "W", 800, 0, "1e"),
    (8040, "Omzet verlegd", "W", 800, 0, "1e"),
    (8100, "Omzet binnen de EU", "W", 800, 0, "3b"),
    (8200, "Omzet buiten de EU", "W", 800, 0, "3a"),
    (8900, "Verleende kortingen", "W", 800, 0, ""),
    (8910, "Kredietbeperking", "W", 800, 0, ""),
    (9000, "Betalingsverschillen", "V", 900, 0, ""),
    (9100, "Rentebaten", "W", 900, 0, ""),
    (9110, "Rentelasten", "V", 900, 0, ""),
    (9200, "Koersverschillen", "V", 900, 0, ""),
    (9500, "Buitengewone baten", "W", 950, 0, ""),
    (9510, "Buitengewone lasten", "V", 950, 0, ""),
]

EQUITY = {
    "E": [
        (800, "Eigen vermogen", "B", 150, 0, ""),
        (810, "Privé opnamen", "B", 150, 0, ""),
        (820, "Privé stortingen", "B", 150, 0, ""),
        (830, "Privé belastingen en premies", "B", 150, 0, ""),
    ],
    "O": [
        (800, "Kapitaal vennoot A", "B", 150, 0, ""),
        (801, "Kapitaal vennoot B", "B", 150, 0, ""),
        (810, "Privé vennoot A", "B", 150, 0, ""),
        (811, "Privé vennoot B", "B", 150, 0, ""),
    ],
    "BV": [
        (800, "Geplaatst aandelenkapitaal", "B", 150, 0, ""),
        (810, "Agioreserve", "B", 150, 0, ""),
        (820, "Wettelijke reserves", "B", 150, 0, ""),
        (830, "Overige reserves", "B", 150, 0, ""),
        (840, "Onverdeeld resultaat", "B", 150, 0, ""),
        (1850, "Rekening-courant directie", "B", 220, 0, ""),
        (1860, "Te betalen vennootschapsbel.", "B", 230, 0, ""),
        (1870, "Te betalen dividend", "B", 220, 0, ""),
        (9900, "Vennootschapsbelasting", "V", 990, 0, ""),
    ],
}

# Accounts whose six-digit number is not the four-digit one times 100: the system accounts the
# wizard proposes for a six-digit chart.
SIX_DIGIT = {2901: 290001, 1290: 120900, 4303: 412003}


def six(n):
    return 0 if n == 0 else SIX_DIGIT.get(n, n * 100)


# Journals: number, name, kind, account.
DAGBOEKEN = [
    (1, "Kas", "K", 1000),
    (2, "Bank", "B", 1100),
    (3, "Memoriaal", "M", 0),
    (4, "Inkoop", "I", 1600),
    (5, "Verkoop", "V", 1300),
    (9, "Balans", "O", 0),
]

# VAT codes: code, description, kind (V sales, I purchase), whole percent, account, discount
# account. Rates of the Dutch tax authority: 21 general, 9 reduced. Sales at 0 percent raise no
# tax to book; their account is the general one.
BTWCODES = [
    (1, "BTW hoog 21%", "V", 21, 1500, 8900),
    (2, "BTW laag 9%", "V", 9, 1510, 8900),
    (3, "BTW 0%", "V", 0, 1500, 8900),
    (4, "BTW verlegd", "V", 0, 1500, 8900),
    (5, "Levering binnen de EU", "V", 0, 1500, 8900),
    (6, "Levering buiten de EU", "V", 0, 1500, 8900),
    (11, "Voorbelasting hoog 21%", "I", 21, 1550, 7900),
    (12, "Voorbelasting laag 9%", "I", 9, 1550, 7900),
    (13, "Voorbelasting 0%", "I", 0, 1550, 7900),
    (14, "Inkoop verlegd 21%", "I", 21, 1560, 7900),
    (15, "Verwerving binnen de EU 21%", "I", 21, 1570, 7900),
    (16, "Invoer buiten de EU 21%", "I", 21, 1575, 7900),
]

# Groups: number, name, kind (D debtors, C creditors, P prospects, A articles), account,
# revenue account, cost account, VAT code, purchase VAT code.
GROEPEN = [
    (1, "Debiteuren binnenland", "D", 1300, 0, 0, 0, 0),
    (2, "Debiteuren binnen de EU", "D", 1300, 8100, 0, 5, 0),
    (3, "Debiteuren buiten de EU", "D", 1300, 8200, 0, 6, 0),
    (11, "Crediteuren binnenland", "C", 1600, 0, 0, 0, 0),
    (12, "Crediteuren binnen de EU", "C", 1600, 0, 7100, 0, 15),
    (13, "Crediteuren buiten de EU", "C", 1600, 0, 7200, 0, 16),
    (21, "Prospects", "P", 0, 0, 0, 0, 0),
    (101, "Handelsgoederen hoog tarief", "A", 3000, 8000, 7000, 1, 11),
    (102, "Handelsgoederen laag tarief", "A", 3000, 8010, 7010, 2, 12),
    (103, "Diensten", "A", 0, 8000, 7000, 1, 11),
    (104, "Verpakkingen", "A", 3100, 8000, 7000, 1, 11),
]

# Payment conditions: code, description, term in days, method, standard.
BETALINGSCONDITIES = [
    (1, "Netto binnen 14 dagen", 14, "R", False),
    (2, "Netto binnen 30 dagen", 30, "R", True),
    (3, "Netto binnen 8 dagen", 8, "R", False),
    (4, "Automatische incasso", 14, "I", False),
    (5, "Contant", 0, "C", False),
    (6, "Pin", 0, "P", False),
    (7, "Rembours", 0, "B", False),
    (8, "iDEAL", 0, "D", False),
]

VERZENDWIJZEN = [
    (1, "Eigen vervoer", True),
    (2, "Afhalen", False),
    (3, "Pakketdienst", False),
    (4, "Vrachtvervoer", False),
    (5, "Koerier", False),
]

MAGAZIJNEN = [(1, "Hoofdmagazijn", 1, True)]

# The languages of documents, article texts and the web shop: the own one and those the article
# form has a flag for (its codes, with "UK" for English).
TALEN = [
    ("NL", "Nederlands"),
    ("UK", "Engels"),
    ("DE", "Duits"),
    ("FR", "Frans"),
]

# The member states of the European Union (ISO 3166-1 codes).
EU = set("AT BE BG CY CZ DE DK EE ES FI FR GR HR HU IE IT LT LU LV MT NL PL PT RO SE SI SK".split())

# Names that do not fit the 30 characters of a country's name.
SHORT_NAMES = {
    "BQ": "Bonaire, Sint Eustatius, Saba",
    "CC": "Cocoseilanden",
    "HM": "Heard- en McDonaldeilanden",
    "IO": "Brits Indische Oceaangebied",
    "LA": "Laos",
    "KP": "Noord-Korea",
    "KR": "Zuid-Korea",
    "GS": "Zuid-Georgia en Z. Sandwich",
    "SH": "Sint-Helena",
    "UM": "Kleine afgel. eil. Ver. Staten",
    "VE": "Venezuela",
}


def text(value, width):
    value = str(value)
    if len(value) > width:
        raise SystemExit(f"te lang voor {width} posities: {value!r}")
    return value.ljust(width)


def num(value, width):
    value = str(value)
    if len(value) > width:
        raise SystemExit(f"getal te lang voor {width} posities: {value!r}")
    return value.rjust(width)


def line(chart, kind, body):
    return chart.ljust(4) + kind + body


def chart_accounts(kind):
    accounts = list(COMMON) + EQUITY["BV" if kind in ("4", "6") else kind]
    accounts.sort()
    return accounts


def charts():
    out = []
    for kind, chart in CHART_SETS.items():
        acc = six if kind == "6" else (lambda n: n)
        digits = 6 if kind == "6" else 4
        rubrieken = list(RUBRIEKEN) + ([RUBRIEK_VPB] if kind in ("4", "6") else [])
        for number, name in rubrieken:
            out.append(line(chart, "RUB", num(number, 4) + text(name, 30) + " " * 9))
        for number, name, soort, rubriek, verdichten, ob in chart_accounts(kind):
            out.append(line(chart, "SCH", num(acc(number), 6) + text(name, 30) + soort + num(rubriek, 4)
                            + str(verdichten) + "   " + text(ob, 2)))
            assert len(str(acc(number))) <= digits
        for number, name, soort, rekening in DAGBOEKEN:
            out.append(line(chart, "DGB", num(number, 2) + text(name, 30) + soort + num(acc(rekening), 6)))
        for code, name, soort, pct, rekening, korting in BTWCODES:
            out.append(line(chart, "BTW", num(code, 2) + text(name, 30) + soort + num(pct, 2)
                            + num(acc(rekening), 6) + num(acc(korting), 6)))
        for number, name, soort, rek, opbr, kost, btw, btwi in GROEPEN:
            out.append(line(chart, "GRP", num(number, 4) + text(name, 30) + soort + num(acc(rek), 6)
                            + num(acc(opbr), 6) + num(acc(kost), 6) + num(btw, 2) + num(btwi, 2)))
    return out


def code_tables():
    out = []
    tr = gettext.translation("iso_3166-1", localedir="/usr/share/locale", languages=["nl"])
    with open("/usr/share/iso-codes/json/iso_3166-1.json", encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    for c in sorted(countries, key=lambda c: c["alpha_2"]):
        code = c["alpha_2"]
        name = SHORT_NAMES.get(code) or tr.gettext(c["name"])
        name.encode("cp1252")
        out.append(line("", "LND", code + text(name, 30) + ("1" if code in EU else "0") + num(0, 3)))
    for code, name, term, method, standard in BETALINGSCONDITIES:
        out.append(line("", "BTC", num(code, 2) + text(name, 30) + num(term, 2) + method + ("S" if standard else "")))
    for number, name, standard in VERZENDWIJZEN:
        out.append(line("", "VZW", num(number, 2) + text(name, 30) + ("S" if standard else "")))
    for number, name, regular, standard in MAGAZIJNEN:
        out.append(line("", "MAG", num(number, 2) + text(name, 30) + str(regular) + ("S" if standard else "")))
    for code, name in TALEN:
        out.append(line("", "TAL", code + text(name, 20)))
    return out


def c_literal(data):
    """The bytes as a C++ string literal of plain ASCII: other bytes as three-digit octal
    escapes, which no following character can lengthen."""
    out = []
    for b in data:
        if b == 0x22 or b == 0x5C:
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def source(lines):
    body = "".join("    " + c_literal(l) + ",\n" for l in lines)
    return (
        "// Written by make_defaults.py together with Defaults.txt: change the script, not this file.\n"
        "// The lines of Defaults.txt as code page 1252 bytes, without their line ends.\n"
        "\n"
        "#include \"ovadmin/session/defaults/defaults_data.h\"\n"
        "\n"
        "#include <string_view>\n"
        "\n"
        "namespace ovadmin {\n"
        "\n"
        "namespace {\n"
        "\n"
        "constexpr std::string_view lines[] = {\n"
        + body +
        "};\n"
        "\n"
        "}  // namespace\n"
        "\n"
        "std::string shipped_defaults() {\n"
        "  std::string out;\n"
        "  for (std::string_view line : lines) {\n"
        "    out.append(line);\n"
        "    out.append(\"\\r\\n\");\n"
        "  }\n"
        "  return out;\n"
        "}\n"
        "\n"
        "}  // namespace ovadmin\n"
    )


def main():
    lines = [l.rstrip().encode("cp1252") for l in charts() + code_tables()]
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "Defaults.txt"), "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))
    with open(os.path.join(here, "defaults_data.cpp"), "w", encoding="ascii", newline="\n") as f:
        f.write(source(lines))


if __name__ == "__main__":
    main()
