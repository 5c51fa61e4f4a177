#!/usr/bin/env python3
"""What a window costs in code: for each library, its lines of .cpp and .h outside tests and
benchmarks divided by the windows it registers (the `.procedure = "..."` entries of its
windows.cpp files), and the lines of the document windows, each against its aim. Prints a table;
exits 0 whatever it finds (it measures, it does not test).

    python3 tools/window_lines.py
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]

# The aims: lines per registered window, and lines of one window's files.
LIBRARY_AIMS = {"ovtrade": 300, "ovledger": 300, "ovmaster": 350, "ovadmin": 350}
WINDOW_AIMS = [
    ("sales order", ["ovtrade/orders/order_form.cpp", "ovtrade/orders/order_lines.cpp",
                     "ovtrade/orders/order_commands.cpp"], 1100),
    ("invoice", ["ovtrade/invoicing/invoice_form.cpp"], 500),
    ("purchase order", ["ovtrade/purchasing/purchase_form.cpp"], 500),
    ("journal entry", ["ovledger/ledger/entry_form.cpp"], 500),
]
LIBRARIES = ["ovadmin", "ovcodes", "ovpick", "ovmaster", "ovtrade", "ovledger", "ovprint",
             "ovshop", "ovcontact", "ovrepair", "ovmineral", "ovdossier", "ovfreight"]
SKIPPED = {"tests", "bench"}
PROCEDURE = re.compile(r'\.procedure\s*=\s*"')


def lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return sum(1 for _ in f)


def source_files(library):
    for p in sorted((ROOT / library).rglob("*")):
        if p.suffix in (".cpp", ".h") and not SKIPPED & set(p.relative_to(ROOT / library).parts[:-1]):
            yield p


def verdict(value, aim):
    if aim is None:
        return ""
    return "met" if value <= aim else "not met"


def main():
    print("| library | lines | windows | lines per window | aim | |")
    print("|---|---:|---:|---:|---:|---|")
    for library in LIBRARIES:
        if not (ROOT / library).is_dir():
            continue
        files = list(source_files(library))
        total = sum(lines(p) for p in files)
        windows = sum(len(PROCEDURE.findall(p.read_text(encoding="utf-8", errors="replace")))
                      for p in files if p.name == "windows.cpp")
        per = total / windows if windows else float("inf")
        aim = LIBRARY_AIMS.get(library)
        shown = f"{per:.0f}" if windows else "-"
        print(f"| {library} | {total} | {windows} | {shown} | {aim or ''} | {verdict(per, aim)} |")
    print()
    print("| window | files | lines | aim | |")
    print("|---|---|---:|---:|---|")
    for name, paths, aim in WINDOW_AIMS:
        total = sum(lines(ROOT / p) for p in paths if (ROOT / p).exists())
        print(f"| {name} | {', '.join(Path(p).name for p in paths)} | {total} | {aim} | {verdict(total, aim)} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
