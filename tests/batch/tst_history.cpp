// The calculation history shared by both pages: file names, the list of the
// newest twelve, and damaged files.

#include "historytable.h"
#include "historylist.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A history file as a page writes one: the header and a small table.
QString writeFile(const QString &dir, const QString &name, const QString &time, double a1, double a2)
{
    // Writes time text then two amounts, followed by a one-cell table; a1 and a2 are what the list
    // shows in its columns 1 and 2.
    const QString path = QDir(dir).filePath(name);
    QTableWidget table(1, 1);
    table.setItem(0, 0, new QTableWidgetItem(u"x"_s));
    HistoryFiles::write(path, [&](QDataStream &out) {
        out << time << a1 << a2;
        HistoryFiles::writeTable(out, &table);
    });
    return path;
}

} // namespace

// Checks HistoryFiles naming, claiming, writing and table streaming, and HistoryList adding,
// filling and trimming to twelve entries.
class TestHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void directoryUnderHome();
    void namesWithinOneSecond();
    void claimsAreExclusive();
    void addKeepsTwelve();
    void fillKeepsNewestTwelve();
    void fillPassesOverDamagedFiles();
    void fillOrdersNamesWithinOneSecond();
    void tableRoundTrip();
    void damagedTables_data();
    void damagedTables();
};

void TestHistory::directoryUnderHome()
{
    // The folder must be kelm/log under the home folder, with a trailing slash, and exist once
    // directory() has returned.
    const QString dir = HistoryFiles::directory();
    QCOMPARE(dir, QDir::homePath() + u"/kelm/log/"_s);
    QVERIFY(QDir(dir).exists());
}

void TestHistory::namesWithinOneSecond()
{
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 3, 9), QTime(8, 5, 7));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // Each file is written before the next uniquePath call, so the next call sees it and takes
        // the next suffix.
        const QString path = HistoryFiles::uniquePath(dir.path(), u"sc"_s, when);
        QVERIFY(HistoryFiles::write(path, [](QDataStream &out) { out << u"t"_s; }));
        names << QFileInfo(path).fileName();
    }
    // The name is two digits per field from year to second, then -1, -2 for later saves in the
    // same second.
    QCOMPARE(names, QStringList({u"260309080507.sc"_s, u"260309080507-1.sc"_s, u"260309080507-2.sc"_s}));
    // timeText drops the seconds and puts dashes in the date and a colon in the time.
    QCOMPARE(HistoryFiles::timeText(when), u"26-03-09 08:05"_s);
    // Nothing but the three files: no temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void TestHistory::claimsAreExclusive()
{
    // Saves at the same moment, as from several threads or instances: each
    // takes a name of its own before anything is written.
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 3, 9), QTime(8, 5, 7));
    // Each thread writes only its own slot, and every thread is waited for before the list is
    // read.
    QStringList paths(8);
    std::vector<std::unique_ptr<QThread>> savers;
    for (int i = 0; i < 8; ++i)
        savers.emplace_back(QThread::create([&, i] { paths[i] = HistoryFiles::claimPath(dir.path(), u"bc"_s, when); }));
    for (auto &t : savers)
        t->start();
    for (auto &t : savers)
        t->wait();
    // Eight distinct, non-empty names and eight files on disk: claiming a name creates its file at
    // once.
    QCOMPARE(QSet<QString>(paths.cbegin(), paths.cend()).size(), 8);
    QVERIFY(!paths.contains(QString()));
    QCOMPARE(QDir(dir.path()).entryList({u"*.bc"_s}, QDir::Files).size(), 8);

    // A claimed name is written over by the save, or given up if it fails.
    QVERIFY(HistoryFiles::write(paths[0], [](QDataStream &out) { out << u"t"_s << 1.0 << 2.0; }));
    HistoryFiles::Header header;
    // readHeader accepts a file that holds the time and two amounts.
    QVERIFY(HistoryFiles::readHeader(paths[0], &header));
    // A writer that sets WriteFailed makes write return false, and the claimed file is removed.
    QVERIFY(!HistoryFiles::write(paths[1], [](QDataStream &out) { out.setStatus(QDataStream::WriteFailed); }));
    QVERIFY(!QFile::exists(paths[1]));
}

// addEntry puts the newest entry at row 0 and, past twelve rows, drops the oldest row and deletes
// its file.
void TestHistory::addKeepsTwelve()
{
    QTemporaryDir dir;
    HistoryList list(u"个人所得税"_s, u"实发数"_s);
    QStringList paths;
    for (int i = 0; i < 13; ++i) {
        // Names 00.bc to 12.bc; the thirteenth add pushes out entry 00.
        paths << writeFile(dir.path(), u"%1.bc"_s.arg(i, 2, 10, QChar(u'0')), u"t%1"_s.arg(i), i, 1234.5);
        list.addEntry(paths.last(), u"t%1"_s.arg(i), i, 1234.5);
    }
    QCOMPARE(list.rowCount(), 12);
    QCOMPARE(list.item(0, 0)->text(), u"t12"_s);
    QCOMPARE(list.pathAt(0), paths.last());
    // Amounts show with a thousands separator: 1234.5 as 1,234.5.
    QCOMPARE(list.item(0, 2)->text(), u"1,234.5"_s);
    QCOMPARE(list.item(11, 0)->text(), u"t1"_s);
    // Only the dropped entry's file is deleted; the next oldest, still at row 11, stays on disk.
    QVERIFY(!QFile::exists(paths.first()));
    QVERIFY(QFile::exists(paths[1]));
}

// fill lists the files matching the pattern newest first, keeps twelve and deletes the older
// files.
void TestHistory::fillKeepsNewestTwelve()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 15; ++i)
        paths << writeFile(dir.path(), u"2601010000%1.bc"_s.arg(i, 2, 10, QChar(u'0')), u"t%1"_s.arg(i), i * 100.0, 0.29);
    // A different suffix is outside the pattern, so this file neither shows nor counts toward the
    // twelve.
    writeFile(dir.path(), u"other.sc"_s, u"not listed"_s, 1, 1);

    HistoryList list(u"个人所得税"_s, u"实发数"_s);
    list.fill(dir.path(), u"*.bc"_s);
    QCOMPARE(list.rowCount(), 12);
    QCOMPARE(list.item(0, 0)->text(), u"t14"_s);
    // 1400 shows as 1,400, with no decimals.
    QCOMPARE(list.item(0, 1)->text(), u"1,400"_s);
    QCOMPARE(list.item(0, 2)->text(), u"0.29"_s);
    // Of 15 files the newest twelve are t3 to t14, so t3 is the last row and the files of t0 to t2
    // are deleted.
    QCOMPARE(list.item(11, 0)->text(), u"t3"_s);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!QFile::exists(paths[i]));
    QVERIFY(QFile::exists(paths[3]));

    // An empty folder leaves the list as it was.
    QTemporaryDir empty;
    list.fill(empty.path(), u"*.bc"_s);
    QCOMPARE(list.rowCount(), 12);
}

// Two files that cannot be read as history sit beside a good one; fill must leave them out and
// still list the good one.
void TestHistory::fillPassesOverDamagedFiles()
{
    QTemporaryDir dir;
    writeFile(dir.path(), u"a.sc"_s, u"good"_s, 8000, 0);
    QFile truncated(QDir(dir.path()).filePath(u"b.sc"_s));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    truncated.write("\x00\x00\x00\x08\x00", 5);
    truncated.close();
    QFile hostile(QDir(dir.path()).filePath(u"c.sc"_s));
    QVERIFY(hostile.open(QIODevice::WriteOnly));
    hostile.write(QByteArray("\x7f\xff\xff\xf0", 4) + QByteArray(16, '\xff'));
    hostile.close();

    HistoryList list(u"月应发工资"_s, u"年终奖金"_s);
    list.fill(dir.path(), u"*.sc"_s);
    // One row: the damaged files neither stop the fill nor add empty rows.
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.item(0, 0)->text(), u"good"_s);
    QCOMPARE(list.item(0, 1)->text(), u"8,000"_s);
}

void TestHistory::fillOrdersNamesWithinOneSecond()
{
    // Saved in this order within one second; plain name order would put
    // "-1" before the first and "-10" before "-2".
    QTemporaryDir dir;
    QStringList saved{u"260101000000.sc"_s, u"260101000000-1.sc"_s, u"260101000000-2.sc"_s,
                      u"260101000000-10.sc"_s, u"260101000001.sc"_s};
    for (const QString &name : saved)
        writeFile(dir.path(), name, name, 0, 0);
    HistoryList list(u"月应发工资"_s, u"年终奖金"_s);
    list.fill(dir.path(), u"*.sc"_s);
    QStringList shown;
    // Rows are newest first, so reading from the last row up gives save order: the plain name
    // comes before -1, and suffixes compare as numbers, -2 before -10.
    for (int r = list.rowCount() - 1; r >= 0; --r)
        shown << list.item(r, 0)->text();
    QCOMPARE(shown, saved);
}

// writeTable keeps each cell's text, alignment and tool tip; readTable gives an empty table the
// stored size of 2 by 3.
void TestHistory::tableRoundTrip()
{
    QTableWidget table(2, 3);
    auto *cell = new QTableWidgetItem(u"1,234.56"_s);
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell->setToolTip(u"提示"_s);
    table.setItem(0, 1, cell);
    table.setItem(1, 2, new QTableWidgetItem(u"总计"_s));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Both sides set StreamVersion, so the stored form does not follow the default stream
        // version.
        out.setVersion(HistoryFiles::StreamVersion);
        HistoryFiles::writeTable(out, &table);
    }
    QTableWidget read;
    QDataStream in(bytes);
    in.setVersion(HistoryFiles::StreamVersion);
    QVERIFY(HistoryFiles::readTable(in, &read, 10, 10));
    QCOMPARE(read.rowCount(), 2);
    QCOMPARE(read.columnCount(), 3);
    QCOMPARE(read.item(0, 1)->text(), u"1,234.56"_s);
    QCOMPARE(read.item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(read.item(0, 1)->toolTip(), u"提示"_s);
    QCOMPARE(read.item(1, 2)->text(), u"总计"_s);
    // A cell never set comes back as an item with empty text, not as a null item.
    QVERIFY(read.item(0, 0)->text().isEmpty());
}

void TestHistory::damagedTables_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row starts as writeTable output does: rows, columns, then per cell a role count and,
    // per role, a qint32 role and a QVariant value; each row breaks this at one point.
    auto stream = [](auto write) {
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out.setVersion(HistoryFiles::StreamVersion);
        write(out);
        return b;
    };
    QTest::newRow("negative rows") << stream([](QDataStream &o) { o << qint32(-1) << qint32(3); });
    QTest::newRow("absurd size") << stream([](QDataStream &o) { o << qint32(2000000000) << qint32(2000000000); });
    // Four cells are promised but one role count is given, and the stream ends there.
    QTest::newRow("cells missing") << stream([](QDataStream &o) { o << qint32(2) << qint32(2) << quint32(0); });
    // A cell claiming four billion roles must not make us reserve for them.
    QTest::newRow("absurd role count") << stream([](QDataStream &o) { o << qint32(1) << qint32(1) << quint32(0xfffffff0); });
    // A cell whose value is a list type: Qt would reserve what the list claims.
    QTest::newRow("list value") << stream([](QDataStream &o) {
        // The value is a QVariant of type QStringList with null flag 0 and a list count near four
        // billion.
        o << qint32(1) << qint32(1) << quint32(1) << qint32(0) << quint32(QMetaType::QStringList)
          << qint8(0) << quint32(0xfffffff0);
    });
}

void TestHistory::damagedTables()
{
    QFETCH(QByteArray, bytes);
    QTableWidget table(1, 1);
    table.setItem(0, 0, new QTableWidgetItem(u"kept"_s));
    QDataStream in(bytes);
    in.setVersion(HistoryFiles::StreamVersion);
    // A failed read returns false and leaves the table as it was: one row, its cell still reading
    // kept.
    QVERIFY(!HistoryFiles::readTable(in, &table, 100, 100));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.item(0, 0)->text(), u"kept"_s);
}

VARO_TEST_MAIN(TestHistory)
#include "tst_history.moc"
