"""Compares an XML or CSV export of the table viewer with an independent
reading of its data file, value by value.

    compare_export.py dbf DATA.DBF EXPORT.XML|EXPORT.CSV ENCODING
    compare_export.py mdb DATA.MDB TABLE EXPORT.XML|EXPORT.CSV ENCODING

The DBF is read by dbfread, the MDB by mdb-export.  The XML is parsed by
xml.etree (strict).  Prints one line per difference; exit status 1 when
there is one, 2 when the export cannot be parsed.
"""
import csv
import datetime
import io
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

FORBIDDEN = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f]")


def expected_text(value):
    """A value as the export must write it (trimmed, as the export trims)."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, datetime.datetime):
        if value.time() == datetime.time(0, 0):
            return value.strftime("%Y-%m-%d")
        return value.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, (int, float)):
        return value
    return str(value).strip(" ")


UNKNOWN = object()  # a value the independent reader cannot give


def export_rows(path, encoding):
    if path.upper().endswith(".XML"):
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError as e:
            print("not well-formed:", e)
            sys.exit(2)
        return [[(cell.tag, cell.text or "") for cell in row] for row in root]
    with open(path, newline="", encoding=encoding) as f:
        lines = list(csv.reader(f, quotechar="'"))
    header = lines[0]
    return [list(zip(header, line)) for line in lines[1:]]


def same(expected, written):
    if expected == written:
        return True
    if isinstance(expected, str) and (expected, written) in (("1", "T"), ("0", "F")):
        return True  # mdb-export writes logic values as 1 and 0
    try:
        return float(written) == float(expected)
    except (TypeError, ValueError):
        return False


def compare(records, rows, xml):
    faults = 0
    if len(records) != len(rows):
        print("rows: expected", len(records), "written", len(rows))
        faults += 1
    for n, (record, row) in enumerate(zip(records, rows), 1):
        for (name, value), (tag, written) in zip(record, row):
            if value is UNKNOWN:
                continue
            exp = expected_text(value)
            if isinstance(exp, str):
                exp = exp.replace("\0", "")  # NUL is dropped from XML and CSV
            if xml and isinstance(exp, str):
                # XML readers end lines with LF; XML has no place for other control characters
                exp = FORBIDDEN.sub("", exp.replace("\r\n", "\n").replace("\r", "\n"))
            if not same(exp, written):
                print(f"row {n} {name}: expected {exp!r}, written {written!r} ({tag})")
                faults += 1
    return faults


def dbf_records(path):
    import dbfread
    table = dbfread.DBF(path, encoding="cp1252", char_decode_errors="strict")
    return [list(r.items()) for r in table]


def mdb_value(text, kind):
    if text == "":
        return None
    if kind == "date":
        try:
            return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
        except ValueError:
            return UNKNOWN  # mdb-export cannot write this date (day 00 for years before 1900)
    return text


def mdb_records(path, table):
    out = subprocess.run(["mdb-export", "-b", "strip", "-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S",
                          "-q", "'", "-X", "'", path, table], capture_output=True, check=True).stdout
    lines = list(csv.reader(io.StringIO(out.decode("utf-8")), quotechar="'"))
    header = lines[0]
    dates = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
    records = []
    for line in lines[1:]:
        records.append([(h, mdb_value(v, "date" if dates.match(v) else "text")) for h, v in zip(header, line)])
    return records


def main():
    kind = sys.argv[1]
    if kind == "dbf":
        records = dbf_records(sys.argv[2])
        export, encoding = sys.argv[3], sys.argv[4]
    else:
        records = mdb_records(sys.argv[2], sys.argv[3])
        export, encoding = sys.argv[4], sys.argv[5]
    faults = compare(records, export_rows(export, encoding), export.upper().endswith(".XML"))
    sys.exit(1 if faults else 0)


main()
