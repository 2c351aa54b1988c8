#!/usr/bin/env python3
"""Writes an NTX index for a dBASE III table from the file format alone.

usage: foreign_ntx.py TABLE.DBF OUT.NTX KEY PER_PAGE [--fold]
KEY is a field name or UPPER(field)+DTOS(field). PER_PAGE items at most go
in a page (fewer than fit, to make more levels); the offset table of each
page is shuffled, as pages are after inserts. --fold sorts the keys as a
national collation does, with case and accents folded (not in byte order).
"""
import random
import re
import struct
import sys
import unicodedata

PAGE = 1024


def read_table(path):
    data = open(path, "rb").read()
    count, header_len, rec_len = struct.unpack_from("<IHH", data, 4)
    fields, at, off = [], 32, 1
    while data[at] != 0x0D:
        name = data[at:at + 11].split(b"\0")[0].decode("ascii")
        ftype = chr(data[at + 11])
        length, dec = data[at + 16], data[at + 17]
        fields.append((name, ftype, length, dec, off))
        off += length
        at += 32
    recs = []
    for i in range(count):
        r = data[header_len + i * rec_len: header_len + (i + 1) * rec_len]
        recs.append({f[0]: r[f[4]:f[4] + f[2]] for f in fields})
    return {f[0]: f for f in fields}, recs


def number_key(raw, length, dec):
    text = raw.decode("ascii").strip()
    value = float(text) if text else 0.0
    out = ("%0*.*f" % (length, dec, abs(value)))[-length:]
    if value < 0 and float(out) != 0:
        out = "".join(chr(0x5C - ord(c)) for c in out)
    return out.encode("ascii")


def key_function(expr, fields):
    m = re.fullmatch(r"UPPER\((\w+)\)\+DTOS\((\w+)\)", expr, re.I)
    if m:
        a, b = m.group(1).upper(), m.group(2).upper()
        length = fields[a][2] + 8
        return (lambda r: r[a].upper() + r[b]), length, 0
    name = expr.upper()
    _, ftype, length, dec, _ = fields[name]
    if ftype == "N":
        return (lambda r: number_key(r[name], length, dec)), length, dec
    return (lambda r: r[name]), length, 0


def main():
    table, out, expr, per_page = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    fields, recs = read_table(table)
    keyf, klen, dec = key_function(expr, fields)
    items = sorted((keyf(r), n + 1) for n, r in enumerate(recs))
    if "--fold" in sys.argv[5:]:
        def folded(item):
            text = unicodedata.normalize("NFD", item[0].decode("cp1252"))
            return "".join(c for c in text if not unicodedata.combining(c)).casefold(), item[1]
        items.sort(key=folded)
    max_items = (PAGE - 4) // (klen + 10) - 1
    per_page = min(per_page, max_items)
    rng = random.Random(5)
    pages = []  # page bytes, offset = PAGE * (index + 1)

    def page(entries, right):
        buf = bytearray(PAGE)
        size = klen + 8
        base = 2 + 2 * (max_items + 1)
        slots = list(range(max_items + 1))
        rng.shuffle(slots)
        struct.pack_into("<H", buf, 0, len(entries))
        for i in range(max_items + 1):
            off = base + slots[i] * size
            struct.pack_into("<H", buf, 2 + 2 * i, off)
            if i < len(entries):
                child, rec, key = entries[i]
                struct.pack_into("<II", buf, off, child, rec)
                buf[off + 8: off + 8 + klen] = key
            elif i == len(entries):
                struct.pack_into("<I", buf, off, right)
        pages.append(bytes(buf))
        return PAGE * len(pages)

    # Leaves of per_page items, each followed by a separator for the level above.
    level = [(0, rec, key) for key, rec in items]
    children = None
    while True:
        if len(level) <= per_page:
            root = page([(children[i] if children else 0, r, k) for i, (_, r, k) in enumerate(level)],
                        children[len(level)] if children else 0)
            break
        nxt, nxt_children, i = [], [], 0
        while i < len(level):
            take = min(per_page, len(level) - i)
            if len(level) - i - take == 1:
                take -= 1  # a separator needs a page after it
            kids = children[i:i + take + 1] if children else None
            entries = [(kids[j] if kids else 0, r, k)
                       for j, (_, r, k) in enumerate(level[i:i + take])]
            i += take
            nxt_children.append(page(entries, kids[take] if kids else 0))
            if i < len(level):
                nxt.append(level[i])
                i += 1
        level, children = nxt, nxt_children
    header = bytearray(PAGE)
    struct.pack_into("<HHIIHHHHH", header, 0, 6, 1, root, 0, klen + 8, klen, dec, max_items,
                     max_items // 2)
    header[22:22 + len(expr)] = expr.encode("ascii")
    with open(out, "wb") as f:
        f.write(header)
        for p in pages:
            f.write(p)


if __name__ == "__main__":
    main()
