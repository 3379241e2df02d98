#!/usr/bin/python3
"""Writes the workbooks of this folder that spreadsheet programs saved: a script writes the input
(python3-xlwt, python3-openpyxl or python3-xlsxwriter from Debian), then the program opens it and
saves it. `make_saved_workbooks.py NAME...` writes only the workbooks named.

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
references.xls: written by xlsxwriter as .xlsx with every formula's result as LibreOffice shows
  it, then saved as .xls by LibreOffice, which stores 0 for every result that shows a text,
  whatever makes it.
  Sheet "Names": row 1 "名前", "価格"; rows 2-5 "万年筆　黒" 1500, "鉛筆" 80, "消しゴム" 120, "定規" 0.
  Sheet "参照": row 1 "商品名", "価格", "同", "高い", "値"; rows 2-5 =Names!A2, =Names!B2, =A2,
    =IF(B2>1000,1,0), =INDEX(Names!B2:B5,1) and down (LibreOffice shows the names, the prices,
    the names again, 1 0 0 0, and the prices; it writes shared formulas for the columns).
  Sheet "説明": row 1 "商品名", "価格", "説明"; row 2 =Names!A2, 1500, =IF(B2>1000,"高額","通常")
    (LibreOffice shows 万年筆　黒, 1500, 高額).
  Sheet "選択": column A a label, column B a formula that shows a text: rows 1-10 =IF(Names!B2>1000,
    "高額","通常"), =IF(ISERROR(Names!A2),"",Names!A2), =CHOOSE(2,"a","b"),
    =VLOOKUP("鉛筆",Names!A2:B5,1,FALSE), =HLOOKUP("名前",Names!A1:B5,2,FALSE),
    =LOOKUP(80,Names!B2:B5,Names!A2:A5), =INDEX(Names!A2:B5,2,1), =OFFSET(Names!A1,1,0),
    =INDIRECT("Names!A3"), =IF(Names!B2<1000,"安",0) (shows 0); rows 11-12 =Names!A2 and =B11
    (plain references: 万年筆　黒 twice). OFFSET and INDIRECT, which LibreOffice calculates on
    every load, keep their texts (万年筆　黒, 鉛筆).
  Sheet "鎖": A1 to A299 each =the cell below (one shared formula), A300 "終わり": all show 終わり.
  Sheet "循環": A1 =B1, B1 =A1 (each stored as 0).
trusted.xls: written by xlsxwriter as .xlsx, then calculated and saved by gnumeric
  (`ssconvert --recalc -T Gnumeric_Excel:excel_biff8`), which stores each result as it shows it
  and marks the workbook's history as the program that calculates does. Sheet "安い": row 1
  "名前", "価格", "安い"; rows 2-3 "万年筆" 1500, "鉛筆" 80 with =IF(B2<1000,"安",0) (shows 0, 安).
rich.xls, rich5.xls, richdual.xls, richlo.xls: rich-text cells, written by xlsxwriter
  (`write_rich_string`) as .xlsx. Sheet "商品": row 1 "商品名" (its first letter bold), "価格";
  row 2 "万年筆 black" (万 bold, black red), 1500; row 3 "Pencil 鉛筆" (cil bold), 80. Sheet
  "多数": rows 1-300 "第N行 row N 日本語とEnglish" and N % 7 times "あ" (第N行 bold): LibreOffice's
  shared string table runs on in CONTINUE records, each of which begins inside a text.
  rich.xls is gnumeric's BIFF8 (`-T Gnumeric_Excel:excel_biff8`: RSTRING records), rich5.xls its
  BIFF5 (`excel_biff7`, in the ja_JP.UTF-8 locale: RSTRING records in code page 932),
  richdual.xls its format with both streams (`excel_dsf`, ja_JP.UTF-8), richlo.xls LibreOffice's
  save (the texts in the shared string table, with a formatting run at each change of font,
  script changes included).
lookups.xls, lookupscached.xls: the same product list, saved as .xls by LibreOffice from
  openpyxl's .xlsx without results (LibreOffice calculates them: lookups.xls) and from
  xlsxwriter's with the results LibreOffice shows (which it keeps, saving 0 for each text among
  them, but the texts of INDIRECT and what depends on it, which it calculates on loading:
  lookupscached.xls). Sheet "商品": row 1 "コード", "名前", "価格", "在庫"; rows 2-5 a ペン 600 0,
  b 紙 0 5, c 箱 1800 0, d 札 "未定" 3. Sheet "一覧": row 1 "コード", "名前", "価格", "在庫"; rows
  2-5 a to d and =VLOOKUP(A2,商品!$A$2:$D$5,2,0), the same with 3 and 4 (LibreOffice shows the
  rows of 商品). Sheet "在庫": row 1 "コード", "在庫"; rows 2-5 a to d and
  =VLOOKUP(A2,商品!A2:D5,4,0) (0, 5, 0, 3). Sheet "間接": row 1 "名前", "同", "様"; rows 2-5
  =INDIRECT("商品!B2"), =A2, =A2&"様" and down (ペン, ペン, ペン様, ...).
partly.xls: written by xlsxwriter as .xlsx with every formula's result as LibreOffice shows it,
  opened in LibreOffice (through its UNO bridge, python3-uno), 設定!B2 changed from 1000 to 1500,
  and saved as .xls: LibreOffice calculates only the formula that reads B2 and stores its text
  (高); every other text result it kept goes in as 0.
  Sheet "商品": row 1 "コード", "名前", "価格"; rows 2-5 a ペン 600, b 紙 0, c 箱 1800, d 札 "未定".
  Sheet "設定": row 1 "項目", "値", "判定"; row 2 "上限", 1500, =IF(B2>1000,"高","低").
  Sheet "一覧": row 1 "コード", "名前", "価格"; rows 2-6 a to e with
    =IFERROR(VLOOKUP(A2,商品!$A$2:$C$5,2,0),"未登録") (ペン 紙 箱 札 未登録) and, rows 2-5,
    =VLOOKUP(A2,商品!$A$2:$C$5,3,0) (600, 0, 1800, 未定).
numerals.xls, numerals.xlsx: openpyxl's 1234 in `[$-1B000411]General` and `[$-1C000411]General`
  (the locale id's numerals as the desktop spreadsheet writes [DBNum1] and [DBNum2]) and in
  `[DBNum3][$-411]0`, and the dates 2024-01-05 and 1989-01-07 in
  `[DBNum1][$-411]ggge"年"m"月"d"日"`, saved by LibreOffice as .xls, and that .xls saved by it as
  .xlsx; it writes the last two as `[$-1D000411]0` and `[$-1B030411]ggge\年m\月d\日`.
  Sheet "漢数字": row 1 "書式", "値"; rows 2-6 the code's name and the value.
era.xls, era.xlsx: openpyxl's dates in `yyyy/m/d`, `[$-411]ggge"年"m"月"d"日"` and
  `[$-411]ge.m.d`, saved by LibreOffice as .xls, and that .xls saved by it as .xlsx; LibreOffice
  writes the era formats as `[$-1030411]ggge\年m\月d\日` and `[$-1030411]ge\.m\.d`. Sheet "和暦":
  row 1 "日付", "長い", "短い"; rows 2-6 the dates 2019-04-30, 2019-05-01, 1989-01-07, 1989-01-08,
  2024-04-01 in each (LibreOffice shows 平成31年4月30日 H31.4.30, 令和1年5月1日 R1.5.1, 昭和64年1月7日
  S64.1.7, 平成1年1月8日 H1.1.8, 令和6年4月1日 R6.4.1).
calculated.xls: written over LibreOffice's UNO bridge (python3-uno) into a new document that
  compares texts without regard to case (as a .xls opens), calculated in full (`calculateAll`)
  and saved as .xls: every result is stored as it shows, texts as texts. (A .xls that LibreOffice
  opened, calculated in full and saved again stores 0 for each text result instead.)
  One sheet per kind of formula, each over the same rows: row 1 "コード", "名前", "価格", "在庫",
  "結果", "区分"; rows 2-5 a ペン 600 0 "2", b 紙 0 5 "1", c 箱 1800 (empty) "3", d 札 "未定" 3 "2",
  with the formula in E2:E5 (CALCULATED below; LibreOffice shows, from row 2 down):
  空文字 IF(D2="","",D2): 0 5 "" 3; 割算 IFERROR(C2/D2,""): "" 0 "" ""; 且つ IF(AND(C2>0,D2>0),"○",0):
  0 0 0 ○; 合計 IF(SUM(C2:D2)>1000,"高",0): 0 0 高 0; 数値 IF(ISNUMBER(C2),C2,"-"): 600 0 1800 -;
  又は IF(OR(D2=0,D2=""),0,"在庫"): 0 在庫 0 在庫; 選択値 CHOOSE(VALUE(F2),"小",0,"大"): 0 小 大 0;
  選択式 CHOOSE(D2+1,0,"一","二","三","四","五"): 0 五 0 三; 真 IF(TRUE(),D2,"x"): 0 5 0 3;
  入れ子 IF(D2="",0,IF(D2>0,"有","無")): 無 有 0 有; 乗算 IF(C2*1=0,0,"非零"): 非零 0 非零 #VALUE!;
  文字 IF(ISTEXT(C2),"文字",0): 0 0 0 文字; 空白 IF(ISBLANK(D2),"空",0): 0 0 空 0;
  誤り IF(ISERROR(C2/D2),"誤",0): 誤 0 誤 誤; 否定 IF(NOT(D2>0),0,"有"): 0 有 0 有;
  比較 IF(B2="ペン","筆",0): 筆 0 0 0; 未決 IF(COUNTIF(C2:D2,">0")=2,"○",0): 0 0 0 0.
  Sheet "番号": row 1 "コード", "名前", "検索"; rows 2-7 the number 1001 and 0, the text "1001"
  and ペン, "2002" and 0, the number 2002 and 箱, the number 1 in `000` and 0, "x" and 紙; C2:C6
  =VLOOKUP("2002",A2:B7,2,0), =VLOOKUP(1,A2:B7,2,0), =MATCH("2002",A2:A7,0),
  =VLOOKUP("001",A2:B7,2,0), =VLOOKUP("1001",A2:B7,2,0) (LibreOffice shows 0 0 3 0 0: it takes
  the first cell whose shown text equals a text key, the number 1 in `000` for "001").
textkeys.xls: written by xlsxwriter as .xlsx with the results LibreOffice shows, saved as .xls by
  LibreOffice, which keeps them (0 for each text). Sheet "番号": row 1 "コード", "名前", "検索";
  rows 2-5 the number 1001 and ペン, the text "1001" and 0, the number 1 in `000` and 紙, "001"
  and 0; C2 =VLOOKUP("1001",A2:B5,2,0) and C3 =VLOOKUP("001",A2:B5,2,0) (LibreOffice shows ペン
  and 紙). Sheet "字形": row 1 "字", "値", "検索"; rows 2-3 "ἀι" 甲, "ᾈ" 0;
  C2 =VLOOKUP("ᾈ",A2:B3,2,0) and C3 =IF(A2="ᾈ","甲",0) (LibreOffice folds case fully: 甲 and 甲).
firstsave.xls: written over LibreOffice's UNO bridge into a new document, calculated in full and
  saved as .xls once (LibreOffice's first save of a document).
  Sheet "キー": row 1 "キー", "値", "検索"; rows 2-7 the keys 1.5, "A", "B", 2, =1/3, "c" and the
    values 0, 0, "三", "四", "五", 0; C2:C4 =VLOOKUP("A",A2:B7,2,0), =VLOOKUP("c",A2:B7,2,0),
    =VLOOKUP("1.5",A2:B7,2,0) (LibreOffice shows 0, 0 and 0: it takes the number 1.5 for the key
    "1.5", where the desktop spreadsheet finds none).
  Sheet "真偽": row 1 "値", "等しい", "小さい"; rows 2-6 the numbers 5, -2, 0.5, 0 and the text "x"
    with =IF(A2=FALSE(),"偽",0) and =IF(A2<TRUE(),0,"大") (LibreOffice shows 0 大, 0 0, 0 0, 偽 0,
    0 大).
  Sheet "合計": row 1 "品名", "単価", "数量", "合計", "条件", "誤り", "参照", "文字"; row 2 "ペン",
    120, the text "5" in a cell formatted as text (`@`), =SUM(B2:C2), =IF(B2>0,SUM(B2:C2),0),
    =IFERROR(SUM(B2:C2),0), =C3 and =C2; row 3 C3 the number 7 formatted as text. LibreOffice
    shows 120 120 120 7 5 and stores an empty text as each result.
  Sheet "件数": row 1 "単価", "数量", "合計"; row 2 120, the text "5" formatted as text,
    =SUM(A2:B2,COUNTIF(A2:B2,">0")) (LibreOffice shows 121 and stores an empty text).
longtextlo.xls: written over UNO into a new document and saved as .xls: sheet "長文" holds in B2
  one text of 12,000 Japanese characters (LONG_TEXT), whose shared string runs on through several
  CONTINUE records; row 1 "番号", "本文", A2 1, row 3 2 and "短い". Sheet "普通": "名前", "価格" /
  "茶", 1500.
Run it from this folder with the system interpreter (/usr/bin/python3); it needs LibreOffice
(libreoffice-calc, and python3-uno for partly.xls and calculated.xls) and gnumeric, and writes its inputs into a temporary folder. Without a
ja_JP.UTF-8 locale on the system it builds one there (localedef, from Debian's locales data).
"""
import contextlib
import datetime
import os
import subprocess
import sys
import tempfile

import openpyxl
import xlsxwriter
import xlwt

ROWS = [("万年筆", 1500), ("鉛筆", 80), ("消しゴム", 120)]
ITEMS = [("万年筆　黒", 1500), ("鉛筆", 80), ("消しゴム", 120), ("定規", 0)]


def libreoffice(tmp, source, target, kind="xls"):
    """Opens `source` in LibreOffice and saves it as .xls (or `kind`) at `target`."""
    out = os.path.join(tmp, "out")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(tmp, "profile"), "--headless",
                    "--convert-to", kind, "--outdir", out, source], check=True)
    os.replace(os.path.join(out, os.path.splitext(os.path.basename(source))[0] + "." + kind), target)


def prop(name, value):
    from com.sun.star.beans import PropertyValue
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


@contextlib.contextmanager
def office(tmp):
    """A LibreOffice of its own, reached through its UNO bridge (python3-uno): yields its desktop."""
    import time
    import uno

    pipe = "zwtfixtures%d" % os.getpid()
    soffice = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + os.path.join(tmp, "profile"), "--headless",
                               "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe])
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for attempt in range(3000):  # a first start makes its profile
            try:
                context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if attempt == 2999:
                    raise
                time.sleep(0.1)
        desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
        yield desktop
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge closes as the office ends
    finally:
        try:
            soffice.wait(timeout=120)
        except subprocess.TimeoutExpired:
            soffice.kill()
            soffice.wait()


def url(path):
    import uno
    return uno.systemPathToFileUrl(os.path.abspath(path))


def edit_in_libreoffice(tmp, source, target, edits, filter_name="MS Excel 97"):
    """Opens `source` in LibreOffice, sets each (sheet, cell, number) of `edits` as a user would,
    which calculates what depends on those cells alone, and saves it at `target`."""
    with office(tmp) as desktop:
        doc = desktop.loadComponentFromURL(url(source), "_blank", 0, (prop("Hidden", True),))
        for sheet, cell, value in edits:
            doc.Sheets.getByName(sheet).getCellRangeByName(cell).setValue(value)
        doc.storeToURL(url(target), (prop("FilterName", filter_name),))
        doc.close(True)


def japanese(tmp):
    """An environment in the ja_JP.UTF-8 locale, built in `tmp` when the system has none."""
    env = dict(os.environ, LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")
    have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    if "ja_jp.utf8" not in have:
        subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(tmp, "ja_JP.UTF-8")], check=True)
        env["LOCPATH"] = tmp
    return env


def resaved(tmp):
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
    libreoffice(tmp, source, "resaved.xls")


def dual(tmp):
    plain = openpyxl.Workbook()
    sheet = plain.active
    sheet.title = "商品"
    for row in [["名前", "価格", "漢字"], ["万年筆", 1500, "漢字"], ["鉛筆", 80.5, "日本語"]]:
        sheet.append(row)
    source = os.path.join(tmp, "dual.xlsx")
    plain.save(source)
    subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_dsf", source, "dual.xls"], check=True,
                   env=dict(os.environ, LANG="C", LC_ALL="C"))


def references(tmp):
    source = os.path.join(tmp, "references.xlsx")
    book = xlsxwriter.Workbook(source)
    names = book.add_worksheet("Names")
    names.write_row(0, 0, ["名前", "価格"])
    for r, item in enumerate(ITEMS, start=1):
        names.write_row(r, 0, item)
    sheet = book.add_worksheet("参照")
    sheet.write_row(0, 0, ["商品名", "価格", "同", "高い", "値"])
    for r, (item, price) in enumerate(ITEMS, start=1):
        sheet.write_formula(r, 0, "=Names!A%d" % (r + 1), None, item)
        sheet.write_formula(r, 1, "=Names!B%d" % (r + 1), None, price)
        sheet.write_formula(r, 2, "=A%d" % (r + 1), None, item)
        sheet.write_formula(r, 3, "=IF(B%d>1000,1,0)" % (r + 1), None, int(price > 1000))
        sheet.write_formula(r, 4, "=INDEX(Names!B2:B5,%d)" % r, None, price)
    sheet = book.add_worksheet("説明")
    sheet.write_row(0, 0, ["商品名", "価格", "説明"])
    sheet.write_formula(1, 0, "=Names!A2", None, ITEMS[0][0])
    sheet.write(1, 1, 1500)
    sheet.write_formula(1, 2, '=IF(B2>1000,"高額","通常")', None, "高額")
    sheet = book.add_worksheet("選択")
    choices = [('=IF(Names!B2>1000,"高額","通常")', "高額"), ('=IF(ISERROR(Names!A2),"",Names!A2)', "万年筆　黒"),
               ('=CHOOSE(2,"a","b")', "b"), ('=VLOOKUP("鉛筆",Names!A2:B5,1,FALSE)', "鉛筆"),
               ('=HLOOKUP("名前",Names!A1:B5,2,FALSE)', "万年筆　黒"),
               ("=LOOKUP(80,Names!B2:B5,Names!A2:A5)", "鉛筆"), ("=INDEX(Names!A2:B5,2,1)", "鉛筆"),
               ("=OFFSET(Names!A1,1,0)", "万年筆　黒"), ('=INDIRECT("Names!A3")', "鉛筆"),
               ('=IF(Names!B2<1000,"安",0)', 0), ("=Names!A2", "万年筆　黒"), ("=B11", "万年筆　黒")]
    for r, (formula, shown) in enumerate(choices):
        sheet.write(r, 0, formula[1:].split("(")[0])
        sheet.write_formula(r, 1, formula, None, shown)
    sheet = book.add_worksheet("鎖")
    for r in range(299):
        sheet.write_formula(r, 0, "=A%d" % (r + 2), None, "終わり")
    sheet.write(299, 0, "終わり")
    sheet = book.add_worksheet("循環")
    sheet.write_formula(0, 0, "=B1", None, 0)
    sheet.write_formula(0, 1, "=A1", None, 0)
    book.close()
    libreoffice(tmp, source, "references.xls")


def trusted(tmp):
    source = os.path.join(tmp, "trusted.xlsx")
    book = xlsxwriter.Workbook(source)
    sheet = book.add_worksheet("安い")
    sheet.write_row(0, 0, ["名前", "価格", "安い"])
    for r, (item, price) in enumerate(ROWS[:2], start=1):
        sheet.write_row(r, 0, [item, price])
        sheet.write_formula(r, 2, '=IF(B%d<1000,"安",0)' % (r + 1))
    book.close()
    subprocess.run(["ssconvert", "--recalc", "-T", "Gnumeric_Excel:excel_biff8", source, "trusted.xls"], check=True)


def rich(tmp):
    source = os.path.join(tmp, "rich.xlsx")
    book = xlsxwriter.Workbook(source)
    bold = book.add_format({"bold": True})
    red = book.add_format({"color": "red"})
    sheet = book.add_worksheet("商品")
    sheet.write_rich_string(0, 0, bold, "商", "品名")
    sheet.write(0, 1, "価格")
    sheet.write_rich_string(1, 0, bold, "万", "年筆 ", red, "black")
    sheet.write(1, 1, 1500)
    sheet.write_rich_string(2, 0, "Pen", bold, "cil", " 鉛筆")
    sheet.write(2, 1, 80)
    many = book.add_worksheet("多数")
    for r in range(1, 301):
        many.write_rich_string(r - 1, 0, bold, "第%d行" % r, " row %d 日本語とEnglish" % r + "あ" * (r % 7))
    book.close()
    env = japanese(tmp)
    for target, kind in [("rich.xls", "excel_biff8"), ("rich5.xls", "excel_biff7"), ("richdual.xls", "excel_dsf")]:
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:" + kind, source, target], check=True, env=env)
    libreoffice(tmp, source, "richlo.xls")


PRODUCTS = [["コード", "名前", "価格", "在庫"], ["a", "ペン", 600, 0], ["b", "紙", 0, 5], ["c", "箱", 1800, 0],
            ["d", "札", "未定", 3]]


def lookups(tmp):
    """lookups.xls from openpyxl (no results: LibreOffice calculates them), lookupscached.xls from
    xlsxwriter with the results LibreOffice shows (which it keeps)."""
    sheets = {"一覧": [["コード", "名前", "価格", "在庫"]], "在庫": [["コード", "在庫"]], "間接": [["名前", "同", "様"]]}
    for r, code in enumerate("abcd", start=2):
        shown = PRODUCTS[r - 1]
        sheets["一覧"].append([code, ("=VLOOKUP(A%d,商品!$A$2:$D$5,2,0)" % r, shown[1]),
                              ("=VLOOKUP(A%d,商品!$A$2:$D$5,3,0)" % r, shown[2]),
                              ("=VLOOKUP(A%d,商品!$A$2:$D$5,4,0)" % r, shown[3])])
        sheets["在庫"].append([code, ("=VLOOKUP(A%d,商品!A2:D5,4,0)" % r, shown[3])])
        sheets["間接"].append([('=INDIRECT("商品!B%d")' % r, shown[1]), ("=A%d" % r, shown[1]),
                              ('=A%d&"様"' % r, shown[1] + "様")])
    source = os.path.join(tmp, "lookups.xlsx")
    plain = openpyxl.Workbook()
    plain.active.title = "商品"
    for row in PRODUCTS:
        plain.active.append(row)
    for name, rows in sheets.items():
        sheet = plain.create_sheet(name)
        for row in rows:
            sheet.append([v[0] if isinstance(v, tuple) else v for v in row])
    plain.save(source)
    libreoffice(tmp, source, "lookups.xls")
    source = os.path.join(tmp, "lookupscached.xlsx")
    book = xlsxwriter.Workbook(source)
    sheet = book.add_worksheet("商品")
    for r, row in enumerate(PRODUCTS):
        sheet.write_row(r, 0, row)
    for name, rows in sheets.items():
        sheet = book.add_worksheet(name)
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                if isinstance(v, tuple):
                    sheet.write_formula(r, c, v[0], None, v[1])
                else:
                    sheet.write(r, c, v)
    book.close()
    libreoffice(tmp, source, "lookupscached.xls")


def partly(tmp):
    """partly.xls: LibreOffice calculates only the IF whose input changed."""
    source = os.path.join(tmp, "partly.xlsx")
    book = xlsxwriter.Workbook(source)
    items = PRODUCTS[:1] + [row[:3] for row in PRODUCTS[1:]]
    items[0] = ["コード", "名前", "価格"]
    sheet = book.add_worksheet("商品")
    for r, row in enumerate(items):
        sheet.write_row(r, 0, row)
    sheet = book.add_worksheet("設定")
    sheet.write_row(0, 0, ["項目", "値", "判定"])
    sheet.write_row(1, 0, ["上限", 1000])
    sheet.write_formula(1, 2, '=IF(B2>1000,"高","低")', None, "低")
    sheet = book.add_worksheet("一覧")
    sheet.write_row(0, 0, ["コード", "名前", "価格"])
    for r, code in enumerate("abcde", start=1):
        sheet.write(r, 0, code)
        sheet.write_formula(r, 1, '=IFERROR(VLOOKUP(A%d,商品!$A$2:$C$5,2,0),"未登録")' % (r + 1), None,
                            items[r][1] if r < 5 else "未登録")
        if r < 5:
            sheet.write_formula(r, 2, "=VLOOKUP(A%d,商品!$A$2:$C$5,3,0)" % (r + 1), None, items[r][2])
    book.close()
    edit_in_libreoffice(tmp, source, "partly.xls", [("設定", "B2", 1500)])


def numerals(tmp):
    """numerals.xls and numerals.xlsx: LibreOffice's saves of numbers and dates in Japanese numerals."""
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "漢数字"
    sheet.append(["書式", "値"])
    era = '[DBNum1][$-411]ggge"年"m"月"d"日"'
    for code, value in [("[$-1B000411]General", 1234), ("[$-1C000411]General", 1234), ("[DBNum3][$-411]0", 1234),
                        (era, datetime.date(2024, 1, 5)), (era, datetime.date(1989, 1, 7))]:
        sheet.append([code, value])
        sheet.cell(sheet.max_row, 2).number_format = code
    source = os.path.join(tmp, "numerals.xlsx")
    book.save(source)
    libreoffice(tmp, source, "numerals.xls")
    os.makedirs(os.path.join(tmp, "again"), exist_ok=True)
    libreoffice(tmp, os.path.join(os.getcwd(), "numerals.xls"), os.path.join(tmp, "again", "numerals.xls"), "xlsx")
    os.replace(os.path.join(tmp, "again", "numerals.xls"), "numerals.xlsx")


def era(tmp):
    """era.xls and era.xlsx: LibreOffice's saves of an openpyxl workbook with era dates."""
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "和暦"
    sheet.append(["日付", "長い", "短い"])
    for day in [datetime.date(2019, 4, 30), datetime.date(2019, 5, 1), datetime.date(1989, 1, 7),
                datetime.date(1989, 1, 8), datetime.date(2024, 4, 1)]:
        sheet.append([day, day, day])
        for column, code in [(1, "yyyy/m/d"), (2, '[$-411]ggge"年"m"月"d"日"'), (3, "[$-411]ge.m.d")]:
            sheet.cell(sheet.max_row, column).number_format = code
    source = os.path.join(tmp, "era.xlsx")
    book.save(source)
    libreoffice(tmp, source, "era.xls")
    os.makedirs(os.path.join(tmp, "again"))
    libreoffice(tmp, os.path.join(os.getcwd(), "era.xls"), os.path.join(tmp, "again", "era.xls"), "xlsx")
    os.replace(os.path.join(tmp, "again", "era.xls"), "era.xlsx")


# calculated.xls: the rows every kind of formula reads, then (sheet, formula of row %d) by kind.
STOCK = [["コード", "名前", "価格", "在庫", "結果", "区分"], ["a", "ペン", 600, 0, None, "2"],
         ["b", "紙", 0, 5, None, "1"], ["c", "箱", 1800, None, None, "3"], ["d", "札", "未定", 3, None, "2"]]
CALCULATED = [("空文字", 'IF(D%d="";"";D%d)'), ("割算", 'IFERROR(C%d/D%d;"")'), ("且つ", 'IF(AND(C%d>0;D%d>0);"○";0)'),
              ("合計", 'IF(SUM(C%d:D%d)>1000;"高";0)'), ("数値", 'IF(ISNUMBER(C%d);C%d;"-")'),
              ("又は", 'IF(OR(D%d=0;D%d="");0;"在庫")'), ("選択値", 'CHOOSE(VALUE(F%d);"小";0;"大")'),
              ("選択式", 'CHOOSE(D%d+1;0;"一";"二";"三";"四";"五")'), ("真", 'IF(TRUE();D%d;"x")'),
              ("入れ子", 'IF(D%d="";0;IF(D%d>0;"有";"無"))'), ("乗算", 'IF(C%d*1=0;0;"非零")'),
              ("文字", 'IF(ISTEXT(C%d);"文字";0)'), ("空白", 'IF(ISBLANK(D%d);"空";0)'),
              ("誤り", 'IF(ISERROR(C%d/D%d);"誤";0)'), ("否定", 'IF(NOT(D%d>0);0;"有")'),
              ("比較", 'IF(B%d="ペン";"筆";0)'), ("未決", 'IF(COUNTIF(C%d:D%d;">0")=2;"○";0)')]
# Text keys beside numbers that show them: calculated.xls (1 in `000`) and textkeys.xls (1 in `000`).
CODES = [["コード", "名前", "検索"], [1001, 0], ["1001", "ペン"], ["2002", 0], [2002, "箱"], [1, 0], ["x", "紙"]]
KEYS = [["コード", "名前", "検索"], [1001, "ペン"], ["1001", 0], [1, "紙"], ["001", 0]]


def new_document(desktop):
    """A new LibreOffice document that compares texts without regard to case, as a .xls opens."""
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    doc.IgnoreCase = True
    return doc


def fill(doc, name, rows, text_format=None):
    """Adds the sheet `name` holding `rows` of strings, numbers, formulas ("=...") and 1-tuples: a
    value typed into a cell of the number format `text_format`."""
    sheets = doc.Sheets
    sheets.insertNewByName(name, sheets.getCount())
    sheet = sheets.getByName(name)
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            cell = sheet.getCellByPosition(c, r)
            if isinstance(v, tuple):
                cell.NumberFormat = text_format
                v = v[0]
            if isinstance(v, str) and v.startswith("="):
                cell.setFormula(v)
            elif isinstance(v, str):
                cell.setString(v)
            elif v is not None:
                cell.setValue(v)
    return sheet


def calculated(tmp):
    """calculated.xls: written over UNO into a new document, calculated in full and saved as .xls."""
    import uno
    with office(tmp) as desktop:
        doc = new_document(desktop)
        sheets = doc.Sheets
        three = doc.NumberFormats.queryKey("000", uno.createUnoStruct("com.sun.star.lang.Locale"), False)
        if three == -1:
            three = doc.NumberFormats.addNew("000", uno.createUnoStruct("com.sun.star.lang.Locale"))
        for name, formula in CALCULATED:
            sheet = fill(doc, name, STOCK)
            for r in range(2, len(STOCK) + 1):
                sheet.getCellByPosition(4, r - 1).setFormula("=" + formula.replace("%d", str(r)))
        sheet = fill(doc, "番号", CODES)
        sheet.getCellByPosition(0, 5).NumberFormat = three
        for r, formula in enumerate(['VLOOKUP("2002";A2:B7;2;0)', "VLOOKUP(1;A2:B7;2;0)", 'MATCH("2002";A2:A7;0)',
                                     'VLOOKUP("001";A2:B7;2;0)', 'VLOOKUP("1001";A2:B7;2;0)'], start=1):
            sheet.getCellByPosition(2, r).setFormula("=" + formula)
        sheets.removeByName(sheets.getByIndex(0).Name)
        doc.calculateAll()
        doc.storeToURL(url("calculated.xls"), (prop("FilterName", "MS Excel 97"),))
        doc.close(True)


def textkeys(tmp):
    """textkeys.xls: xlsxwriter's workbook with the results LibreOffice shows, which it keeps."""
    source = os.path.join(tmp, "textkeys.xlsx")
    book = xlsxwriter.Workbook(source)
    three = book.add_format({"num_format": "000"})
    sheet = book.add_worksheet("番号")
    for r, row in enumerate(KEYS):
        for c, v in enumerate(row):
            if isinstance(v, str):
                sheet.write_string(r, c, v)
            elif v is not None:
                sheet.write_number(r, c, v, three if r == 3 and c == 0 else None)
    sheet.write_formula(1, 2, '=VLOOKUP("1001",A2:B5,2,0)', None, "ペン")
    sheet.write_formula(2, 2, '=VLOOKUP("001",A2:B5,2,0)', None, "紙")
    sheet = book.add_worksheet("字形")
    for r, row in enumerate([["字", "値", "検索"], ["ἀι", "甲"], ["ᾈ", 0]]):
        for c, v in enumerate(row):
            if v is not None:
                sheet.write(r, c, v)
    sheet.write_formula(1, 2, '=VLOOKUP("ᾈ",A2:B3,2,0)', None, "甲")
    sheet.write_formula(2, 2, '=IF(A2="ᾈ","甲",0)', None, "甲")
    book.close()
    libreoffice(tmp, source, "textkeys.xls")


def firstsave(tmp):
    """firstsave.xls: LibreOffice's first save of a new document, calculated in full."""
    import uno
    with office(tmp) as desktop:
        doc = new_document(desktop)
        text = doc.NumberFormats.queryKey("@", uno.createUnoStruct("com.sun.star.lang.Locale"), False)
        fill(doc, "キー", [["キー", "値", "検索"], [1.5, 0, '=VLOOKUP("A";A2:B7;2;0)'], ["A", 0, '=VLOOKUP("c";A2:B7;2;0)'],
                          ["B", "三", '=VLOOKUP("1.5";A2:B7;2;0)'], [2, "四"], ["=1/3", "五"], ["c", 0]])
        fill(doc, "真偽", [["値", "等しい", "小さい"]]
             + [[v, '=IF(A%d=FALSE();"偽";0)' % r, '=IF(A%d<TRUE();0;"大")' % r] for r, v in enumerate([5, -2, 0.5, 0, "x"], 2)])
        fill(doc, "合計", [["品名", "単価", "数量", "合計", "条件", "誤り", "参照", "文字"],
                          ["ペン", 120, ("5",), "=SUM(B2:C2)", "=IF(B2>0;SUM(B2:C2);0)", "=IFERROR(SUM(B2:C2);0)", "=C3",
                           "=C2"],
                          [None, None, (7,)]], text)
        fill(doc, "件数", [["単価", "数量", "合計"], [120, ("5",), '=SUM(A2:B2;COUNTIF(A2:B2;">0"))']], text)
        doc.Sheets.removeByName(doc.Sheets.getByIndex(0).Name)
        doc.calculateAll()
        doc.storeToURL(url("firstsave.xls"), (prop("FilterName", "MS Excel 97"),))
        doc.close(True)


# One long text, as a report or an article in a cell holds it.
LONG_TEXT = ("いろはにほへと　ちりぬるを　色は匂へど散りぬるを、我が世誰ぞ常ならむ。" * 400)[:12000]


def longtextlo(tmp):
    """longtextlo.xls: a text of 12,000 characters in one cell, saved as .xls by LibreOffice."""
    with office(tmp) as desktop:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheets = doc.Sheets
        sheets.insertNewByName("長文", 0)
        sheets.insertNewByName("普通", 1)
        sheets.removeByName(sheets.getByIndex(2).Name)
        sheet = sheets.getByName("長文")
        for (c, r), v in {(0, 0): "番号", (1, 0): "本文", (0, 1): 1, (1, 1): LONG_TEXT, (0, 2): 2, (1, 2): "短い"}.items():
            sheet.getCellByPosition(c, r).setString(v) if isinstance(v, str) else sheet.getCellByPosition(c, r).setValue(v)
        plain = sheets.getByName("普通")
        for (c, r), v in {(0, 0): "名前", (1, 0): "価格", (0, 1): "茶", (1, 1): 1500}.items():
            plain.getCellByPosition(c, r).setString(v) if isinstance(v, str) else plain.getCellByPosition(c, r).setValue(v)
        doc.storeToURL(url("longtextlo.xls"), (prop("FilterName", "MS Excel 97"),))
        doc.close(True)


MAKERS = {"resaved.xls": resaved, "dual.xls": dual, "references.xls": references, "trusted.xls": trusted,
          "rich.xls": rich, "rich5.xls": rich, "richdual.xls": rich, "richlo.xls": rich,
          "lookups.xls": lookups, "lookupscached.xls": lookups, "partly.xls": partly,
          "numerals.xls": numerals, "numerals.xlsx": numerals, "era.xls": era, "era.xlsx": era,
          "calculated.xls": calculated, "textkeys.xls": textkeys, "firstsave.xls": firstsave,
          "longtextlo.xls": longtextlo}

with tempfile.TemporaryDirectory() as tmp:
    wanted = sys.argv[1:] or list(MAKERS)
    for maker in dict.fromkeys(MAKERS[name] for name in wanted):
        maker(tmp)
