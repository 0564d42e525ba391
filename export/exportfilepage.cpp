/*
 * Builds the first export page: a label, a line edit that starts out holding the Placeholder text,
 * and a browse button that fills the edit from a save dialog. validatePage refuses an empty edit
 * or the untouched placeholder, and asks before accepting an existing file. Only then does it hand
 * the path to the wizard through setFileName.
 */
#include "exportfilepage.h"

#include "exportwizard.h"
#include "userprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ExportFilePage::ExportFilePage(ExportWizard *wizard) : QWizardPage(wizard), m_wizard(wizard)
{
    setTitle(u"导出结果文件"_s);
    setSubTitle(u"您必须选择一个文件存储导出结果。"_s);

    auto *label = new QLabel(u"导出结果文件名："_s, this);
    // The placeholder is the edit's actual text, not a hint, which is why validatePage compares
    // the text against it.
    m_fileEdit = new QLineEdit(Placeholder, this);
    m_fileEdit->setObjectName(u"fileEdit"_s);
    QFont font = m_fileEdit->font();
    font.setPointSize(9);
    m_fileEdit->setFont(font);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(u"browseButton"_s);
    m_browse->setText(u"…"_s);
    // Connected to pressed, so the dialog opens as the button goes down rather than on release.
    connect(m_browse, &QToolButton::pressed, this, &ExportFilePage::selectDestFile);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_fileEdit, 1);
    row->addWidget(m_browse);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch(1);
}

void ExportFilePage::selectDestFile()
{
    UserPrompt::FileRequest request;
    request.save = true;
    request.caption = u"选择存储文件"_s;
    // The dialog starts in the home folder each time, not at the path already in the edit.
    request.directory = QDir::homePath();
    request.filter = u"导出文件 (*.xls *.xlsx)"_s;
    const QString path = UserPrompt::chooseFile(this, request);
    // An empty result, as from a cancelled dialog, leaves the edit unchanged.
    if (!path.isEmpty())
        m_fileEdit->setText(path);
}

bool ExportFilePage::validatePage()
{
    const QString path = m_fileEdit->text();
    const QString title = QCoreApplication::applicationName();
    // Both the cleared edit and the untouched starting text count as no file chosen.
    if (path.isEmpty() || path == Placeholder) {
        UserPrompt::warn(this, title, u"错误"_s, u"请选择或命名一个结果存储文件。"_s);
        return false;
    }
    if (QFileInfo::exists(path)) {
        UserPrompt::Message question;
        question.icon = QMessageBox::Warning;
        question.title = title;
        question.text = u"文件已存在，是否覆盖？"_s;
        question.informativeText = u"选择是将清除已存在的文件内容。"_s;
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        // Yes is the default button, so pressing Enter accepts overwriting.
        question.defaultButton = QMessageBox::Yes;
        if (UserPrompt::show(this, question) != QMessageBox::Yes)
            return false;
        // Nothing is deleted here: the workbook replaces the file only once
        // it is completely written, so a failed export keeps the old one.
    }
    // Only a path that passed both checks reaches the wizard; a refused page keeps the wizard's
    // earlier file name.
    m_wizard->setFileName(path);
    return true;
}
