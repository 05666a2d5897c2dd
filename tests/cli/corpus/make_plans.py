#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the plan files of the loan-schedule corpus into plans/ (run once; the files are committed)."""
import os

EMPTY = (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)


def slot(category, monthly, bonus, term, method, option, stages, rates, flag=1, amount=None):
    stages = list(stages) + [0] * (3 - len(stages))
    rates = list(rates) + [0] * (3 - len(rates))
    total = monthly + bonus if amount is None else amount
    return (flag, category, total, monthly, bonus, term, method, option, *stages, *rates)


def text(slots):
    slots = list(slots) + [EMPTY] * (5 - len(slots))
    out = ""
    for s in slots:
        out += "%d %d %f %f %f %d\r\n" % s[0:6]
        out += "%d %d %d %d %d\r\n" % s[6:11]
        out += "%f %f %f\r\n" % s[11:14]
    return out


PLANS = {
    # One loan of each method and step option.
    "LEVEL.LON": [slot(1, 3000, 0, 35, 1, 1, [35], [1.8])],
    "STEP.LON": [slot(2, 3000, 0, 35, 1, 2, [5, 30], [2, 2])],
    "YUTORI.LON": [slot(3, 2500, 500, 30, 1, 3, [10, 20], [1.5, 2.5])],
    "PRINCIPAL.LON": [slot(4, 2000, 0, 25, 2, 1, [10, 15], [1.2, 2.2])],
    "GRADUATED.LON": [slot(5, 2000, 0, 35, 3, 1, [35], [5.5])],
    "GRAD3.LON": [slot(6, 1500, 300, 20, 3, 1, [5, 5, 10], [2, 3, 4])],
    "BONUS.LON": [EMPTY, slot(7, 0, 500, 10, 1, 1, [10], [2])],
    "MIXED.LON": [slot(1, 2000, 1000, 35, 1, 1, [10, 10, 15], [1, 2, 3])],
    "SHORT1.LON": [slot(8, 100, 0, 1, 1, 1, [1], [12])],
    "ZERO.LON": [slot(1, 1200, 0, 10, 1, 1, [10], [0])],
    # Five slots in use, and two of them.
    "FIVE.LON": [
        slot(1, 1000, 0, 20, 1, 1, [20], [1.5]),
        slot(2, 800, 200, 15, 2, 1, [15], [2]),
        slot(3, 1200, 0, 30, 3, 1, [30], [3]),
        slot(4, 600, 0, 12, 1, 2, [5, 7], [1, 1]),
        slot(5, 400, 100, 8, 1, 3, [4, 4], [0.5, 1]),
    ],
    "TWO.LON": [slot(1, 100, 0, 1, 1, 1, [1], [12]), EMPTY, slot(3, 2000, 0, 35, 3, 1, [35], [5.5])],
    "EMPTY.LON": [],
    "B,2.LON": [EMPTY, slot(2, 240, 0, 2, 1, 1, [2], [12])],
    # Refused or odd files.
    "FLAG.LON": [slot(1, 1000, 0, 20, 1, 1, [20], [1.5]), EMPTY, EMPTY, slot(1, 1, 0, 1, 1, 1, [1], [1], flag=2)],
    "TERM.LON": [slot(1, 1000, 0, 40, 1, 1, [40], [1.5])],
    "CATEGORY.LON": [slot(0, 1000, 0, 20, 1, 1, [20], [1.5])],
    "RATE.LON": [slot(1, 1000, 0, 20, 1, 1, [20], [100.5])],
    "METHOD.LON": [slot(1, 1000, 0, 20, 4, 1, [20], [1.5])],
    "AMOUNT.LON": [slot(1, 1000, 0, 20, 1, 1, [20], [1.5], amount=0)],
    "STAGE.LON": [slot(1, 1000, 0, 20, 1, 1, [20, 36], [1.5])],
}


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plans")
    os.makedirs(here, exist_ok=True)
    for name, slots in PLANS.items():
        with open(os.path.join(here, name), "w", newline="") as f:
            f.write(text(slots))
    level = text(PLANS["LEVEL.LON"])
    with open(os.path.join(here, "HALF.LON"), "w", newline="") as f:
        f.write(level[: len(level) // 2])
    with open(os.path.join(here, "WORDS.LON"), "w", newline="") as f:
        f.write("not a plan\n")
    # 32768 years in a stage of a slot not in use: the program refuses it on load.
    with open(os.path.join(here, "WIDE.LON"), "w", newline="") as f:
        f.write(text(PLANS["LEVEL.LON"] + [(0, 0, 0, 0, 0, 0, 0, 0, 32768, 0, 0, 0, 0, 0)]))
    # A plan with more than 70 numbers reads the first 70.
    with open(os.path.join(here, "LONGER.LON"), "w", newline="") as f:
        f.write(text(PLANS["LEVEL.LON"]) + "1 2 3\r\n")


if __name__ == "__main__":
    main()
