// The column catalogue: layouts, lookups and the stored form of a group.

#include "columnregistry.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot checks one side of ColumnRegistry against fixed expectations: the built-in input and
// result layouts, lookups by layout, group and field, field names and source columns, and the
// stream form of a ColumnGroup; each _data slot feeds rows to the slot of the same stem.
class TestColumnRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layouts();
    void columnIndex_data();
    void columnIndex();
    void fieldNamesAndSources();
    void groupRoundTrip();
    void damagedGroupStream_data();
    void damagedGroupStream();
};

// Walks the input base group and all six result groups, asserting titles, kinds, widths and column
// numbers column by column.
void TestColumnRegistry::layouts()
{
    // Two calls to instance() must give the same pointer, so every caller shares one registry.
    ColumnRegistry *reg = ColumnRegistry::instance();
    QCOMPARE(ColumnRegistry::instance(), reg);

    const ColumnGroup *base = reg->inputGroup(ColumnRegistry::BaseGroup);
    QCOMPARE(base->title, u"基础信息"_s);
    QStringList titles;
    for (const auto &c : base->columns) {
        titles << c->title;
        // Every column points back at the group that holds it.
        QCOMPARE(c->group, base);
        QCOMPARE(c->kind, quint16(ColumnDef::Input));
        // In the base group column 0 is 40 wide and every other column 110.
        QCOMPARE(c->width, quint16(c->column == 0 ? 40 : 110));
    }
    QCOMPARE(titles, QStringList({u"编码"_s, u"姓名"_s, u"月应发工资"_s, u"三险一金"_s, u"年终奖金"_s, u"企业年金"_s}));
    const ColumnGroup *ext = reg->inputGroup(ColumnRegistry::ExtensionGroup);
    QCOMPARE(ext->title, u"扩展信息"_s);
    // The extension group starts at 6, right after the six base columns, so input column numbers
    // run on across both groups.
    QCOMPARE(ext->firstColumn, 6);
    // A group number past the ones shown gives a null pointer rather than failing.
    QCOMPARE(reg->inputGroup(3), nullptr);

    const auto groups = reg->resultGroups();
    QCOMPARE(groups.size(), size_t(6));
    const QStringList groupTitles{u"基础信息"_s, u"小计"_s, u"月应发工资"_s, u"年终奖金"_s, u"企业年金"_s, u"备注"_s};
    // Each entry is the count of result columns before that group: base holds 0-1, subtotal 2-4,
    // monthly wage 5-11, bonus 12-16, annuity 17-21 and memo 22.
    const int firsts[] = {0, 2, 5, 12, 17, 22};
    // Counted across all groups, so result columns must be numbered 0 to 22 without gaps and
    // without restarting in each group.
    int column = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        QCOMPARE(groups[g]->title, groupTitles[int(g)]);
        QCOMPARE(groups[g]->firstColumn, firsts[g]);
        for (const auto &c : groups[g]->columns) {
            QCOMPARE(c->column, quint16(column++));
            QCOMPARE(c->kind, quint16(ColumnDef::Result));
        }
    }
    // 23 columns in all: the memo group's single column is number 22.
    QCOMPARE(column, 23);
    // columnAt takes a position inside the group: position 6 of the monthly group, which starts at
    // 5, is global column 11, the same column columnIndex gives for the quick deduction.
    QCOMPARE(groups[2]->columnAt(6)->title, u"速算扣除数"_s);
    QCOMPARE(groups[2]->columnAt(6)->width, quint16(100));
    QCOMPARE(groups[3]->columnAt(3)->width, quint16(40));
}

void TestColumnRegistry::columnIndex_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("column");
    // The bonus group starts at 12, so its tax at 13 is its second column.
    QTest::newRow("bonus tax") << 1 << 3 << int(FieldTax) << 13;
    QTest::newRow("memo") << 1 << 5 << int(FieldMemo) << 22;
    QTest::newRow("result name") << 1 << 0 << int(FieldName) << 1;
    // The subtotal starts at 2, so net at 4 is its third column.
    QTest::newRow("subtotal net") << 1 << 1 << int(FieldNet) << 4;
    QTest::newRow("monthly quick deduction") << 1 << 2 << int(FieldQuickDeduction) << 11;
    // The annuity group starts at 17, so its rate at 20 is its fourth column.
    QTest::newRow("annuity rate") << 1 << 4 << int(FieldRate) << 20;
    QTest::newRow("input name") << 0 << 0 << int(FieldName) << 1;
    // A field that exists in other groups but not in the subtotal gives -1, not a column of some
    // other group.
    QTest::newRow("insurance not in subtotal") << 1 << 1 << int(FieldInsurance) << -1;
    QTest::newRow("input group 2") << 0 << 2 << int(FieldCode) << -1;
    QTest::newRow("empty extension group") << 0 << 6 << int(FieldCode) << -1;
    QTest::newRow("no layout 2") << 2 << 0 << int(FieldCode) << -1;
    QTest::newRow("no group 6 in results") << 1 << 6 << int(FieldMemo) << -1;
}

// The registry answers from its built-in layouts, so each row needs no setup beyond the instance.
void TestColumnRegistry::columnIndex()
{
    QFETCH(int, layout);
    QFETCH(int, group);
    QFETCH(int, field);
    QFETCH(int, column);
    QCOMPARE(ColumnRegistry::instance()->columnIndex(layout, group, field), column);
}

void TestColumnRegistry::fieldNamesAndSources()
{
    QCOMPARE(ColumnRegistry::fieldName(FieldOtherBonus), u"非全年一次性奖金"_s);
    QCOMPARE(ColumnRegistry::fieldName(FieldIdCard), u"身份证"_s);
    QCOMPARE(ColumnRegistry::fieldName(12), QString());
    QCOMPARE(ColumnRegistry::sourceColumn(FieldOtherBonus), 4);
    QCOMPARE(ColumnRegistry::sourceColumn(FieldAnnuity), 5);
    // A field without an input column gives -1 here, as an unknown field gives an empty name
    // above.
    QCOMPARE(ColumnRegistry::sourceColumn(FieldRate), -1);
}

// Writes a group and reads it into a group that already holds other data, to show readGroup
// replaces title, first column and columns instead of adding to them.
void TestColumnRegistry::groupRoundTrip()
{
    ColumnGroup written(u"扩展信息"_s, 6);
    written.addColumn(u"身份证"_s, ColumnDef::Input, 6, 150);
    written.addColumn(u"部门"_s, ColumnDef::Result, 7, 80);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ColumnRegistry::writeGroup(out, written);
    }

    ColumnGroup read(u"old"_s, 99);
    // Title, first column and this column differ from what was written, so any of them surviving
    // the read would show.
    read.addColumn(u"gone"_s, 0, 99, 1);
    QDataStream in(bytes);
    QVERIFY(ColumnRegistry::readGroup(in, read));
    QCOMPARE(read.title, written.title);
    QCOMPARE(read.firstColumn, 6);
    // Two columns, not three: the column added before the read is gone.
    QCOMPARE(read.columnCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const ColumnDef *a = written.columnAt(i);
        const ColumnDef *b = read.columnAt(i);
        QCOMPARE(b->title, a->title);
        QCOMPARE(b->kind, a->kind);
        QCOMPARE(b->column, a->column);
        QCOMPARE(b->width, a->width);
        // Each column read points at the group it was read into, not at the one written.
        QCOMPARE(b->group, &read);
    }
}

void TestColumnRegistry::damagedGroupStream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Lays out a header as the stream holds one: title, first column, then column count.
    auto header = [](qint32 first, qint32 count) {
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out << u"组"_s << first << count;
        return b;
    };
    // The header promises 3 columns but only one full column follows, so the reader runs out of
    // data part way.
    QByteArray oneColumn = header(6, 3);
    {
        QDataStream out(&oneColumn, QIODevice::Append);
        // One column in the order groupRoundTrip compares: title, kind, column, width.
        out << u"列"_s << quint16(0) << quint16(6) << quint16(110);
    }
    QTest::newRow("negative count") << header(6, -1);
    QTest::newRow("absurd count") << header(6, 2000000000);
    QTest::newRow("count larger than the data") << oneColumn;
    QTest::newRow("negative first column") << header(-4, 0);
    // Seven bytes keep the title but stop before the first column and count are complete.
    QTest::newRow("cut in the header") << header(6, 1).left(7);
    QTest::newRow("empty stream") << QByteArray();
}

// A failed read must return false, leave the stream in an error state and empty the group, while
// its title and first column stay as they were.
void TestColumnRegistry::damagedGroupStream()
{
    QFETCH(QByteArray, bytes);
    ColumnGroup group(u"扩展信息"_s, 6);
    group.addColumn(u"旧列"_s, 0, 6, 110);
    QDataStream in(bytes);
    QVERIFY(!ColumnRegistry::readGroup(in, group));
    // The stream status must also show the failure, not only the return value.
    QVERIFY(in.status() != QDataStream::Ok);
    // The column added above is dropped even though nothing valid was read.
    QCOMPARE(group.columnCount(), 0);
    QCOMPARE(group.title, u"扩展信息"_s);
    QCOMPARE(group.firstColumn, 6);
}

VARO_TEST_CORE_MAIN(TestColumnRegistry)
#include "tst_columnregistry.moc"
