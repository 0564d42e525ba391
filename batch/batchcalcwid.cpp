#include "batchcalcwid.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BatchCalcWid::BatchCalcWid(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *label = new QLabel(u"批量个税计算"_s, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(u"color:gray;"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}
