"""Writes DBF tables the way other tools lay them out, and dumps any table as
read by dbfread, for the DBF table tests.

    foreign_dbf.py write DIR       writes the foreign tables into DIR
    foreign_dbf.py dump FILE.DBF   prints the table as JSON
"""
import datetime
import decimal
import json
import struct
import sys


def header(version, count, fields, rec_len, mark, extra=b"", flags=0):
    desc = b""
    for name, typ, length, dec, fflags in fields:
        desc += struct.pack("<11sc4xBBB13x", name.encode(), typ.encode(), length, dec, fflags)
    head_len = 32 + len(desc) + 1 + len(extra)
    head = struct.pack("<B3BIHH16xBB2x", version, 124, 5, 17, count, head_len, rec_len, flags, mark)
    return head + desc + b"\r" + extra


def record(deleted, parts):
    return (b"*" if deleted else b" ") + b"".join(parts)


def text(value, length, encoding):
    return value.encode(encoding).ljust(length, b" ")[:length]


def num(value, length, dec):
    return (" " * length if value is None else f"{value:{length}.{dec}f}").encode()


def write_table(path, version, fields, records, mark, extra=b"", flags=0):
    rec_len = 1 + sum(f[2] for f in fields)
    with open(path, "wb") as f:
        f.write(header(version, len(records), fields, rec_len, mark, extra, flags))
        for r in records:
            assert len(r) == rec_len
            f.write(r)
        f.write(b"\x1a")


class Dbt3:
    """dBASE III memo file: 512-byte blocks, texts end with 1A 1A."""

    def __init__(self):
        self.blocks = bytearray(512)

    def add(self, data):
        block = len(self.blocks) // 512
        data += b"\x1a\x1a"
        data += b"\0" * (-len(data) % 512)
        self.blocks += data
        return block

    def save(self, path):
        struct.pack_into("<I", self.blocks, 0, len(self.blocks) // 512)
        open(path, "wb").write(bytes(self.blocks))


class Dbt4(Dbt3):
    """dBASE IV memo file: each text starts with FF FF 08 00 and its length."""

    def add(self, data):
        block = len(self.blocks) // 512
        data = b"\xff\xff\x08\x00" + struct.pack("<I", len(data) + 8) + data + b"\x1f"
        data += b"\0" * (-len(data) % 512)
        self.blocks += data
        return block

    def save(self, path):
        struct.pack_into("<I", self.blocks, 0, len(self.blocks) // 512)
        struct.pack_into("<H", self.blocks, 20, 512)
        open(path, "wb").write(bytes(self.blocks))


class Fpt:
    """FoxPro memo file: big-endian header and block heads."""

    def __init__(self, block_size):
        self.size = block_size
        self.blocks = bytearray(512)

    def add(self, data):
        block = len(self.blocks) // self.size
        data = struct.pack(">II", 1, len(data)) + data
        data += b"\0" * (-len(data) % self.size)
        self.blocks += data
        return block

    def save(self, path):
        struct.pack_into(">IHH", self.blocks, 0, len(self.blocks) // self.size, 0, self.size)
        open(path, "wb").write(bytes(self.blocks))


def memo_ptr(block):
    return (b" " * 10) if block is None else f"{block:10d}".encode()


def write_dbase3(d):
    memo = Dbt3()
    long_text = "Regel " * 150
    rows = [
        (False, "Café €uro", 1234.5, 42, "20081231", b"T", "Eerste\r\nTweede"),
        (True, "Verwijderd", -0.25, None, "19991105", b"F", None),
        (False, "", None, 7, None, b" ", long_text),
        (False, "Zoë's \"quote\"", 0.0, -3, "20000229", b"Y", ""),
    ]
    fields = [("NAAM", "C", 20, 0, 0), ("BEDRAG", "N", 10, 2, 0), ("AANTAL", "N", 5, 0, 0),
              ("DATUM", "D", 8, 0, 0), ("ACTIEF", "L", 1, 0, 0), ("NOTITIE", "M", 10, 0, 0)]
    recs = []
    for deleted, name, amount, count, date, flag, note in rows:
        block = memo.add(note.encode("cp1252")) if note else None
        recs.append(record(deleted, [text(name, 20, "cp1252"), num(amount, 10, 2), num(count, 5, 0),
                                     (date or "        ").encode(), flag, memo_ptr(block)]))
    write_table(f"{d}/dbase3.dbf", 0x83, fields, recs, 0x57)
    memo.save(f"{d}/dbase3.dbt")


def write_fox437(d):
    memo = Fpt(64)
    rows = [("Crème", 1.125, "Line ─ one é"), ("Ñandú", None, None), ("ÄÖÜ", -99.5, "x" * 200)]
    fields = [("NAME", "C", 10, 0, 0), ("PRICE", "F", 8, 3, 0), ("NOTE", "M", 10, 0, 0)]
    recs = []
    for name, price, note in rows:
        block = memo.add(note.encode("cp437")) if note else None
        recs.append(record(False, [text(name, 10, "cp437"), num(price, 8, 3), memo_ptr(block)]))
    write_table(f"{d}/fox437.dbf", 0xF5, fields, recs, 0x01)
    memo.save(f"{d}/fox437.fpt")


def write_vfp(d):
    memo = Fpt(64)
    fields = [("ID", "I", 4, 0, 0), ("PRICE", "Y", 8, 4, 0), ("STAMP", "T", 8, 0, 0),
              ("RATIO", "B", 8, 2, 0), ("MEMO", "M", 4, 0, 0), ("_NullFlags", "0", 1, 0, 5)]
    rows = [(1, 123456, 2451545, 45296000, 0.5, "vfp memo"), (-7, -5, 2454834, 0, -1e10, None),
            (2147483647, 0, 0, 0, 3.25, "")]
    recs = []
    for ident, cents, jd, ms, ratio, note in rows:
        block = memo.add(note.encode("cp1252")) if note else 0
        recs.append(record(False, [struct.pack("<i", ident), struct.pack("<q", cents), struct.pack("<ii", jd, ms),
                                   struct.pack("<d", ratio), struct.pack("<I", block), b"\0"]))
    write_table(f"{d}/vfp.dbf", 0x30, fields, recs, 0x03, extra=b"\0" * 263, flags=0x02)
    memo.save(f"{d}/vfp.fpt")


def write_dbase4(d):
    memo = Dbt4()
    fields = [("NAME", "C", 8, 0, 0), ("TEXT", "M", 10, 0, 0)]
    recs = []
    for name, note in [("een", "dBASE IV tekst"), ("twee", None), ("drie", "y" * 700)]:
        block = memo.add(note.encode("cp1252")) if note else None
        recs.append(record(False, [text(name, 8, "cp1252"), memo_ptr(block)]))
    write_table(f"{d}/dbase4.dbf", 0x8B, fields, recs, 0x03)
    memo.save(f"{d}/dbase4.dbt")


def plain(v):
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(v, datetime.date):
        return v.isoformat()
    if isinstance(v, decimal.Decimal):
        return float(v)
    if isinstance(v, bytes):
        return v.decode("latin-1")
    return v


def dump(path):
    import dbfread

    table = dbfread.DBF(path, load=True, char_decode_errors="strict")
    out = {
        "encoding": table.encoding,
        "fields": [[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
        "records": [[plain(v) for v in r.values()] for r in table.records],
        "deleted": [[plain(v) for v in r.values()] for r in table.deleted],
    }
    json.dump(out, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        for writer in (write_dbase3, write_fox437, write_vfp, write_dbase4):
            writer(sys.argv[2])
    else:
        dump(sys.argv[2])
