/*
 * Builds the frameless, fixed-size about dialog: the shared title row, the logo beside the product
 * name, description and version, the note on applied rules, and an OK button. DialogFrame paints
 * the skin behind it on every paint event, and the three mouse handlers let the user drag the
 * window by any spot not taken by a child widget. Both the OK button and the title row's close
 * button only hide the dialog; when it runs under exec(), hiding ends that call.
 */
#include "aboutusdialog.h"
#include "dialogframe.h"
#include "rulesnote.h"
#include "usersettings.h"
#include "version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AboutUsDialog::AboutUsDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setFixedSize(520, 290);
    setWindowTitle(u"Varo个人所得税计算器"_s);

    QHBoxLayout *titleRow = DialogFrame::titleRow(this);

    auto *logo = new QLabel(this);
    const QPixmap logoImage(u":/img/kelm"_s);
    logo->setPixmap(logoImage);
    logo->setFixedSize(logoImage.size());

    auto *name = new QLabel(u"Varo个人所得税计算器"_s, this);
    QFont nameFont(u"微软雅黑"_s, 14);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    name->setStyleSheet(u"color:rgb(30,170,60);"_s);
    auto *description = new QLabel(u"个税计算 批量个税计算"_s, this);
    QFont bold = description->font();
    bold.setBold(true);
    description->setFont(bold);
    description->setStyleSheet(u"color:rgb(30,170,60);"_s);
    // The 40-pixel bottom margin makes the gap between the description and the version line.
    description->setContentsMargins(0, 0, 0, 40);
    auto *version = new QLabel(u" "_s + QStringLiteral(VARO_VERSION), this);
    version->setObjectName(u"versionLabel"_s);

    auto *info = new QVBoxLayout;
    info->setSpacing(5);
    info->setContentsMargins(0, 15, 0, 0);
    info->addWidget(name);
    info->addWidget(description);
    info->addWidget(version);
    info->addStretch();

    auto *body = new QHBoxLayout;
    body->setContentsMargins(40, 0, 20, 10);
    body->addWidget(logo, 0, Qt::AlignTop);
    body->addSpacing(20);
    body->addLayout(info, 1);

    // Which rules the figures follow, in the product's own words about itself.
    auto *rules = new QLabel(appliedRulesNote(), this);
    rules->setObjectName(u"rulesLabel"_s);
    rules->setWordWrap(true);
    rules->setStyleSheet(u"color:gray;"_s);
    rules->setContentsMargins(40, 0, 30, 10);

    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setFixedSize(75, 25);
    ok->setStyleSheet(u"QPushButton{border:1px solid lightgray; background:rgb(230,230,230);}"
                      "QPushButton:hover{border-color:green; background:transparent;}"_s);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->setContentsMargins(0, 0, 30, 20);
    bottom->addStretch();
    bottom->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(titleRow);
    layout->addSpacing(10);
    layout->addLayout(body, 1);
    layout->addWidget(rules);
    layout->addLayout(bottom);
}

QString AboutUsDialog::skinPath()
{
    return UserSettings::skinPath(u":/skin/17_big"_s);
}

void AboutUsDialog::paintEvent(QPaintEvent *)
{
    // The skin path is looked up again on every paint rather than kept.
    DialogFrame::paint(this, skinPath());
}

void AboutUsDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // The press point is in the dialog's own coordinates; because the dialog moves with the
        // pointer, that point stays under the pointer for the whole drag.
        m_pressPoint = event->position().toPoint();
    }
}

void AboutUsDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && event->buttons() == Qt::LeftButton)
        move(pos() + event->position().toPoint() - m_pressPoint);
}

void AboutUsDialog::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
}
