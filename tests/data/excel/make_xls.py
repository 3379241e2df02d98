#!/usr/bin/env python3
"""Writes the legacy binary workbooks of this folder (BIFF8 in a compound file).

sample.xls: two sheets. Sheet "Data": row 1 "名前", "値", "日付"; row 2 "りんご", 1.5, 2024-01-05;
row 4 (row 3 empty) "a<LF>b", 42, "", "end" (the empty cell keeps its place). Sheet "Other": "x" in A1.

formats.xls: one sheet "Formats" whose cells carry number formats, custom (FORMAT records) and
built-in, through every kind of cell record that has a style:
  row 1: 1234567 in #,##0,"千" (NUMBER); 1234 in [$¥-411]#,##0 (RK integer); -3 in [<0]"neg";"pos"
  row 2: "山田" in @" 様" (LABELSST); 2024-01-05 in [DBNum1][$-411]ggge"年"m"月"d"日" and in
         built-in 31 (MULRK); 123456789 in 0.0,,"百万"
  row 3: TRUE (BOOLERR); =0.5 in built-in 20, h:mm (FORMULA); 1234.5 in built-in 3 (RK x100)
  row 4: 1234567 in 000-0000; -1234 and -1234.5 in built-ins 37 to 40 (no FORMAT record: the
         Japanese locale's codes); 1/3 in General; 1.005 and -0.001 in built-in 2, 0.00;
         2019-05-01 in [$-ja-JP-x-gannen]ggge"年"m"月"d"日"
Its stream is shorter than 4096 bytes, so it lies in the compound file's short-stream container.

formulas.xls: one sheet per kind of formula result, each with "名前", "価格" in row 1 and the
formula in C2 after "茶" and 100 in A2 and B2: "number" (1500), "text" ("千五百", in the STRING
record that follows), "empty" (="", an empty text, which has no STRING record), "bool" (TRUE), "error"
(#DIV/0!), "nostring" (a text result whose STRING record is missing: the result is not stored) and
"onload" (a number result, 0, whose formula flags ask for calculation on load: the result is not
taken). Its global records carry a RECALCID, as a spreadsheet program writes it when it saves the
results it calculated; without one an empty text result is a script library's placeholder.
tokens.xls: one sheet "tokens" whose cells in column A are formulas that store the number 0, one
per row, in this order: "a"&"b"; ("a"&"b") (a parenthesis after the concatenation); UPPER("a")
(a function of fixed arguments); LEFT("ab",1) (of variable arguments); "a" (a text constant);
CHOOSE(1,"a","b")&"" (the jump table of CHOOSE before the concatenation); LEN("a"&"b");
IF(TRUE,"a","b"); 1+2; CHOOSE(1,"a","b"); then two cells of one shared formula (the cell
above)&"x", and two of one shared formula (the cell above)*2. The first six and the first shared
formula make text.
Only the Python standard library is used; run it from this folder.
"""
import struct


def rec(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def bof(dt):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, dt, 0x0DBB, 0x07CC, 0, 0x0006))


def ustr16(s):  # XLUnicodeString, UTF-16 form
    return struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")


def ustr8(s):  # ShortXLUnicodeString, UTF-16 form
    return struct.pack("<BB", len(s), 1) + s.encode("utf-16-le")


def xf(fmt, style):
    # font 0, number format, cell (0xFFF0 parent) or style XF, rest default
    prot = 0xFFF5 if style else 0x0001
    return rec(0x00E0, struct.pack("<HHHBBBBIIH", 0, fmt, prot, 0x20, 0, 0, 0, 0, 0, 0x20C0))


def rk_int(v):
    return (v << 2) | 2


def rk_cents(v):  # an integer number of hundredths
    return (v << 2) | 3


def cell(kind, r, c, x, v, strings):
    if kind == "s":
        return rec(0x00FD, struct.pack("<HHHI", r, c, x, strings.index(v)))
    if kind == "n":
        return rec(0x0203, struct.pack("<HHHd", r, c, x, v))
    if kind == "rk":
        return rec(0x027E, struct.pack("<HHHI", r, c, x, v))
    if kind == "mulrk":  # v: [(xf, rk), ...] from column c on
        body = struct.pack("<HH", r, c) + b"".join(struct.pack("<HI", a, b) for a, b in v)
        return rec(0x00BD, body + struct.pack("<H", c + len(v) - 1))
    if kind == "bool":
        return rec(0x0205, struct.pack("<HHHBB", r, c, x, int(v), 0))
    if kind == "f":  # a number formula: its cached result, then the formula as one number token
        return rec(0x0006, struct.pack("<HHHdHIH", r, c, x, v, 0, 0, 9) + struct.pack("<Bd", 0x1F, v))
    if kind == "fload":  # a number formula whose flags ask for calculation on load (0x0002)
        return rec(0x0006, struct.pack("<HHHdHIH", r, c, x, v, 0x0002, 0, 9) + struct.pack("<Bd", 0x1F, v))
    if kind == "fx":  # another result: (kind byte, value byte, STRING text or None); one token, "" or TRUE
        result, value, text = v
        token = struct.pack("<BBB", 0x17, 0, 0) if result == 3 else struct.pack("<BB", 0x1D, 1)
        body = rec(0x0006, struct.pack("<HHHBBBBBBH", r, c, x, result, 0, value, 0, 0, 0, 0xFFFF)
                   + struct.pack("<HIH", 0, 0, len(token)) + token)
        return body + (rec(0x0207, ustr16(text)) if text is not None else b"")
    raise ValueError(kind)


def sheet(cells, rows, cols, strings):
    body = bof(0x0010)
    body += rec(0x0200, struct.pack("<IIHHH", 0, rows, 0, cols, 0))
    for kind, r, c, x, v in cells:
        body += cell(kind, r, c, x, v, strings)
    return body + rec(0x000A)


def workbook(names, sheets, strings, formats, cell_xfs, recalc_id=None):
    def globals_(offsets):
        g = bof(0x0005) + rec(0x0042, struct.pack("<H", 1200)) + rec(0x0022, struct.pack("<H", 0))
        if recalc_id is not None:  # RECALCID: the engine that calculated the stored results
            g += rec(0x01C1, struct.pack("<HHI", 0x01C1, 0, recalc_id))
        g += rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + ustr8("Arial"))
        for ifmt, code in formats:
            g += rec(0x041E, struct.pack("<H", ifmt) + ustr16(code))
        for _ in range(15):
            g += xf(0, True)
        for ifmt in cell_xfs:  # cell XFs from index 15 on
            g += xf(ifmt, False)
        for name, off in zip(names, offsets):
            g += rec(0x0085, struct.pack("<IBB", off, 0, 0) + ustr8(name))
        sst = struct.pack("<II", len(strings), len(strings)) + b"".join(ustr16(s) for s in strings)
        return g + rec(0x00FC, sst) + rec(0x000A)

    offsets, at = [], len(globals_([0] * len(names)))
    for s in sheets:
        offsets.append(at)
        at += len(s)
    return globals_(offsets) + b"".join(sheets)


ENDCHAIN, FREE, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
SECTOR = 512


def entry(name, kind, child, start, size):
    n = (name + "\0").encode("utf-16-le") if name else b""
    return (n + b"\0" * (64 - len(n)) + struct.pack("<HBB", len(n), kind, 1)
            + struct.pack("<III", NOSTREAM, NOSTREAM, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16
            + struct.pack("<IQ", start, size))


EMPTY_ENTRY = (b"\0" * 64 + struct.pack("<HBB", 0, 0, 0) + struct.pack("<III", NOSTREAM, NOSTREAM, NOSTREAM)
               + b"\0" * 48)


def header(dir_sector, minifat_sector, minifat_count):
    h = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    h += struct.pack("<HHHHH", 0x003E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    h += struct.pack("<IIIIIIIII", 0, 1, dir_sector, 0, 4096, minifat_sector, minifat_count, ENDCHAIN, 0)
    return h + struct.pack("<I", 0) + struct.pack("<I", FREE) * 108


def compound_file(stream, name="Workbook"):
    """A version 3 compound file with a "Workbook" stream: sector 0 holds the FAT. A stream of 4096
    bytes or more fills sectors 1..n, then the directory; a shorter one lies in 64-byte short
    sectors of the root's container (sectors 1..n), followed by the short-sector table and the
    directory."""
    if len(stream) >= 4096:
        nsec = (len(stream) + SECTOR - 1) // SECTOR
        data = stream + b"\0" * (nsec * SECTOR - len(stream))
        dir_sector = 1 + nsec
        fat = [FATSECT] + [i + 2 for i in range(nsec - 1)] + [ENDCHAIN, ENDCHAIN]
        fat += [FREE] * (128 - len(fat))
        directory = entry("Root Entry", 5, 1, ENDCHAIN, 0) + entry(name, 2, NOSTREAM, 1, len(stream))
        return (header(dir_sector, ENDCHAIN, 0) + struct.pack("<128I", *fat) + data + directory
                + EMPTY_ENTRY * 2)
    nmini = (len(stream) + 63) // 64
    container = stream + b"\0" * (nmini * 64 - len(stream))
    nsec = (len(container) + SECTOR - 1) // SECTOR
    container += b"\0" * (nsec * SECTOR - len(container))
    minifat_sector, dir_sector = 1 + nsec, 2 + nsec
    fat = [FATSECT] + [i + 2 for i in range(nsec - 1)] + [ENDCHAIN, ENDCHAIN, ENDCHAIN]
    fat += [FREE] * (128 - len(fat))
    minifat = [i + 1 for i in range(nmini - 1)] + [ENDCHAIN]
    minifat += [FREE] * (128 - len(minifat))
    directory = (entry("Root Entry", 5, 1, 1, nmini * 64) + entry(name, 2, NOSTREAM, 0, len(stream))
                 + EMPTY_ENTRY * 2)
    return (header(dir_sector, minifat_sector, 1) + struct.pack("<128I", *fat) + container
            + struct.pack("<128I", *minifat) + directory)


def sample():
    strings = ["名前", "値", "日付", "りんご", "a\nb", "end", "x"]
    general, date = 15, 16
    data = sheet([("s", 0, 0, general, "名前"), ("s", 0, 1, general, "値"), ("s", 0, 2, general, "日付"),
                  ("s", 1, 0, general, "りんご"), ("n", 1, 1, general, 1.5), ("n", 1, 2, date, 45296.0),
                  ("s", 3, 0, general, "a\nb"), ("n", 3, 1, general, 42.0), ("s", 3, 3, general, "end")],
                 4, 4, strings)
    other = sheet([("s", 0, 0, general, "x")], 1, 1, strings)
    stream = workbook(["Data", "Other"], [data, other], strings, [], [0, 14])
    stream += b"\0" * (4096 - len(stream)) if len(stream) < 4096 else b""  # stays out of the short streams
    return compound_file(stream)


def formats():
    strings = ["山田"]
    codes = ['#,##0,"千"', '[$¥-411]#,##0', '[<0]"neg";"pos"', '@" 様"',
             '[DBNum1][$-411]ggge"年"m"月"d"日"', '0.0,,"百万"', '000-0000',
             '[$-ja-JP-x-gannen]ggge"年"m"月"d"日"']
    custom = [(164 + i, c) for i, c in enumerate(codes)]
    cell_xfs = [0] + [f for f, _ in custom] + [31, 20, 3, 37, 38, 39, 40, 2]
    x = {f: 15 + i for i, f in enumerate(cell_xfs)}  # XF index by number format
    cells = [("n", 0, 0, x[164], 1234567.0), ("rk", 0, 1, x[165], rk_int(1234)), ("n", 0, 2, x[166], -3.0),
             ("s", 1, 0, x[167], "山田"), ("mulrk", 1, 1, 0, [(x[168], rk_int(45296)), (x[31], rk_int(45296))]),
             ("n", 1, 3, x[169], 123456789.0),
             ("bool", 2, 0, x[0], True), ("f", 2, 1, x[20], 0.5), ("rk", 2, 2, x[3], rk_cents(123450)),
             ("n", 3, 0, x[170], 1234567.0), ("n", 3, 1, x[37], -1234.0), ("n", 3, 2, x[38], -1234.0),
             ("n", 3, 3, x[39], -1234.5), ("n", 3, 4, x[40], -1234.5), ("n", 3, 5, x[0], 1 / 3),
             ("n", 3, 6, x[2], 1.005), ("n", 3, 7, x[2], -0.001), ("n", 3, 8, x[171], 43586.0)]
    data = sheet(cells, 4, 9, strings)
    return compound_file(workbook(["Formats"], [data], strings, custom, cell_xfs))


def formulas():
    strings = ["名前", "価格", "茶"]
    general = 15
    results = [("number", ("f", 1500.0)), ("text", ("fx", (0, 0, "千五百"))), ("empty", ("fx", (3, 0, None))),
               ("bool", ("fx", (1, 1, None))), ("error", ("fx", (2, 0x07, None))), ("nostring", ("fx", (0, 0, None))),
               ("onload", ("fload", 0.0))]
    sheets = []
    for _, (kind, v) in results:
        sheets.append(sheet([("s", 0, 0, general, "名前"), ("s", 0, 1, general, "価格"), ("s", 1, 0, general, "茶"),
                             ("n", 1, 1, general, 100.0), (kind, 1, 2, general, v)], 2, 3, strings))
    return compound_file(workbook([name for name, _ in results], sheets, strings, [], [0], recalc_id=152511))


def tokens():
    def text(s):
        return struct.pack("<BBB", 0x17, len(s), 0) + s.encode("latin-1")

    concat, paren = b"\x08", b"\x15"
    choose = (b"\x1e\x01\x00" + struct.pack("<BBHHHH", 0x19, 0x04, 2, 8, 15, 17) + text("a")
              + struct.pack("<BBH", 0x19, 0x08, 7) + text("b") + struct.pack("<BBH", 0x19, 0x08, 3)
              + struct.pack("<BBH", 0x42, 3, 100))
    formulas = [text("a") + text("b") + concat, text("a") + text("b") + concat + paren,
                text("a") + struct.pack("<BH", 0x41, 113), text("ab") + b"\x1e\x01\x00" + struct.pack("<BBH", 0x42, 2, 115),
                text("a"), choose + text("") + concat, text("a") + text("b") + concat + struct.pack("<BH", 0x41, 32),
                b"\x1d\x01" + struct.pack("<BBH", 0x19, 0x02, 7) + text("a") + struct.pack("<BBH", 0x19, 0x08, 7)
                + text("b") + struct.pack("<BBH", 0x19, 0x08, 3) + struct.pack("<BBH", 0x42, 3, 1),
                b"\x1e\x01\x00\x1e\x02\x00\x03", choose]

    def formula(r, rgce):
        return rec(0x0006, struct.pack("<HHHdHIH", r, 0, 15, 0.0, 0, 0, len(rgce)) + rgce)

    def shared(first, rgce):  # two cells pointing at the formula that follows the first
        exp = struct.pack("<BHH", 0x01, first, 0)
        return (formula(first, exp) + rec(0x04BC, struct.pack("<HHBBBBH", first, first + 1, 0, 0, 0, 2, len(rgce)) + rgce)
                + formula(first + 1, exp))

    body = bof(0x0010) + rec(0x0200, struct.pack("<IIHHH", 0, len(formulas) + 4, 0, 1, 0))
    for r, rgce in enumerate(formulas):
        body += formula(r, rgce)
    ref_above = struct.pack("<BHH", 0x4C, 0xFFFF, 0xC000)  # the cell above, relative
    n = len(formulas)
    body += shared(n, ref_above + text("x") + concat) + shared(n + 2, ref_above + b"\x1e\x02\x00\x05")
    body += rec(0x000A)
    return compound_file(workbook(["tokens"], [body], [], [], [0], recalc_id=152511))


def older():
    # BIFF5: 8-bit strings in the workbook's code page, BOUNDSHEET with a byte string name.
    def bof5(dt):
        return rec(0x0809, struct.pack("<HHHH", 0x0500, dt, 0x0DBB, 0x07CC))

    def label(r, c, text):
        data = text.encode("latin-1")
        return rec(0x0204, struct.pack("<HHHH", r, c, 15, len(data)) + data)

    data = bof5(0x0010) + rec(0x0200, struct.pack("<HHHHH", 0, 2, 0, 3, 0))
    data += label(0, 0, "name") + label(0, 1, "price") + label(1, 0, "tea")
    data += rec(0x0203, struct.pack("<HHHd", 1, 1, 15, 100.0))
    data += rec(0x0006, struct.pack("<HHHdHIH", 1, 2, 15, 200.0, 0, 0, 9) + struct.pack("<Bd", 0x1F, 200.0))
    data += rec(0x000A)
    plain = bof5(0x0010) + rec(0x0200, struct.pack("<HHHHH", 0, 1, 0, 1, 0)) + label(0, 0, "x") + rec(0x000A)

    def globals_(offsets):
        g = bof5(0x0005) + rec(0x0042, struct.pack("<H", 1252))
        g += rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + bytes([5]) + b"Arial")
        for i in range(16):  # BIFF5 XF: font, format, type and parent, the rest default
            g += rec(0x00E0, struct.pack("<HHHHIII", 0, 0, 0xFFF5 if i < 15 else 0x0001, 0x20, 0, 0, 0))
        for name, off in zip(["formula", "plain"], offsets):
            g += rec(0x0085, struct.pack("<IBBB", off, 0, 0, len(name)) + name.encode("latin-1"))
        return g + rec(0x000A)

    at = len(globals_([0, 0]))
    stream = globals_([at, at + len(data)]) + data + plain
    stream += b"\0" * (4096 - len(stream))
    return compound_file(stream, "Book")


with open("sample.xls", "wb") as f:
    f.write(sample())
with open("formats.xls", "wb") as f:
    f.write(formats())
with open("formulas.xls", "wb") as f:
    f.write(formulas())
with open("older.xls", "wb") as f:
    f.write(older())
with open("tokens.xls", "wb") as f:
    f.write(tokens())
