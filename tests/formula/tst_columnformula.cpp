// Column formulas: compiling a rule into tokens and calculating the cells of
// one record against a small typed source table.

#include "columnformula.h"
#include "expressionevaluator.h"
#include "testsupport.h"

#include <QMap>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Columns A..H; a record's missing cells are simply absent.
class Grid : public SourceTable
{
public:
    // Eight columns (A to H), so a letter such as Z, whose index is 25, lies outside the grid. In
    // the cell tests this stops the calculation, while an absent cell inside the grid, such as D,
    // counts as 0.
    int columnCount() const override { return 8; }
    std::optional<SourceCell> cell(int row, int column) const override
    {
        // The lookup key is the (row, column) pair. A pair never passed to set() gives
        // std::nullopt, which is how D stays absent while H is present with empty text.
        const auto found = cells.constFind({row, column});
        if (found == cells.constEnd())
            return std::nullopt;
        return *found;
    }
    // QMap::insert replaces an earlier entry for the same pair, so the last call for a cell wins.
    void set(int row, int column, const QString &text, int type) { cells.insert({row, column}, {text, type}); }

    // QPair's ordering sorts the map by row first and then by column.
    QMap<QPair<int, int>, SourceCell> cells;
};

// Row 0: A code, B name, C date, D absent, E and F wages, G a grouped number,
// H an empty cell.
// Row 1: grouped numbers in E and F.
const Grid &payroll()
{
    // A function-local static built by an immediately invoked lambda. It is created once on the
    // first call, and every test then reads the same constant grid.
    static const Grid grid = [] {
        Grid g;
        g.set(0, 0, u"001"_s, TextCell);
        g.set(0, 1, u"张三"_s, TextCell);
        g.set(0, 2, u"2024-01-31"_s, DateCell);
        g.set(0, 4, u"8000"_s, NumberCell);
        g.set(0, 5, u"1200"_s, NumberCell);
        // G's text has a thousands separator but is typed NumberCell. The tests check that such
        // text is copied verbatim when it stands alone and is parsed as a number inside
        // arithmetic.
        g.set(0, 6, u"1,234.00"_s, NumberCell);
        // H is present with an empty string, unlike D, which is never set.
        g.set(0, 7, QString(), TextCell);
        // Row 1 feeds the "grouped both" case: 5,000,000.50 plus -1,200 gives 4998800.50.
        g.set(1, 4, u"5,000,000.50"_s, NumberCell);
        g.set(1, 5, u"-1,200"_s, NumberCell);
        return g;
    }();
    return grid;
}

using Tokens = QList<FormulaToken>;

// lit, ref and col build expected tokens of the three kinds that compileFormula produces, keeping
// the data rows short.
FormulaToken lit(const QString &text) { return {text, FormulaToken::Literal}; }
FormulaToken ref(const QString &text) { return {text, FormulaToken::ResultRef}; }
FormulaToken col(const QString &text) { return {text, FormulaToken::SourceColumn}; }

// Compiles the formula and calculates it against the shared grid. The values map is passed by
// reference, so successive calls in one test see the results stored by earlier ones under their
// titles.
CellResult calc(const QString &formula, RowValues &values, const QString &title = u"t"_s, int row = 0)
{
    return calculateCell(compileFormula(formula), payroll(), row, values, title);
}

} // namespace

class TestColumnFormula : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init before every test function, and for data-driven functions before each row.
    // Resetting the shared evaluator here keeps variables such as x from one test out of the next.
    void init() { ExpressionEvaluator::instance().reset(); }
    void compile_data();
    void compile();
    void columnIndex_data();
    void columnIndex();
    void cell_data();
    void cell();
    void toolTip_data();
    void toolTip();
    void resultReferences();
    void variablesCarryOver();
    void overlongText();
};

void TestColumnFormula::compile_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<Tokens>("tokens");

    QTest::newRow("empty") << u""_s << Tokens{};
    // Capital-letter runs become SourceColumn tokens. The text between them stays one Literal,
    // operators included.
    QTest::newRow("columns") << u"E-F"_s << Tokens{col(u"E"_s), lit(u"-"_s), col(u"F"_s)};
    QTest::newRow("lone column") << u"AA"_s << Tokens{col(u"AA"_s)};
    // With no capitals and no brackets, the whole formula is a single Literal.
    QTest::newRow("lone literal") << u"1+2"_s << Tokens{lit(u"1+2"_s)};
    // Bracketed titles become ResultRef tokens without their brackets.
    QTest::newRow("two results") << u"[a]+[b]"_s << Tokens{ref(u"a"_s), lit(u"+"_s), ref(u"b"_s)};
    QTest::newRow("mixed") << u"E+[月应发工资]*2"_s
                           << Tokens{col(u"E"_s), lit(u"+"_s), ref(u"月应发工资"_s), lit(u"*2"_s)};
    // Constants are replaced by digits before tokenising, so "true+1" leaves no capitals and
    // compiles to the single literal "1+1".
    QTest::newRow("true") << u"true+1"_s << Tokens{lit(u"1+1"_s)};
    // Null and False become 0 and True becomes 1, whatever their letter case.
    QTest::newRow("constants any case") << u"NULL+False+tRUE"_s << Tokens{lit(u"0+0+1"_s)};
    QTest::newRow("pi") << u"E*Pi"_s << Tokens{col(u"E"_s), lit(u"*3.1415925"_s)};
    // The replacement also reaches inside brackets, so the title "False标志" is referred to as
    // "0标志".
    QTest::newRow("false in title") << u"[False标志]"_s << Tokens{ref(u"0标志"_s)};
    // Pi followed directly by a digit is not replaced. P is then the only capital in its run,
    // because the next letter is lower case, so P becomes the column and "i2" the literal.
    QTest::newRow("constant before digit kept") << u"Pi2"_s << Tokens{col(u"P"_s), lit(u"i2"_s)};
    // Lower-case function names contain no capitals, so they stay inside the literals around the
    // column.
    QTest::newRow("lower-case function") << u"sqrt(E)"_s << Tokens{lit(u"sqrt("_s), col(u"E"_s), lit(u")"_s)};
    // Capitals before "(" back off to a shorter column.
    QTest::newRow("upper-case function") << u"SQRT(E)"_s
                                         << Tokens{col(u"SQR"_s), lit(u"T("_s), col(u"E"_s), lit(u")"_s)};
    // A capital run followed directly by a digit gives up its last letter, as before "(" in SQRT.
    // "AB1" becomes column A and literal "B1".
    QTest::newRow("letters before digit") << u"AB1"_s << Tokens{col(u"A"_s), lit(u"B1"_s)};
}

void TestColumnFormula::compile()
{
    QFETCH(QString, formula);
    QFETCH(Tokens, tokens);
    QCOMPARE(compileFormula(formula), tokens);
}

void TestColumnFormula::columnIndex_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("index");
    // Columns are numbered in bijective base 26 from zero: A is 0, Z is 25 and AA is 26.
    QTest::newRow("A") << u"A"_s << 0;
    QTest::newRow("Z") << u"Z"_s << 25;
    QTest::newRow("AA") << u"AA"_s << 26;
    QTest::newRow("AZ") << u"AZ"_s << 51;
    QTest::newRow("BA") << u"BA"_s << 52;
    // ZZ is 26×26+26−1 = 701, so AAA follows at 702.
    QTest::newRow("ZZ") << u"ZZ"_s << 701;
    QTest::newRow("AAA") << u"AAA"_s << 702;
    // X=24, F=6 and D=4 give 24×676 + 6×26 + 4 − 1 = 16383.
    QTest::newRow("XFD") << u"XFD"_s << 16383;
    // Empty input, lower-case letters and digits are all rejected with -1.
    QTest::newRow("empty") << u""_s << -1;
    QTest::newRow("lower case") << u"a"_s << -1;
    QTest::newRow("digit") << u"A1"_s << -1;
    // Seven Z letters sum to more than eight billion, which is beyond the range of int, so the
    // result is -1 rather than a wrapped value.
    QTest::newRow("beyond int") << u"ZZZZZZZ"_s << -1;
}

void TestColumnFormula::columnIndex()
{
    QFETCH(QString, letters);
    QFETCH(int, index);
    QCOMPARE(sourceColumnIndex(letters), index);
}

void TestColumnFormula::cell_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasToolTip");

    // Calculated results are formatted with two decimals: 8000−1200 gives "6800.00".
    QTest::newRow("difference") << u"E-F"_s << 0 << u"6800.00"_s << int(NumberCell) << false;
    // (8000+1200)/3 is 3066.666…, which is rounded to "3066.67".
    QTest::newRow("rounded") << u"(E+F)/3"_s << 0 << u"3066.67"_s << int(NumberCell) << false;
    QTest::newRow("pi") << u"E*Pi"_s << 0 << u"25132.74"_s << int(NumberCell) << false;
    // 8000×0×−1 is a negative zero, which is printed as "0.00", not "-0.00".
    QTest::newRow("no negative zero") << u"E*0*-1"_s << 0 << u"0.00"_s << int(NumberCell) << false;
    // Plain copies keep the cell as read.
    QTest::newRow("copy number") << u"E"_s << 0 << u"8000"_s << int(NumberCell) << false;
    // A grouped number copied alone keeps its separators and decimals exactly as read.
    QTest::newRow("copy grouped") << u"G"_s << 0 << u"1,234.00"_s << int(NumberCell) << false;
    QTest::newRow("copy text") << u"B"_s << 0 << u"张三"_s << int(TextCell) << false;
    QTest::newRow("copy date") << u"C"_s << 0 << u"2024-01-31"_s << int(DateCell) << false;
    // A formula that compiles to one literal is returned unevaluated as "1+1", yet it is typed
    // NumberCell.
    QTest::newRow("lone literal") << u"true+1"_s << 0 << u"1+1"_s << int(NumberCell) << false;
    // Grouped numbers take part in arithmetic as numbers.
    QTest::newRow("grouped operand") << u"E+G"_s << 0 << u"9234.00"_s << int(NumberCell) << false;
    // Row 1 adds 5000000.50 and −1200.
    QTest::newRow("grouped both") << u"E+F"_s << 1 << u"4998800.50"_s << int(NumberCell) << false;
    // Anything not numeric stops the calculation.
    QTest::newRow("text operand") << u"B+1"_s << 0 << u"张三+1"_s << int(TextCell) << false;
    // A non-numeric operand leaves the substituted text as the result, typed TextCell and with no
    // tool tip.
    QTest::newRow("date operand") << u"C+1"_s << 0 << u"2024-01-31+1"_s << int(TextCell) << false;
    // An empty or absent cell counts as 0 in a calculation, as in a spreadsheet.
    QTest::newRow("absent cell") << u"D+1"_s << 0 << u"1.00"_s << int(NumberCell) << false;
    // The empty H adds 0 to 8000.
    QTest::newRow("empty cell") << u"E+H"_s << 0 << u"8000.00"_s << int(NumberCell) << false;
    // 8000 − 1200 − 0 − 1200 = 5600. H counts as 0 and F may be used twice.
    QTest::newRow("wage minus two deductions") << u"E-F-H-F"_s << 0 << u"5600.00"_s << int(NumberCell) << false;
    // A lone empty cell is copied as empty text typed TextCell, not as 0.
    QTest::newRow("lone empty") << u"H"_s << 0 << QString() << int(TextCell) << false;
    // Z lies outside the eight grid columns, so nothing is substituted and the formula text comes
    // back as is.
    QTest::newRow("beyond columns") << u"Z+1"_s << 0 << u"Z+1"_s << int(TextCell) << false;
    // A lone absent cell gives back its column letter as text, unlike "D+1", where D counts as 0.
    QTest::newRow("lone absent") << u"D"_s << 0 << u"D"_s << int(TextCell) << false;
    // An unresolved reference gives the bare title as text.
    QTest::newRow("missing result") << u"[x]"_s << 0 << u"x"_s << int(TextCell) << false;
    // No figure to import, and the tool tip says so.
    QTest::newRow("divide by zero") << u"E/0"_s << 0 << u"8000/0"_s << int(TextCell) << true;
    // A remainder by zero yields NaN in the evaluator, which counts as a failure with a tool tip,
    // as a quotient by zero does.
    QTest::newRow("remainder by zero") << u"E%0"_s << 0 << u"8000%0"_s << int(TextCell) << true;
    QTest::newRow("root of negative") << u"sqrt(0-E)"_s << 0 << u"sqrt(0-8000)"_s << int(TextCell) << true;
    // A syntax error keeps the type NumberCell, unlike the other failures, so only the tool tip
    // marks it.
    QTest::newRow("syntax") << u"E+"_s << 0 << u"8000+"_s << int(NumberCell) << true;
}

void TestColumnFormula::cell()
{
    QFETCH(QString, formula);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(bool, hasToolTip);

    RowValues values;
    const CellResult result = calc(formula, values, u"t"_s, row);
    QCOMPARE(result.text, text);
    QCOMPARE(result.type, type);
    QCOMPARE(!result.toolTip.isEmpty(), hasToolTip);
    // Only a calculated figure is kept for the columns to the right.
    const bool stored = type == NumberCell && !hasToolTip && compileFormula(formula).size() > 1;
    QCOMPARE(values.value(u"t"_s, u"<none>"_s), stored ? text : u"<none>"_s);
}

void TestColumnFormula::toolTip_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("toolTip");

    // Each tool tip holds the substituted text, then a line with a Δ marker near the failing byte,
    // then the evaluator's message. "E+" fails after "8000+".
    QTest::newRow("missing operand") << u"E+"_s << u"8000+\n    --Δ\n语法错误"_s;
    QTest::newRow("missing operator") << u"E 1"_s << u"8000 1\n    --Δ-\n语法错误"_s;
    QTest::newRow("at start") << u"*E"_s << u"*8000\n Δ--\n语法错误"_s;
    // The position is a byte index of the UTF-8 text.
    QTest::newRow("after chinese") << u"E+中"_s << u"8000+中\n    --Δ--\n语法错误"_s;
    // An unbalanced bracket reports code 3, with the marker at the end of the text.
    QTest::newRow("unbalanced") << u"(E"_s << u"(8000\n     --Δ\n括号不匹配"_s;
    // The marker sits under the "=" that tries to assign to a constant.
    QTest::newRow("assign constant") << u"E=1"_s << u"8000=1\n   --Δ--\n不能给常数赋值"_s;
    // "8000\0" is an integer quotient by zero. It parses cleanly but yields NaN, so the tool tip
    // has no marker line, only the not-a-number message.
    QTest::newRow("not a number") << u"E\\0"_s << u"8000\\0\n计算结果不是有效数字"_s;
}

void TestColumnFormula::toolTip()
{
    QFETCH(QString, formula);
    QFETCH(QString, toolTip);
    RowValues values;
    // calc's default title "t" is used here; the stored values are not checked.
    QCOMPARE(calc(formula, values).toolTip, toolTip);
}

void TestColumnFormula::resultReferences()
{
    RowValues values;
    // The result is stored under the title 应发, so the next formula can refer to it as [应发].
    QCOMPARE(calc(u"E-F"_s, values, u"应发"_s).text, u"6800.00"_s);
    // [应发] resolves to 6800.00, and doubling it gives 13600.00.
    const CellResult twice = calc(u"[应发]*2"_s, values, u"双倍"_s);
    QCOMPARE(twice.text, u"13600.00"_s);
    QCOMPARE(twice.type, int(NumberCell));

    // A lone reference copies the figure but is not stored itself.
    const CellResult copy = calc(u"[双倍]"_s, values, u"复制"_s);
    // The reference alone copies the stored text unchanged, typed NumberCell.
    QCOMPARE(copy.text, u"13600.00"_s);
    QCOMPARE(copy.type, int(NumberCell));
    // [复制] was never stored, so the reference cannot resolve and the text falls back to the title
    // followed by "+1".
    QCOMPARE(calc(u"[复制]+1"_s, values).text, u"复制+1"_s);

    // Failed cells and plain copies are not found either.
    calc(u"E+"_s, values, u"坏"_s);
    // "E" alone is a plain copy, so nothing is stored under 单.
    calc(u"E"_s, values, u"单"_s);
    // Each unresolved reference fails quietly: TextCell with no tool tip, unlike an evaluator
    // error.
    for (const QString &formula : {u"[坏]+1"_s, u"[单]+1"_s, u"[未算]+1"_s}) {
        const CellResult r = calc(formula, values);
        QCOMPARE(r.type, int(TextCell));
        QVERIFY(r.toolTip.isEmpty());
    }
    // Only the two calculated results remain: 应发 and 双倍.
    QCOMPARE(values.size(), 2);
    QVERIFY(values.contains(u"应发"_s) && values.contains(u"双倍"_s));
}

void TestColumnFormula::variablesCarryOver()
{
    RowValues values;
    // Lower-case x is not a column, so the evaluator assigns x = 8000×2 = 16000.
    QCOMPARE(calc(u"x=E*2"_s, values).text, u"16000.00"_s);
    // x survives in the shared evaluator between cells: 16000+1200.
    QCOMPARE(calc(u"x+F"_s, values).text, u"17200.00"_s);
    ExpressionEvaluator::instance().reset();
    // After a reset an unset variable reads as 0, so only F's 1200 remains.
    QCOMPARE(calc(u"x+F"_s, values).text, u"1200.00"_s);
}

void TestColumnFormula::overlongText()
{
    // 200 references to E make a text of 1004 bytes: refused, kept whole.
    QString formula = u"E"_s;
    QString substituted = u"8000"_s;
    // 201 copies of "8000" (4 bytes each) plus 200 "+" signs make 804+200 = 1004 bytes.
    for (int i = 0; i < 200; ++i) {
        formula += u"+E"_s;
        substituted += u"+8000"_s;
    }
    RowValues values;
    const CellResult r = calc(formula, values);
    // The refused text is returned whole and keeps NumberCell, as any syntax error does.
    QCOMPARE(r.text, substituted);
    QCOMPARE(r.type, int(NumberCell));
    QVERIFY(r.toolTip.startsWith(substituted + u'\n'));
    // The text is too long for the evaluator, which reports it as a syntax error placed near the
    // end.
    QVERIFY(r.toolTip.endsWith(u"Δ--\n语法错误"_s));
    // The failure stores nothing, even though the type is NumberCell.
    QVERIFY(values.isEmpty());
}

VARO_TEST_CORE_MAIN(TestColumnFormula)
#include "tst_columnformula.moc"
