#pragma once
// What a varo-batch run reports: rows read and skipped, cells that are not
// numbers, the totals and the time each step took; as JSON for scripts or as
// a few lines of Chinese for a person.

#include <QList>
#include <QString>

struct BatchSummary
{
    struct SkippedRow
    {
        int row = 0; // source row, from 1
        QString reason;
    };
    struct BadCell
    {
        int row = 0; // source row, from 1
        QString column;
        QString text;
        QString problem;
    };
    struct Step
    {
        QString name;
        double seconds = 0;
    };

    QString input;
    QString output;
    QString importSet;
    QString exportTemplate;
    int exemption = 3500; // yuan
    int rowsRead = 0;
    int rowsComputed = 0;
    QList<SkippedRow> skipped;
    QList<BadCell> notNumbers;
    qint64 totalTaxFen = 0;
    qint64 totalNetFen = 0;
    QString historyFile; // empty unless the run went into the history
    QList<Step> steps;

    QByteArray toJson() const;
    QString toText() const;
};
