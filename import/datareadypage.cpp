/*
 * The last page of the wizard. The user chooses to clear the target table and then write the rows,
 * or to add the rows to it, and can save the current choices under a name. initializePage restores
 * the stored mode once and suggests the workbook's base name as the set name. validatePage runs
 * when the commit button is pressed. It records the mode, feeds the wizard's checked table and
 * mapping through importRows into a TableTarget on the target table while a progress dialog
 * advances, and then asks the wizard to save the set.
 */
#include "datareadypage.h"

#include "checkedrows.h"
#include "importwizard.h"
#include "ktablewidget.h"
#include "tabletarget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DataReadyPage::DataReadyPage(QWidget *parent)
    : QWizardPage(parent)
{
    setTitle(u"开始导入"_s);
    setSubTitle(u"导入向导已经准备完毕，请选择你想要的导入方式。"_s);
    // As a commit page it offers no Back button once the import has run on the table.
    setCommitPage(true);

    auto *group = new QGroupBox(u"导入方式"_s, this);
    m_overwrite = new QRadioButton(u"覆写：先清空目的数据表内容，再将数据写入目的数据表"_s, group);
    m_append = new QRadioButton(u"追加：将数据加入到目的数据表"_s, group);
    // Overwrite is only the starting choice; initializePage replaces it with the stored mode on
    // the first visit.
    m_overwrite->setChecked(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_overwrite);
    groupLayout->addWidget(m_append);

    m_save = new QCheckBox(u"保存这次导入设定，"_s, this);
    m_nameLabel = new QLabel(u"给设定起名："_s, this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"setNameEdit"_s);
    m_hint = new QLabel(u"（以后就可以使用保存的设定导入数据。）"_s, this);
    connect(m_save, &QCheckBox::stateChanged, this, &DataReadyPage::saveFormat);
    // Called once with 0 so the name label, edit and hint start hidden; after that, stateChanged
    // toggles them.
    saveFormat(0);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(m_save);
    saveRow->addWidget(m_nameLabel);
    saveRow->addWidget(m_name);
    saveRow->addWidget(m_hint);
    saveRow->addStretch();

    auto *note = new QLabel(u"<font color=red>*</font>导入时将跳过【编码】、【姓名】都为空的行。"_s, this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(saveRow);
    layout->addWidget(note);
}

void DataReadyPage::saveFormat(int state)
{
    // The state is a Qt::CheckState value, so only unchecked (0) hides the widgets.
    m_nameLabel->setVisible(state != 0);
    m_name->setVisible(state != 0);
    m_hint->setVisible(state != 0);
}

void DataReadyPage::initializePage()
{
    auto *w = qobject_cast<ImportWizard *>(wizard());
    if (!w)
        return;
    // The flag makes the store's mode apply only on the first visit, so a choice the user made is
    // kept if the page is entered again.
    if (!m_modeRead) {
        // The mode chosen last time is offered again.
        m_modeRead = true;
        (w->store().importMode() != 0 ? m_append : m_overwrite)->setChecked(true);
    }
    // The name is filled only while the edit is empty, so a typed name survives; for
    // "/tmp/pay.jan.xlsx" the suggestion is "pay.jan".
    if (m_name->text().isEmpty())
        m_name->setText(QFileInfo(w->fileName()).completeBaseName());
}

bool DataReadyPage::validatePage()
{
    auto *w = qobject_cast<ImportWizard *>(wizard());
    // Returning false keeps the wizard on this page and writes nothing to the table.
    if (!w || !w->checkedTable() || !w->targetTable())
        return false;
    QProgressDialog progress(u"正在准备导入..."_s, u"取消"_s, 0, 100, this);
    ImportWizard::showProgress(progress);

    const ImportMode mode = m_overwrite->isChecked() ? ImportMode::Overwrite : ImportMode::Append;
    // 0 means overwrite and 1 means append, the same int the store saves and initializePage reads
    // back, where any non-zero value selects append.
    w->setImportMode(mode == ImportMode::Overwrite ? 0 : 1);
    progress.setValue(10);
    progress.setLabelText(u"正在导入..."_s);
    // Lets the dialog paint its new label before the long import blocks the event loop.
    QCoreApplication::processEvents();

    KTableWidget *table = w->targetTable();
    const CheckedTable &checked = *w->checkedTable();
    // The widths of the mapped columns, for the extension columns they create.
    QList<int> widths;
    const QStringList formulas = w->ruleFormulas();
    const QList<int> ruleWidths = w->ruleWidths();
    // A width is taken only for rules with a formula, in rule order, with 110 when ruleWidths is
    // shorter; formulas {"A","","C"} with widths {80,90} give {80,110}.
    for (int i = 0; i < formulas.size(); ++i) {
        if (!formulas[i].isEmpty())
            widths << ruleWidths.value(i, 110);
    }
    // Painting stays off for the whole import and is turned back on only after the target has
    // finished.
    table->setUpdatesEnabled(false);
    TableTarget target(table);
    importRows(checked, {w->mappedTitles(), w->mappedFormulas(), w->mappedBaseColumns()}, target, mode, widths,
               [&](double done) {
                   // The import's fraction is mapped onto 10–100, so a fraction of 0.5 sets the
                   // bar to 55.
                   progress.setValue(int(done * 90 + 10));
                   QCoreApplication::processEvents();
               });
    target.finish();
    table->setUpdatesEnabled(true);
    // An unchecked box passes an empty name, so the store writes only the last set and the import
    // mode.
    w->saveSet(m_save->isChecked() ? m_name->text() : QString());
    progress.setValue(100);
    return true;
}
