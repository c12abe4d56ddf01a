#!/usr/bin/env python3
"""Compares the rows of Qt's SQL suites run by qt-suite: QSQLITE is the reference.

Usage: compare-rows.py RESULTS-FOLDER EXCEPTIONS-FILE

Each suite wrote <name>.<run>.txt (Qt Test's plain log) and <name>.<run>.status.
A row is named suite::function(tag) with the database in the tag written as
QSQLITE, keyed or plain. Prints one line per differing row and a summary; exits 1
when a row QSQLITE passes does not pass on a SQLITECIPHER database and no exception
names it, or when a suite crashed or hung.
"""
import fnmatch
import pathlib
import re
import sys

LINE = re.compile(r"^(PASS|FAIL!|XFAIL|XPASS|SKIP|BPASS|BFAIL|BXPASS|BXFAIL)\s*: (\w+)::(\w+)\((.*?)\)(?: |$)")
DATABASE = re.compile(r"\d+_(QSQLITE|SQLITECIPHER)@\S*?(foo|keyed|plain)\.db")
LABELS = {"foo": "QSQLITE", "keyed": "keyed", "plain": "plain"}
OURS = ("keyed", "plain")
RANK = {"pass": 0, "skip": 1, "fail": 2}


def outcome(kind):
    if kind in ("FAIL!", "XPASS", "BFAIL", "BXPASS"):
        return "fail"
    if kind == "SKIP":
        return "skip"
    return "pass"


def read_exceptions(path):
    rules = []
    for number, raw in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        pattern, sep, reason = line.partition(" -- ")
        if not sep or not reason.strip():
            sys.exit(f"qt-suite: {path}:{number}: an exception needs ' -- ' and its reason")
        rules.append([pattern.strip(), reason.strip(), 0])
    return rules


def main():
    results, exceptions_path = pathlib.Path(sys.argv[1]), sys.argv[2]
    rules = read_exceptions(exceptions_path)
    # (suite, function, tag with the database as a placeholder) -> label -> outcome
    rows = {}
    loose = {}  # rows tied to no database: name -> outcome
    problems = []
    for status_file in sorted(results.glob("*.status")):
        suite, run = status_file.stem.rsplit(".", 1)
        status = int(status_file.read_text().strip() or "0")
        log = results / f"{suite}.{run}.txt"
        last = None
        if log.exists():
            for line in log.read_text(encoding="utf-8", errors="replace").splitlines():
                match = LINE.match(line)
                if not match:
                    continue
                kind, _, function, tag = match.groups()
                last = f"{suite}::{function}({tag})"
                found = DATABASE.search(tag)
                result = outcome(kind)
                if found:
                    label = LABELS[found.group(2)]
                    key = (suite, function, tag[: found.start()] + "{db}" + tag[found.end() :])
                    previous = rows.setdefault(key, {}).get(label, "pass")
                    rows[key][label] = max(previous, result, key=RANK.get)
                else:
                    name = f"{suite}::{function}({tag})"
                    loose[name] = max(loose.get(name, "pass"), result, key=RANK.get)
        if status >= 124 or not log.exists():
            problems.append(f"{suite} run {run} ended abnormally (status {status}) after {last or 'no row'}")

    def excused(name):
        for rule in rules:
            if fnmatch.fnmatchcase(name, rule[0]):
                rule[2] += 1
                return rule[1]
        return None

    compared = same = better = 0
    failures = []
    excused_rows = []
    for (suite, function, tag), by_label in sorted(rows.items()):
        reference = by_label.get("QSQLITE")
        if reference is None:
            continue
        for label in OURS:
            compared += 1
            ours = by_label.get(label, "missing")
            name = f"{suite}::{function}({tag.format(db=label)})"
            if ours == reference:
                same += 1
            elif reference == "pass":
                reason = excused(name)
                if reason:
                    excused_rows.append(f"excused  {name}: QSQLITE pass, {label} {ours} ({reason})")
                else:
                    failures.append(f"FAILS    {name}: QSQLITE pass, {label} {ours}")
            elif ours == "pass":
                better += 1
                print(f"better   {name}: QSQLITE {reference}, {label} pass")
            else:
                print(f"differs  {name}: QSQLITE {reference}, {label} {ours}")
    for name, result in sorted(loose.items()):
        if result == "fail":
            reason = excused(name)
            if reason:
                excused_rows.append(f"excused  {name}: fails ({reason})")
            else:
                failures.append(f"FAILS    {name}: fails (a row of no single database)")

    for line in excused_rows + failures:
        print(line)
    for problem in problems:
        print(f"ABNORMAL {problem}")
    for pattern, _, used in rules:
        if not used:
            print(f"unused exception: {pattern}")
    print(
        f"qt-suite: {compared} rows compared with QSQLITE, {same} alike, {better} better, "
        f"{len(excused_rows)} excused, {len(failures)} failing, {len(problems)} abnormal runs"
    )
    print(f"qt-suite: {same + better + len(excused_rows)} passed, {len(failures) + len(problems)} failed")
    return 1 if failures or problems else 0


if __name__ == "__main__":
    sys.exit(main())
