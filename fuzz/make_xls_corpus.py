#!/usr/bin/python3
"""Writes seed workbook streams for fuzz_xls into the folder given."""
import datetime, os, struct, sys
import xlwt
from xlwt import Cell as XC

out = sys.argv[1] if len(sys.argv) > 1 else 'corpus_xls'
os.makedirs(out, exist_ok=True)


class Cached(XC.FormulaCell):
    """A formula cell that keeps a result (xlwt stores none)."""
    __slots__ = ['result']

    def get_biff_data(self):
        kind, value = self.result
        extra = b''
        if kind == 'num':
            res = struct.pack('<d', value)
        else:
            code = {'text': 0, 'bool': 1, 'err': 2, 'empty': 3}[kind]
            res = bytes([code, 0, int(value) if kind in ('bool', 'err') else 0, 0, 0, 0, 0xFF, 0xFF])
            if kind == 'text':
                wide = any(ord(ch) > 255 for ch in value)
                chars = value.encode('utf-16-le' if wide else 'latin-1')
                body = struct.pack('<HB', len(chars) // 2 if wide else len(chars), int(wide)) + chars
                extra = struct.pack('<2H', 0x0207, len(body)) + body
        body = struct.pack('<3H', self.rowx, self.colx, self.xf_idx) + res + struct.pack('<HL', 0, 0) + self.frmla.rpn()
        return struct.pack('<2H', 0x0006, len(body)) + body + extra


def formula(s, r, c, result, style=xlwt.Style.default_style):
    s.write(r, c, xlwt.Formula('1+1'), style)
    cells = s.row(r)._Row__cells
    f = cells[c]
    cached = Cached(f.rowx, f.colx, f.xf_idx, f.frmla, f.calc_flags)
    cached.result = result
    cells[c] = cached


def save(name, wb):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(wb.get_biff_data())


def fmt(f):
    return xlwt.easyxf(num_format_str=f)


wb = xlwt.Workbook(encoding='utf-8')
s = wb.add_sheet('Values')
for c, h in enumerate(['Text', 'Int', 'Real', 'Date', 'Time', 'Logic']):
    s.write(0, c, h)
for r in range(1, 6):
    s.write(r, 0, 'row %d é Ł' % r)
    s.write(r, 1, r * 1000)
    s.write(r, 2, r / 7.0)
    s.write(r, 3, datetime.datetime(2020, r, 1, r, 5), fmt('yyyy-mm-dd hh:mm'))
    s.write(r, 4, datetime.time(r, 30), fmt('hh:mm:ss'))
    s.write(r, 5, r % 2 == 0)
s.row(7).set_cell_error(0, 0x2A)
s.write_rich_text(8, 0, [('bold', xlwt.easyfont('bold true')), ' plain'])
save('values.bin', wb)

wb = xlwt.Workbook(encoding='utf-8')
s = wb.add_sheet('Formulas')
results = [('num', 2.5), ('text', 'abc'), ('text', 'Łódź'), ('bool', True), ('err', 7), ('empty', 0)]
for r, res in enumerate(results):
    formula(s, r, 0, res)
formula(s, 6, 0, ('num', 43831.25), fmt('d/m/yy h:mm'))
save('formulas.bin', wb)

wb = xlwt.Workbook(encoding='utf-8')
s = wb.add_sheet('Long')
s.write(0, 0, 'a' * 9000)
s.write(1, 0, 'Ω' * 5000)
wb.add_sheet('Second').write(3, 3, 1.5)
save('long_strings.bin', wb)

wb = xlwt.Workbook(encoding='utf-8')
wb.dates_1904 = True
s = wb.add_sheet('Dates')
s.write(0, 0, datetime.date(2001, 2, 3), fmt('[$-409]d-mmm-yyyy;@'))
s.write(1, 0, 0.5, fmt('[h]:mm'))
s.write(2, 0, 2.5, fmt('0.0 "days"'))
save('dates_1904.bin', wb)

wb = xlwt.Workbook(encoding='utf-8')
for i in range(3):
    wb.add_sheet('S%d' % i).write(65535, 255, i)
save('far_cells.bin', wb)


def rec(t, d):
    return struct.pack('<2H', t, len(d)) + d


# An Excel 5 stream with a code page and 8-bit texts.
name = 'Лист'.encode('cp1251')
sheet = (rec(0x0809, struct.pack('<4H', 0x0500, 0x10, 0, 0)) +
         rec(0x0204, struct.pack('<4H', 0, 0, 0, 3) + 'Имя'.encode('cp1251')) +
         rec(0x027E, struct.pack('<3HI', 1, 0, 0, (7 << 2) | 2)) + rec(0x000A, b''))
head = rec(0x0809, struct.pack('<4H', 0x0500, 0x05, 0, 0)) + rec(0x0042, struct.pack('<H', 1251))
offset = len(head) + 4 + 7 + len(name) + 4
with open(os.path.join(out, 'biff5.bin'), 'wb') as f:
    f.write(head + rec(0x0085, struct.pack('<IHB', offset, 0, len(name)) + name) + rec(0x000A, b'') + sheet)
