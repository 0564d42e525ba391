// libFuzzer entry: any bytes through the whole reader and the cell texts.
// Damaged input must fail with a message, never crash, hang or run away
// with memory. The .xls and .xlsx targets differ only in their seed corpora.

#include "book.h"
#include "celltext.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// libgsf 1.14.50 loses a directory entry of some damaged OLE2 files (about a
// hundred bytes, inside gsf_infile_msole_new). Only leaks from that function
// are suppressed, which needs whole allocation stacks: glib has no frame
// pointers for the fast unwinder to follow.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:gsf_infile_msole_new\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace workbook;
    Book book(Book::Kind::Xls);
    if (!book.loadRaw(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)))) {
        if (book.errorMessage().isEmpty())
            __builtin_trap(); // a failure must say why
        return 0;
    }
    CellConverter converter(book);
    for (int i = 0; i < book.sheetCount(); ++i) {
        const Sheet *sheet = book.getSheet(i);
        for (const Sheet::Cell &cell : sheet->cells())
            converter.convert(*sheet, int(cell.row), int(cell.col));
        int r1, r2, c1, c2;
        sheet->getMerge(0, 0, &r1, &r2, &c1, &c2);
        sheet->colWidth(0);
        sheet->rowHeight(0);
    }
    return 0;
}
