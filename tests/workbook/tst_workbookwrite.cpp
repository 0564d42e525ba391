// Writing workbooks: every file written here is read back by readers nobody
// here wrote (xlrd for .xls, openpyxl for .xlsx, LibreOffice for both) and by
// our own reader; plus the limits of .xls and saves that fail without harm.

#include "book.h"
#include "xlsxwriterbackend.h"
#include "celltext.h"
#include "peerreaders.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace workbook;
using peerreaders::peerRead;

namespace {

// The enumerators follow the order in which ResultBook::build adds its six formats, and
// streamCells relies on that when it fetches book.format(int(style)). None stands for a cell
// written with no format, which only failedSaveKeepsOldFile uses.
enum class Style { Title, Header, Left, Centre, Right, Total, None };

// One written cell and what every reader must report for it: position, text and the style that
// decides its font, alignment, borders and fill.
struct Expected
{
    int row, col;
    QString text;
    Style style;
};

// The book the export writes, in miniature: three fonts, six formats, the
// sheet "kelm" with a merged title, merged group titles over two header
// rows, widths from pixels, data with long and wide texts, a total row.
struct ResultBook
{
    // Every cell put by build, in the order written, which is row by row; streamCells replays them
    // in this order.
    std::vector<Expected> cells;
    std::vector<Sheet::Merge> merges;
    // The title merge and the header row both span columns 0 to Columns - 1, that is 0 to 5.
    static constexpr int Columns = 6;

    // Texts that walk across the record boundaries of the string table at
    // every offset: short and long, one and two bytes a character.
    static QStringList boundaryTexts()
    {
        QStringList texts;
        for (int i = 0; i < 120; ++i) {
            const QString unit = i % 2 ? u"工资"_s : u"ab"_s;
            texts << QString(unit).repeated(50 + i * 37).left(100 + i * 73 + i % 5) + QString::number(i);
        }
        // Three more texts follow: one exactly Sheet::MaxTextLength long, 9000 CJK characters, and
        // one CJK character followed by 9000 ASCII ones. That makes 123 texts in all.
        texts << QString(Sheet::MaxTextLength, u'x') << QString(9000, u'中') << u"中"_s + QString(9000, u'a');
        return texts;
    }

    // The book is made up first and each write is also recorded in cells and merges, so the tests
    // compare readers against what was actually put. A failing QVERIFY inside the put and merge
    // lambdas returns only from the lambda, not from build. Callers therefore check
    // QTest::currentTestFailed() afterwards.
    void build(Book &book)
    {
        Font *headerFont = book.addFont();
        headerFont->setName(u"微软雅黑"_s);
        headerFont->setSize(11);
        headerFont->setBold(true);
        Font *dataFont = book.addFont();
        dataFont->setName(u"微软雅黑"_s);
        dataFont->setSize(10);
        Font *titleFont = book.addFont();
        titleFont->setName(u"微软雅黑"_s);
        titleFont->setSize(20);

        Format *title = book.addFormat();
        title->setAlignH(AlignH::Center);
        title->setFont(titleFont);
        Format *header = book.addFormat();
        header->setAlignH(AlignH::Center);
        header->setBorder(BorderStyle::Thin);
        header->setFont(headerFont);
        header->setFillPattern(FillPattern::Solid);
        header->setPatternForegroundColor(23);
        Format *left = book.addFormat();
        left->setAlignH(AlignH::Left);
        left->setNumFormat(0);
        left->setBorderLeft(BorderStyle::Thin);
        left->setBorderRight(BorderStyle::Thin);
        left->setBorderBottom(BorderStyle::Thin);
        left->setBorderTop(BorderStyle::Thin);
        left->setFont(dataFont);
        // Built from left, so centre and right inherit the data font and the four thin borders.
        // The peer checks expect both for every Centre and Right cell.
        Format *centre = book.addFormat(left);
        centre->setAlignH(AlignH::Center);
        Format *right = book.addFormat(left);
        right->setAlignH(AlignH::Right);
        Format *total = book.addFormat();
        total->setBorder(BorderStyle::Thin);
        total->setAlignH(AlignH::Right);
        total->setFont(headerFont);
        total->setFillPattern(FillPattern::Solid);
        total->setPatternForegroundColor(54);
        // formats.at throws for a style it lacks, so put must never be given Style::None.
        const std::map<Style, Format *> formats{{Style::Title, title}, {Style::Header, header},
                                                {Style::Left, left},   {Style::Centre, centre},
                                                {Style::Right, right}, {Style::Total, total}};

        Sheet *sheet = book.addSheet(u"kelm"_s);
        QVERIFY2(sheet, qPrintable(book.errorMessage()));
        // On a refused write, QVERIFY2 returns before push_back, so a cell the sheet did not take
        // is never expected.
        const auto put = [&](int r, int c, const QString &text, Style style) {
            QVERIFY2(sheet->writeStr(r, c, text, formats.at(style)), qPrintable(book.errorMessage()));
            cells.push_back({r, c, text, style});
        };
        const auto merge = [&](int r, int c1, int c2) {
            QVERIFY2(sheet->setMerge(r, r, c1, c2), qPrintable(book.errorMessage()));
            merges.push_back({r, r, c1, c2});
        };
        // The title goes on row 1, leaving row 0 empty, and is merged across all six columns.
        put(1, 0, u"2026年12月工资表"_s, Style::Title);
        merge(1, 0, Columns - 1);
        // Two group titles sit on row 3, over columns 0–1 and 2–5. Row 4 holds the six column
        // headings below them.
        put(3, 0, u"基本信息"_s, Style::Header);
        merge(3, 0, 1);
        put(3, 2, u"月应发工资"_s, Style::Header);
        merge(3, 2, Columns - 1);
        // 110 pixels at the data font's size: the first column of each group.
        QVERIFY(sheet->setCol(0, 0, 110.0 / dataFont->size()));
        QVERIFY(sheet->setCol(2, 2, 110.0 / dataFont->size()));
        const QStringList titles{u"编码"_s, u"姓名"_s, u"应发工资"_s, u"三险一金"_s, u"应纳税额"_s, u"备注"_s};
        for (int c = 0; c < Columns; ++c)
            put(4, c, titles[c], Style::Header);
        const QStringList texts = boundaryTexts();
        int r = 5;
        for (const QString &text : texts) {
            // The code column is the row number padded to six digits, for example row 5 gives
            // "000005".
            put(r, 0, u"%1"_s.arg(qlonglong(r), 6, 10, QChar(u'0')), Style::Left);
            // Rows whose number is a multiple of 3 get an empty name. Those cells are still
            // written with the Centre format, so readers must report formatted cells with no text.
            put(r, 1, r % 3 ? u"张三丰"_s : u""_s, Style::Centre);
            put(r, 2, u"12,345.6"_s, Style::Right);
            put(r, 3, u"-0.01"_s, Style::Right);
            // Column 4 stays unwritten in data rows.
            put(r, 5, text, Style::Left);
            ++r;
        }
        // After 123 data rows starting at row 5, the total row is row 128. Its column 5 is written
        // empty with the Total format.
        put(r, 1, u"总计"_s, Style::Total);
        put(r, 2, u"1,234,567.89"_s, Style::Total);
        put(r, 5, QString(), Style::Total);
    }
};

// "row,col" keys join a reader's cells to the expected ones. A duplicate position would overwrite
// the earlier entry.
QString cellKey(int r, int c)
{
    return u"%1,%2"_s.arg(r).arg(c);
}

// Returns an empty array when the file cannot be opened, which never equals the hash of
// OldContent, so a deleted file fails the comparison.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Rows "xls" and "xlsx" of a test that runs for both kinds of file.
void addKindRows(const QString &base)
{
    // The "name" column is added here, so this must be the first call in a _data function. Callers
    // may add further rows after it.
    QTest::addColumn<QString>("name");
    QTest::newRow("xls") << base + u".xls"_s;
    QTest::newRow("xlsx") << base + u".xlsx"_s;
}

// An earlier export where the new one goes: refused or failed saves must
// leave it as it was and no temporary file behind.
const QByteArray OldContent = "an earlier export";

bool writeOldFile(const QString &path)
{
    QFile old(path);
    // True only if every byte of OldContent was written.
    return old.open(QIODevice::WriteOnly) && old.write(OldContent) == OldContent.size();
}

QStringList folderEntries(const QString &dir)
{
    // Hidden files are listed too, so a dot-named temporary left behind by a save shows up in the
    // comparison.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes cells in row order through the row-by-row stream instead of saving
// a book: a merged area as its top-left cell, formats by style from the book
// (added in the order of Style), widths for columns 0 and 2 as ResultBook
// sets them.
bool streamCells(const Book &book, const std::vector<Expected> &cells, const std::vector<Sheet::Merge> &merges,
                 const QString &path, QString *error)
{
    XlsxSheetStream stream(book);
    return stream.write(path, u"kelm"_s, [&] {
        // Widths of 11 are set directly; they equal the 110 / 10 that ResultBook passes to setCol.
        if (!stream.setColumn(0, 0, 11) || !stream.setColumn(2, 2, 11))
            return false;
        for (const Expected &e : cells) {
            const QByteArray text = e.text.toUtf8();
            // A cell that starts a merge is written through mergeRow up to the merge's last
            // column, which covers single-row merges only. Any false return ends the callback, and
            // write reports why in *error.
            const Format *format = e.style == Style::None ? nullptr : book.format(int(e.style));
            const auto merge = std::find_if(merges.begin(), merges.end(), [&](const Sheet::Merge &m) {
                return m.rowFirst == e.row && m.colFirst == e.col;
            });
            const bool ok = merge != merges.end() ? stream.mergeRow(e.row, e.col, merge->colLast, text.constData(), format)
                                                  : stream.writeStr(e.row, e.col, text.constData(), format);
            if (!ok)
                return false;
        }
        return true;
    }, error);
}

} // namespace

class TestWorkbookWrite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void peerReadersSeeWhatWasWritten_data();
    void peerReadersSeeWhatWasWritten();
    void ourReaderReadsItBack_data();
    void ourReaderReadsItBack();
    void libreOfficeSeesTheTexts();
    void numbersReadBack();
    void largeXlsxWrittenRowByRow_data();
    void largeXlsxWrittenRowByRow();
    void convertedWorkbooksReadBack_data();
    void convertedWorkbooksReadBack();
    void longSheetNamesShortenedWhenConverting_data();
    void longSheetNamesShortenedWhenConverting();
    void xlsRefusesWhatItCannotHold_data();
    void xlsRefusesWhatItCannotHold();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void readOnlyFolderKeepsOldFile();
    void refusesBadArguments();
    void streamRefusesWhatItCannotPlace_data();
    void streamRefusesWhatItCannotPlace();

private:
    QString writeResultBook(const QString &name, ResultBook *expected);
    // Each file as LibreOffice shows it, as CSV rows, by its base name.
    std::map<QString, std::vector<QStringList>> libreOfficeCsv(const QStringList &files);

    // One temporary folder for the whole test run; files written by earlier tests stay in it.
    QTemporaryDir m_dir;
};

void TestWorkbookWrite::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The readers are part of the set-up; a missing one is a failure, not a
    // reason to check less.
    const QString missing = peerreaders::missingReaders();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

QString TestWorkbookWrite::writeResultBook(const QString &name, ResultBook *expected)
{
    const QString path = m_dir.filePath(name);
    auto book = createBook(path);
    expected->build(*book);
    // Needed because build's lambdas can fail a QVERIFY without returning from build.
    if (QTest::currentTestFailed())
        return {};
    QString message;
    // A name starting with "streamed" selects the row-by-row stream. Its error comes through
    // message; book->save reports through errorMessage, which is taken only when the stream left
    // none. release() runs on both the success and the failure path.
    const bool saved = name.startsWith(u"streamed"_s) ? streamCells(*book, expected->cells, expected->merges, path, &message)
                                                      : book->save(path);
    if (!saved && message.isEmpty())
        message = book->errorMessage();
    book->release();
    if (!saved) {
        qWarning("%s", qPrintable(message));
        return {};
    }
    return path;
}

void TestWorkbookWrite::peerReadersSeeWhatWasWritten_data()
{
    addKindRows(u"result"_s);
    // The suffix check below ignores case, so this file is treated as an .xlsx like the lower-case
    // one.
    QTest::newRow("upper-case XLSX suffix") << u"result-upper.XLSX"_s;
}

void TestWorkbookWrite::peerReadersSeeWhatWasWritten()
{
    QFETCH(QString, name);
    ResultBook expected;
    const QString path = writeResultBook(name, &expected);
    QVERIFY(!path.isEmpty());
    const bool xlsx = name.endsWith(u"xlsx"_s, Qt::CaseInsensitive);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "PK" begins a zip archive, and D0 CF begins the compound file an .xls is stored in.
        QCOMPARE(file.read(2), xlsx ? QByteArray("PK") : QByteArray("\xD0\xCF"));
    }

    const QJsonObject read = peerRead(path);
    const QJsonArray sheets = read.value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    QCOMPARE(sheet.value(u"name"_s).toString(), u"kelm"_s);

    QHash<QString, QJsonObject> cells;
    for (const QJsonValue &v : sheet.value(u"cells"_s).toArray()) {
        const QJsonObject c = v.toObject();
        cells.insert(cellKey(c.value(u"r"_s).toInt(), c.value(u"c"_s).toInt()), c);
    }
    // Counting non-empty texts on both sides catches texts a peer reports beyond those written.
    // The loop below still requires every expected key, empty ones included, to be present.
    int nonEmpty = 0;
    for (const QJsonObject &c : std::as_const(cells))
        nonEmpty += c.value(u"text"_s).toString().isEmpty() ? 0 : 1;
    int expectedNonEmpty = 0;
    for (const Expected &e : expected.cells) {
        expectedNonEmpty += e.text.isEmpty() ? 0 : 1;
        const QString key = cellKey(e.row, e.col);
        QVERIFY2(cells.contains(key), qPrintable(key));
        const QJsonObject c = cells.value(key);
        QCOMPARE(c.value(u"text"_s).toString(), e.text);

        QCOMPARE(c.value(u"font"_s).toString(), u"微软雅黑"_s);
        // The expected look follows from build: size 20 for Title, 11 and bold for Header and
        // Total, and 10 for the rest. Alignment code 1 is left, 3 is right (Right and Total) and 2
        // is centre (Title, Header and Centre). Title alone has no borders.
        const bool headerFont = e.style == Style::Header || e.style == Style::Total;
        QCOMPARE(c.value(u"size"_s).toInt(), e.style == Style::Title ? 20 : headerFont ? 11 : 10);
        QCOMPARE(c.value(u"bold"_s).toBool(), headerFont);
        const int align = e.style == Style::Left ? 1 : e.style == Style::Right || e.style == Style::Total ? 3 : 2;
        QCOMPARE(c.value(u"align"_s).toInt(), align);
        const int border = e.style == Style::Title ? 0 : 1;
        QCOMPARE(c.value(u"borders"_s).toArray(), QJsonArray({border, border, border, border}));
        // Palette 23 and 54 as Excel shows them: grey 50 % and blue-grey.
        const QString rgb = e.style == Style::Header ? u"808080"_s : e.style == Style::Total ? u"666699"_s : QString();
        QCOMPARE(c.value(u"fill"_s).toInt(), rgb.isEmpty() ? 0 : 1);
        QCOMPARE(c.value(u"rgb"_s).toString(), rgb);
    }
    QCOMPARE(nonEmpty, expectedNonEmpty);

    // build adds (1,1,0,5), (3,3,0,1) and (3,3,2,5), already ordered by first row and then first
    // column. The peer's merges are sorted the same way before the comparison.
    QJsonArray merges;
    for (const Sheet::Merge &m : expected.merges)
        merges.append(QJsonArray{m.rowFirst, m.rowLast, m.colFirst, m.colLast});
    QJsonArray readMerges = sheet.value(u"merges"_s).toArray();
    QVariantList sorted = readMerges.toVariantList();
    std::sort(sorted.begin(), sorted.end(),
              [](const QVariant &a, const QVariant &b) { return a.toList()[0].toInt() < b.toList()[0].toInt()
                                                                || (a.toList()[0] == b.toList()[0]
                                                                    && a.toList()[2].toInt() < b.toList()[2].toInt()); });
    QCOMPARE(QJsonArray::fromVariantList(sorted), merges);

    // 110 pixels at size 10 are 11 characters; an .xlsx stores them with
    // the cell padding added, as Excel does.
    const QJsonObject widths = sheet.value(u"widths"_s).toObject();
    // Only columns 0 and 2 were given widths; QJsonObject keys come back sorted.
    QCOMPARE(widths.keys(), QStringList({u"0"_s, u"2"_s}));
    for (const QString &col : widths.keys()) {
        const double width = widths.value(col).toDouble();
        // The .xlsx width with padding lies just above 11 and is truncated to 11. The .xls width
        // is in 1/256 units: 11 × 256 = 2816.
        if (xlsx)
            QCOMPARE(int(width), 11);
        else
            QCOMPARE(width, 11.0 * 256);
    }
}

void TestWorkbookWrite::ourReaderReadsItBack_data()
{
    addKindRows(u"ours"_s);
    QTest::newRow("xlsx streamed row by row") << u"streamed.xlsx"_s;
}

void TestWorkbookWrite::ourReaderReadsItBack()
{
    QFETCH(QString, name);
    ResultBook expected;
    const QString path = writeResultBook(name, &expected);
    QVERIFY(!path.isEmpty());
    auto book = createBook(path);
    // The kind comes from the suffix before loading.
    QCOMPARE(book->kind(), name.endsWith(u".xls"_s) ? Book::Kind::Xls : Book::Kind::Xlsx);
    QVERIFY2(book->load(path), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheetCount(), 1);
    const Sheet *sheet = book->getSheet(0);
    QCOMPARE(sheet->name(), u"kelm"_s);
    // Every expected cell, including those with empty text, must come back with a format and a
    // font.
    for (const Expected &e : expected.cells) {
        QCOMPARE(sheet->readStr(e.row, e.col), e.text);
        const Format *format = sheet->cellFormat(e.row, e.col);
        QVERIFY(format && format->font());
        QCOMPARE(format->font()->name(), u"微软雅黑"_s);
        QCOMPARE(format->font()->bold(), e.style == Style::Header || e.style == Style::Total);
    }
    int r1, r2, c1, c2;
    // getMerge finds the merge around a cell inside it. (1,3) lies in the title merge 1,1,0,5 and
    // (3,1) lies in 3,3,0,1. Row 4 holds the headings and is in no merge.
    QVERIFY(sheet->getMerge(1, 3, &r1, &r2, &c1, &c2));
    QCOMPARE(QList<int>({r1, r2, c1, c2}), QList<int>({1, 1, 0, 5}));
    QVERIFY(sheet->getMerge(3, 1, &r1, &r2, &c1, &c2));
    QCOMPARE(QList<int>({r1, r2, c1, c2}), QList<int>({3, 3, 0, 1}));
    QVERIFY(!sheet->getMerge(4, 0, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(int(sheet->colWidth(0)), 11);
    QCOMPARE(int(sheet->colWidth(2)), 11);
}

std::map<QString, std::vector<QStringList>> TestWorkbookWrite::libreOfficeCsv(const QStringList &files)
{
    return peerreaders::libreOfficeCsv(files, m_dir.path());
}

void TestWorkbookWrite::libreOfficeSeesTheTexts()
{
    ResultBook expected;
    const QString xls = writeResultBook(u"lo-xls.xls"_s, &expected);
    ResultBook expectedX;
    const QString xlsx = writeResultBook(u"lo-xlsx.xlsx"_s, &expectedX);
    QVERIFY(!xls.isEmpty() && !xlsx.isEmpty());
    // Both books come from the same deterministic build, so the .xls expectations also serve for
    // the .xlsx.
    const auto csv = libreOfficeCsv({xls, xlsx});
    for (const QString &base : {u"lo-xls"_s, u"lo-xlsx"_s}) {
        QVERIFY2(csv.count(base), qPrintable(base));
        const std::vector<QStringList> &rows = csv.at(base);
        for (const Expected &e : expected.cells) {
            QVERIFY(std::size_t(e.row) < rows.size());
            const QStringList &row = rows[std::size_t(e.row)];
            // A CSV row may end before the last written column, so an absent trailing field counts
            // as empty text, which matches the empty cells.
            QCOMPARE(e.col < row.size() ? row[e.col] : QString(), e.text);
        }
    }
}

void TestWorkbookWrite::numbersReadBack()
{
    // Money as numbers shown with two decimals and thousands separators
    // (built-in format 4), beside a text cell and a general number.
    struct Number
    {
        double value;
        QString shown;
    };
    const std::vector<Number> numbers{{1234567.89, u"1,234,567.89"_s}, {-0.01, u"-0.01"_s},
                                      {0, u"0.00"_s},                   {3500, u"3,500.00"_s},
                                      {12.5, u"12.50"_s},               {123456789012.34, u"123,456,789,012.34"_s}};
    QStringList files;
    for (const QString &name : {u"numbers-xls.xls"_s, u"numbers-xlsx.xlsx"_s}) {
        const QString path = m_dir.filePath(name);
        auto book = createBook(path);
        Format *money = book->addFormat();
        // Built-in format 4 is what the peers must report as "#,##0.00".
        money->setNumFormat(4);
        money->setAlignH(AlignH::Right);
        Sheet *sheet = book->addSheet(u"kelm"_s);
        QVERIFY(sheet->writeStr(0, 0, u"金额"_s));
        for (std::size_t i = 0; i < numbers.size(); ++i)
            QVERIFY(sheet->writeNum(int(i) + 1, 0, numbers[i].value, money));
        // B2 is written without a format, so it is expected as "General" and shown by LibreOffice
        // as "7".
        QVERIFY(sheet->writeNum(1, 1, 7, nullptr));
        QVERIFY2(book->save(path), qPrintable(book->errorMessage()));
        files << path;

        auto back = createBook(path);
        QVERIFY(back->load(path));
        const Sheet *read = back->getSheet(0);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            QCOMPARE(read->cellType(int(i) + 1, 0), CellType::Number);
            QCOMPARE(read->readNum(int(i) + 1, 0), numbers[i].value);
            QCOMPARE(read->cellFormat(int(i) + 1, 0)->numFormat(), 4);
        }
        QCOMPARE(read->readNum(1, 1), 7.0);

        QHash<QString, QJsonObject> cells;
        const QJsonObject peer = peerRead(path).value(u"sheets"_s).toArray().at(0).toObject();
        for (const QJsonValue &v : peer.value(u"cells"_s).toArray()) {
            const QJsonObject c = v.toObject();
            cells.insert(cellKey(c.value(u"r"_s).toInt(), c.value(u"c"_s).toInt()), c);
        }
        // The header text must not be reported as a number.
        QVERIFY(!cells.value(cellKey(0, 0)).contains(u"num"_s));
        QCOMPARE(cells.value(cellKey(0, 0)).value(u"text"_s).toString(), u"金额"_s);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const QJsonObject c = cells.value(cellKey(int(i) + 1, 0));
            QCOMPARE(c.value(u"num"_s).toDouble(), numbers[i].value);
            QCOMPARE(c.value(u"numfmt"_s).toString(), u"#,##0.00"_s);
            QCOMPARE(c.value(u"align"_s).toInt(), 3);
        }
        QCOMPARE(cells.value(cellKey(1, 1)).value(u"num"_s).toDouble(), 7.0);
        QCOMPARE(cells.value(cellKey(1, 1)).value(u"numfmt"_s).toString(), u"General"_s);
    }
    const auto csv = libreOfficeCsv(files);
    for (const QString &base : {u"numbers-xls"_s, u"numbers-xlsx"_s}) {
        QVERIFY2(csv.count(base), qPrintable(base));
        const std::vector<QStringList> &rows = csv.at(base);
        // One header row plus six numbers: 0 must be shown as "0.00" and -0.01 as "-0.01".
        QCOMPARE(rows.size(), numbers.size() + 1);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            QCOMPARE(rows[i + 1].value(0), numbers[i].shown);
        QCOMPARE(rows[1].value(1), u"7"_s);
    }
}

void TestWorkbookWrite::largeXlsxWrittenRowByRow_data()
{
    QTest::addColumn<int>("mergedRows");
    QTest::newRow("merges within one row: row by row") << 1;
    // The library cannot go back to a row, so such a book is kept whole.
    QTest::newRow("a merge over two rows: whole sheet") << 2;
}

void TestWorkbookWrite::largeXlsxWrittenRowByRow()
{
    // Enough cells for the library's constant-memory mode, with merged
    // group titles on rows written before and after many others.
    QFETCH(int, mergedRows);
    const QString path = m_dir.filePath(u"large%1.xlsx"_s.arg(mergedRows));
    auto book = createBook(path);
    Format *bold = book->addFormat();
    Font *font = book->addFont();
    font->setBold(true);
    bold->setFont(font);
    Sheet *sheet = book->addSheet(u"kelm"_s);
    // Rows 1 to 4999 of 21 columns give 104,979 data cells, plus the title and the total.
    const int rows = 5000, cols = 21;
    QVERIFY(sheet->writeStr(0, 0, u"标题"_s, bold));
    // With mergedRows = 2 the title merge covers row 1 too, so row 1's data lies under it. The
    // check below therefore starts at row mergedRows.
    QVERIFY(sheet->setMerge(0, mergedRows - 1, 0, cols - 1));
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            QVERIFY(sheet->writeStr(r, c, u"%1-%2"_s.arg(r).arg(c)));
    }
    // The second merge comes on row 5000, after every data row has been written.
    QVERIFY(sheet->writeStr(rows, 3, u"总计"_s, bold));
    QVERIFY(sheet->setMerge(rows, rows, 3, 6));
    QVERIFY2(book->save(path), qPrintable(book->errorMessage()));

    const QJsonObject read = peerRead(path);
    const QJsonObject s = read.value(u"sheets"_s).toArray().at(0).toObject();
    // Exactly the two merges, whichever way the sheet was written.
    QCOMPARE(s.value(u"merges"_s).toArray().size(), 2);
    QHash<QString, QString> texts;
    for (const QJsonValue &v : s.value(u"cells"_s).toArray()) {
        const QJsonObject c = v.toObject();
        texts.insert(cellKey(c.value(u"r"_s).toInt(), c.value(u"c"_s).toInt()), c.value(u"text"_s).toString());
    }
    QCOMPARE(texts.value(cellKey(0, 0)), u"标题"_s);
    QCOMPARE(texts.value(cellKey(rows, 3)), u"总计"_s);
    for (int r = mergedRows; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            QCOMPARE(texts.value(cellKey(r, c)), u"%1-%2"_s.arg(r).arg(c));
    }
}

void TestWorkbookWrite::convertedWorkbooksReadBack_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("suffix");
    // Workbooks other programs wrote (xlwt, openpyxl, LibreOffice, Excel 95).
    for (const char *fixture : {"layout.xls", "layout.xlsx", "long_sst_lo.xls", "number_formats.xlsx",
                                "excel95_gbk.xls", "cell_types.xls", "dates_1904.xlsx", "strict.xlsx"}) {
        for (const char *suffix : {"xls", "xlsx"})
            QTest::addRow("%s to %s", fixture, suffix) << QString::fromLatin1(fixture) << QString::fromLatin1(suffix);
    }
}

void TestWorkbookWrite::convertedWorkbooksReadBack()
{
    // workbook-convert writes every cell as the text it shows; the peers
    // must read the same texts and merged areas back.
    QFETCH(QString, fixture);
    QFETCH(QString, suffix);
    const QString source = QStringLiteral(FIXTURES_DIR "/") + fixture;
    const QString target = m_dir.filePath(u"converted-%1.%2"_s.arg(fixture, suffix));
    QProcess convert;
    convert.start(QStringLiteral(WORKBOOK_CONVERT), {source, target});
    // The converter gets 60 seconds. A non-zero exit fails with its standard error as the message.
    QVERIFY(convert.waitForFinished(60000));
    QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());

    auto book = createBook(source);
    QVERIFY(book->load(source));
    const QJsonArray sheets = peerRead(target).value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), book->sheetCount());
    for (int s = 0; s < book->sheetCount(); ++s) {
        const Sheet *sheet = book->getSheet(s);
        const QJsonObject read = sheets[s].toObject();
        QCOMPARE(read.value(u"name"_s).toString(), sheet->name());
        QHash<QString, QString> texts;
        for (const QJsonValue &v : read.value(u"cells"_s).toArray()) {
            const QJsonObject c = v.toObject();
            if (!c.value(u"text"_s).toString().isEmpty())
                texts.insert(cellKey(c.value(u"r"_s).toInt(), c.value(u"c"_s).toInt()), c.value(u"text"_s).toString());
        }
        // What the converter was to write is computed again from our own reading of the source.
        // Only non-empty texts are compared, and the equal counts at the end rule out texts the
        // converter added.
        CellConverter converter(*book);
        int expected = 0;
        for (const Sheet::Cell &cell : sheet->cells()) {
            const QString text = converter.convert(*sheet, int(cell.row), int(cell.col)).text;
            if (text.isEmpty())
                continue;
            ++expected;
            QCOMPARE(texts.value(cellKey(int(cell.row), int(cell.col))), text);
        }
        QCOMPARE(texts.size(), expected);
        // Merges are compared as sets of "r1:r2:c1:c2" strings, so their order does not matter.
        QSet<QString> merges, readMerges;
        for (const Sheet::Merge &m : sheet->merges())
            merges.insert(u"%1:%2:%3:%4"_s.arg(m.rowFirst).arg(m.rowLast).arg(m.colFirst).arg(m.colLast));
        for (const QJsonValue &v : read.value(u"merges"_s).toArray()) {
            const QJsonArray m = v.toArray();
            readMerges.insert(u"%1:%2:%3:%4"_s.arg(m[0].toInt()).arg(m[1].toInt()).arg(m[2].toInt()).arg(m[3].toInt()));
        }
        QCOMPARE(readMerges, merges);
    }
}

void TestWorkbookWrite::longSheetNamesShortenedWhenConverting_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << u"xls"_s;
    QTest::newRow("xlsx") << u"xlsx"_s;
}

void TestWorkbookWrite::longSheetNamesShortenedWhenConverting()
{
    // Names of 36 to 41 characters, the first two alike in their first 31.
    QFETCH(QString, suffix);
    const QString target = m_dir.filePath(u"long-names."_s + suffix);
    QProcess convert;
    convert.start(QStringLiteral(WORKBOOK_CONVERT), {QStringLiteral(FIXTURES_DIR "/long_sheet_names.xlsx"), target});
    QVERIFY(convert.waitForFinished(60000));
    QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());
    QStringList names;
    for (const QJsonValue &sheet : peerRead(target).value(u"sheets"_s).toArray())
        names << sheet.toObject().value(u"name"_s).toString();
    // Each name is 31 characters. The first is the first source name cut to 31. The second keeps
    // 27 characters and adds " (2)", so it differs from the first. The third is the English name
    // cut after "Sept".
    QCOMPARE(names, (QStringList{u"二〇一一年九月至二〇一二年八月全体员工工资及个人所得税明细表（"_s,
                                 u"二〇一一年九月至二〇一二年八月全体员工工资及个人所得税 (2)"_s,
                                 u"Payroll of every employee, Sept"_s}));
}

void TestWorkbookWrite::xlsRefusesWhatItCannotHold_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("asMerge");
    QTest::addColumn<QString>("limit");
    // Rows and columns are zero-based: row 65536 is the 65,537th and column 256 the 257th, one
    // past what the .xls holds at (65535, 255).
    QTest::newRow("row 65,537") << 65536 << 0 << false << u"65536 行"_s;
    QTest::newRow("column 257") << 0 << 256 << false << u"256 列"_s;
    // The merge runs from row 65535 to row 65536, so only its lower edge is out of range.
    QTest::newRow("merge reaching row 65,537") << 65536 << 0 << true << u"65536 行"_s;
}

void TestWorkbookWrite::xlsRefusesWhatItCannotHold()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, asMerge);
    QFETCH(QString, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.xls"_s);
    QVERIFY(writeOldFile(path));
    auto book = createBook(path);
    Sheet *sheet = book->addSheet(u"kelm"_s);
    QVERIFY(sheet->writeStr(0, 0, u"a"_s));
    QVERIFY(sheet->writeStr(65535, 255, u"the last cell an .xls holds"_s));
    if (asMerge)
        QVERIFY(sheet->setMerge(row - 1, row, col, col));
    else
        QVERIFY(sheet->writeStr(row, col, u"one too far"_s));
    // The sheet accepted the write, and the .xls limit is applied only at save. The refusal must
    // name the limit and point to .xlsx, and leave the old file and nothing else in the folder.
    QVERIFY(!book->save(path));
    QVERIFY2(book->errorMessage().contains(limit), qPrintable(book->errorMessage()));
    QVERIFY(book->errorMessage().contains(u".xlsx"_s));
    QCOMPARE(fileHash(path), QCryptographicHash::hash(OldContent, QCryptographicHash::Sha256));
    QCOMPARE(folderEntries(dir.path()), QStringList{u"big.xls"_s});
}

void TestWorkbookWrite::failedSaveKeepsOldFile_data()
{
    addKindRows(u"old"_s);
    QTest::newRow("xlsx streamed row by row") << u"streamed.xlsx"_s;
}

void TestWorkbookWrite::failedSaveKeepsOldFile()
{
    // The disk fills up half way: the file size limit makes every write past
    // 64 KiB fail, as a full disk would. Random texts, so that the zip of an
    // .xlsx cannot squeeze them under the limit.
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeOldFile(path));
    auto book = createBook(path);
    Sheet *sheet = book->addSheet(u"kelm"_s);
    QRandomGenerator random(5);
    std::vector<Expected> cells;
    // 3000 rows of 8 cells, each the base-36 digits of a random 64-bit number. The fixed seed
    // makes every run write the same texts.
    for (int r = 0; r < 3000; ++r) {
        for (int c = 0; c < 8; ++c) {
            cells.push_back({r, c, QString::number(random.generate64(), 36), Style::None});
            QVERIFY(sheet->writeStr(r, c, cells.back().text));
        }
    }
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, to 64 KiB, so setrlimit can later restore the saved value.
    small.rlim_cur = 64 * 1024;
    const bool streamed = name.startsWith(u"streamed"_s);
    QString message;
    const auto save = [&] {
        const bool ok = streamed ? streamCells(*book, cells, {}, path, &message) : book->save(path);
        // The stream fills message itself; book->save leaves it to errorMessage.
        if (!streamed)
            message = book->errorMessage();
        return ok;
    };
    // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of a signal that
    // ends the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = save();
    // The limit and the handler are restored before any QVERIFY, which would return early and
    // leave them in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!ok);
    QVERIFY(!message.isEmpty());
    QCOMPARE(fileHash(path), QCryptographicHash::hash(OldContent, QCryptographicHash::Sha256));
    QCOMPARE(folderEntries(dir.path()), QStringList{name});

    // Without the limit the same book replaces the file.
    QVERIFY2(save(), qPrintable(message));
    QCOMPARE(folderEntries(dir.path()), QStringList{name});
    auto check = createBook(path);
    QVERIFY(check->load(path));
    // (2999, 7) is the last cell written, so the replacement holds the whole book.
    QCOMPARE(check->getSheet(0)->readStr(2999, 7), cells.back().text);
}

void TestWorkbookWrite::readOnlyFolderKeepsOldFile()
{
    // The superuser can create files regardless of the folder's permissions, so this case cannot
    // fail for it.
    if (geteuid() == 0)
        QSKIP("the superuser writes into read-only folders; failedSaveKeepsOldFile covers the failure");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"old.xls"_s);
    QVERIFY(writeOldFile(path));
    // Owner read and execute only, so no file can be created in the folder. Permissions are
    // restored before the QVERIFY so that QTemporaryDir can remove it.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    auto book = createBook(path);
    QVERIFY(book->addSheet(u"kelm"_s)->writeStr(0, 0, u"新"_s));
    const bool ok = book->save(path);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!ok);
    QVERIFY(!book->errorMessage().isEmpty());
    QCOMPARE(fileHash(path), QCryptographicHash::hash(OldContent, QCryptographicHash::Sha256));
}

void TestWorkbookWrite::refusesBadArguments()
{
    auto book = createBook(u"x.xlsx"_s);
    Sheet *sheet = book->addSheet(u"kelm"_s);
    QVERIFY(sheet);
    // Refused sheet names: empty, 32 characters, containing '/' or '[', "KELM" beside the existing
    // "kelm", and one enclosed in quotes. A name of 31 characters is accepted.
    for (const QString &name : {QString(), QString(32, u'a'), u"a/b"_s, u"[x]"_s, u"KELM"_s, u"'q'"_s}) {
        QVERIFY2(!book->addSheet(name), qPrintable(name));
        QVERIFY(!book->errorMessage().isEmpty());
    }
    QVERIFY(book->addSheet(QString(31, u'表')));

    QVERIFY(!sheet->writeStr(-1, 0, u"a"_s));
    QVERIFY(!sheet->writeStr(0, Sheet::MaxCols, u"a"_s));
    QVERIFY(!sheet->writeStr(Sheet::MaxRows, 0, u"a"_s));
    QVERIFY(!sheet->writeStr(0, 0, QString(Sheet::MaxTextLength + 1, u'a')));
    QVERIFY(book->errorMessage().contains(u"32767"_s));
    for (double bad : {qQNaN(), qInf(), -qInf()})
        QVERIFY(!sheet->writeNum(0, 0, bad));
    QVERIFY(!sheet->writeNum(-1, 0, 1));
    auto other = createBook(u"y.xls"_s);
    // A format from another book is refused both for a cell and for a column.
    QVERIFY(!sheet->writeStr(0, 0, u"a"_s, other->addFormat()));
    QVERIFY(!sheet->setCol(0, 0, 10, other->addFormat()));

    QVERIFY(sheet->setMerge(2, 2, 2, 2)); // one cell: no merge
    QVERIFY(sheet->setMerge(0, 1, 0, 3));
    // (1,1,3,5) shares cell (1,3) with the merge 0,1,0,3. (1,1,4,5) only touches it and is
    // accepted.
    QVERIFY(!sheet->setMerge(1, 1, 3, 5)); // overlaps
    QVERIFY(!sheet->setMerge(1, 0, 0, 0));
    QVERIFY(sheet->setMerge(1, 1, 4, 5));

    // Refused: a first column after the last, a width of 256, and a negative width. A width of 0
    // is accepted in the call that follows.
    QVERIFY(!sheet->setCol(3, 2, 10));
    QVERIFY(!sheet->setCol(0, 0, 256));
    QVERIFY(!sheet->setCol(0, 0, -1));
    QVERIFY(sheet->setCol(0, 3, 0, nullptr, true));

    // Out-of-range setters keep the previous value rather than store one the
    // files cannot hold.
    Format *format = book->addFormat();
    format->setPatternForegroundColor(23);
    format->setPatternForegroundColor(99);
    QCOMPARE(format->patternForegroundColor(), 23);
    format->setBorderLeft(BorderStyle(42));
    QCOMPARE(format->borderLeft(), BorderStyle::None);
    Font *font = book->addFont();
    // Size 0 is out of range, so the new font keeps the 10 it started with.
    font->setSize(0);
    QCOMPARE(font->size(), 10);

    // A workbook needs a sheet; nothing is created without one.
    const QString empty = m_dir.filePath(u"empty.xls"_s);
    // Neither a file nor its name is created.
    QVERIFY(!createBook(empty)->save(empty));
    QVERIFY(!QFile::exists(empty));
}

void TestWorkbookWrite::streamRefusesWhatItCannotPlace_data()
{
    QTest::addColumn<bool>("foreignFormat");
    QTest::addColumn<QString>("error");
    // A row once left is written out.
    QTest::newRow("an earlier row") << false << u"第 5 行第 3 列"_s;
    // Its cells would lose their look without a word.
    QTest::newRow("a format of another book") << true << u"格式不属于这个工作簿"_s;
}

void TestWorkbookWrite::streamRefusesWhatItCannotPlace()
{
    // The cell is refused with the reason, and the file is not made.
    QFETCH(bool, foreignFormat);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"refused.xlsx"_s);
    QVERIFY(writeOldFile(path));
    auto book = createBook(path);
    // Made for the same path but never saved; only its format is used.
    auto other = createBook(path);
    const Format *format = other->addFormat();
    XlsxSheetStream stream(*book);
    QString message;
    const bool ok = stream.write(path, u"kelm"_s, [&] {
        if (foreignFormat)
            return stream.writeNum(0, 0, 1.5, format);
        return stream.writeStr(5, 0, "后", nullptr) && stream.writeNum(4, 2, 1.5, nullptr);
    }, &message);
    QVERIFY(!ok);
    QVERIFY2(message.contains(error), qPrintable(message));
    // The refused stream leaves the earlier file as it was, and no other file in the folder.
    QCOMPARE(fileHash(path), QCryptographicHash::hash(OldContent, QCryptographicHash::Sha256));
    QCOMPARE(folderEntries(dir.path()), QStringList{u"refused.xlsx"_s});
}

VARO_TEST_CORE_MAIN(TestWorkbookWrite)
#include "tst_workbookwrite.moc"
