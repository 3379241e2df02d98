#!/usr/bin/env python3
"""Writes sample.xls: a minimal legacy binary workbook (BIFF8 in a compound file) with two sheets.

Sheet "Data": row 1 "名前", "値", "日付"; row 2 "りんご", 1.5, 2024-01-05; row 4 (row 3 empty)
"a<LF>b", 42, "", "end" (the empty cell keeps its place). Sheet "Other": "x" in A1.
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

strings = ["名前", "値", "日付", "りんご", "a\nb", "end", "x"]

def sheet(cells, rows, cols):
    body = bof(0x0010)
    body += rec(0x0200, struct.pack("<IIHHH", 0, rows, 0, cols, 0))
    for kind, r, c, v in cells:
        if kind == "s":
            body += rec(0x00FD, struct.pack("<HHHI", r, c, 15, strings.index(v)))
        elif kind == "n":
            body += rec(0x0203, struct.pack("<HHHd", r, c, 15, v))
        elif kind == "d":  # serial date in a cell with the short date format
            body += rec(0x0203, struct.pack("<HHHd", r, c, 16, v))
    return body + rec(0x000A)

data = sheet([("s", 0, 0, "名前"), ("s", 0, 1, "値"), ("s", 0, 2, "日付"),
              ("s", 1, 0, "りんご"), ("n", 1, 1, 1.5), ("d", 1, 2, 45296.0),
              ("s", 3, 0, "a\nb"), ("n", 3, 1, 42.0), ("s", 3, 3, "end")], 4, 4)
other = sheet([("s", 0, 0, "x")], 1, 1)

def globals_(offsets):
    g = bof(0x0005) + rec(0x0042, struct.pack("<H", 1200)) + rec(0x0022, struct.pack("<H", 0))
    g += rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + ustr8("Arial"))
    for _ in range(15):
        g += xf(0, True)
    g += xf(0, False) + xf(14, False)  # 15 general, 16 date
    for name, off in zip(["Data", "Other"], offsets):
        g += rec(0x0085, struct.pack("<IBB", off, 0, 0) + ustr8(name))
    sst = struct.pack("<II", len(strings), len(strings)) + b"".join(ustr16(s) for s in strings)
    return g + rec(0x00FC, sst) + rec(0x000A)

size = len(globals_([0, 0]))
stream = globals_([size, size + len(data)]) + data + other
stream += b"\0" * (4096 - len(stream)) if len(stream) < 4096 else b""  # stays out of the mini stream

SECTOR = 512
nsec = (len(stream) + SECTOR - 1) // SECTOR
stream += b"\0" * (nsec * SECTOR - len(stream))
ENDCHAIN, FREE, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
dir_sector = 1 + nsec
fat = [FATSECT] + [i + 2 for i in range(nsec - 1)] + [ENDCHAIN, ENDCHAIN]
fat += [FREE] * (128 - len(fat))

header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
header += struct.pack("<HHHHH", 0x003E, 3, 0xFFFE, 9, 6) + b"\0" * 6
header += struct.pack("<IIIIIIIII", 0, 1, dir_sector, 0, 4096, ENDCHAIN, 0, ENDCHAIN, 0)
header += struct.pack("<I", 0) + struct.pack("<I", FREE) * 108

def entry(name, kind, child, start, size):
    n = (name + "\0").encode("utf-16-le") if name else b""
    return (n + b"\0" * (64 - len(n)) + struct.pack("<HBB", len(n), kind, 1)
            + struct.pack("<III", NOSTREAM, NOSTREAM, child) + b"\0" * 16 + b"\0" * 4 + b"\0" * 16
            + struct.pack("<IQ", start, size))

directory = entry("Root Entry", 5, 1, ENDCHAIN, 0) + entry("Workbook", 2, NOSTREAM, 1, len(stream))
directory += (b"\0" * 64 + struct.pack("<HBB", 0, 0, 0) + struct.pack("<III", NOSTREAM, NOSTREAM, NOSTREAM)
              + b"\0" * 48) * 2

with open("sample.xls", "wb") as f:
    f.write(header + struct.pack("<128I", *fat) + stream + directory)
