// The expression evaluator: values, error codes with their byte positions,
// grouping, literals, variables and the call order the import relies on.

#include "expressionevaluator.h"
#include "testsupport.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The expected value for error rows, and the value an Outcome keeps when evaluation never runs.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Compares results from the evaluator with the expected values in the data rows.
bool sameValue(double actual, double expected)
{
    // An expected NaN matches only NaN, since NaN never compares equal to itself.
    if (std::isnan(expected))
        return std::isnan(actual);
    // Exact equality covers the infinities, where the difference would be NaN, as well as every
    // result that is exact.
    if (actual == expected)
        return true;
    // Allows a relative error of 1e-12, floored at an absolute 1e-12 for values below 1. An
    // expected 150 allows 1.5e-10, and an expected 0.2 allows 1e-12.
    return std::fabs(actual - expected) <= 1e-12 * std::max(1.0, std::fabs(expected));
}

// The result of one run: value is set only when no error was reported, while code and pos are
// always read.
struct Outcome
{
    double value = NaN;
    int code = 0;
    int pos = 0;
};

// One calculation in the order the import uses.
Outcome run(ExpressionEvaluator &ev, const QByteArray &text)
{
    // run makes the calls in a fixed order: set the expression, parse only if no error is pending,
    // read the error, evaluate only on success, then clear.
    Outcome out;
    ev.setExpression(text);
    // setExpression can report an error by itself, such as an unbalanced bracket or an overlong
    // text. A pending error makes parse do nothing.
    if (ev.errorCode() == 0)
        ev.parse();
    out.code = ev.errorCode();
    out.pos = ev.errorPosition();
    if (out.code == 0)
        out.value = ev.evaluate();
    // clear resets the error code and position so the next expression starts clean. Variables
    // survive it, as variablesSurviveUntilReset shows.
    ev.clear();
    return out;
}

} // namespace

class TestExpressionEvaluator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluate_data();
    void evaluate();
    void normalisation_data();
    void normalisation();
    void variablesSurviveUntilReset();
    void onlyDecidingOperandsRun();
    void textBeyondBuffer();
    void deepNesting();
    void firstErrorStaysUntilClear();
    void messagesAndVariableAccess();
};

void TestExpressionEvaluator::evaluate_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("pos");

    // Successful rows carry code 0 and pos 0. Error rows carry NaN, and evaluate() compares only
    // their code and position.
    auto ok = [](const char *name, const char *text, double value) {
        QTest::newRow(name) << QByteArray(text) << value << 0 << 0;
    };
    auto error = [](const char *name, const char *text, int code, int pos) {
        QTest::newRow(name) << QByteArray(text) << NaN << code << pos;
    };

    // Equal precedence groups from the left but for power and assignment;
    // higher precedence binds tighter.
    ok("minus minus", "10-3-2", 5);
    // 10−3+2 groups from the left as (10−3)+2 = 9, not 10−5.
    ok("minus plus", "10-3+2", 9);
    ok("plus minus", "10+3-2", 11);
    ok("wage minus two deductions", "8000-500-300", 7200);
    ok("divide divide", "8/4/2", 1);
    ok("times divide", "8*4/2", 16);
    ok("remainder times", "7%4*2", 6);
    ok("quotient times", "7\\2*3", 9);
    ok("shift shift", "1<<2>>1", 2);
    // (3<2) is 0, and 0<1 is 1.
    ok("less less", "3<2<1", 1);
    // Power groups to the right: 2^(3^2) = 512, where grouping from the left would give 64.
    ok("power power", "2^3^2", 512);
    ok("minus in brackets", "10-(3-2)", 9);
    ok("plus times", "2+3*4", 14);
    ok("times plus", "2*3+4", 10);
    ok("minus times minus", "10-2*3-1", 3);
    ok("equal equal", "2==2==1", 1);
    ok("less then equal", "1<2==1", 1);
    ok("minus then less", "1-1<1", 1);
    // || binds looser than &&, so the text is 1||(0&&0) = 1.
    ok("or below and", "1||0&&0", 1);
    ok("assignment lowest", "x=1+2", 3);
    // Assignment groups to the right: y=3 runs first and x takes its value.
    ok("chained assignment", "x=y=3", 3);
    ok("parenthesised target", "(x)=2", 2);

    // Literals.
    ok("hex", "0x1F", 31);
    // The hexadecimal prefix and digits may be in either case.
    ok("hex upper prefix", "0X1f", 31);
    ok("binary", "0b101", 5);
    // A leading 0 makes the literal octal: 017 = 15.
    ok("octal", "017", 15);
    ok("zero", "0", 0);
    // A bare "0x" with no digits is accepted as 0.
    ok("bare hex prefix", "0x", 0);
    ok("fraction", "0.5", 0.5);
    ok("leading point", ".5", 0.5);
    ok("trailing point", "1.", 1);
    ok("exponent", "1.5e2", 150);
    ok("exponent upper", "1.5E+2", 150);
    ok("negative exponent", "2e-1", 0.2);
    // An "e" with no digits after it is ignored, leaving 1.
    ok("exponent without digits", "1e", 1);
    // A minus or plus sign directly before a digit belongs to the literal. Before a bracket, a
    // letter or a blank it is a syntax error (see the "minus parenthesis" rows).
    ok("negative literal", "-3*2", -6);
    ok("plus literal", "+4", 4);
    // The second minus is the sign of the literal −2.
    ok("minus negative", "3--2", 5);
    ok("times negative", "2*-3", -6);
    ok("negative hex", "-0x10", -16);
    ok("power negative", "2^-1", 0.5);
    ok("twelve fraction digits", "0.123456789012", 0.123456789012);
    ok("long fraction", "1.000000000050000000001", 1.00000000005);
    // Fraction digits beyond the eighteenth still count: 1e-19 × 1e19 = 1.
    ok("nineteenth fraction digit", "0.0000000000000000001e19", 1);
    ok("thirty fraction digits", "0.000000000000000000000000000025e28", 0.25);
    ok("long integer part", "123456789012345678901234567890", 123456789012345678901234567890.0);
    // Leading zeros in the exponent are allowed.
    ok("long exponent", "1e0000000000002", 100);
    // An exponent far beyond the double range gives infinity, not an error.
    ok("huge exponent", "1e99999999999", Inf);
    // A zero mantissa stays 0 under a huge exponent rather than becoming 0×Inf = NaN.
    ok("zero huge exponent", "0.0e99999999999", 0);
    // A huge negative exponent underflows to 0.
    ok("tiny exponent", "5e-99999999999", 0);
    ok("blanks around", "  1 +  2  ", 3);

    // Operators.
    ok("integer quotient", "7\\2", 3);
    ok("integer quotient of doubles", "7.5\\2.5", 3);
    // The remainder takes the sign of the left operand: −7%3 = −1.
    ok("remainder sign of left", "-7%3", -1);
    // The right operand is truncated to 2, and 5%2 = 1.
    ok("remainder truncates", "5%2.9", 1);
    // The minimum 32-bit int % −1 gives 0.
    ok("remainder of int min", "-2147483648%-1", 0);
    ok("divide", "7/2", 3.5);
    ok("divide by zero", "1/0", Inf);
    ok("shift left", "1<<4", 16);
    // Shifts work on signed 32-bit values, so 1<<31 lands in the sign bit.
    ok("shift into sign bit", "1<<31", -2147483648.0);
    // The right shift keeps the sign: −16>>2 = −4.
    ok("shift right arithmetic", "-16>>2", -4);
    ok("bit and", "6&3", 2);
    ok("bit or", "6|3", 7);
    ok("not equal angle", "5<>5", 0);
    ok("not equal bang", "5!=4", 1);
    ok("equal", "2==2", 1);
    ok("greater equal", "3>=3", 1);
    ok("less equal", "2<=1", 0);
    ok("less", "1<2", 1);
    ok("greater", "1>2", 0);
    ok("and short", "0&&(1/0)", 0);
    ok("or short", "1||(1/0)", 1);
    // NaN counts as true, because it is not equal to 0.
    ok("and of nan", "(0/0)&&2", 1);
    // NaN comparisons follow IEEE rules: != and <> are true, while == and < are false.
    ok("nan not equal", "(0/0)!=(0/0)", 1);
    ok("nan angle", "(0/0)<>1", 1);
    ok("nan equal", "(0/0)==(0/0)", 0);
    ok("nan less", "(0/0)<1", 0);

    // Integer operators out of their range give NaN.
    ok("remainder by zero", "1%0", NaN);
    // 0.5 is truncated to 0, so this is a remainder by zero and gives NaN.
    ok("remainder by fraction", "1%0.5", NaN);
    ok("quotient by zero", "1\\0", NaN);
    // Integer operands must fit in a signed 32-bit int. 1e10 and 3000000000 do not fit, so the
    // result is NaN.
    ok("quotient beyond 32 bits", "1e10\\1", NaN);
    // Shift counts outside 0 to 31 give NaN.
    ok("shift count 32", "1<<32", NaN);
    ok("shift count negative", "1>>-1", NaN);
    ok("operand beyond 32 bits", "3000000000&1", NaN);
    ok("operand nan", "(0/0)|1", NaN);

    // Functions, case-insensitive through lower-casing.
    ok("sin", "sin(0)", 0);
    ok("cos", "cos(0)", 1);
    ok("tan", "tan(0)", 0);
    ok("sinh", "sinh(0)", 0);
    ok("cosh", "cosh(0)", 1);
    ok("tanh", "tanh(0)", 0);
    ok("asin", "asin(1)", M_PI / 2);
    ok("acos", "acos(1)", 0);
    ok("atan", "atan(1)", M_PI / 4);
    ok("exp", "exp(1)", M_E);
    ok("log", "log(1)", 0);
    ok("log10", "log10(1000)", 3);
    ok("sqrt upper", "SQRT(16)", 4);
    ok("ceil", "ceil(1.2)", 2);
    ok("floor", "floor(2.7)", 2);
    ok("abs", "abs(0-2.5)", 2.5);
    // sqrt(9+16)+1 = 5+1 = 6.
    ok("function of expression", "sqrt(3*3+4*4)+1", 6);

    // Brackets and the top-level comma.
    ok("square and curly", "[1+2]*{3}", 9);
    ok("nested", "(((1)))", 1);
    // A comma at the top level ends the expression, and whatever follows it is ignored, even "+*".
    ok("comma ends", "1,2", 1);
    ok("comma ends garbage", "1,+*", 1);
    // Single lower-case letters are variables that read 0 until assigned. "e" is a variable, not
    // Euler's number.
    ok("variable", "a", 0);
    ok("variable e", "e", 0);

    // Errors with their byte positions.
    error("empty", "", 2, 0);
    error("blanks", "   ", 2, 3);
    error("missing operand", "1+", 2, 2);
    error("missing operator", "1 2", 2, 2);
    // 8 is not an octal digit; the failure is at its byte.
    error("octal 8", "08", 2, 1);
    // An octal literal takes no point, so the error is at the "." in byte 2.
    error("octal with point", "00.5", 2, 2);
    error("binary 2", "0b2", 2, 2);
    error("two points", "1.2.3", 2, 3);
    // Names of more than one letter are accepted only as known functions, so "pi" fails at byte 0.
    error("pi is no name", "pi", 2, 0);
    error("unknown function", "foo(1)", 2, 0);
    error("empty argument", "sin()", 2, 4);
    error("empty parentheses", "()", 2, 1);
    error("minus parenthesis", "-(1)", 2, 1);
    error("minus variable", "-x", 2, 1);
    error("minus blank", "- 3", 2, 1);
    error("variable digit", "x2", 2, 1);
    error("variable call", "x(1)", 2, 1);
    error("bang alone", "!1", 2, 0);
    error("bang operator", "1 ! 2", 2, 2);
    // Non-ASCII bytes are rejected at their first byte, whether an operand or an operator is
    // expected there.
    error("non-ascii operand", "1+\xe4\xb8\xad", 2, 2);
    error("non-ascii operator", "1\xe4\xb8\xad", 2, 1);
    // An unmatched opening bracket is reported with code 3, one past the end: a 4-byte text gives
    // position 5.
    error("open at end", "(1+2", 3, 5);
    error("open twice", "((1)", 3, 5);
    error("open function", "sin(", 3, 5);
    // A closing bracket too many is reported at its own byte.
    error("close early", "1+2)", 3, 3);
    error("close before open", "1)+(2", 3, 1);
    // The bracket check covers the text after a top-level comma too.
    error("open after comma", "1,(2", 3, 5);
    // Inside brackets a comma is an unbalanced-bracket error, reported at the comma.
    error("comma in parentheses", "(1,2)", 3, 2);
    error("comma in function", "sin(1,2)", 3, 5);
    // Code 5 is reported at the "=" whenever its left side is not a bare variable.
    error("assign constant", "3=4", 5, 1);
    error("assign after blank", "3 = 4", 5, 2);
    error("assign sum", "a+b=3", 5, 3);
    error("assign product", "2*x=3", 5, 3);
    error("assign function", "sin(x)=1", 5, 6);
}

void TestExpressionEvaluator::evaluate()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QFETCH(int, code);
    QFETCH(int, pos);

    // A fresh evaluator for each row, rather than the shared instance, so no variables carry over
    // between rows.
    ExpressionEvaluator ev;
    const Outcome out = run(ev, text);
    QCOMPARE(out.code, code);
    // Error rows compare only the position, since their value stays NaN.
    if (code != 0)
        QCOMPARE(out.pos, pos);
    else
        QVERIFY2(sameValue(out.value, value),
                 qPrintable(u"%1 gives %2, expected %3"_s.arg(QString::fromUtf8(text)).arg(out.value).arg(value)));
}

void TestExpressionEvaluator::normalisation_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("buffer");
    // setExpression lowers ASCII letters and turns square and curly brackets into parentheses.
    QTest::newRow("brackets and case") << "[A]+{B}*Sin(X)"_ba << "(a)+(b)*sin(x)"_ba;
    // Non-ASCII bytes pass through unchanged while Z is lowered.
    QTest::newRow("other bytes kept") << "1+\xe4\xb8\xad Z"_ba << "1+\xe4\xb8\xad z"_ba;
    // The walk stops at the first closing bracket too many.
    QTest::newRow("stops at excess close") << "A)B"_ba << "a)B"_ba;
}

void TestExpressionEvaluator::normalisation()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, buffer);
    ExpressionEvaluator ev;
    ev.setExpression(text);
    QCOMPARE(ev.buffer(), buffer);
}

void TestExpressionEvaluator::variablesSurviveUntilReset()
{
    ExpressionEvaluator ev;
    // "X" is folded to x before the assignment.
    QCOMPARE(run(ev, "X=4").value, 4.0);
    QCOMPARE(ev.variable('x'), 4.0);
    QCOMPARE(run(ev, "x*2").value, 8.0);
    // x=x+1 runs first (x becomes 5), then y takes that value.
    QCOMPARE(run(ev, "y=x=x+1").value, 5.0);
    QCOMPARE(ev.variable('y'), 5.0);
    // A failed expression leaves the variables alone.
    QCOMPARE(run(ev, "x=1+").code, 2);
    // The failed text never reached evaluate, so the assignment in it did not happen.
    QCOMPARE(ev.variable('x'), 5.0);
    ev.reset();
    // reset sets every variable back to 0.
    QCOMPARE(run(ev, "x+y").value, 0.0);
}

void TestExpressionEvaluator::onlyDecidingOperandsRun()
{
    ExpressionEvaluator ev;
    // The right side of && does not run when the left side is 0, so a stays 0.
    QCOMPARE(run(ev, "0&&(a=5)").value, 0.0);
    QCOMPARE(run(ev, "1||(b=5)").value, 1.0);
    QCOMPARE(ev.variable('a'), 0.0);
    QCOMPARE(ev.variable('b'), 0.0);
    // The right side runs this time and a becomes 5. The logical result is 1, not 5.
    QCOMPARE(run(ev, "2&&(a=5)").value, 1.0);
    // b=0 runs because the left side is 0, and the result is 0.
    QCOMPARE(run(ev, "0||(b=0)").value, 0.0);
    QCOMPARE(ev.variable('a'), 5.0);
    // The exponent is evaluated before the base.
    QCOMPARE(run(ev, "(z=2)^(z=3)").value, 8.0);
    // The exponent's z=3 runs first and then the base's z=2, so 2^3 = 8 and z ends at 2.
    QCOMPARE(ev.variable('z'), 2.0);
}

void TestExpressionEvaluator::textBeyondBuffer()
{
    ExpressionEvaluator ev;
    QByteArray fits = "1";
    // Grows in 2-byte steps from 1 byte, stopping at 999 bytes, which hold 500 ones.
    while (fits.size() < ExpressionEvaluator::MaxTextLength)
        fits += "+1";
    QCOMPARE(fits.size(), 999);
    Outcome out = run(ev, fits);
    QCOMPARE(out.code, 0);
    QCOMPARE(out.value, 500.0);

    // At 1000 bytes with a trailing "+" the text is refused as a syntax error.
    QCOMPARE(run(ev, fits + "+").code, 2);
    out = run(ev, fits + "+1");
    QCOMPARE(out.code, 2);
    // A 1001-byte text is refused at byte 999.
    QCOMPARE(out.pos, 999);
    // The plain C string form is refused the same way.
    ev.setExpression((fits + "1").constData());
    // The const char* overload refuses 1000 bytes inside setExpression and leaves the buffer
    // empty.
    QCOMPARE(ev.errorCode(), 2);
    QCOMPARE(ev.buffer(), QByteArray());
    ev.clear();

    // A NUL inside the bytes does not cut the text short silently.
    out = run(ev, QByteArray("12\0+5", 5));
    QCOMPARE(out.code, 2);
    // Parsing stops at the NUL in byte 2 and reports a syntax error there.
    QCOMPARE(out.pos, 2);
}

void TestExpressionEvaluator::deepNesting()
{
    ExpressionEvaluator ev;
    // 499 brackets on each side of "7" make 999 bytes.
    const QByteArray nested = QByteArray(499, '(') + "7" + QByteArray(499, ')');
    Outcome out = run(ev, nested);
    QCOMPARE(out.code, 0);
    QCOMPARE(out.value, 7.0);
    QByteArray chain = "1";
    // "1" plus 498 pairs of "-1" makes 997 bytes, and 1−498 = −497.
    while (chain.size() < 997)
        chain += "-1";
    out = run(ev, chain); // ((1-1)-1)-... over 498 operators
    QCOMPARE(out.code, 0);
    QCOMPARE(out.value, -497.0);
    QByteArray powers = "1";
    while (powers.size() < 997)
        powers += "^1";
    out = run(ev, powers); // 1^(1^(1^...)): as deep to the right
    QCOMPARE(out.code, 0);
    QCOMPARE(out.value, 1.0);
}

void TestExpressionEvaluator::firstErrorStaysUntilClear()
{
    ExpressionEvaluator ev;
    ev.setExpression("(1");
    QCOMPARE(ev.errorCode(), 3);
    // The unbalanced bracket was already reported by setExpression.
    ev.parse(); // refused while the error is pending
    QCOMPARE(ev.errorCode(), 3);
    // Position 3 is one past the end of the 2-byte text.
    QCOMPARE(ev.errorPosition(), 3);
    // evaluate gives NaN while an error is pending.
    QVERIFY(std::isnan(ev.evaluate()));
    ev.clear();
    QCOMPARE(ev.errorCode(), 0);
    QCOMPARE(ev.errorPosition(), 0);
    // After clear, the same evaluator works normally again.
    QCOMPARE(run(ev, "2+2").value, 4.0);
}

void TestExpressionEvaluator::messagesAndVariableAccess()
{
    // Codes 1 to 5 have messages. Codes 0 and 6, outside that range, give empty strings.
    QCOMPARE(ExpressionEvaluator::messageOf(1), u"意外的行尾标志"_s);
    QCOMPARE(ExpressionEvaluator::messageOf(2), u"语法错误"_s);
    QCOMPARE(ExpressionEvaluator::messageOf(3), u"括号不匹配"_s);
    QCOMPARE(ExpressionEvaluator::messageOf(4), u"未定义的操作符"_s);
    QCOMPARE(ExpressionEvaluator::messageOf(5), u"不能给常数赋值"_s);
    QVERIFY(ExpressionEvaluator::messageOf(0).isEmpty());
    QVERIFY(ExpressionEvaluator::messageOf(6).isEmpty());

    ExpressionEvaluator ev;
    // setVariable returns 1 for a lower-case letter. 'Q' and '{', the byte just after 'z', are
    // refused with 0.
    QCOMPARE(ev.setVariable('q', 2.5), 1);
    QCOMPARE(ev.setVariable('Q', 1.0), 0);
    QCOMPARE(ev.setVariable('{', 1.0), 0);
    QCOMPARE(ev.variable('q'), 2.5);
    QCOMPARE(run(ev, "q*2").value, 5.0);
    // instance() returns the same object on every call.
    QCOMPARE(&ExpressionEvaluator::instance(), &ExpressionEvaluator::instance());
}

VARO_TEST_CORE_MAIN(TestExpressionEvaluator)
#include "tst_expressionevaluator.moc"
