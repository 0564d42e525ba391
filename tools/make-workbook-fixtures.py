#!/usr/bin/python3
"""Makes the small workbooks the workbook layer's tests read.

The workbooks come from programs nobody here wrote: python3-xlwt (.xls),
python3-openpyxl (.xlsx) and LibreOffice headless (libreoffice-calc-nogui),
which also stores formula results and writes Excel 95 files. The damaged
files are good files with a few bytes changed. The results are committed,
so the tests need none of these programs; run this again only to change them:

    /usr/bin/python3 tools/make-workbook-fixtures.py [OUTDIR]
    /usr/bin/python3 tools/make-workbook-fixtures.py --only NAME[,NAME...] [OUTDIR]

--only makes just the named groups of main() (a function's name), leaving
the other committed files as they are.
"""

import datetime
import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
import xlwt
import xlwt.CompoundDoc
from openpyxl.styles import Alignment, Font

HERE = os.path.dirname(os.path.abspath(__file__))
ARGS = sys.argv[1:]
ONLY = None
if len(ARGS) >= 2 and ARGS[0] == "--only":
    ONLY = set(ARGS[1].split(","))
    ARGS = ARGS[2:]
OUT = ARGS[0] if ARGS else os.path.join(HERE, "..", "tests", "workbook", "fixtures")

# One row per built-in number format id of the grid texts, with its value.
BUILTIN_ROWS = [
    (0, 1234.5), (1, 1234.5), (2, 1234.567), (3, 1234567.5), (4, -1234.567), (5, 1500), (6, 1500),
    (7, 1234.5), (8, -1234.5), (9, 0.1567), (10, 0.123456), (14, 40787), (15, 40787), (16, 40787),
    (17, 40787), (18, 0.75), (19, 0.75), (20, 0.5), (21, 0.5), (22, 40787.5), (45, 0.0125),
    (46, 1.25), (47, 0.000123),
]
# Codes of the workbook's own formats (ids from 164) and what they hold.
CUSTOM_ROWS = [
    ('yyyy"年"m"月"d"日"', 40787), ('yyyy"年"m"月"', 40787), ('m"月"d"日"', 40787),
    ('h"时"mm"分"ss"秒"', 0.75), ('yyyy/m/d h:mm:ss', 40787.75), ('[$-804]yyyy-mm-dd', 40787),
    ('#,##0.000', 1234.5), ('0.0%', 0.155), ('"¥"#,##0.00;"¥"-#,##0.00', -1234.5), ('0;[Red]-0', -7.6),
    ('@', 42),
]


def path(name):
    return os.path.join(OUT, name)


def soffice(fmt, src, outdir):
    subprocess.run(["soffice", "--headless", "--convert-to", fmt, "--outdir", outdir, src],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)


def xlwt_cell_types():
    cell_types_book().save(path("cell_types.xls"))


def cell_types_book():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("类型")
    ws.write(0, 0, "文本")
    ws.write(0, 1, 42)  # an RK number
    ws.write(0, 2, 1234.5678)  # a NUMBER
    ws.write(0, 3, True)
    ws.row(0).set_cell_error(4, "#DIV/0!")
    ws.write(1, 0, None, xlwt.easyxf("pattern: pattern solid"))  # BLANK
    for c in range(1, 4):  # MULBLANK
        ws.write(1, c, None, xlwt.easyxf("pattern: pattern solid"))
    ws.write(2, 0, -0.5)
    ws.write(2, 1, 123456789012)
    ws.write(2, 2, "")  # xlwt stores an empty string as a blank cell
    ws.write(3, 5, "稀疏")
    return wb


def xlwt_number_formats(name, dates_1904=False):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = dates_1904
    ws = wb.add_sheet("formats")
    std = xlwt.Style.StyleCollection._std_num_fmt_list
    for row, (fid, value) in enumerate(BUILTIN_ROWS):
        code = std[fid if fid < 23 else fid - 14]
        ws.write(row, 0, value, xlwt.easyxf(num_format_str=code))
    for row, (code, value) in enumerate(CUSTOM_ROWS, start=len(BUILTIN_ROWS)):
        ws.write(row, 0, value, xlwt.easyxf(num_format_str=code))
    wb.save(path(name))


def openpyxl_number_formats(name, dates_1904=False):
    wb = openpyxl.Workbook()
    if dates_1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "formats"
    for row, (fid, value) in enumerate(BUILTIN_ROWS, start=1):
        cell = ws.cell(row=row, column=1, value=value)
        cell.number_format = openpyxl.styles.numbers.BUILTIN_FORMATS[fid]
    for row, (code, value) in enumerate(CUSTOM_ROWS, start=len(BUILTIN_ROWS) + 1):
        cell = ws.cell(row=row, column=1, value=value)
        cell.number_format = code
    wb.save(path(name))


def chinese_builtin_ids():
    """An .xlsx whose cells use the Chinese built-in date ids 27 to 36 and 50
    to 58 without codes, as a Chinese Excel writes them."""
    ids = list(range(27, 37)) + list(range(50, 59))
    wb = openpyxl.Workbook()
    ws = wb.active
    for row, fid in enumerate(ids, start=1):
        cell = ws.cell(row=row, column=1, value=40787.75)
        cell.number_format = "custom%d" % fid  # placeholder codes, replaced below
    buf = io.BytesIO()
    wb.save(buf)
    src = zipfile.ZipFile(io.BytesIO(buf.getvalue()))
    with zipfile.ZipFile(path("chinese_builtin_dates.xlsx"), "w", zipfile.ZIP_DEFLATED) as out:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "xl/styles.xml":
                text = data.decode("utf-8")
                for n, fid in enumerate(ids):
                    text = text.replace('numFmtId="%d"' % (164 + n), 'numFmtId="%d"' % fid)
                start = text.index("<numFmts")
                end = text.index("</numFmts>") + len("</numFmts>")
                data = (text[:start] + text[end:]).encode("utf-8")
            out.writestr(item, data)


def openpyxl_iso_dates():
    """Dates, times and both as ISO 8601 texts (t="d"), as openpyxl writes
    them when asked to."""
    wb = openpyxl.Workbook(iso_dates=True)
    ws = wb.active
    ws["A1"] = datetime.datetime(2011, 9, 1, 12, 30)
    ws["A2"] = datetime.time(23, 44, 51, 894000)
    ws["A3"] = datetime.date(2011, 9, 1)
    wb.save(path("iso_dates.xlsx"))


def openpyxl_long_sheet_names():
    """Sheet names longer than the 31 characters Excel allows, which
    openpyxl (like LibreOffice) writes; the first two differ only after the
    31st character."""
    wb = openpyxl.Workbook()
    common = "二〇一一年九月至二〇一二年八月全体员工工资及个人所得税明细表"
    names = [common + "（财务部）", common + "（人事部）", "Payroll of every employee, September 2011"]
    wb.active.title = names[0]
    for name in names[1:]:
        wb.create_sheet(name)
    for ws in wb.worksheets:
        ws["A1"] = ws.title
    wb.save(path("long_sheet_names.xlsx"))


def openpyxl_layout():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "工资表"
    ws["A1"] = "二〇一一年九月工资表"
    ws.merge_cells("A1:C1")
    ws.merge_cells("D2:E4")
    ws["A2"] = "左"
    ws["A2"].alignment = Alignment(horizontal="left", vertical="top")
    ws["B2"] = "中"
    ws["B2"].alignment = Alignment(horizontal="center", vertical="center")
    ws["C2"] = 3
    ws["C2"].alignment = Alignment(horizontal="right", vertical="bottom")
    ws["A3"] = "两端"
    ws["A3"].alignment = Alignment(horizontal="justify")
    ws["B3"] = 7
    ws["A4"] = "粗斜"
    ws["A4"].font = Font(name="宋体", size=14, bold=True, italic=True, underline="single", strike=True)
    ws.column_dimensions["A"].width = 20
    ws.column_dimensions["C"].width = 5.5
    ws.row_dimensions[2].height = 30
    ws2 = wb.create_sheet("空表")
    ws3 = wb.create_sheet("第三")
    ws3["B2"] = "三"
    ws3["A1"] = "=1+2"
    ws3["C3"] = '="a"&"b"'
    ws3["D4"] = "=1/0"
    ws3["E5"] = "=1>0"
    del ws2
    wb.save(path("layout.xlsx"))


def xlwt_layout():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("工资表")
    ws.write_merge(0, 0, 0, 2, "二〇一一年九月工资表")
    ws.write_merge(1, 3, 3, 4, "")
    ws.write(1, 0, "左", xlwt.easyxf("align: horiz left, vert top"))
    ws.write(1, 1, "中", xlwt.easyxf("align: horiz center, vert center"))
    ws.write(1, 2, 3, xlwt.easyxf("align: horiz right, vert bottom"))
    ws.write(2, 0, "两端", xlwt.easyxf("align: horiz justified"))
    ws.write(2, 1, 7)
    ws.write(3, 0, "粗斜", xlwt.easyxf("font: name 宋体, height 280, bold on, italic on, underline single, struck_out on"))
    ws.col(0).width = 20 * 256
    ws.col(2).width = int(5.5 * 256)
    ws.row(1).height_mismatch = True
    ws.row(1).height = 600
    wb.add_sheet("空表")
    ws3 = wb.add_sheet("第三")
    ws3.write(1, 1, "三")
    wb.save(path("layout.xls"))


def long_shared_strings():
    """More shared strings than one SST record holds, CJK and ASCII mixed, so
    that strings are split across CONTINUE records in either encoding."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("strings")
    for i in range(1500):
        text = ("员工%04d号" % i) if i % 2 else ("employee-%04d-" % i) * (1 + i % 5)
        ws.write(i, 0, text)
    wb.save(path("long_sst.xls"))


def libreoffice_fixtures(work):
    # LibreOffice stores formula results and writes the other formats.
    soffice("xls:MS Excel 97", path("layout.xlsx"), work)
    shutil.copy(os.path.join(work, "layout.xls"), path("formulas_lo.xls"))
    soffice("xlsx:Calc MS Excel 2007 XML", path("long_sst.xls"), work)
    shutil.copy(os.path.join(work, "long_sst.xlsx"), path("long_sst_lo.xlsx"))
    soffice("xls:MS Excel 97", os.path.join(work, "long_sst.xlsx"), work)
    shutil.copy(os.path.join(work, "long_sst.xls"), path("long_sst_lo.xls"))


def rec(rtype, body):
    return struct.pack("<HH", rtype, len(body)) + body


def excel95_gbk():
    excel95("excel95_gbk.xls", 936, "gbk", ["姓名", "应发工资", "张三"], "工资", "宋体")
    # Sheets whose BOF records say BIFF8 in a BIFF5 workbook.
    excel95("excel95_biff8_sheet_bof.xls", 936, "gbk", ["姓名", "应发工资", "张三"], "工资", "宋体",
            sheet_version=0x0600)
    # Mac Central European, which Python and Qt both decode.
    excel95("excel95_mac_ce.xls", 10029, "mac-latin2", ["Název", "Mzda", "Łódź"], "Výplaty", "Geneva")
    # Korean Johab, which Qt cannot decode.
    excel95("excel95_johab.xls", 1361, "johab", ["이름", "급여", "김철수"], "급여", "Gulim")


def excel95(name, codepage, encoding, texts, sheet_name, font_name, sheet_version=0x0500):
    """An Excel 95 (BIFF5) workbook with byte strings in a code page. No
    program at hand writes BIFF5 any more, so its records are put together
    here by the book and stored in an OLE2 file by xlwt's compound document
    writer."""
    def bof(kind, version=0x0500):
        return rec(0x0809, struct.pack("<HHHH", version, kind, 0x096C, 1993))

    def label(row, col, text):
        raw = text.encode(encoding)
        return rec(0x0204, struct.pack("<HHHH", row, col, 15, len(raw)) + raw)

    font_raw = font_name.encode(encoding)
    font = rec(0x0031, struct.pack("<HHHHHBBBB", 240, 0, 0x7FFF, 400, 0, 0, 0, 134, 0)
               + bytes([len(font_raw)]) + font_raw)
    xf_style = rec(0x00E0, struct.pack("<HHHHHHHH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0))
    xf_cell = rec(0x00E0, struct.pack("<HHHHHHHH", 0, 0, 0x0001, 0x20, 0, 0, 0, 0))
    xf_date = rec(0x00E0, struct.pack("<HHHHHHHH", 0, 14, 0x0001, 0x20, 0, 0, 0, 0))
    xfs = xf_style * 15 + xf_cell + xf_date
    sheet_raw = sheet_name.encode(encoding)
    sheet = (bof(0x0010, sheet_version) + label(0, 0, texts[0]) + label(0, 1, texts[1])
             + label(1, 0, texts[2]) + rec(0x0203, struct.pack("<HHHd", 1, 1, 15, 8000.5))
             + rec(0x027E, struct.pack("<HHHI", 2, 1, 16, (40787 << 2) | 2))
             + rec(0x000A, b""))
    head = bof(0x0005) + rec(0x0042, struct.pack("<H", codepage)) + font * 5 + xfs
    bound_len = 4 + 4 + 2 + 1 + len(sheet_raw)
    tail = rec(0x000A, b"")
    offset = len(head) + bound_len + len(tail)
    bound = rec(0x0085, struct.pack("<IBB", offset, 0, 0) + bytes([len(sheet_raw)]) + sheet_raw)
    stream = head + bound + tail + sheet
    xlwt.CompoundDoc.XlsDoc().save(path(name), stream)


def patched(src, name, change):
    data = bytearray(open(path(src), "rb").read())
    change(data)
    open(path(name), "wb").write(bytes(data))


def find_record(data, rtype, nth=0):
    """Offset of a record in the workbook stream of an xlwt file, which xlwt
    stores in consecutive sectors from the one after the first FAT sector."""
    pos = data.find(b"\x09\x08\x10\x00\x00\x06")  # the BIFF8 BOF that opens the stream
    seen = 0
    while pos + 4 <= len(data):
        kind, length = struct.unpack_from("<HH", data, pos)
        if kind == rtype:
            if seen == nth:
                return pos
            seen += 1
        pos += 4 + length
    raise ValueError("record %#x not found" % rtype)


def damaged_fixtures():
    size = os.path.getsize(path("cell_types.xls"))
    patched("cell_types.xls", "truncated.xls", lambda d: d.__delitem__(slice(size // 2, None)))

    def encrypt(d):  # CODEPAGE becomes FILEPASS
        pos = find_record(d, 0x0042)
        struct.pack_into("<H", d, pos, 0x002F)
    patched("cell_types.xls", "encrypted.xls", encrypt)

    def sst_count(d):  # the table claims far more strings than it holds
        pos = find_record(d, 0x00FC)
        struct.pack_into("<I", d, pos + 8, 0x7FFFFFFF)
    patched("long_sst.xls", "sst_count.xls", sst_count)

    def sst_index_missing(d):  # the first string cell names a string the table does not hold
        pos = find_record(d, 0x00FD)
        struct.pack_into("<I", d, pos + 10, 99)
    patched("cell_types.xls", "sst_index_missing.xls", sst_index_missing)

    def record_past_end(d):  # the LABELSST of the last cell claims 60000 bytes
        pos = find_record(d, 0x00FD)
        struct.pack_into("<H", d, pos + 2, 60000)
    patched("cell_types.xls", "record_past_end.xls", record_past_end)

    def cyclic_chain(d):  # the workbook stream's sector chain points back at itself
        fat_sector = struct.unpack_from("<I", d, 0x4C)[0]
        fat = 512 * (fat_sector + 1)
        first = 1  # xlwt puts the workbook stream right after the FAT
        struct.pack_into("<I", d, fat + 4 * first, first)
    patched("cell_types.xls", "cyclic_chain.xls", cyclic_chain)

    def absurd_dimensions(d):  # DIMENSIONS claims every row and column
        pos = find_record(d, 0x0200)
        struct.pack_into("<IIHH", d, pos + 4, 0, 0x7FFFFFFF, 0, 0xFFFF)
    patched("cell_types.xls", "absurd_dimensions.xls", absurd_dimensions)

    shutil.copy(path("layout.xlsx"), path("renamed_xlsx.xls"))
    with open(path("html_table.xls"), "w", encoding="utf-8") as f:
        f.write('<html><head><meta charset="utf-8"></head><body><table><tr><td>姓名</td><td>工资</td></tr>'
                "<tr><td>张三</td><td>8000</td></tr></table></body></html>\n")
    with open(path("csv_text.xls"), "w", encoding="utf-8") as f:
        f.write("姓名,工资\n张三,8000\n李四,9000\n")

    def rezip(src, name, replace):
        s = zipfile.ZipFile(path(src))
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as out:
            for item in s.infolist():
                data = replace(item.filename, s.read(item.filename))
                if data is not None:
                    out.writestr(item, data)
            extra = replace(None, None)
            if extra:
                for fname, data in extra:
                    out.writestr(fname, data)

    sheet = "xl/worksheets/sheet1.xml"
    bomb = b"<?xml version='1.0'?><worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>" \
        + b" " * (8 << 20) + b"<sheetData/></worksheet>"
    rezip("layout.xlsx", "zip_bomb.xlsx", lambda n, d: bomb if n == sheet else d)
    laughs = (b"<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>"
              b"<!ENTITY lol2 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
              b"<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>]>"
              b"<worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
              b"<sheetData><row r='1'><c r='A1' t='inlineStr'><is><t>&lol3;</t></is></c></row></sheetData></worksheet>")
    rezip("layout.xlsx", "entity_expansion.xlsx", lambda n, d: laughs if n == sheet else d)
    huge = (b"<?xml version='1.0'?><worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
            b"<dimension ref='A1:XFD1048576'/><sheetData><row r='1048576'><c r='XFD1048576'><v>1</v></c></row>"
            b"<row r='2'><c r='B2' t='inlineStr'><is><t>far</t></is></c></row></sheetData></worksheet>")
    rezip("layout.xlsx", "far_cell.xlsx", lambda n, d: huge if n == sheet else d)
    bad_sst = lambda n, d: d.replace(b'<v>0</v>', b'<v>99999</v>', 1) if n == sheet else d
    rezip("long_sst_lo.xlsx", "shared_string_index.xlsx", bad_sst)
    trunc = lambda n, d: d[: len(d) // 2] if n == sheet else d
    rezip("layout.xlsx", "truncated_xml.xlsx", trunc)
    # Strict Open XML: the same cells under the strict namespaces.
    strict = lambda n, d: d.replace(b"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                                    b"http://purl.oclc.org/ooxml/spreadsheetml/main").replace(
        b"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
        b"http://purl.oclc.org/ooxml/officeDocument/relationships") if d is not None else None
    rezip("layout.xlsx", "strict.xlsx", strict)
    backslashed("layout.xlsx", "backslash_names.xlsx")
    with zipfile.ZipFile(path("no_workbook.xlsx"), "w", zipfile.ZIP_DEFLATED) as out:
        out.writestr(zipfile.ZipInfo("readme.txt", date_time=(2011, 9, 1, 0, 0, 0)), "工资表在另一个文件里\n")


def backslashed(src, name):
    """The same package with its member names written with backslashes, as
    some Windows tools write them."""
    s = zipfile.ZipFile(path(src))
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as out:
        for item in s.infolist():
            info = zipfile.ZipInfo(item.filename.replace("/", "\\"), date_time=item.date_time)
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, s.read(item.filename))


IMPORT_OUT = os.path.join(HERE, "..", "tests", "import", "fixtures")


def import_fixtures():
    """Payrolls for the import wizard's tests, as other programs write them."""
    os.makedirs(IMPORT_OUT, exist_ok=True)

    def ipath(name):
        return os.path.join(IMPORT_OUT, name)

    # A WPS-style payroll: a merged title over the table, the column titles
    # one row down, the employees from row 3 and a total row at the end.
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("说明")
    ws.write(0, 0, "本工作簿第二个工作表是工资表")
    ws = wb.add_sheet("九月工资")
    ws.write_merge(0, 0, 0, 6, "二〇一一年九月工资表", xlwt.easyxf("align: horiz center"))
    titles = ["员工编码", "员工姓名", "部门", "应发工资", "五险一金", "年终奖", "年金"]
    for c, t in enumerate(titles):
        ws.write(1, c, t)
    people = [("001", "张三", "财务部", 8000, 1200, 24000, None),
              ("002", "李四", "销售部", 12500.5, 1800, None, 500),
              ("003", "王五", "技术部", 3000, 300, None, None),
              ("", "", "", None, None, None, None),
              ("005", "赵六", "技术部", 45000, 3600, 180000, 2000)]
    money = xlwt.easyxf(num_format_str="#,##0.00")
    for r, row in enumerate(people, start=2):
        for c, v in enumerate(row):
            if v is None or v == "":
                continue
            ws.write(r, c, v, money if c >= 3 else xlwt.Style.default_style)
    ws.write(7, 1, "合计")
    ws.write(7, 3, 68500.5, money)
    wb.save(ipath("wps_title.xls"))

    # Titles the synonym table knows (and "Name", which it does not), money
    # columns split into parts for formulas, and an amount written as text.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "工资"
    ws.append(["序号", "Name", "职工姓名", "基本工资", "社会保险", "公积金", "扣款", "备注", "年终一次性奖金"])
    ws.append([1, "Zhang", "张三", 9000, 800, 600, 100, "在职", None])
    ws.append([2, "Li", "李四", 7000, 700, None, None, "", 12000])
    ws.append([3, "Wang", "王五", "八千", 500, 400, 0, "试用", None])
    ws.append([4, "Zhao", "赵六", 15000.75, 1500, 1000, 250.25, "", 36000])
    wb.save(ipath("synonyms.xlsx"))

    # The same sheet through LibreOffice, in both formats.
    with tempfile.TemporaryDirectory() as work:
        soffice("xls:MS Excel 97", ipath("synonyms.xlsx"), work)
        shutil.copy(os.path.join(work, "synonyms.xls"), ipath("synonyms_lo.xls"))

    # A file that only looks like a workbook, and a workbook cut in half.
    with open(ipath("notes.xlsx"), "w", encoding="utf-8") as f:
        f.write("这不是 Excel 文件\n")
    data = open(ipath("synonyms.xlsx"), "rb").read()
    open(ipath("damaged.xlsx"), "wb").write(data[: len(data) // 2])


def made_by_libreoffice():
    with tempfile.TemporaryDirectory() as work:
        libreoffice_fixtures(work)


def minimal_xlsx(name, sheet_xml, styles_xml=None, names=None, claim=None, cols=""):
    """A workbook of one sheet with only the parts a reader needs, written
    by hand so that each part can be as hostile as a test wants. names maps
    the usual part names to others; claim is the size the zip directory
    gives for the sheet, whatever it really holds."""
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    workbook = ('<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
                '</sheets></workbook>' % (ns, rel))
    rels = ['<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>' % rel]
    if styles_xml is not None:
        rels.append('<Relationship Id="rId2" Type="%s/styles" Target="styles.xml"/>' % rel)
    parts = [
        ("xl/workbook.xml", workbook),
        ("xl/_rels/workbook.xml.rels",
         '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s'
         '</Relationships>' % "".join(rels)),
    ]
    if styles_xml is not None:
        parts.append(("xl/styles.xml", '<styleSheet xmlns="%s">%s</styleSheet>' % (ns, styles_xml)))
    parts.append(("xl/worksheets/sheet1.xml", '<worksheet xmlns="%s">%s<sheetData>%s</sheetData></worksheet>'
                  % (ns, cols, sheet_xml)))
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for part, text in parts:
            # A fixed time stamp: making the file again gives the same bytes.
            info = zipfile.ZipInfo((names or {}).get(part, part), date_time=(2011, 9, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)
        if claim is not None:
            z.filelist[-1].file_size = claim  # written into the central directory on close


def hostile_xlsx():
    """Small zips that would cost a careless reader the machine."""
    one_cell = '<row r="1"><c r="A1"><v>1</v></c></row>'
    minimal_xlsx("claims_a_terabyte.xlsx", one_cell, claim=1 << 40)
    # More formats and fonts than a cell can name; cells that name the last
    # one kept and one beyond.
    many = 70000
    minimal_xlsx("many_formats.xlsx",
                 '<row r="1"><c r="A1" s="65534"><v>1</v></c><c r="B1" s="69999"><v>2</v></c></row>',
                 styles_xml='<fonts>%s</fonts><cellXfs>%s</cellXfs>' % ("<font/>" * many, "<xf/>" * many))
    # Cells with neither value nor style among real ones, and column records
    # that overlap (the later ones win).
    minimal_xlsx("bare_cells.xlsx",
                 '<row r="1"><c/><c><v>1</v></c><c/><c/></row><row r="2"><c r="A2" s="0"/><c r="C2"/></row>',
                 cols='<cols><col min="1" max="10" width="5"/><col min="3" max="4" width="7"/>'
                      '<col min="4" max="20" width="9"/></cols>')


def sheet_records(stream):
    """Offsets of the records of the first sheet of an xlwt stream."""
    pos = stream.find(b"\x09\x08\x10\x00\x00\x06\x10\x00")  # the sheet's BOF
    while pos + 4 <= len(stream):
        yield pos
        if struct.unpack_from("<H", stream, pos)[0] == 0x000A:
            return
        pos += 4 + struct.unpack_from("<H", stream, pos + 2)[0]


def older_formula_id():
    """The cell types workbook with its NUMBER cell turned into a FORMULA
    record under the id of BIFF3 and BIFF4 (0x0406), which some writers still
    use, holding the same value as its cached result."""
    stream = bytearray(cell_types_book().get_biff_data())
    pos = next(p for p in sheet_records(stream) if struct.unpack_from("<H", stream, p)[0] == 0x0203)
    row, col, xf, value = struct.unpack_from("<HHHd", stream, pos + 4)
    rgce = bytes([0x1F]) + struct.pack("<d", value)  # ptgNum
    formula = rec(0x0406, struct.pack("<HHHdHIH", row, col, xf, value, 0, 0, len(rgce)) + rgce)
    stream[pos:pos + 4 + 14] = formula
    xlwt.CompoundDoc.XlsDoc().save(path("older_formula_id.xls"), bytes(stream))


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def default_password_xls():
    rc4_encrypted_xls("default_password.xls", "VelvetSweatshop")
    rc4_encrypted_xls("user_password.xls", "工资2011")


def rc4_encrypted_xls(name, password):
    """The cell types workbook encrypted with RC4 under a password: the one
    Excel uses when the user sets none ("VelvetSweatshop"), as Excel does for
    a workbook whose structure is protected, or one of the user's. Encrypted
    here by the book (RC4 encryption of BIFF8); LibreOffice opens the first
    without a question."""
    password = password.encode("utf-16-le")
    salt = bytes(range(16))
    h0 = hashlib.md5(password).digest()
    h1 = hashlib.md5((h0[:5] + salt) * 16).digest()

    def block_key(block):
        return hashlib.md5(h1[:5] + struct.pack("<I", block)).digest()

    verifier = bytes(range(100, 116))
    sealed = rc4(block_key(0), verifier + hashlib.md5(verifier).digest())
    filepass = rec(0x002F, struct.pack("<HHH", 1, 1, 1) + salt + sealed)
    stream = bytearray(cell_types_book().get_biff_data())
    bof_end = 4 + struct.unpack_from("<H", stream, 2)[0]
    stream[bof_end:bof_end] = filepass
    # Every record after FILEPASS is encrypted but for its header, the BOF
    # records and the stream position of each BOUNDSHEET; the key stream runs
    # with the position in the stream, a new key every 1024 bytes.
    pos = bof_end + len(filepass)
    while pos + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, pos)
        start, end = pos + 4, pos + 4 + length
        if kind == 0x0085:
            struct.pack_into("<I", stream, start, struct.unpack_from("<I", stream, start)[0] + len(filepass))
            start += 4
        if kind != 0x0809:
            for at in range(start, end):
                block, offset = divmod(at, 1024)
                stream[at] ^= rc4(block_key(block), bytes(offset + 1))[offset]
        pos = end
    xlwt.CompoundDoc.XlsDoc().save(path(name), bytes(stream))


def swollen_mulblank():
    """The cell types workbook with CONTINUE records after its MULBLANK, as
    if the blank run went on for thousands of cells; its last-column field
    still says where the run ends."""
    stream = bytearray(cell_types_book().get_biff_data())
    pos = next(p for p in sheet_records(stream) if struct.unpack_from("<H", stream, p)[0] == 0x00BE)
    end = pos + 4 + struct.unpack_from("<H", stream, pos + 2)[0]
    stream[end:end] = rec(0x003C, bytes(8224)) * 4
    xlwt.CompoundDoc.XlsDoc().save(path("swollen_mulblank.xls"), bytes(stream))


def main():
    os.makedirs(OUT, exist_ok=True)
    groups = [
        xlwt_cell_types,
        lambda: xlwt_number_formats("number_formats.xls"),
        lambda: xlwt_number_formats("dates_1904.xls", dates_1904=True),
        lambda: openpyxl_number_formats("number_formats.xlsx"),
        lambda: openpyxl_number_formats("dates_1904.xlsx", dates_1904=True),
        chinese_builtin_ids,
        openpyxl_iso_dates,
        openpyxl_long_sheet_names,
        openpyxl_layout,
        xlwt_layout,
        long_shared_strings,
        made_by_libreoffice,
        excel95_gbk,
        damaged_fixtures,
        hostile_xlsx,
        swollen_mulblank,
        older_formula_id,
        default_password_xls,
        import_fixtures,
    ]
    for group in groups:
        if ONLY is None or group.__name__ in ONLY:
            group()


if __name__ == "__main__":
    main()
