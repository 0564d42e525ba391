/*
 * Renders a BatchSummary as indented JSON for --json or as a short Chinese text. Money stays in
 * fen until this point: JSON gets yuan numbers, and the text gets formatMoney's wording.
 */
#include "batchsummary.h"

#include "money.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Yuan as a JSON number: fen / 100 prints as the shortest decimal, so
// 1234.56 stays 1234.56.
double yuan(qint64 fen)
{
    // 123456 fen gives 1234.56.
    return double(fen) / 100.0;
}

} // namespace

QByteArray BatchSummary::toJson() const
{
    QJsonArray skippedRows;
    for (const SkippedRow &s : skipped)
        skippedRows.append(QJsonObject{{u"row"_s, s.row}, {u"reason"_s, s.reason}});
    QJsonArray cells;
    for (const BadCell &c : notNumbers) {
        cells.append(QJsonObject{
            {u"row"_s, c.row}, {u"column"_s, c.column}, {u"text"_s, c.text}, {u"problem"_s, c.problem}});
    }
    QJsonObject seconds;
    // Step times are keyed by step name; inserting the same name twice keeps only the later time.
    for (const Step &s : steps)
        seconds.insert(s.name, s.seconds);
    QJsonObject o{
        {u"input"_s, input},
        {u"output"_s, output},
        {u"importSet"_s, importSet},
        {u"template"_s, exportTemplate},
        {u"exemption"_s, exemption},
        {u"rowsRead"_s, rowsRead},
        {u"rowsComputed"_s, rowsComputed},
        {u"rowsSkipped"_s, skippedRows},
        {u"cellsNotNumbers"_s, cells},
        {u"totalTax"_s, yuan(totalTaxFen)},
        {u"totalNet"_s, yuan(totalNetFen)},
        {u"seconds"_s, seconds},
    };
    // The key appears only when history was written.
    if (!historyFile.isEmpty())
        o.insert(u"historyFile"_s, historyFile);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QString BatchSummary::toText() const
{
    QString text = u"已计算 %1 人的个人所得税（读入 %2 行，跳过 %3 行），结果已写入 %4。\n"_s
                       .arg(rowsComputed)
                       .arg(rowsRead)
                       .arg(skipped.size())
                       .arg(output);
    text += u"个人所得税合计 %1 元，实发数合计 %2 元。\n"_s.arg(formatMoney(totalTaxFen), formatMoney(totalNetFen));
    if (!notNumbers.isEmpty()) {
        text += u"其中 %1 个金额无法识别，已按 0 计算：\n"_s.arg(notNumbers.size());
        // At most ten unreadable cells are listed: with 13, ten lines are followed by one saying 3
        // more.
        constexpr int shown = 10;
        for (int i = 0; i < notNumbers.size() && i < shown; ++i) {
            const BadCell &c = notNumbers[i];
            // The row goes through its own arg() because the several-argument form takes only
            // strings.
            text += u"  第 %1 行【%2】“%3”：%4\n"_s.arg(c.row).arg(c.column, c.text, c.problem);
        }
        if (notNumbers.size() > shown)
            text += u"  ……（另有 %1 个，--json 列出全部）\n"_s.arg(notNumbers.size() - shown);
    }
    if (!historyFile.isEmpty())
        text += u"已记入计算历史：%1\n"_s.arg(historyFile);
    return text;
}
