#!/usr/bin/python3
"""Reads a workbook with a reader nobody here wrote and prints what it sees
as JSON, for the writing tests to compare with what they wrote.

  peer_read.py FILE        .xls through xlrd (formatting_info), .xlsx through openpyxl

{"sheets": [{"name", "merges": [[r1, r2, c1, c2]...] (inclusive),
  "widths": {col: width}, "cells": [{"r", "c", "text", "font", "size", "bold",
  "align", "borders": [l, r, t, b], "fill", "rgb", "num", "numfmt"}...]}]}

Widths are the file's own units (1/256 character in .xls, characters in
.xlsx); align is 1 left, 2 centre, 3 right, 0 general; borders 1 for thin;
fill 1 for solid; rgb "RRGGBB" of the fill colour; num is the value of a
number cell (absent for any other cell) and numfmt its number format code.
"""
import json
import sys


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                pattern = xf.background.fill_pattern
                colour = book.colour_map.get(xf.background.pattern_colour_index)
                entry = {
                    "r": r, "c": c, "text": cell.value if cell.ctype == xlrd.XL_CELL_TEXT else "",
                    "font": font.name, "size": font.height // 20, "bold": bool(font.bold),
                    "align": xf.alignment.hor_align,
                    "borders": [xf.border.left_line_style, xf.border.right_line_style,
                                xf.border.top_line_style, xf.border.bottom_line_style],
                    "fill": pattern,
                    "rgb": "%02X%02X%02X" % colour if pattern and colour else "",
                    "numfmt": book.format_map[xf.format_key].format_str,
                }
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    entry["num"] = cell.value
                cells.append(entry)
        sheets.append({
            "name": sheet.name,
            "merges": [[r1, r2 - 1, c1, c2 - 1] for (r1, r2, c1, c2) in sheet.merged_cells],
            "widths": {str(c): info.width for c, info in sheet.colinfo_map.items()},
            "cells": cells,
        })
    return sheets


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    book = openpyxl.load_workbook(path)
    aligns = {None: 0, "general": 0, "left": 1, "center": 2, "right": 3}
    styles = {None: 0, "thin": 1}
    sheets = []
    for sheet in book.worksheets:
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None and not cell.has_style:
                    continue
                fill = cell.fill
                rgb = fill.fgColor.rgb if fill.fill_type and isinstance(fill.fgColor.rgb, str) else ""
                b = cell.border
                entry = {
                    "r": cell.row - 1, "c": cell.column - 1,
                    "text": "" if cell.value is None else str(cell.value),
                    "font": cell.font.name, "size": int(cell.font.sz or 0), "bold": bool(cell.font.b),
                    "align": aligns.get(cell.alignment.horizontal, -1),
                    "borders": [styles.get(s.style, -1) for s in (b.left, b.right, b.top, b.bottom)],
                    "fill": 1 if fill.fill_type == "solid" else 0,
                    "rgb": rgb[-6:],
                    "numfmt": cell.number_format,
                }
                if isinstance(cell.value, (int, float)) and not isinstance(cell.value, bool):
                    entry["num"] = float(cell.value)
                cells.append(entry)
        widths = {}
        for key, dim in sheet.column_dimensions.items():
            if dim.width:
                for c in range(dim.min or column_index_from_string(key), (dim.max or dim.min) + 1):
                    widths[str(c - 1)] = dim.width
        sheets.append({
            "name": sheet.title,
            "merges": [[m.min_row - 1, m.max_row - 1, m.min_col - 1, m.max_col - 1]
                       for m in sheet.merged_cells.ranges],
            "widths": widths,
            "cells": cells,
        })
    return sheets


def main():
    path = sys.argv[1]
    sheets = read_xlsx(path) if path.lower().endswith(".xlsx") else read_xls(path)
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
