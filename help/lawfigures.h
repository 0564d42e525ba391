#pragma once
// Fills the figures of the help documents from the tax engine itself, so that
// every worked example shows exactly what the calculator computes and the
// documents can never drift from the program.
//
// Markers in a help source:
//   {{example:ID gross=… insurance=… bonus=… annuity=… exemption=3500|4800}}
//                       defines example ID (amounts in yuan); prints nothing.
//                       Later rules: rules=2|3 with exemption=5000; under
//                       rules=3 also month=1…12, additional=…, other=…,
//                       merged=0|1 (the bonus with the month's wage) and
//                       lowincome=0|1 (60,000 from January); the earlier
//                       months repeat this one.
//   {{ID.FIELD}}        one figure of the example, FIELD one of fieldNames()
//   {{ID.results}}      its result table, laid out as on the single page
//   {{ID.memo}}         its calculation memo, the engine's own text
//   {{netToGross:ID wageNet=… insurance=… bonusNet=… exemption=3500|4800}}
//                       defines example ID from the gross wage and bonus that
//                       leave these amounts after tax, as 税后反算 finds them
//   {{ID.deadZones}}    every dead zone of the bonus beside the example's wage
//   {{ID.deadZoneFirst}}, …Last, …Best, …BestNet, …Loss
//                       the dead zone holding the example's bonus: its ends,
//                       the best bonus below it, what that one keeps after
//                       tax, and how much less the example's bonus keeps
//   {{ID.yearTable}}    a cumulative example's months of the year
//   {{rates}}           the seven-bracket table; {{rates:2018}} the monthly
//                       table from October 2018, {{rates:2019}} the annual one
//   {{exemption.standard}}, {{exemption.foreign}}   the two exemptions

#include "ruleset.h"
#include "salary.h"
#include "taxcalculator.h"

#include <QMap>
#include <QString>
#include <QStringList>

class LawFigures
{
public:
    LawFigures();

    // Replaces every marker of html. An unknown, malformed or unresolvable
    // marker leaves html as it was and returns false with *error naming the
    // marker and its line, so a typo can never reach a printed page.
    bool expand(QString &html, QString *error);

    static QStringList fieldNames();

private:
    struct Example
    {
        qint64 exemption = 0;
        RuleSet rules = RuleSet::Wages2011;
        Salary salary;

        TaxCalculator calculator() const;
    };

    static bool readSettings(const QString &body, const QStringList &keys, QString *id,
                      QMap<QString, qint64> *values, QString *error);
    // An example of these wages, computed under its rules.
    void addExample(const QString &id, Example ex, qint64 gross, qint64 insurance, qint64 bonus, qint64 annuity);
    bool define(const QString &body, QString *error);
    bool defineNetToGross(const QString &body, QString *error);
    bool deadZoneField(const Example &ex, const QString &id, const QString &name, QString *out,
                       QString *error) const;
    bool field(const QString &id, const QString &name, QString *out, QString *error) const;
    // A figure of cumulative withholding; false when the example has none.
    bool cumulativeField(const Example &ex, const QString &name, QString *out) const;

    QMap<QString, Example> m_examples;
};
