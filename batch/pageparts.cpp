/*
 * Builds the pieces the pages share. arrange puts a page's content to the left of a side column,
 * inside splitters whose one-pixel handles cannot be dragged. historyPanel puts a bold green title
 * over a history list. ExemptionBox offers the standard or the foreign monthly allowance. It
 * remembers the rule set last passed to showRuleSet and looks up that set's amounts again each
 * time exemption() is called.
 */
#include "pageparts.h"
#include "historylist.h"

#include "ruleset.h"
#include "taxcalculator.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace PageParts {

const QString GreenButtonStyle = u"QPushButton{border-radius:5px; background:rgb(110, 190, 10); color:white;}"
                                 "QPushButton:hover{background:rgb(140, 220, 35);}"
                                 // The keyboard's place must show: a blue ring.
                                 "QPushButton:focus{border:2px solid rgb(0, 120, 230);}"_s;

namespace {

// No child can be collapsed to nothing, and the 1-pixel light grey handle serves as the dividing
// line.
QSplitter *fixedSplitter(Qt::Orientation orientation, QWidget *parent)
{
    auto *splitter = new QSplitter(orientation, parent);
    splitter->setHandleWidth(1);
    splitter->setStyleSheet(u"QSplitter::handle{background:lightgray;}"_s);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

// Disabled handles cannot be dragged, so panel sizes follow only the stretch factors.
void lockHandles(QSplitter *splitter)
{
    for (int i = 0; i < splitter->count(); ++i)
        splitter->handle(i)->setEnabled(false);
}

} // namespace

void arrange(QWidget *page, QWidget *content, std::initializer_list<QWidget *> sideColumn)
{
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setBrush(QPalette::Window, Qt::white);
    page->setPalette(pal);

    auto *main = fixedSplitter(Qt::Horizontal, page);
    main->addWidget(content);
    auto *side = fixedSplitter(Qt::Vertical, main);
    for (QWidget *panel : sideColumn)
        side->addWidget(panel);
    // Stretch 1 at index 1 gives the second panel the side column's spare height.
    side->setStretchFactor(1, 1);
    lockHandles(side);
    main->addWidget(side);
    // Spare width goes to the content, while the side column keeps its own width.
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 0);
    lockHandles(main);

    auto *layout = new QHBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main);
}

QWidget *historyPanel(HistoryList *list, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *title = new QLabel(u"计算历史"_s, panel);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(u"color:green;"_s);
    // Reparenting hands ownership of the list to the panel.
    list->setParent(panel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(list);
    return panel;
}

} // namespace PageParts

ExemptionBox::ExemptionBox(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(260, 75);
    auto *group = m_group = new QGroupBox(u"个税免征额"_s, this);
    // Scoped to the box, so that the radio buttons keep their own look: any
    // background rule on them makes Qt draw them without their circles.
    group->setStyleSheet(u"QGroupBox{color:rgb(0, 120, 230); background:transparent;}"_s);
    m_standard = new QRadioButton(u"3500元"_s, group);
    m_standard->setObjectName(u"standardExemption"_s);
    m_foreign = new QRadioButton(u"4800元(外籍人员)"_s, group);
    m_foreign->setObjectName(u"foreignExemption"_s);
    m_standard->setChecked(true);
    // The two buttons are exclusive, so each switch between them toggles the standard one exactly
    // once. Connecting that button alone therefore emits changed once per switch.
    connect(m_standard, &QRadioButton::toggled, this, &ExemptionBox::changed);

    auto *buttons = new QHBoxLayout(group);
    for (QRadioButton *b : {m_standard, m_foreign}) {
        QFont f = b->font();
        f.setPointSize(9);
        b->setFont(f);
        buttons->addWidget(b, 0, Qt::AlignVCenter);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(5);
    layout->addWidget(group);
}

bool ExemptionBox::isStandard() const
{
    return m_standard->isChecked();
}

void ExemptionBox::setStandard(bool standard)
{
    (standard ? m_standard : m_foreign)->setChecked(true);
}

qint64 ExemptionBox::exemption() const
{
    // Amounts come from the rule set last shown, in fen; until showRuleSet is called this is
    // Wages2011.
    const RuleSetInfo &info = ruleSetInfo(m_rules);
    return isStandard() ? info.standardExemption : info.foreignExemption;
}

void ExemptionBox::showRuleSet(const RuleSetInfo &rules)
{
    m_rules = rules.id;
    const bool y2011 = rules.id == RuleSet::Wages2011;
    m_group->setTitle(y2011 ? u"个税免征额"_s : u"减除费用"_s);
    // Written as the original "3500元", without a thousands separator.
    m_standard->setText(QString::number(rules.standardExemption / 100) + u'元');
    // When both amounts are equal the foreign choice adds nothing. Standard is therefore checked
    // before foreign is disabled, and that check can emit changed.
    const bool foreignApplies = rules.foreignExemption != rules.standardExemption;
    if (!foreignApplies)
        m_standard->setChecked(true);
    m_foreign->setEnabled(foreignApplies);
}
