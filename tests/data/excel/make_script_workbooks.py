#!/usr/bin/python3
"""Writes the workbooks of this folder that script libraries make (python3-xlsxwriter and
python3-xlwt from Debian): neither library calculates, so each stores a placeholder for every
formula result the script does not give.

script.xlsx (xlsxwriter): workbook marked calcPr fullCalcOnLoad="1", every formula's <v> is 0.
  Sheet "価格": row 1 "名前", "価格", "日付"; row 2 "茶", 1500, 2024-01-05 (yyyy/m/d); row 3 "米",
  =B2*2 (stored 0), =TODAY() in yyyy/m/d (stored 0).
  Sheet "定数": row 1 "名前", "価格"; row 2 "茶", 1500 (no formula: it reads as stored).
script.xls (xlwt): every FORMULA record holds the result "empty text" with no STRING record and
  no RECALCID record in the workbook. Sheet "価格": the same first two rows, C3 =B2*2.
  Sheet "定数": "名前", "価格" / "茶", 1500.
  Sheet "参照": row 1 "名前", "価格", "空"; row 2 =価格!A2, =価格!B2, =価格!D9 (an empty cell: 0);
  row 3 "倍", =価格!C3 (a reference to a formula without a result).
longtext.xls (xlwt): sheet "長文": row 1 "番号", "本文"; row 2 1 and one text of 9,000 Japanese
  characters (the first 9,000 of make_saved_workbooks.py's LONG_TEXT), whose shared string runs on
  through several CONTINUE records; row 3 2, "短い". Sheet "普通": "名前", "価格" / "茶", 1500.
Run it from this folder with the system interpreter (/usr/bin/python3), where the Debian packages live.
"""
import datetime

import xlsxwriter
import xlwt

book = xlsxwriter.Workbook("script.xlsx")
book.set_properties({"created": datetime.datetime(2024, 1, 5)})
date = book.add_format({"num_format": "yyyy/m/d"})
sheet = book.add_worksheet("価格")
sheet.write_row(0, 0, ["名前", "価格", "日付"])
sheet.write_row(1, 0, ["茶", 1500])
sheet.write_datetime(1, 2, datetime.datetime(2024, 1, 5), date)
sheet.write_string(2, 0, "米")
sheet.write_formula(2, 1, "=B2*2")
sheet.write_formula(2, 2, "=TODAY()", date)
plain = book.add_worksheet("定数")
plain.write_row(0, 0, ["名前", "価格"])
plain.write_row(1, 0, ["茶", 1500])
book.close()

legacy = xlwt.Workbook(encoding="utf-8")
sheet = legacy.add_sheet("価格")
for c, v in enumerate(["名前", "価格"]):
    sheet.write(0, c, v)
sheet.write(1, 0, "茶")
sheet.write(1, 1, 1500)
sheet.write(2, 0, "米")
sheet.write(2, 2, xlwt.Formula("B2*2"))
plain = legacy.add_sheet("定数")
for c, v in enumerate(["名前", "価格"]):
    plain.write(0, c, v)
plain.write(1, 0, "茶")
plain.write(1, 1, 1500)
refer = legacy.add_sheet("参照")
for c, v in enumerate(["名前", "価格", "空"]):
    refer.write(0, c, v)
for c, formula in enumerate(["価格!A2", "価格!B2", "価格!D9"]):
    refer.write(1, c, xlwt.Formula(formula))
refer.write(2, 0, "倍")
refer.write(2, 1, xlwt.Formula("価格!C3"))
legacy.save("script.xls")

long_text = ("いろはにほへと　ちりぬるを　色は匂へど散りぬるを、我が世誰ぞ常ならむ。" * 400)[:9000]
legacy = xlwt.Workbook(encoding="utf-8")
sheet = legacy.add_sheet("長文")
for r, row in enumerate([["番号", "本文"], [1, long_text], [2, "短い"]]):
    for c, v in enumerate(row):
        sheet.write(r, c, v)
plain = legacy.add_sheet("普通")
for r, row in enumerate([["名前", "価格"], ["茶", 1500]]):
    for c, v in enumerate(row):
        plain.write(r, c, v)
legacy.save("longtext.xls")
