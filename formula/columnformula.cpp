#include "columnformula.h"

#include "expressionevaluator.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Whole words are not required: the names are matched wherever they stand,
// but never as the start of a longer number-like name or a function call.
QString replaceConstants(QString text)
{
    static const struct {
        QRegularExpression pattern;
        QString replacement;
    } constants[] = {
        {QRegularExpression(u"False(?!\\d)(?!\\()"_s, QRegularExpression::CaseInsensitiveOption), u"0"_s},
        {QRegularExpression(u"True(?!\\d)(?!\\()"_s, QRegularExpression::CaseInsensitiveOption), u"1"_s},
        {QRegularExpression(u"Null(?!\\d)(?!\\()"_s, QRegularExpression::CaseInsensitiveOption), u"0"_s},
        {QRegularExpression(u"Pi(?!\\d)(?!\\()"_s, QRegularExpression::CaseInsensitiveOption), u"3.1415925"_s},
    };
    for (const auto &c : constants)
        text.replace(c.pattern, c.replacement);
    return text;
}

// Text outside brackets: runs of capitals are source columns, the rest is
// passed on. A run followed by a digit or "(" backs off to a shorter run, so
// function names must be written in lower case.
void appendStretch(QList<FormulaToken> &tokens, const QString &stretch)
{
    static const QRegularExpression letters(u"([A-Z]+)(?!\\d)(?!\\()"_s);
    qsizetype pos = 0;
    for (auto m = letters.match(stretch, pos); m.hasMatch(); m = letters.match(stretch, pos)) {
        if (m.capturedStart() > pos)
            tokens.append({stretch.mid(pos, m.capturedStart() - pos), FormulaToken::Literal});
        tokens.append({m.captured(1), FormulaToken::SourceColumn});
        pos = m.capturedEnd();
    }
    if (pos < stretch.size())
        tokens.append({stretch.mid(pos), FormulaToken::Literal});
}

// Import writes numbers of grouped formats as "1,234.00". Inside an expression
// the comma would end the evaluator's reading after "1", so the separators go.
QString withoutGroupSeparators(const QString &text)
{
    static const QRegularExpression grouped(u"^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"_s);
    if (!text.contains(u',') || !grouped.match(text).hasMatch())
        return text;
    return QString(text).remove(u',');
}

// The formula text, then a line pointing at the byte where the evaluator
// stopped, then its message.
QString errorToolTip(const QString &text, qsizetype byteLength, int code, int pos)
{
    const qsizetype lo = std::max<qsizetype>(pos - 2, 0);
    const qsizetype hi = std::min<qsizetype>(pos + 2, byteLength);
    return text + u'\n' + QString(lo + 1, u' ') + QString(pos - lo, u'-') + u"Δ"_s
        + QString(std::max<qsizetype>(hi - pos, 0), u'-') + u'\n'
        + ExpressionEvaluator::messageOf(code);
}

} // namespace

QList<FormulaToken> compileFormula(const QString &formula)
{
    static const QRegularExpression resultRef(u"\\[(.*?)\\]"_s);
    const QString text = replaceConstants(formula);
    QList<FormulaToken> tokens;
    qsizetype pos = 0;
    for (auto m = resultRef.match(text, pos); m.hasMatch(); m = resultRef.match(text, pos)) {
        appendStretch(tokens, text.mid(pos, m.capturedStart() - pos));
        tokens.append({m.captured(1), FormulaToken::ResultRef});
        pos = m.capturedEnd();
    }
    if (pos < text.size())
        appendStretch(tokens, text.mid(pos));
    return tokens;
}

int sourceColumnIndex(QStringView letters)
{
    if (letters.isEmpty())
        return -1;
    qint64 number = 0;
    for (QChar c : letters) {
        if (c < u'A' || c > u'Z')
            return -1;
        number = number * 26 + (c.unicode() - u'A' + 1);
        if (number > std::numeric_limits<int>::max())
            return -1;
    }
    return int(number - 1);
}

QString sourceColumnLetters(int column)
{
    if (column < 0)
        return {};
    QString text;
    do {
        if (!text.isEmpty())
            --column;
        text.prepend(QChar(u'A' + column % 26));
        column /= 26;
    } while (column > 0);
    return text;
}

CellResult calculateCell(const QList<FormulaToken> &formula, const SourceTable &source, int row,
                         RowValues &rowValues, const QString &title)
{
    const bool expression = formula.size() > 1;
    CellResult result;
    for (const FormulaToken &token : formula) {
        switch (token.kind) {
        case FormulaToken::Literal:
            result.text += token.text;
            break;
        case FormulaToken::ResultRef: {
            const auto found = rowValues.constFind(token.text);
            if (found == rowValues.constEnd()) {
                result.text += token.text;
                result.type = TextCell;
                break;
            }
            result.text += *found;
            bool ok = false;
            found->toDouble(&ok);
            if (!ok)
                result.type = TextCell;
            break;
        }
        case FormulaToken::SourceColumn: {
            const int column = sourceColumnIndex(token.text);
            std::optional<SourceCell> cell;
            if (column >= 0 && column < source.columnCount())
                cell = source.cell(row, column);
            if (!cell && (!expression || column < 0 || column >= source.columnCount())) {
                result.text += token.text;
                result.type = TextCell;
            } else if (!expression) {
                // A plain copy keeps the cell as it was read, dates included.
                result.text += cell->text;
                result.type = cell->type;
            } else if (!cell || cell->text.isEmpty()) {
                // In a calculation an empty cell counts as 0, as in every
                // spreadsheet: with K empty, J+K is J's amount.
                result.text += u'0';
            } else if (cell->type == NumberCell) {
                result.text += withoutGroupSeparators(cell->text);
            } else {
                result.text += cell->text;
                result.type = TextCell;
            }
            break;
        }
        }
    }
    if (result.type != NumberCell || !expression)
        return result;

    ExpressionEvaluator &evaluator = ExpressionEvaluator::instance();
    const QByteArray bytes = result.text.toUtf8();
    evaluator.setExpression(bytes);
    if (evaluator.errorCode() == ExpressionEvaluator::NoError)
        evaluator.parse();
    if (evaluator.errorCode() != ExpressionEvaluator::NoError) {
        result.toolTip = errorToolTip(result.text, bytes.size(), evaluator.errorCode(),
                                      evaluator.errorPosition());
    } else {
        double value = evaluator.evaluate();
        if (!std::isfinite(value)) {
            // A division by zero or an integer operator out of its range is no
            // figure to import: keep the formula text and say why.
            result.type = TextCell;
            result.toolTip = result.text + u'\n' + u"计算结果不是有效数字"_s;
        } else {
            if (value == 0.0)
                value = 0.0; // no "-0.00" for a product with a negative factor
            result.text = QString::number(value, 'f', 2);
            rowValues.insert(title, result.text);
        }
    }
    evaluator.clear();
    return result;
}
