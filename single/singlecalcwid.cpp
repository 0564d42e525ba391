#include "singlecalcwid.h"
#include "displaymemodlg.h"
#include "nettogrossdlg.h"
#include "moneybox.h"

#include "historyfiles.h"
#include "historylist.h"
#include "money.h"
#include "pageparts.h"
#include "salary.h"
#include "taxcalculator.h"
#include "taxrate.h"
#include "userprompt.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int ResultRows = 4;
constexpr int ResultColumns = 7;

MoneyBox *moneyBox(const QString &name, QWidget *parent)
{
    auto *box = new MoneyBox(parent);
    box->setObjectName(name);
    return box;
}

bool isBoxValue(double v)
{
    return std::isfinite(v) && v >= 0 && v <= MoneyBox::MaxValue;
}

} // namespace

SingleCalcWid::SingleCalcWid(QWidget *parent)
    : QWidget(parent)
{
    m_exemption = new ExemptionBox;
    m_history = new HistoryList(u"月应发工资"_s, u"年终奖金"_s);
    m_history->setObjectName(u"historyList"_s);
    connect(m_history, &QTableWidget::cellDoubleClicked, this, &SingleCalcWid::openHistory);
    PageParts::arrange(this, buildCalculationPanel(),
                       {m_exemption, PageParts::historyPanel(m_history, this), buildContactBox()});

    buildRateTable();
    QTimer::singleShot(10, this, &SingleCalcWid::searchHistory);
}

QWidget *SingleCalcWid::buildCalculationPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setSpacing(5);
    layout->setContentsMargins(30, 20, 20, 0);

    auto *title = new QLabel(u"用于计算月工资、年终一次性奖金、年金的个人所得税。"_s, panel);
    QFont titleFont = title->font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(u"color:gray;"_s);
    layout->addWidget(title);

    m_grossWage = moneyBox(u"grossWageBox"_s, panel);
    m_insurance = moneyBox(u"insuranceBox"_s, panel);
    m_bonus = moneyBox(u"bonusBox"_s, panel);
    m_annuity = moneyBox(u"annuityBox"_s, panel);

    auto *inputs = new QGridLayout;
    inputs->setContentsMargins(0, 10, 0, 0);
    inputs->setHorizontalSpacing(10);
    inputs->setVerticalSpacing(8);
    const struct { const char16_t *label; MoneyBox *box; int row; int column; } fields[] = {
        {u"月应发工资", m_grossWage, 0, 0}, {u"三险一金", m_insurance, 0, 2},
        {u"年终奖金", m_bonus, 1, 0},       {u"企业年金", m_annuity, 1, 2},
    };
    for (const auto &f : fields) {
        auto *label = new QLabel(QString::fromUtf16(f.label), panel);
        label->setBuddy(f.box);
        inputs->addWidget(label, f.row, f.column, Qt::AlignRight | Qt::AlignVCenter);
        inputs->addWidget(f.box, f.row, f.column + 1);
    }
    inputs->setColumnMinimumWidth(3, 150);

    auto *calcButton = new QPushButton(QIcon(u":/contentWidget/calc"_s), u"计算"_s, panel);
    calcButton->setObjectName(u"calcButton"_s);
    calcButton->setIconSize(QSize(45, 45));
    calcButton->setFixedSize(120, 50);
    QFont buttonFont = calcButton->font();
    buttonFont.setPointSize(12);
    calcButton->setFont(buttonFont);
    calcButton->setStyleSheet(PageParts::GreenButtonStyle);
    calcButton->setCursor(Qt::PointingHandCursor);
    connect(calcButton, &QPushButton::clicked, this, &SingleCalcWid::calc);
    for (const auto &f : fields)
        connect(f.box, &MoneyBox::returnPressed, this, &SingleCalcWid::calc);
    inputs->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed), 0, 4);
    inputs->addWidget(calcButton, 0, 5, 2, 1, Qt::AlignVCenter);
    inputs->setColumnStretch(6, 1);
    layout->addLayout(inputs);
    layout->addSpacing(10);

    m_result = new QTableWidget(ResultRows, ResultColumns, panel);
    m_result->setObjectName(u"resultTable"_s);
    m_result->setHorizontalHeaderLabels(
        {u" "_s, u"应税收入"_s, u"个人所得税"_s, u"实发数"_s, u"税率"_s, u"速算扣除数"_s, QString()});
    const int widths[ResultColumns] = {100, 110, 100, 110, 40, 100, 1};
    QHeaderView *header = m_result->horizontalHeader();
    for (int c = 0; c < ResultColumns; ++c) {
        m_result->setColumnWidth(c, widths[c]);
        if (c < ResultColumns - 1)
            header->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    header->setStretchLastSection(true);
    header->setMinimumHeight(35);
    const QString rowTitles[ResultRows] = {u"月应发工资"_s, u"年终奖金"_s, u"企业年金"_s, u"总计"_s};
    for (int r = 0; r < ResultRows; ++r) {
        m_result->setRowHeight(r, 35);
        m_result->setItem(r, 0, new QTableWidgetItem(rowTitles[r]));
    }
    m_result->verticalHeader()->setVisible(false);
    m_result->verticalHeader()->setDefaultSectionSize(35);
    m_result->setShowGrid(false);
    m_result->setAlternatingRowColors(true);
    m_result->setSelectionMode(QAbstractItemView::SingleSelection);
    m_result->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_result->setMinimumHeight(190);
    m_result->setStyleSheet(u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                            "selection-color: rgb(255,255,255);}"_s);
    layout->addWidget(m_result);

    auto *memoRow = new QHBoxLayout;
    memoRow->addStretch();
    auto *netButton = new QPushButton(u"税后反算"_s, panel);
    netButton->setObjectName(u"netToGrossButton"_s);
    netButton->setFixedSize(110, 30);
    netButton->setStyleSheet(PageParts::GreenButtonStyle);
    netButton->setCursor(Qt::PointingHandCursor);
    connect(netButton, &QPushButton::clicked, this, &SingleCalcWid::browseNetToGross);
    memoRow->addWidget(netButton);
    auto *memoButton = new QPushButton(u"查看计算过程"_s, panel);
    memoButton->setObjectName(u"memoButton"_s);
    memoButton->setFixedSize(110, 30);
    memoButton->setStyleSheet(PageParts::GreenButtonStyle);
    memoButton->setCursor(Qt::PointingHandCursor);
    connect(memoButton, &QPushButton::clicked, this, &SingleCalcWid::browseCalculateMemo);
    memoRow->addWidget(memoButton);
    layout->addLayout(memoRow);

    // A bonus in a dead zone is told in the notes' place, one red line that
    // takes the best bonus when clicked.
    m_deadZoneWarning = new QPushButton(panel);
    m_deadZoneWarning->setObjectName(u"deadZoneWarning"_s);
    m_deadZoneWarning->setFlat(true);
    m_deadZoneWarning->setCursor(Qt::PointingHandCursor);
    m_deadZoneWarning->setStyleSheet(
        u"QPushButton{color:red; border:none; background:transparent; text-align:left; padding:0px;}"
        "QPushButton:hover, QPushButton:focus{text-decoration:underline;}"_s);
    m_deadZoneWarning->hide();
    connect(m_deadZoneWarning, &QPushButton::clicked, this, &SingleCalcWid::takeBestBonus);

    auto *notes = new QLabel(
        u"1、国税函[2009]694号第六条规定：企业年金是指企业及其职工按照《企业年金试行办法》的规定，"
        "在依法参加基本养老保险的基础上，自愿建立的补充养老保险。对个人取得本通知规定之外的其他补充养老保险收入，"
        "应全额并入当月工资、薪金所得依法征收个人所得税。\n"
        "2、在雇员当月工资薪金所得低于税法规定的费用扣除额时，若同时存在年金和全年一次性奖金的情况，"
        "我们先用“全年一次性奖金”补差额，不足部分再考虑用年金方式计算。\n"
        "3、最后一行的实发数总计，不包含扣税后的企业年金。"_s,
        panel);
    QFont noteFont = notes->font();
    noteFont.setPointSize(9);
    noteFont.setBold(true);
    notes->setFont(noteFont);
    notes->setStyleSheet(u"color:gray;"_s);
    notes->setWordWrap(true);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addSpacing(10);
    layout->addWidget(m_deadZoneWarning);
    layout->addWidget(notes);
    m_notes = notes;
    layout->addStretch();
    return panel;
}

QWidget *SingleCalcWid::buildContactBox()
{
    auto *box = new QWidget(this);
    box->setFixedSize(260, 90);
    const QString help = QUrl::fromLocalFile(QDir::currentPath() + u"/help/使用帮助.pdf"_s).toString();
    const QString laws = QUrl::fromLocalFile(QDir::currentPath() + u"/help/相关法规.pdf"_s).toString();
    auto *label = new QLabel(
        u"<p style='line-height:150%'><b style='color:rgb(0,120,230)'>帮助与支持</b><br>"
        "<a href='%1'>使用帮助</a>：页面、导入导出与历史的用法<br>"
        "<a href='%2'>政策法规</a>：免征额、税率表与计算规则</p>"_s.arg(help, laws),
        box);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    connect(label, &QLabel::linkActivated, this, &SingleCalcWid::linkClicked);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->addWidget(label);
    return box;
}

void SingleCalcWid::calc()
{
    Salary salary;
    salary.setMonthly(yuanToFen(m_grossWage->value()), yuanToFen(m_insurance->value()), 1);
    salary.setBonus(yuanToFen(m_bonus->value()));
    salary.setAnnuity(yuanToFen(m_annuity->value()));

    const TaxCalculator calculator(m_exemption->exemption());
    calculator.compute(salary);
    showResult(salary);
    showDeadZone(bonusDeadZone(calculator, salary), salary.bonus ? salary.bonus->afterTax : 0);
    m_memo = salary.memo;
    save();
}

void SingleCalcWid::showResult(const Salary &salary)
{
    auto setCell = [this](int row, int column, const QString &text) {
        QTableWidgetItem *cell = m_result->item(row, column);
        if (!cell) {
            cell = new QTableWidgetItem;
            m_result->setItem(row, column, cell);
        }
        cell->setText(text);
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };

    const TaxItem *items[3] = {salary.monthly.get(), salary.bonus.get(), salary.annuity.get()};
    for (int row = 0; row < 3; ++row) {
        const TaxItem *item = items[row];
        const TaxRate *bracket = item ? item->bracket : nullptr;
        setCell(row, 1, item ? formatMoney(item->amount) : QString());
        setCell(row, 2, item ? formatMoney(item->tax) : QString());
        setCell(row, 3, item ? formatMoney(item->afterTax) : QString());
        setCell(row, 4, bracket ? QString::number(bracket->ratePercent) + u'%' : QString());
        setCell(row, 5, bracket ? formatMoney(bracket->quickDeduction) : QString());
    }
    setCell(3, 1, formatMoney(salary.taxableTotal));
    setCell(3, 2, formatMoney(salary.taxTotal));
    setCell(3, 3, formatMoney(salary.netTotal));
}

void SingleCalcWid::showDeadZone(std::optional<DeadZone> zone, qint64 bonusAfterTax)
{
    m_deadZone = zone;
    m_deadZoneWarning->setVisible(zone.has_value());
    m_notes->setVisible(!zone);
    if (!zone)
        return;
    const QString best = formatMoney(zone->bestAmount);
    m_deadZoneWarning->setText(u"年终奖金落在 %1～%2 元的多缴税区间，税后比发 %3 元少 %4 元，点此改为 %3 元"_s.arg(
        formatMoney(zone->first), formatMoney(zone->last), best,
        formatMoney(zone->bestAfterTax - bonusAfterTax)));
}

void SingleCalcWid::takeBestBonus()
{
    if (!m_deadZone)
        return;
    m_bonus->setValue(fenToYuan(m_deadZone->bestAmount));
    calc();
}

void SingleCalcWid::browseNetToGross()
{
    NetToGrossDlg dialog(yuanToFen(m_insurance->value()), m_exemption->isStandard(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_grossWage->setValue(fenToYuan(dialog.grossWage()));
    m_insurance->setValue(fenToYuan(dialog.insurance()));
    m_bonus->setValue(fenToYuan(dialog.bonus()));
    m_exemption->setStandard(dialog.isStandardExemption());
    calc();
}

void SingleCalcWid::browseCalculateMemo()
{
    if (m_memo.isEmpty()) {
        UserPrompt::warn(this, u"信息提示"_s, u"查看计算过程前，请先计算薪资的个人所得税。"_s);
        return;
    }
    DisplayMemoDlg dialog(u"个税计算过程"_s, m_memo, this);
    dialog.exec();
}

void SingleCalcWid::save()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = HistoryFiles::uniquePath(HistoryFiles::directory(), u"sc"_s, now);
    const QString time = HistoryFiles::timeText(now);
    const bool written = HistoryFiles::write(path, [&](QDataStream &out) {
        out << time << m_grossWage->value() << m_bonus->value() << m_insurance->value()
            << m_annuity->value() << m_exemption->isStandard() << m_memo;
        HistoryFiles::writeTable(out, m_result);
    });
    if (written)
        m_history->addEntry(path, time, m_grossWage->value(), m_bonus->value());
}

void SingleCalcWid::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    in.setVersion(HistoryFiles::StreamVersion);

    // Everything is read and checked before the page changes, so a damaged
    // file leaves the page as it was.
    HistoryFiles::Header header;
    double insurance = 0;
    double annuity = 0;
    bool standard = true;
    QString memo;
    if (!HistoryFiles::readHeader(in, &header))
        return;
    in >> insurance >> annuity >> standard >> memo;
    if (in.status() != QDataStream::Ok || !isBoxValue(header.amount1) || !isBoxValue(header.amount2)
        || !isBoxValue(insurance) || !isBoxValue(annuity)) {
        return;
    }
    QTableWidget stored;
    if (!HistoryFiles::readTable(in, &stored, ResultRows, ResultColumns)
        || stored.rowCount() != ResultRows || stored.columnCount() != ResultColumns) {
        return;
    }

    m_grossWage->setValue(header.amount1);
    m_bonus->setValue(header.amount2);
    m_insurance->setValue(insurance);
    m_annuity->setValue(annuity);
    m_exemption->setStandard(standard);
    m_memo = memo;
    showDeadZone(std::nullopt, 0); // nothing is recomputed, so nothing is judged
    for (int r = 0; r < ResultRows; ++r) {
        for (int c = 0; c < ResultColumns; ++c)
            m_result->setItem(r, c, stored.takeItem(r, c));
    }
}

void SingleCalcWid::searchHistory()
{
    m_history->fill(HistoryFiles::directory(), u"*.sc"_s);
}

void SingleCalcWid::openHistory(int row, int)
{
    const QString path = m_history->pathAt(row);
    if (!path.isEmpty())
        load(path);
}
