"""The workbook read back by an independent reader (openpyxl): sheets, figures, totals,
formats and freezes as the engine priced them, and an archive that `unzip -t` accepts.

Run by ctest: workbook_readback.py QUOTE_CLI FIXTURES_DIR
"""
import atexit
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import openpyxl

CLI = sys.argv[1] if len(sys.argv) > 1 else "build/quote/quote_cli"
FIXTURES = sys.argv[2] if len(sys.argv) > 2 else "quote/tests/fixtures"
DOC = os.path.join(FIXTURES, "workbook.json")
NOW_MS = 1718000000123  # 2024-06-10 06:13:20.123 UTC
MONEY = "#,##0.00"
NUMBER = "0.###"


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, check=False)


def priced_quote(locale):
    answer = run("preview", DOC, "--number", "QT-7", "--date", "2024-06-01", "--locale", locale)
    assert answer.returncode == 0, answer.stderr
    result = json.loads(answer.stdout)
    assert result["complete"], result["errors"]
    return result["quote"]


class Built:
    """One workbook per locale, written once."""

    folder = tempfile.mkdtemp(prefix="corvane-workbook-")
    atexit.register(shutil.rmtree, folder, True)
    cache = {}

    @classmethod
    def path(cls, locale, now_ms=NOW_MS):
        key = (locale, now_ms)
        if key not in cls.cache:
            out = os.path.join(cls.folder, f"{locale}-{now_ms}.xlsx")
            answer = run("workbook", DOC, "--number", "QT-7", "--date", "2024-06-01",
                         "--locale", locale, "--now-ms", str(now_ms), "-o", out)
            assert answer.returncode == 0, answer.stdout + answer.stderr
            cls.cache[key] = out
        return cls.cache[key]

    @classmethod
    def book(cls, locale):
        return openpyxl.load_workbook(cls.path(locale))


def rows(sheet):
    return [list(r) for r in sheet.iter_rows(values_only=True)]


class SheetsAndNames(unittest.TestCase):
    def test_sheet_names_follow_the_locale(self):
        for locale, names in [
            ("zh-CN", ["报价汇总", "成本明细", "零件明细", "采购清单"]),
            ("EN", ["报价汇总", "成本明细", "零件明细", "采购清单"]),
            ("en", ["Quotation", "Costs", "Lines", "Purchasing"]),
        ]:
            with self.subTest(locale=locale):
                self.assertEqual(Built.book(locale).sheetnames, names)

    def test_freezes(self):
        for locale in ("zh-CN", "en"):
            book = Built.book(locale)
            self.assertEqual([s.freeze_panes for s in book.worksheets], ["A5", "C2", "A2", None])

    def test_archive_passes_unzip(self):
        for locale in ("zh-CN", "en"):
            test = subprocess.run(["unzip", "-t", Built.path(locale)], capture_output=True, text=True)
            self.assertEqual(test.returncode, 0, test.stdout + test.stderr)
            self.assertIn("No errors detected", test.stdout)

    def test_same_inputs_and_time_give_the_same_bytes(self):
        again = os.path.join(Built.folder, "again.xlsx")
        answer = run("workbook", DOC, "--number", "QT-7", "--date", "2024-06-01", "--locale",
                     "zh-CN", "--now-ms", str(NOW_MS), "-o", again)
        self.assertEqual(answer.returncode, 0)
        with open(again, "rb") as a, open(Built.path("zh-CN"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_creation_time_is_the_hosts_clock_in_utc(self):
        props = Built.book("en").properties
        self.assertEqual(props.created, datetime.datetime(2024, 6, 10, 6, 13, 20))
        self.assertEqual(props.modified, props.created)
        before_epoch = openpyxl.load_workbook(Built.path("en", -1)).properties
        self.assertEqual(before_epoch.created, datetime.datetime(1969, 12, 31, 23, 59, 59))


class HostileTexts(unittest.TestCase):
    def write(self, name):
        with open(DOC, encoding="utf-8") as f:
            doc = json.load(f)
        doc["draft"]["items"][1]["name"] = name
        path = os.path.join(Built.folder, "hostile.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False)
        out = os.path.join(Built.folder, "hostile.xlsx")
        return run("workbook", path, "--number", "QT-7", "--date", "2024-06-01", "--locale", "en",
                   "--now-ms", str(NOW_MS), "-o", out), out

    def test_controls_and_escape_forms_keep_their_meaning(self):
        answer, out = self.write("a\u0001z _x0041_ <&>")
        self.assertEqual(answer.returncode, 0, answer.stdout)
        book = openpyxl.load_workbook(out)  # the XML parses
        self.assertEqual(book.worksheets[0]["B6"].data_type, "s")
        with zipfile.ZipFile(out) as package:
            self.assertIsNone(package.testzip())
            strings = package.read("xl/sharedStrings.xml").decode("utf-8")
        self.assertIn(">a_x0001_z _x005F_x0041_ &lt;&amp;&gt;</t>", strings)

    def test_a_text_longer_than_a_cell_holds_is_refused(self):
        answer, _ = self.write("x" * 32768)
        self.assertEqual(answer.returncode, 1)
        self.assertEqual(answer.stdout.decode(),
                         "worksheet.write_string(5, 1): the text is longer than the 32767 characters a cell holds\n")


class QuotationSheet(unittest.TestCase):
    def check(self, locale, labels, words):
        quote = priced_quote(locale)
        sheet = Built.book(locale).worksheets[0]
        table = rows(sheet)
        self.assertEqual(table[0][0], "示例钣金 · " + labels[0])
        self.assertTrue(table[1][0].startswith(labels[1] + " QT-7\u3000"), table[1][0])
        items = quote["draft"]["items"]
        for i, (item, line) in enumerate(zip(items, quote["lines"])):
            row = table[4 + i]
            self.assertEqual(row[0], i + 1)
            self.assertEqual(row[1], item["name"])
            self.assertEqual(row[4], item["quantity"])
            self.assertEqual(row[7:10], [line["price_excl_tax"], line["price_incl_tax"], line["total_incl_tax"]])
            for col in "HIJ":
                self.assertEqual(sheet[f"{col}{5 + i}"].number_format, MONEY)
            self.assertEqual(sheet[f"E{5 + i}"].number_format, NUMBER)
        # The second item has no lead time of its own: the terms' lead time stands in.
        self.assertEqual(table[5][6], quote["terms"]["lead_time"])
        self.assertEqual(table[4][2], "CAB-100 / 800×600×300")
        self.assertEqual(table[5][2], "B-2")
        totals = quote["totals"]
        first = 4 + len(items)
        self.assertEqual([r[8:10] for r in table[first:first + 3]],
                         [[labels[2], totals["excl_tax"]], [labels[3], totals["tax"]], [labels[4], totals["incl_tax"]]])
        for r in range(first + 1, first + 4):
            self.assertEqual(sheet[f"J{r}"].number_format, MONEY)
            self.assertTrue(sheet[f"J{r}"].font.b)
        after = table[first + 3:]
        if words:
            self.assertEqual(after[0][0], "金额大写：" + words)
            self.assertEqual(len(after), 1)
        else:
            self.assertEqual(after, [])
        self.assertEqual(sheet.column_dimensions["B"].width, 26)
        self.assertEqual(sheet.column_dimensions["K"].width, 40)

    def test_chinese(self):
        self.check("zh-CN", ["报价单", "报价单号", "不含税合计", "增值税", "含税合计"], "肆仟叁佰捌拾贰元贰角捌分")

    def test_english_has_no_amount_in_words(self):
        self.check("en", ["Quotation", "No.", "Total excl. VAT", "VAT", "Total incl. VAT"], None)


class CostsLinesAndPurchasing(unittest.TestCase):
    def test_costs_carry_every_figure_of_the_lines(self):
        quote = priced_quote("en")
        sheet = Built.book("en").worksheets[1]
        table = rows(sheet)
        self.assertEqual(len(table[0]), 21)
        fields = ["material_cost", "evaluated_hours", "hours", "labor_cost", "overhead_cost",
                  "purchased_cost", "outsourced_cost", "subtotal", "packaging_cost", "logistics_cost",
                  "production_cost", "gross_profit", "price_excl_tax", "price_incl_tax", "total_incl_tax"]
        for i, line in enumerate(quote["lines"]):
            row = table[1 + i]
            self.assertEqual(row[3:18], [line[f] for f in fields])
            self.assertEqual(row[19], round(line["uncertain_share"] * 1000) / 10)
        self.assertEqual(table[1][18], "Medium risk")
        self.assertEqual(table[2][18], "Well defined")
        self.assertEqual(sheet["D2"].number_format, MONEY)
        self.assertEqual(sheet["E2"].number_format, NUMBER)

    def test_lines_show_the_basis_of_hours_set_by_hand(self):
        for locale, hand, est in [("zh-CN", "手填", "估"), ("en", "set by hand", "est.")]:
            with self.subTest(locale=locale):
                table = rows(Built.book(locale).worksheets[2])
                box = [r for r in table[1:] if r[1] == "Box"]
                welding = next(r for r in box if r[3] == "焊接")
                self.assertEqual(welding[12], f"seam 0.5 m · 0.5 m × 0.25 h/m = 0.13 h · {hand}")
                self.assertEqual(welding[9], 0.2)
                cut = next(r for r in box if r[3].startswith("激光切割"))
                self.assertEqual(cut[12], f"1 m ÷ 6 m/min + 0.1 h ÷ 10 = 0.01 h · {hand}")
                bracket = next(r for r in box if r[3] == "bracket")
                self.assertIsNone(bracket[6], "a part given by weight has no blank")
                door = next(r for r in table[1:] if r[3] == "门板")
                self.assertEqual(door[13], est)
                # Parts, then processes, then purchased, then outsourced lines of each item.
                kinds = [r[2] for r in table[1:] if r[1] == "控制柜"]
                names = {"zh-CN": ["钣金件", "工序", "外购件", "外协"],
                         "en": ["Sheet part", "Process", "Purchased", "Outsourced"]}[locale]
                self.assertEqual(kinds, [names[0]] * 3 + [names[1]] * 5 + names[2:])

    def test_purchasing(self):
        quote = priced_quote("zh-CN")
        sheet = Built.book("zh-CN").worksheets[3]
        table = rows(sheet)
        stock = quote["purchase"]["stock"]
        for k, s in enumerate(stock):
            row = table[1 + k]
            self.assertEqual(row[:7], ["板材/型材", s["material"], f"{s['thickness_mm']:g} mm",
                                       round(s["net_kg"], 2), "kg", round(s["gross_kg"], 2), s["sheets"]])
            self.assertEqual(row[8], s["cost"])
        self.assertIsNone(stock[0]["sheets"])  # the fixture's by-weight part leaves it empty
        bought = table[1 + len(stock):]
        self.assertEqual([r[0] for r in bought], ["外购件", "外协"])
        self.assertEqual(bought[0][1:5], ["门锁", "MS705", 14, "个"])
        self.assertEqual(sheet["I2"].number_format, MONEY)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
