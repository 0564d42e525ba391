#include "moneybox.h"
#include "wheelguard.h"

#include "money.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int HintMilliseconds = 4000;

bool hasMinus(const QString &input, const QLocale &locale)
{
    return input.contains(u'-') || input.contains(locale.negativeSign());
}

// Why the box refused `input`, the text a keystroke or paste would have made.
QString refusal(const QString &input, const QLocale &locale, double maximum)
{
    if (hasMinus(input, locale))
        return u"金额不能为负数。"_s;
    const QString point = locale.decimalPoint();
    QString digits = input.trimmed();
    digits.remove(locale.groupSeparator());
    const qsizetype at = digits.indexOf(point);
    const QString whole = at < 0 ? digits : digits.left(at);
    const QString fraction = at < 0 ? QString() : digits.mid(at + point.size());
    const auto allDigits = [](const QString &s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!allDigits(whole) || !allDigits(fraction))
        return u"金额只能由数字和一个小数点组成。"_s;
    if (fraction.size() > 2)
        return u"金额最多两位小数（精确到分）。"_s;
    return u"金额不能超过 %1 元。"_s.arg(formatMoney(yuanToFen(maximum)));
}

} // namespace

MoneyBox::MoneyBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(0, MaxValue);
    setValue(0);
    setPrefix(QString());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMinimumWidth(150);
    setMinimumHeight(26);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    takeWheelOnlyWithFocus(this);

    m_hint = new QLabel(this, Qt::ToolTip);
    m_hint->setObjectName(u"inputHint"_s);
    m_hint->setStyleSheet(u"QLabel{background:rgb(255, 246, 220); color:rgb(170, 60, 0);"
                          "border:1px solid rgb(230, 160, 60); padding:3px 6px;}"_s);
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(HintMilliseconds);
    connect(m_hintTimer, &QTimer::timeout, m_hint, &QWidget::hide);
    // The hint outlives the keys typed after the refused one (a quick "-5"
    // must not just show 5) and goes when the amount is done with.
    connect(this, &QAbstractSpinBox::editingFinished, m_hint, &QWidget::hide);
}

QValidator::State MoneyBox::validate(QString &input, int &pos) const
{
    QValidator::State state = QDoubleSpinBox::validate(input, pos);
    // Qt lets a lone "-" stand as a start; no amount here is negative.
    if (hasMinus(input, locale()))
        state = QValidator::Invalid;
    // Only while the user types: Qt validates on its own occasions as well.
    if (state == QValidator::Invalid && hasFocus())
        showHint(refusal(input, locale(), maximum()));
    return state;
}

void MoneyBox::fixup(QString &input) const
{
    QDoubleSpinBox::fixup(input);
    // A cleared box is 0. Left empty, Qt would bring back the old amount.
    if (input.trimmed().isEmpty())
        input = textFromValue(0);
}

void MoneyBox::showHint(const QString &text) const
{
    m_hint->setText(text);
    m_hint->adjustSize();
    m_hint->move(mapToGlobal(QPoint(0, height() + 2)));
    m_hint->show();
    m_hintTimer->start();
}

void MoneyBox::focusInEvent(QFocusEvent *event)
{
    QDoubleSpinBox::focusInEvent(event);
    // The spin box itself selects only on Tab; the page's first focus and a
    // return from a dialog come with other reasons. A click keeps its caret.
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void MoneyBox::focusOutEvent(QFocusEvent *event)
{
    m_hint->hide();
    QDoubleSpinBox::focusOutEvent(event);
}

void MoneyBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The spin box takes the typed text as its value on Enter, then lets the
    // key go; the page computes from that value.
    QDoubleSpinBox::keyPressEvent(event);
    if (enter)
        Q_EMIT returnPressed();
}
