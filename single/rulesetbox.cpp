/*
 * Wraps a combo box in a titled group. Each item carries its rule set's number as item data, and
 * ruleSet() and setRuleSet() translate through that data rather than through item positions. Every
 * current-index change, including one made by setRuleSet(), is passed on as ruleSetChanged.
 */
#include "rulesetbox.h"
#include "wheelguard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RuleSetBox::RuleSetBox(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(260, 62);
    auto *group = new QGroupBox(u"计税规则"_s, this);
    group->setStyleSheet(u"QGroupBox{color:rgb(0, 120, 230); background:transparent;}"_s);
    m_choice = new QComboBox(group);
    m_choice->setObjectName(u"ruleSetChoice"_s);
    takeWheelOnlyWithFocus(m_choice);
    for (const RuleSetInfo &info : allRuleSets())
        m_choice->addItem(QString::fromUtf16(info.name), qint32(info.id));
    connect(m_choice, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT ruleSetChanged(ruleSet()); });

    auto *inner = new QHBoxLayout(group);
    inner->setContentsMargins(8, 2, 8, 4);
    inner->addWidget(m_choice);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 0);
    layout->addWidget(group);
}

RuleSet RuleSetBox::ruleSet() const
{
    // If the current item's data names no known rule set, the result falls back to the 2011 rules.
    return ruleSetFromNumber(m_choice->currentData().toInt()).value_or(RuleSet::Wages2011);
}

void RuleSetBox::setRuleSet(RuleSet rules)
{
    m_choice->setCurrentIndex(m_choice->findData(qint32(rules)));
}
