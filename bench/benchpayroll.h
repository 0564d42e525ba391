#pragma once
// A payroll of `rows` people typed into the batch page's input table, the
// same for every run: lognormal wages around 8,000, insurance at 10.5 %, a
// bonus for three in ten and an annuity for one in ten. `extraColumns` adds
// a department and a number in extension columns, as imported payrolls have.

#include "batchcalcwid.h"
#include "ktablewidget.h"

#include <QString>
#include <QTableWidgetItem>

#include <cmath>
#include <random>

inline void fillPayroll(BatchCalcWid &page, int rows, bool extraColumns = false)
{
    std::mt19937 rng(20261212);
    std::lognormal_distribution<double> wage(std::log(8000.0), 0.7);
    std::uniform_int_distribution<int> percent(0, 99);
    KTableWidget *input = page.inputTable();
    input->setUpdatesEnabled(false);
    input->setRows(rows + BatchCalcWid::HeaderRows);
    const int columns = extraColumns ? 8 : 6;
    for (int i = 0; i < rows; ++i) {
        const int r = i + BatchCalcWid::HeaderRows;
        const double gross = wage(rng);
        const QString cells[] = {
            QString::number(100000 + i), QStringLiteral("员工%1").arg(i), QString::number(gross, 'f', 2),
            QString::number(gross * 0.105, 'f', 2), percent(rng) < 30 ? QString::number(gross * 3, 'f', 2) : QString(),
            percent(rng) < 10 ? QString::number(gross / 12, 'f', 2) : QString(),
            i % 2 ? QStringLiteral("销售部") : QStringLiteral("研发部"),
            extraColumns ? QString::number(percent(rng) * 10) : QString()};
        for (int c = 0; c < columns; ++c) {
            if (!cells[c].isEmpty())
                input->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    input->setUpdatesEnabled(true);
    page.inputChanged();
}
