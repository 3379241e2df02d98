#!/usr/bin/python3
"""Writes the workbooks of this folder that spreadsheet programs saved: a script writes the input
(python3-xlwt or python3-openpyxl from Debian), then the program opens it and saves it.

resaved.xls: written by xlwt, then opened and saved as .xls by LibreOffice
  (`soffice --headless --convert-to xls`). LibreOffice saves every text formula result of such a
  workbook as the number 0, beside a RECALCID record.
  Sheet "説明": row 1 "名前", "価格", "説明"; rows 2-4 "万年筆" 1500, "鉛筆" 80, "消しゴム" 120 with
    =A2&"（新）" down column C (one shared formula; LibreOffice shows 万年筆（新）).
  Sheet "略": row 1 "名前", "略"; row 2 "万年筆", =LEFT(A2,2) (shows 万年).
  Sheet "倍": row 1 "名前", "価格", "倍"; rows 2-4 as above with =B2*2 down column C (shared;
    stored 3000, 160, 240).
dual.xls: written by openpyxl as .xlsx, then saved by gnumeric in its format that holds both an
  older "Book" stream and a "Workbook" stream (`ssconvert -T Gnumeric_Excel:excel_dsf`) in the C
  locale, where "Book" takes every Japanese character as "?". Sheet "商品": row 1 "名前", "価格",
  "漢字"; row 2 "万年筆", 1500, "漢字"; row 3 "鉛筆", 80.5, "日本語".
Run it from this folder with the system interpreter (/usr/bin/python3); it needs LibreOffice
(libreoffice-calc) and gnumeric, and writes its inputs into a temporary folder.
"""
import os
import subprocess
import tempfile

import openpyxl
import xlwt

ROWS = [("万年筆", 1500), ("鉛筆", 80), ("消しゴム", 120)]

with tempfile.TemporaryDirectory() as tmp:
    book = xlwt.Workbook(encoding="utf-8")
    for name, head, formula in [("説明", "説明", 'A%d&"（新）"'), ("略", "略", "LEFT(A%d,2)"), ("倍", "倍", "B%d*2")]:
        sheet = book.add_sheet(name)
        columns = ["名前", "価格", head] if name != "略" else ["名前", head]
        for c, v in enumerate(columns):
            sheet.write(0, c, v)
        for r, (item, price) in enumerate(ROWS if name != "略" else ROWS[:1], start=1):
            sheet.write(r, 0, item)
            if name != "略":
                sheet.write(r, 1, price)
            sheet.write(r, len(columns) - 1, xlwt.Formula(formula % (r + 1)))
    source = os.path.join(tmp, "resaved.xls")
    book.save(source)
    out = os.path.join(tmp, "out")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(tmp, "profile"), "--headless",
                    "--convert-to", "xls", "--outdir", out, source], check=True)
    os.replace(os.path.join(out, "resaved.xls"), "resaved.xls")

    plain = openpyxl.Workbook()
    sheet = plain.active
    sheet.title = "商品"
    for row in [["名前", "価格", "漢字"], ["万年筆", 1500, "漢字"], ["鉛筆", 80.5, "日本語"]]:
        sheet.append(row)
    source = os.path.join(tmp, "dual.xlsx")
    plain.save(source)
    subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_dsf", source, "dual.xls"], check=True,
                   env=dict(os.environ, LANG="C", LC_ALL="C"))
