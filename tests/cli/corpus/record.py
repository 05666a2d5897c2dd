#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Records the loan-schedule corpus: every command line of cases() run in plans/, with its
standard output, standard error and exit status, into corpus.txt.

    tests/cli/corpus/record.py build/src/app/loan-schedule

The replay test (tests/cli/corpus_test.cpp) runs the same lines and wants the same bytes.
Re-record only for a change of behaviour meant, and read the diff of corpus.txt.

corpus.txt holds one record per command line:
    case N
    arg LENGTH <bytes>          (one line per argument)
    status S
    out LENGTH                  (then the bytes of standard output and a line end)
    err LENGTH                  (then the bytes of standard error and a line end)
"""
import os
import subprocess
import sys

GOOD = ["LEVEL.LON", "STEP.LON", "YUTORI.LON", "PRINCIPAL.LON", "GRADUATED.LON", "GRAD3.LON", "BONUS.LON",
        "MIXED.LON", "SHORT1.LON", "ZERO.LON", "FIVE.LON", "TWO.LON", "EMPTY.LON", "B,2.LON", "LONGER.LON",
        "WIDE.LON"]
REFUSED = ["FLAG.LON", "TERM.LON", "CATEGORY.LON", "RATE.LON", "METHOD.LON", "AMOUNT.LON", "STAGE.LON",
           "HALF.LON", "WORDS.LON", "NONE.LON", ".", "/dev/null"]
ONE_SLOT = ["LEVEL.LON", "STEP.LON", "YUTORI.LON", "PRINCIPAL.LON", "GRADUATED.LON", "GRAD3.LON", "MIXED.LON",
            "SHORT1.LON", "ZERO.LON"]
AMOUNTS = ["100万", "100man", "1000000", "1,000,000", "100万円", "1,000,000円", "１００万", "12.5万", "0.0001万",
           "0.00001万", "1.5", "1.0", "1e6", "0", "-5万", "万", "円", "", "much", "99999999999999999",
           "1,00,000", "１,０００,０００円", "3000万", "5000万"]
INCOMES = ["600", "600.5", "600万", "600万円", "6,000,000円", "６００", "0", "-1", "100000000", "100000001",
           "1.23456", "1.2345", "abc", "", "万", "1e3", "600man"]


def cases():
    c = []
    add = c.append
    for p in GOOD + REFUSED:
        add([p])
    add([])
    # Monthly tables.
    for p in ONE_SLOT + ["BONUS.LON", "FIVE.LON", "TWO.LON"]:
        for y in ["1", "2", "10", "35"]:
            add([p, "--monthly", y])
    for v in ["0", "36", "x", "", "-1", "+1", "01", "1.0", "３", " 1"]:
        add(["LEVEL.LON", "--monthly", v])
    add(["LEVEL.LON", "--monthly=3"])
    add(["LEVEL.LON", "--monthly"])
    # Slots.
    for p in ["FIVE.LON", "TWO.LON", "BONUS.LON", "LEVEL.LON"]:
        for s in ["1", "2", "3", "4", "5"]:
            add([p, "--slot", s])
    for v in ["0", "6", "x", "", "-1", "+1", "01", "1.0", "３"]:
        add(["FIVE.LON", "--slot", v])
    add(["FIVE.LON", "--slot=2", "--monthly=3"])
    add(["FIVE.LON", "--slot", "3", "--monthly", "31"])
    add(["FIVE.LON", "--monthly", "13"])
    # First-year payments of graduated loans.
    for p in ["GRADUATED.LON", "GRAD3.LON", "FIVE.LON", "TWO.LON", "LEVEL.LON"]:
        for v in ["interest", "level", "100000", "91666", "107403", "91665", "107404", "0"]:
            add([p, "--first-year", v])
    for v in ["most", "", "130000.9", "1.3e5", "100000.0", "-0", "nan", "inf", "10万", "1,000,000", "100000円",
              "１０００００", "10.5万", "100,000", "-100000", "1e999"]:
        add(["GRADUATED.LON", "--first-year", v])
    add(["GRADUATED.LON", "--first-year=interest", "--monthly", "1"])
    add(["GRAD3.LON", "--first-year", "50000", "--monthly", "6"])
    add(["FIVE.LON", "--first-year", "40000", "--slot", "3"])
    # Summaries.
    for p in GOOD:
        add(["--summary", p])
    add(["--summary"] + GOOD)
    add(["--summary", "LEVEL.LON", "NONE.LON", "FLAG.LON", "STEP.LON"])
    for v in INCOMES:
        add(["--summary", "--income", v, "LEVEL.LON"])
    for p in ["FIVE.LON", "TWO.LON", "MIXED.LON"]:
        add(["--summary", "--income=500", p, "--first-year", "interest"])
        add(["--summary", "--slot", "1", p])
    add(["--summary=yes", "LEVEL.LON"])
    add(["--summary", "--monthly", "1", "LEVEL.LON"])
    add(["--income", "500", "LEVEL.LON"])
    # Prepayments.
    for p in ONE_SLOT + ["BONUS.LON"]:
        for v in ["1.1=100万", "10.1=100万:reduce", "5.6=500万:shorten", "2.12=3000万", "1.3=1"]:
            add([p, "--prepay", v])
            add(["--summary", p, "--prepay", v])
        add([p, "--prepay", "3.4=200万:reduce", "--monthly", "3"])
    for a in AMOUNTS:
        add(["LEVEL.LON", "--prepay", "10.1=" + a])
    for v in ["0.1=1万", "36.1=1万", "3.13=1万", "3.0=1万", "3-1=1万", "3.1", "x.3=1", "10.-3=1", "3.1=1万:faster",
              "3.1=1万:", "3.1=1万:reduce:x", "03.01=1万", "３.１=1万", "1.1=1万 ", "=1万", ".=1万", "3.1==1万"]:
        add(["LEVEL.LON", "--prepay", v])
    add(["LEVEL.LON", "--prepay", "3.1=1万", "--prepay", "3.1=2万:reduce"])
    add(["LEVEL.LON", "--prepay", "3.1=1万", "--prepay", "3.2=2万:reduce", "--prepay", "20.7=300万"])
    add(["LEVEL.LON", "--prepay=3.1=1万", "--prepay=4.1=1万", "--summary", "--income", "600"])
    add(["LEVEL.LON", "--prepay"])
    add(["SHORT1.LON", "--prepay", "2.1=1万"])
    add(["BONUS.LON", "--prepay", "11.1=1万"])
    add(["BONUS.LON", "--prepay", "1.2=1万", "--prepay", "1.5=1万"])
    add(["BONUS.LON", "--prepay", "1.6=1万", "--prepay", "1.7=1万"])
    add(["BONUS.LON", "--prepay", "1.6=1万", "--prepay", "1.7=1万", "--monthly", "1"])
    add(["TWO.LON", "--prepay", "1.1=1万"])
    add(["FIVE.LON", "--prepay", "1.1=1万"])
    add(["EMPTY.LON", "--prepay", "1.1=1万"])
    for s in ["1", "2", "3", "4", "5"]:
        add(["FIVE.LON", "--slot", s, "--prepay", "2.1=100万"])
        add(["FIVE.LON", "--slot", s, "--prepay", "2.1=100万:reduce", "--summary"])
    add(["TWO.LON", "--slot", "3", "--prepay", "2.1=100万", "--first-year", "interest"])
    add(["LEVEL.LON", "STEP.LON", "--prepay", "5.1=100万"])
    add(["LEVEL.LON", "SHORT1.LON", "--prepay", "5.1=100万"])
    # The borrowable amount.
    base = ["--borrowable", "500", "--ratio", "35", "--rate", "3", "--years", "35"]
    add(base)
    for inc in INCOMES:
        add(["--borrowable", inc, "--ratio", "35", "--rate", "3", "--years", "35"])
    for r in ["25", "0", "100", "100.01", "12.3456", "12.34567", "-1", "x", "", "25%"]:
        add(["--borrowable", "600", "--ratio", r, "--rate", "3", "--years", "35"])
    for r in ["0", "3", "3.0", "1.123456", "1.1234567", "99.999999", "100", "-0.1", "x", "3%"]:
        add(["--borrowable", "600", "--ratio", "25", "--rate", r, "--years", "35"])
    for y in ["1", "35", "50", "0", "51", "x", "3.5"]:
        add(["--borrowable", "600", "--ratio", "25", "--rate", "3", "--years", y])
    for b in ["0", "20", "100", "101", "33.3333", "33.33333", "-1", "x"]:
        add(base + ["--bonus-share", b])
    for r in [["--ratio", "auto"], ["--ratio=auto"], ["--ratio", "auto", "--ratio", "30"], ["--ratio", "30", "--ratio", "auto"]]:
        for inc in ["399.9999", "400", "600"]:
            add(["--borrowable", inc, "--rate", "3", "--years", "35"] + r)
    for d in ["0", "1", "60万", "600000", "2100000", "5000000", "-1", "1.5", "x", "", "1,000,000円", "１０万"]:
        add(base + ["--debts", d])
    add(["LEVEL.LON", "--debts", "1"])
    add(["--debts", "1"])
    add(base + ["--debts", "1", "--summary"])
    add(["--borrowable=500", "--ratio=35", "--rate=3.0", "--years=35", "--bonus-share=20"])
    add(["--rate", "12", "--years", "1", "--ratio", "100", "--borrowable", "100"])
    add(["--borrowable", "1", "--ratio", "1", "--rate", "3", "--years", "35"])
    add(["--borrowable", "100000000", "--ratio", "100", "--rate", "0.001", "--years", "50"])
    for missing in range(1, 4):
        add(base[:2 * missing + 2][:2] + base[2:2 * missing])
    add(["--borrowable", "500", "--ratio", "35", "--rate", "3"])
    add(["--borrowable", "500"])
    add(base + ["LEVEL.LON"])
    for o in [["--slot", "1"], ["--monthly", "1"], ["--first-year", "level"], ["--summary"], ["--income", "600"],
              ["--prepay", "1.1=1万"]]:
        add(base + o)
        add(o + base)
    for o in [["--ratio", "35"], ["--rate", "3"], ["--years", "35"], ["--bonus-share", "20"]]:
        add(["LEVEL.LON"] + o)
        add(o)
    # Syntax.
    for a in ["--color", "--color=red", "-x", "--", "-", "--slot=", "--SLOT", "--help=yes", "--versions"]:
        add(["LEVEL.LON", a])
    for a in ["万", "円", "１００万"]:
        add(["LEVEL.LON", a])
        add(["--summary", "--income", "600", a, "LEVEL.LON"])
    add(["--summary", "--income", "600", "万", "LEVEL.LON", "NONE.LON"])
    add(["LEVEL.LON", "--prepay", "10.1=100", "万"])
    add(["LEVEL.LON", "--first-year", "level", "円"])
    add(["--help"])
    add(["--color", "--help"])
    add(["LEVEL.LON", "--slot", "9", "--help"])
    add(["--version"])
    add(["--help", "--version"])
    add(["--version", "--help"])
    # Several plans.
    add(["LEVEL.LON", "NONE.LON", "B,2.LON", "WORDS.LON"])
    add(["NONE.LON", "WORDS.LON"])
    add(["LEVEL.LON", "LEVEL.LON"])
    add(["SHORT1.LON", "B,2.LON", "--monthly", "2"])
    add(["FIVE.LON", "TWO.LON", "--slot", "3"])
    add(["FIVE.LON", "TWO.LON", "--slot", "2"])
    add(GOOD)
    add(GOOD + REFUSED)
    add(["GRADUATED.LON", "GRAD3.LON", "--first-year", "95000"])
    return c


def record(binary, here):
    out = bytearray()
    for n, args in enumerate(cases(), 1):
        r = subprocess.run([binary] + args, cwd=os.path.join(here, "plans"), capture_output=True)
        out += b"case %d\n" % n
        for a in args:
            b = a.encode()
            out += b"arg %d " % len(b) + b + b"\n"
        out += b"status %d\n" % r.returncode
        out += b"out %d\n" % len(r.stdout) + r.stdout + b"\n"
        out += b"err %d\n" % len(r.stderr) + r.stderr + b"\n"
    with open(os.path.join(here, "corpus.txt"), "wb") as f:
        f.write(out)
    print("%d command lines" % len(cases()))


if __name__ == "__main__":
    record(os.path.abspath(sys.argv[1]), os.path.dirname(os.path.abspath(__file__)))
