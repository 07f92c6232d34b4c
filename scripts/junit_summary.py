#!/usr/bin/env python3
"""Adds up every JUnit XML report in a folder and prints one closing line.

Cases that passed only when walked again after WebKit's web process crashed under the page (the
end-to-end suite marks them with a `webkit-crash` property) are named under their report.

Exits non-zero when a case failed or errored, or when no case ran at all: a suite that
silently runs nothing must not look like a pass."""
import pathlib
import sys
import xml.etree.ElementTree as ET


def count(path):
    passed = failed = skipped = 0
    crashed = []
    root = ET.parse(path).getroot()
    for case in root.iter("testcase"):
        kinds = {child.tag for child in case}
        if any(prop.get("name") == "webkit-crash" for prop in case.iter("property")):
            crashed.append(case.get("name"))
        if kinds & {"failure", "error"}:
            failed += 1
        elif "skipped" in kinds:
            skipped += 1
        else:
            passed += 1
    return (passed, failed, skipped), crashed


def main():
    folder = pathlib.Path(sys.argv[1])
    totals = [0, 0, 0]
    for report in sorted(folder.rglob("*.xml")):
        try:
            figures, crashed = count(report)
        except ET.ParseError as err:
            print(f"{report}: unreadable report: {err}")
            totals[1] += 1
            continue
        print(f"{report.relative_to(folder)}: {figures[0]} passed, {figures[1]} failed, {figures[2]} skipped")
        for name in crashed:
            print(f"  WebKit's web process crashed under {name}; it was walked again")
        totals = [a + b for a, b in zip(totals, figures)]
    print(f"tests: {totals[0]} passed, {totals[1]} failed, {totals[2]} skipped")
    return 1 if totals[1] or totals[0] == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
