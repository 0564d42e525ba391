// Random bytes as a formula: straight into the evaluator, and through the
// compiler and the cell calculation against a small source record.

#include "columnformula.h"
#include "expressionevaluator.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// A one-row source: only row 0 has cells, and column 3 reads as absent even though its slot in the
// array is empty; the other five mix text and number cells written in several notations.
class Record : public SourceTable
{
public:
    int columnCount() const override { return 6; }
    std::optional<SourceCell> cell(int row, int column) const override
    {
        if (row != 0 || column == 3)
            return std::nullopt;
        static const SourceCell cells[] = {
            {QStringLiteral("001"), TextCell}, {QStringLiteral("-12.5"), NumberCell},
            {QStringLiteral("1,234.00"), NumberCell}, {}, {QStringLiteral("8000"), NumberCell},
            {QStringLiteral("0x1f"), NumberCell},
        };
        return cells[column];
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The evaluator is one shared instance, so each run ends with clear() to leave nothing behind
    // for the next input.
    ExpressionEvaluator &evaluator = ExpressionEvaluator::instance();
    evaluator.setExpression(bytes);
    // Parsing runs only if setExpression reported no error, and evaluation only if parsing
    // reported none either.
    if (evaluator.errorCode() == 0)
        evaluator.parse();
    if (evaluator.errorCode() == 0)
        evaluator.evaluate();
    evaluator.clear();

    // The C-string form stops at the first NUL.
    evaluator.setExpression(bytes.constData());
    if (evaluator.errorCode() == 0)
        evaluator.parse();
    if (evaluator.errorCode() == 0)
        evaluator.evaluate();
    evaluator.clear();

    // One named value holds a number and the other text that is not a number, so the formula can
    // reach both kinds.
    RowValues values{{QStringLiteral("a"), QStringLiteral("1.50")}, {QStringLiteral("b"), QStringLiteral("x")}};
    const QList<FormulaToken> tokens = compileFormula(QString::fromUtf8(bytes));
    // Row 0 is the only row of Record that has cells; the result is dropped because only crashes
    // count.
    calculateCell(tokens, Record(), 0, values, QStringLiteral("t"));
    return 0;
}
