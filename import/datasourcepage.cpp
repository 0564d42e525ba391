/*
 * The first page of the wizard. The user picks the source workbook, by typing a path or through a
 * file dialog that opens in the examples folder, and may choose a saved import set from a combo
 * box whose first entry means none. The combo box is filled once, after the page belongs to the
 * wizard, from the wizard's store for its table kind. validatePage accepts only an existing .xls
 * or .xlsx file. It then hands the absolute path and the combo index to the wizard, whose
 * setLastSet loads that set.
 */
#include "datasourcepage.h"
#include "apppaths.h"

#include "importwizard.h"
#include "userprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DataSourcePage::DataSourcePage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(u"选择数据源"_s);
    setSubTitle(u"您必须选择一个Excel文件作为数据源。"_s);

    auto *fileLabel = new QLabel(u"数据来源文件："_s, this);
    // This is real text, not a placeholder; validatePage rejects it because it names no file.
    m_fileEdit = new QLineEdit(u"请选择一个数据源文件。"_s, this);
    m_fileEdit->setObjectName(u"fileEdit"_s);
    QFont f = m_fileEdit->font();
    f.setPointSize(9);
    m_fileEdit->setFont(f);
    m_browse = new QToolButton(this);
    m_browse->setText(u"…"_s);
    connect(m_browse, &QToolButton::clicked, this, &DataSourcePage::selectSourceFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(7);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_fileEdit, 10);
    fileRow->addWidget(m_browse);

    auto *setLabel = new QLabel(u"加载导入设定："_s, this);
    m_setBox = new QComboBox(this);
    m_setBox->setObjectName(u"setBox"_s);
    m_setBox->setMinimumContentsLength(16);
    auto *setRow = new QHBoxLayout;
    setRow->addWidget(setLabel);
    setRow->addWidget(m_setBox);
    setRow->addStretch();

    auto *help = new QLabel(this);
    help->setText(u"<font color=gray>说明：<br>"
                  "1、第一次导入，源文件格式与标准示例表不同，请选择【不使用已有设定】；<br>"
                  "2、源文件格式与软件提供的标准示例表相同，请选择【标准工资表导入设定】；<br>"
                  "3、已经保存过导入设定，请选择与源文件格式对应的导入设定。</font>"_s);
    help->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(setRow);
    layout->addStretch();
    layout->addWidget(help);
}

QString DataSourcePage::examplesDir()
{
    const QString found = AppPaths::dataDir(u"examples"_s);
    // When the data folder is not found, the dialog falls back to "examples" under the working
    // directory.
    return found.isEmpty() ? QDir::currentPath() + u"/examples"_s : found;
}

void DataSourcePage::showEvent(QShowEvent *event)
{
    QWizardPage::showEvent(event);
    // By the time the page is shown, wizard() returns the wizard, which fillSets needs.
    fillSets();
}

void DataSourcePage::fillSets()
{
    // Filled once the wizard exists: the sets are those of its table kind.
    auto *w = qobject_cast<ImportWizard *>(wizard());
    // The flag stops a second show from appending the names again.
    if (m_setsFilled || !w)
        return;
    m_setsFilled = true;
    const ImportSetStore store = w->store();
    // Entry 0 stands for no set, so combo index i is the 1-based index that ImportSetStore::load
    // expects.
    m_setBox->addItem(u"不使用已有设定"_s);
    m_setBox->addItems(store.setNames());
    const int last = store.lastSet();
    // A stored index outside the list, such as 5 with three entries, falls back to 0, no set.
    m_setBox->setCurrentIndex(last >= 0 && last < m_setBox->count() ? last : 0);
}

void DataSourcePage::selectSourceFile()
{
    const QString path = UserPrompt::chooseFile(
        this, {false, u"选择工资表文件"_s, examplesDir(), u"工资表 (*.xls *.xlsx);;所有文件 (*)"_s});
    // An empty result, as from a cancelled dialog, leaves the field as it was.
    if (!path.isEmpty())
        m_fileEdit->setText(path);
}

bool DataSourcePage::validatePage()
{
    // The combo box is filled here too, so currentIndex refers to the list even if no show event
    // has come yet.
    fillSets();
    const QString path = m_fileEdit->text().trimmed();
    const QFileInfo info(path);
    const QString appName = QApplication::applicationName();
    // isFile is false both for a missing path and for a folder.
    if (path.isEmpty() || !info.isFile()) {
        UserPrompt::warn(this, appName, u"错误"_s, u"请选择一个数据源文件。"_s);
        return false;
    }
    // The suffix is lowercased, so "PAY.XLSX" passes.
    const QString suffix = info.suffix().toLower();
    if (suffix != u"xlsx" && suffix != u"xls") {
        UserPrompt::warn(this, appName, u"错误"_s,
                         u"对不起，软件只支持从 Excel 格式文件导入数据，请选择 xls 或 xlsx 格式文件。"_s);
        return false;
    }
    auto *w = qobject_cast<ImportWizard *>(wizard());
    if (w) {
        w->setFileName(info.absoluteFilePath());
        // setLastSet reloads only when the index differs from the last one, so leaving the same
        // choice keeps the range and rules already edited.
        w->setLastSet(m_setBox->currentIndex());
    }
    return true;
}
