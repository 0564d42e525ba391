// The help documents: markers filled from the tax engine, screenshots and
// their placeholders, and the generator's PDFs as a reader sees them.

#include "helpbook.h"
#include "lawfigures.h"
#include "money.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty string when the file cannot be opened, so a missing source file shows up later
// as failed `contains` checks rather than as an error here.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The parent folder is created first, so callers can write into `src/` or `images/` of a fresh
// temporary directory. A failed open, or a write that reports -1, gives false.
bool writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// Text for comparing with what a PDF reader copies out. The CJK font maps
// some ideographs to their radical code points, which NFKC folds back (along
// with full-width punctuation); blanks and line breaks are dropped so that
// wrapped lines compare whole.
QString comparable(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(u"\\s"_s));
}

// Runs pdftotext with `-` as the output file, so the text comes back on standard output. A timeout
// after 30 seconds, a nonzero exit or a missing tool all give an empty string, which the generator
// test reports as the tool being needed. The text is passed through `comparable` so that it
// matches phrases treated the same way.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return comparable(QString::fromUtf8(p.readAllStandardOutput()));
}

// Counts page objects by scanning the raw bytes. The negative lookahead skips `/Type /Pages` tree
// nodes, so only leaf pages count. Latin-1 maps each byte to one character, so binary stream data
// cannot break the decoding.
int pageCount(const QByteArray &pdf)
{
    static const QRegularExpression page(u"/Type\\s*/Page(?!s)"_s);
    int n = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figures_data();
    void figures();
    void badMarkers_data();
    void badMarkers();
    void screenshotsAndPlaceholders();
    void generatorWritesBothDocuments();
};

// Each row pairs marker text with the exact result of expanding it in place. For example, in
// "bound takes 10%" a gross of 8000 less the 3500 exemption leaves 4500, and 4500 × 10% − 105
// gives 345 tax and 7,655 net. With the 4800 exemption, 3200 × 10% − 105 gives 215.
void TestHelp::figures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    // The `%1` is filled per row with the exemption, so one definition serves both the standard
    // and the foreign-staff cases.
    const QString wage = u"{{example:w gross=8000 insurance=0 bonus=0 annuity=0 exemption=%1}}"_s;
    QTest::newRow("exemptions") << u"{{exemption.standard}}/{{exemption.foreign}}"_s << u"3,500/4,800"_s;
    QTest::newRow("bound takes 10%, standard")
        << wage.arg(3500) + u"{{w.monthlyTax}} {{w.monthlyNet}} {{w.monthlyRate}} {{w.monthlyDeduction}}"_s
        << u"345 7,655 10% 105"_s;
    QTest::newRow("foreign staff")
        << wage.arg(4800) + u"{{w.monthlyTax}} {{w.monthlyNet}}"_s << u"215 7,785"_s;
    // The wage of 3000 leaves 500 of the 3500 exemption unused. That 500 comes off the bonus: 9500
    // / 12 falls in the 3% band, so the tax is 9500 × 3% = 285 and the net is 9,715.
    QTest::newRow("leftover exemption taken off the bonus")
        << u"{{example:b gross=3000 insurance=0 bonus=10000 annuity=0 exemption=3500}}"
           u"{{b.bonusTax}} {{b.bonusNet}} {{b.bonusRate}}"_s
        << u"285 9,715 3%"_s;
    QTest::newRow("bonus leaves the rest to the annuity")
        << u"{{example:a gross=2000 insurance=0 bonus=1000 annuity=3000 exemption=3500}}"
           u"{{a.annuityTax}} {{a.annuityRate}} {{a.taxTotal}} {{a.netTotal}}"_s
        << u"145 10% 145 3,000"_s;
    // A bonus of 18,000 is taxed 540 and nets 17,460; at 18,001 the 10% band gives 1,695.10 tax
    // and 16,305.90 net. The loss of 1,154.21 is 17,460.11 − 16,305.90. The zone ends near
    // 19,283.45, where 0.9 × bonus + 105 climbs back to 17,460.11.
    QTest::newRow("dead zone of a bonus of 18,001")
        << u"{{example:d gross=8000 insurance=0 bonus=18001 annuity=0 exemption=3500}}"
           u"{{d.deadZoneFirst}} {{d.deadZoneLast}} {{d.deadZoneBest}} {{d.deadZoneBestNet}} {{d.deadZoneLoss}}"_s
        << u"18,000.12 19,283.45 18,000.11 17,460.11 1,154.21"_s;
    QTest::newRow("gross from the amounts after tax")
        << u"{{netToGross:n wageNet=8000 insurance=1200 bonusNet=17460.11 exemption=4800}}"
           u"{{n.insurance}} {{n.monthlyNet}} {{n.bonus}} {{n.bonusNet}} {{n.annuity}}"_s
        << u"1,200 8,000 18,000.11 17,460.11 0"_s;
    QTest::newRow("inputs echoed, text around kept")
        << u"<p>{{example:x gross=1234.5 insurance=0.29 bonus=0 annuity=0 exemption=3500}}"
           u"{{x.gross}}-{{x.insurance}}</p>"_s
        << u"<p>1,234.5-0.29</p>"_s;
    QTest::newRow("late 2018 rules")
        << u"{{example:t gross=8000 insurance=0 bonus=0 annuity=0 exemption=5000 rules=2}}"
           u"{{t.monthlyTax}} {{t.monthlyRate}} {{t.exemption}}"_s
        << u"90 3% 5,000"_s;
    // Each month is 30000 − 4500 − 5000 − 2000 = 18500 taxable. Three months give 55,500, and
    // 55,500 × 10% − 2,520 = 3,030. Two months give 37,000, so 1,180 was withheld before, and
    // March takes 3,030 − 1,180 = 1,850.
    QTest::newRow("cumulative March")
        << u"{{example:c gross=30000 insurance=4500 bonus=0 annuity=0 exemption=5000 rules=3 month=3 additional=2000}}"
           u"{{c.monthlyTax}} {{c.cumulativeIncome}} {{c.cumulativeTaxable}} {{c.cumulativeRate}} "
           u"{{c.cumulativeTax}} {{c.withheldBefore}} {{c.yearTax}}"_s
        << u"1,850 90,000 55,500 10% 3,030 1,180 27,480"_s;
    QTest::newRow("cumulative bonus both ways")
        << u"{{example:b gross=0 insurance=0 bonus=36001 annuity=0 exemption=5000 rules=3 merged=1}}"
           u"{{b.separateYearTax}} {{b.mergedYearTax}} {{b.bonusTax}}"_s
        << u"3,390.1 930.03 930.03"_s;
    // With `lowincome=1`, the whole year's 60,000 is deducted from January on. By month 9 the
    // cumulative taxable amount is 9 × 7000 − 60000 = 3000, taxed 90 at 3%; over the year it is
    // 84,000 − 60,000 = 24,000, taxed 720.
    QTest::newRow("60000 from January")
        << u"{{example:l gross=8000 insurance=1000 bonus=0 annuity=0 exemption=5000 rules=3 month=9 lowincome=1}}"
           u"{{l.monthlyTax}} {{l.yearTax}}"_s
        << u"90 720"_s;
}

// `expand` rewrites `source` in place, so after a successful call the same variable holds the
// filled text that is compared.
void TestHelp::figures()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    LawFigures figures;
    QString error;
    QVERIFY2(figures.expand(source, &error), qPrintable(error));
    QCOMPARE(source, expected);
}

// Each row gives marker text that must fail, with a fragment of the expected error. The checks use
// `contains`, so the row text need not hold the line prefix or the example name.
void TestHelp::badMarkers_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");

    const QString def = u"{{example:e gross=8000 insurance=0 bonus=0 annuity=0 exemption=3500}}\n"_s;
    QTest::newRow("unknown marker") << u"a\n{{nonsense}}"_s << u"line 2: {{nonsense}}: unknown marker"_s;
    // Definitions are read in document order, so a figure placed before its `{{example:...}}`
    // definition is refused even though the definition follows.
    QTest::newRow("example used before its definition")
        << u"{{e.monthlyTax}}"_s + def << u"no example \"e\" defined"_s;
    QTest::newRow("unknown figure") << def + u"{{e.salary}}"_s << u"unknown figure \"salary\""_s;
    QTest::newRow("item the example lacks") << def + u"{{e.bonusTax}}"_s << u"has no bonus item"_s;
    // A gross of 3000 stays under the 3500 exemption and bears no tax, so asking for its rate is
    // an error rather than 0%.
    QTest::newRow("untaxed item has no rate")
        << u"{{example:s gross=3000 insurance=0 bonus=0 annuity=0 exemption=3500}}{{s.monthlyRate}}"_s
        << u"is not taxed"_s;
    QTest::newRow("other exemption")
        << u"{{example:e gross=1 insurance=0 bonus=0 annuity=0 exemption=4000}}"_s
        << u"the exemption is 3500 or 4800"_s;
    QTest::newRow("setting missing")
        << u"{{example:e gross=1 insurance=0 bonus=0 exemption=3500}}"_s << u"needs gross"_s;
    QTest::newRow("amount not a number")
        << u"{{example:e gross=abc insurance=0 bonus=0 annuity=0 exemption=3500}}"_s
        << u"bad setting \"gross=abc\""_s;
    QTest::newRow("negative amount")
        << u"{{example:e gross=-5 insurance=0 bonus=0 annuity=0 exemption=3500}}"_s
        << u"bad setting \"gross=-5\""_s;
    // 18,000 sits exactly at the top of the 3% band, where the net is still at its best, so no
    // dead zone contains it.
    QTest::newRow("bonus in no dead zone")
        << u"{{example:z gross=8000 insurance=0 bonus=18000 annuity=0 exemption=3500}}{{z.deadZoneBest}}"_s
        << u"lies in no dead zone"_s;
    QTest::newRow("dead zones without a bonus") << def + u"{{e.deadZones}}"_s << u"has no bonus item"_s;
    QTest::newRow("net no wage reaches")
        << u"{{netToGross:n wageNet=9999999999999 insurance=0 bonusNet=0 exemption=3500}}"_s
        << u"no amount reaches"_s;
    QTest::newRow("net setting of the other kind")
        << u"{{netToGross:n gross=1 insurance=0 bonusNet=0 exemption=3500}}"_s << u"bad setting \"gross=1\""_s;
    QTest::newRow("unclosed marker") << u"x {{rates"_s << u"unmatched {{"_s;
    QTest::newRow("unknown rules")
        << u"{{example:e gross=1 insurance=0 bonus=0 annuity=0 exemption=3500 rules=4}}"_s
        << u"the rules are 1, 2 or 3"_s;
    QTest::newRow("foreign exemption under later rules")
        << u"{{example:e gross=1 insurance=0 bonus=0 annuity=0 exemption=4800 rules=3}}"_s
        << u"the exemption of these rules is 5000"_s;
    QTest::newRow("month beyond December")
        << u"{{example:e gross=1 insurance=0 bonus=0 annuity=0 exemption=5000 rules=3 month=13}}"_s
        << u"the month is 1 to 12"_s;
    QTest::newRow("cumulative setting under monthly rules")
        << u"{{example:e gross=1 insurance=0 bonus=0 annuity=0 exemption=5000 rules=2 month=3}}"_s
        << u"\"month\" belongs to cumulative withholding"_s;
    QTest::newRow("cumulative figure of a monthly example") << def + u"{{e.yearTable}}"_s
        << u"has no figure \"yearTable\""_s;
    QTest::newRow("bonus comparison without a bonus")
        << u"{{example:e gross=1 insurance=0 bonus=0 annuity=0 exemption=5000 rules=3}}{{e.mergedYearTax}}"_s
        << u"has no figure \"mergedYearTax\""_s;
}

// Working on a copy lets the test prove that a failed expansion leaves the text exactly as it was,
// with no marker replaced before the error.
void TestHelp::badMarkers()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    LawFigures figures;
    QString html = source;
    QString error;
    QVERIFY(!figures.expand(html, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(html, source); // nothing half-filled
}

// The whole help tree is built in a temporary directory: a real 400×300 screenshot, an empty
// stylesheet and a source page whose second image does not exist.
void TestHelp::screenshotsAndPlaceholders()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QImage shot(400, 300, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    QVERIFY(QDir().mkpath(root.filePath(u"images"_s)));
    QVERIFY(shot.save(root.filePath(u"images/taken.png"_s)));
    QVERIFY(writeFile(root.filePath(u"src/style.css"_s), QString()));
    QVERIFY(writeFile(root.filePath(u"src/doc.html"_s),
                      u"<html><head><title>测试</title></head><body><h1>1 第一章</h1>"
                      u"<p><img src=\"images/taken.png\" alt=\"已有\" width=\"900\" height=\"600\"></p>"
                      u"<h2>1.1 小节</h2>"
                      u"<p><img src=\"images/later.png\" alt=\"待补\" width=\"500\" height=\"450\"></p>"
                      u"</body></html>"_s));

    HelpBook book(root.path());
    QString error;
    QVERIFY2(book.load(u"doc.html"_s, &error), qPrintable(error));
    QCOMPARE(book.title(), u"测试"_s);
    QCOMPARE(book.missingImages(), QStringList{u"images/later.png"_s});
    // A screenshot shows at 80 % of its framed size, whatever the source
    // guessed; a missing one takes the size the source gives for the view.
    QVERIFY(book.html().contains(u"<img src=\"images/taken.png\" width=\"323\" height=\"243\">"_s));
    // The missing image keeps 80% of the size the source gives: 500×450 becomes 400×360.
    QVERIFY(book.html().contains(u"<img src=\"images/later.png\" width=\"400\" height=\"360\">"_s));

    int pages = 0;
    const QString pdf = root.filePath(u"doc.pdf"_s);
    // `writePdf` reports the page count it laid out, and the count is then checked again against
    // the page objects in the written file.
    QVERIFY2(book.writePdf(pdf, &pages, &error), qPrintable(error));
    QCOMPARE(pages, 3); // title, contents, one page of body
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(pageCount(f.readAll()), 3);

    // An image path leaving the help folder is refused.
    QVERIFY(writeFile(root.filePath(u"src/bad.html"_s),
                      u"<html><head><title>x</title></head><body><img src=\"../../etc/x.png\"></body></html>"_s));
    // The same `HelpBook` is reloaded with other sources, so a failed load must report through
    // `error` without depending on the earlier successful load.
    QVERIFY(!book.load(u"bad.html"_s, &error));
    QVERIFY2(error.contains(u"usable src"_s), qPrintable(error));

    // A damaged screenshot stops the build instead of becoming a placeholder.
    QVERIFY(writeFile(root.filePath(u"images/taken.png"_s), u"not a png"_s));
    QVERIFY(!book.load(u"doc.html"_s, &error));
    QVERIFY2(error.contains(u"cannot read the image images/taken.png"_s), qPrintable(error));
}

// Runs the help generator built alongside the tests on the real help sources, with a limit of two
// minutes. The PDFs go into the temporary folder, and the HTML goes into a subfolder given with
// `--html`.
void TestHelp::generatorWritesBothDocuments()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess gen;
    gen.start(QStringLiteral(HELPGEN_PATH),
              {QStringLiteral(HELP_ROOT), out.path(), u"--html"_s, out.filePath(u"html"_s)});
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());

    // The expected phrases are written as plain text and passed through `comparable` before
    // matching, so line wrapping and full-width forms in the PDF do not matter.
    const struct
    {
        QString file;
        QStringList phrases;
    } documents[] = {
        {u"使用帮助.pdf"_s, {u"使用帮助"_s, u"单人个税计算"_s, u"导入工资表向导"_s, u"表达式构造器"_s,
                             u"导出结果向导"_s, u"使用此皮肤"_s, u"查看计算过程"_s}},
        {u"相关法规.pdf"_s, {u"相关法规"_s, u"速算扣除数"_s, u"超过80,000元"_s, u"国税函[2009]694号"_s,
                             // which months the rules belong to, and what replaced the annuity rule
                             u"按2011年9月至2018年9月所属期的规定计税"_s, u"2018年10月起另有规定"_s,
                             u"自2014年1月1日起，该文件已由财税〔2013〕103号取代"_s}},
    };
    for (const auto &d : documents) {
        QFile f(out.filePath(d.file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(d.file));
        const QByteArray pdf = f.readAll();
        // Checks the header, and that `%%EOF` falls within the last 16 bytes, so a truncated file
        // is caught.
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.right(16).contains("%%EOF"));
        QVERIFY2(pageCount(pdf) >= 10, qPrintable(d.file));
        // No leftover `.part` file may remain beside a finished PDF.
        QVERIFY(!QFile::exists(out.filePath(d.file + u".part"_s)));
        const QString text = pdfText(f.fileName());
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) is needed");
        for (const QString &phrase : d.phrases)
            QVERIFY2(text.contains(comparable(phrase)), qPrintable(d.file + u": "_s + phrase));
    }

    // Every worked example of the regulations shows the engine's own memo,
    // line by line, in the typeset text.
    const QString source = readAll(QStringLiteral(HELP_ROOT) + u"/src/laws.html"_s);
    const QString lawsText = pdfText(out.filePath(u"相关法规.pdf"_s));
    // The pattern matches only definitions in exactly this setting order without `rules=`, so it
    // takes only examples under the first rules, and only those are computed here.
    static const QRegularExpression def(
        u"\\{\\{example:(\\w+) gross=(\\S+) insurance=(\\S+) bonus=(\\S+) annuity=(\\S+) exemption=(\\d+)\\}\\}"_s);
    int examples = 0;
    for (auto it = def.globalMatch(source); it.hasNext();) {
        const auto m = it.next();
        // Only examples whose memo is actually printed in the regulations are checked; the others
        // are still matched but skipped.
        if (!source.contains(u"{{"_s + m.captured(1) + u".memo}}"_s))
            continue;
        Salary s;
        s.setMonthly(moneyTextToFen(m.captured(2)), moneyTextToFen(m.captured(3)), 1);
        s.setBonus(moneyTextToFen(m.captured(4)));
        s.setAnnuity(moneyTextToFen(m.captured(5)));
        // The rate table is built before each calculation.
        buildRateTable();
        TaxCalculator(moneyTextToFen(m.captured(6))).compute(s);
        // The check is line by line because the typeset PDF wraps and spaces the memo differently;
        // each line is compared in the form `comparable` gives it.
        for (const QString &line : s.memo.split(u'\n', Qt::SkipEmptyParts)) {
            QVERIFY2(lawsText.contains(comparable(line)), qPrintable(m.captured(1) + u": "_s + line));
        }
        ++examples;
    }
    // This guards against the pattern quietly matching nothing after the source changes, which
    // would let the loop pass vacuously.
    QVERIFY(examples >= 5);
    // And the prose around them: a figure quoted in a sentence.
    QVERIFY(lawsText.contains(comparable(u"个人所得税为 345 元"_s)));
}

VARO_TEST_MAIN(TestHelp)
#include "tst_help.moc"
