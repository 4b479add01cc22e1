#!/usr/bin/env python3
"""Writes header-items.lmx, the byte-exact reference of the set file's item order.

Written from the format's item table by hand, not by the program, so that a test comparing the
program's output with it catches two items written in each other's place. Every setting holds a
value of its own (see distinct_int / distinct_text, which tst_document_setfile.cpp computes the same way),
the three reserved ints are 901..903, the comment is Cyrillic, and two records fill the columns.
Run it from this directory: python3 make-header-items.py
"""
import re
import struct

BASES = {"giViewField": 200, "giView": 100, "giSelView": 300, "giPrintField": 500,
         "giPrint": 400, "giPrAdv": 600, "giDop": 700}


def distinct_int(name):
    prefix, number = re.fullmatch(r"(\D+)(\d+)", name).groups()
    return BASES[prefix] + int(number)


def distinct_text(name):
    return "s:" + name


def int_item(v):
    return struct.pack("<i", v)


def string_item(text):
    raw = text.encode("cp1251")
    assert len(raw) < 255
    return bytes([len(raw)]) + raw


def ints(prefix, first, last):
    return b"".join(int_item(distinct_int(f"{prefix}{i}")) for i in range(first, last + 1))


def strings(prefix, first, last):
    return b"".join(string_item(distinct_text(f"{prefix}{i}")) for i in range(first, last + 1))


def setting(name):
    return int_item(distinct_int(name))


out = b""
out += setting("giView1") + setting("giView2") + setting("giView3") + setting("giView4")
out += setting("giView5") + setting("giView8") + setting("giView6") + setting("giView7")
out += setting("giView11") + setting("giView9")                     # items 1-10
out += strings("gsSelName", 1, 13)                                  # 11-23
out += ints("giSelView", 1, 13)                                     # 24-36
out += ints("giViewField", 1, 13)                                   # 37-49
out += setting("giView10")                                          # 50
out += ints("giPrintField", 1, 13)                                  # 51-63
out += ints("giPrint", 1, 4)                                        # 64-67
out += ints("giPrAdv", 11, 14)                                      # 68-71
out += setting("giPrint8") + setting("giPrint5") + setting("giPrint6") + setting("giPrint7")
out += ints("giPrAdv", 1, 4)                                        # 76-79
out += strings("gsPrAdv", 1, 2)                                     # 80-81
out += ints("giPrAdv", 5, 10)                                       # 82-87
out += string_item(distinct_text("gsDop1"))                         # 88
out += setting("giDop1")                                            # 89
out += int_item(901) + int_item(902) + int_item(903)                # 90-92
out += string_item(distinct_text("gsDop2"))                         # 93
out += string_item("Комментарий к набору")                          # 94
for field in range(1, 14):                                          # 95-107
    out += struct.pack("<H", 2)
    for record in range(2):
        out += string_item(f"r{record}f{field}")

with open("header-items.lmx", "wb") as f:
    f.write(out)
