#pragma once
// The batch calculation page: a whole payroll imported, computed on worker
// threads, listed with its totals and exported.

#include <QWidget>

class BatchCalcWid : public QWidget
{
    Q_OBJECT

public:
    explicit BatchCalcWid(QWidget *parent = nullptr);

Q_SIGNALS:
    void linkClicked(const QString &link);
};
