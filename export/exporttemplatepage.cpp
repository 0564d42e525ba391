/*
 * Builds the wizard page for the result sheet's title and the column template. The title follows
 * the file name chosen on the previous page until the user edits it. Leaving the page hands the
 * trimmed title and the combo box index to the wizard.
 */
#include "exporttemplatepage.h"

#include "exportwizard.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

ExportTemplatePage::ExportTemplatePage(ExportWizard *wizard) : QWizardPage(wizard), m_wizard(wizard)
{
    setTitle(u"选择导出模板"_s);
    setSubTitle(u"导出模板决定了导出的结果列，您可以选择一个已有模板，也可以选择自行定义导出列。"_s);

    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(u"titleEdit"_s);
    QFont font = m_titleEdit->font();
    font.setPointSize(9);
    m_titleEdit->setFont(font);
    // textEdited fires only on the user's own edits, not on setText, so filling the title in
    // initializePage does not count as typing.
    connect(m_titleEdit, &QLineEdit::textEdited, this, &ExportTemplatePage::changTitle);

    m_templates = new QComboBox(this);
    m_templates->setObjectName(u"templateBox"_s);
    const ExportTemplates &templates = wizard->templates();
    m_templates->addItems(templates.names());
    const int last = templates.lastSet();
    // A stored index can point past the list when saved templates have gone, for example 6 with
    // only five entries, and then AllPay is selected instead.
    m_templates->setCurrentIndex(last < m_templates->count() ? last : int(ExportTemplates::AllPay));

    auto *help = new QLabel(u"<font color=gray>说明：<br>1、如果只是导出计算结果，请选择【仅原始表计算结果】；<br>\t\t\t"
                            "2、如果需要完整的个税资料，请选择【全部薪酬列】”；<br>\t\t\t"
                            "3、如果需要自行定义导出内容，请选择【我要自定义导出列】；<br>\t\t\t"
                            "4、保存的自定义格式也会出现在导出模板列表中。</font>"_s,
                            this);
    help->setWordWrap(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"结果标题："_s, this), 0, 0);
    layout->addWidget(m_titleEdit, 0, 1);
    layout->addWidget(new QLabel(u"加载导出模板："_s, this), 1, 0);
    layout->addWidget(m_templates, 1, 1);
    layout->addWidget(help, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
}

void ExportTemplatePage::changTitle()
{
    m_titleTyped = true;
}

void ExportTemplatePage::initializePage()
{
    // Runs each time the page is entered, so a changed file name is picked up; completeBaseName
    // drops only the last suffix, turning "a.b.xlsx" into "a.b".
    if (!m_titleTyped)
        m_titleEdit->setText(QFileInfo(m_wizard->fileName()).completeBaseName());
}

bool ExportTemplatePage::validatePage()
{
    m_wizard->setResultTitle(m_titleEdit->text().trimmed());
    // The wizard ignores an unchanged index, so going back and forward keeps the columns arranged
    // on the next page.
    m_wizard->setTemplate(m_templates->currentIndex());
    return true;
}
