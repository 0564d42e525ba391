#!/usr/bin/python3
"""Writes the benchmark's result workbook with python3-xlwt (.xls) or
python3-openpyxl in write-only mode (.xlsx), with the same texts, merges,
widths and formats as bench_workbookwrite, then prints
"SECONDS PEAK_KIB" of this process.

  peer_write.py ROWS OUT.xls|OUT.xlsx
"""
import resource
import sys
import time
from copy import copy

COLUMNS = 23
GROUPS = [(0, 1, "基本信息"), (2, 8, "月应发工资"), (9, 14, "三险一金"), (15, 18, "年终奖金"), (19, 22, "企业年金")]
FONT = "微软雅黑"


def money(value):
    return "{:,}.{:02d}".format(value // 100, value % 100)


def cell_text(row, col):
    if col == 0:
        return "%06d" % (row + 1)
    if col == 1:
        return "职员%d号" % (row % 997)
    return money(((row + 1) * 2654435761 + col * 40503) % 100000000)


def column_title(col):
    return "第%d列" % (col + 1)


def write_xls(rows, path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("kelm")

    def style(size, bold=False, align=2, border=True, fill=None):
        s = xlwt.XFStyle()
        s.font.name = FONT
        s.font.height = size * 20
        s.font.bold = bold
        s.alignment.horz = align
        if border:
            b = xlwt.Borders()
            b.left = b.right = b.top = b.bottom = 1
            s.borders = b
        if fill is not None:
            p = xlwt.Pattern()
            p.pattern = 1
            p.pattern_fore_colour = fill
            s.pattern = p
        return s

    title = style(20, border=False)
    header = style(11, True, 2, True, 23)
    aligned = [style(10, align=1), style(10, align=2), style(10, align=3)]
    total = style(11, True, 3, True, 54)
    sheet.write_merge(0, 0, 0, COLUMNS - 1, "工资计算结果", title)
    for first, last, text in GROUPS:
        sheet.write_merge(1, 1, first, last, text, header)
        sheet.col(first).width = 11 * 256
    for col in range(COLUMNS):
        sheet.write(2, col, column_title(col), header)
    for row in range(rows):
        r = sheet.row(3 + row)
        for col in range(COLUMNS):
            r.write(col, cell_text(row, col), aligned[0 if col == 0 else 1 if col == 1 else 2])
    last = 3 + rows
    for col in range(COLUMNS):
        sheet.write(last, col, "总计" if col == 1 else "" if col == 0 else money(col * 123456789), total)
    book.save(path)


def write_xlsx(rows, path):
    from openpyxl import Workbook
    from openpyxl.cell import WriteOnlyCell
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

    book = Workbook(write_only=True)
    sheet = book.create_sheet("kelm")
    thin = Side(style="thin")
    border = Border(left=thin, right=thin, top=thin, bottom=thin)
    data_font = Font(name=FONT, sz=10)
    header_font = Font(name=FONT, sz=11, b=True)
    aligns = [Alignment(horizontal=h) for h in ("left", "center", "right")]
    header_fill = PatternFill("solid", fgColor="808080")
    total_fill = PatternFill("solid", fgColor="666699")

    templates = {}

    def cell(value, font, align, with_border=True, fill=None):
        # Styles are registered once and copied, the fastest way openpyxl
        # offers to give many cells the same format.
        key = (id(font), id(align), with_border, id(fill))
        if key not in templates:
            t = WriteOnlyCell(sheet)
            t.font = font
            t.alignment = align
            if with_border:
                t.border = border
            if fill is not None:
                t.fill = fill
            templates[key] = t
        c = WriteOnlyCell(sheet, value=value)
        c._style = copy(templates[key]._style)
        return c

    for first, _, _ in GROUPS:
        sheet.column_dimensions[chr(ord("A") + first)].width = 11
    sheet.merged_cells.add("A1:%s1" % chr(ord("A") + COLUMNS - 1))
    for first, last, _ in GROUPS:
        sheet.merged_cells.add("%s2:%s2" % (chr(ord("A") + first), chr(ord("A") + last)))
    sheet.append([cell("工资计算结果", Font(name=FONT, sz=20), aligns[1], False)])
    groups = [None] * COLUMNS
    for first, _, text in GROUPS:
        groups[first] = cell(text, header_font, aligns[1], True, header_fill)
    sheet.append(groups)
    sheet.append([cell(column_title(c), header_font, aligns[1], True, header_fill) for c in range(COLUMNS)])
    for row in range(rows):
        sheet.append([cell(cell_text(row, c), data_font, aligns[0 if c == 0 else 1 if c == 1 else 2])
                      for c in range(COLUMNS)])
    sheet.append([cell("总计" if c == 1 else "" if c == 0 else money(c * 123456789), header_font, aligns[2], True,
                       total_fill) for c in range(COLUMNS)])
    book.save(path)


def main():
    rows, path = int(sys.argv[1]), sys.argv[2]
    start = time.monotonic()
    (write_xlsx if path.lower().endswith(".xlsx") else write_xls)(rows, path)
    seconds = time.monotonic() - start
    print("%.3f %d" % (seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))


if __name__ == "__main__":
    main()
