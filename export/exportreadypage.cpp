/*
 * Builds the last export page and drives the write. Each time the page is entered, initializePage
 * rebuilds a TableSource over the wizard's input and result tables, an ExportLayout over it and a
 * PreviewModel over both, then applies the layout's spans, column widths and title height to the
 * view. validatePage writes the workbook from that same layout through ExportWriter, so the
 * preview and the file come from one description. On success the wizard saves its settings, with a
 * name only when the save box is checked.
 */
#include "exportreadypage.h"

#include "exportlayout.h"
#include "exportwizard.h"
#include "exportwriter.h"
#include "previewmodel.h"
#include "tablesource.h"
#include "userprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ExportReadyPage::ExportReadyPage(ExportWizard *wizard) : QWizardPage(wizard), m_wizard(wizard)
{
    setTitle(u"准备导出"_s);
    setSubTitle(u"在导出前，预览导出的数据，如果结果不正确，请返回上一步，\n重新设置导出列。"_s);

    m_preview = new QTableView(this);
    m_preview->setObjectName(u"preview"_s);
    m_preview->setAlternatingRowColors(true);
    m_preview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setShowGrid(true);
    m_preview->setStyleSheet(u"QTableWidget::item{selection-background-color:rgb(23,165,230);"
                             "selection-color: rgb(255,255,255);}"
                             "QTableView::item{selection-background-color:rgb(23,165,230);"
                             "selection-color: rgb(255,255,255);}"_s);
    // Every row as high as the others: the view need not measure a payroll.
    m_preview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    m_saveBox = new QCheckBox(u"保存这次导出设定，"_s, this);
    m_saveBox->setObjectName(u"saveBox"_s);
    m_nameLabel = new QLabel(u"给设定起名："_s, this);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(u"nameEdit"_s);
    m_note = new QLabel(u"（以后就可以使用保存的设定导出数据。）"_s, this);
    connect(m_saveBox, &QCheckBox::stateChanged, this, &ExportReadyPage::saveFormat);
    // Called once with 0 so the name fields start hidden, matching the unchecked box.
    saveFormat(0);

    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(m_saveBox);
    saveRow->addWidget(m_nameLabel);
    saveRow->addWidget(m_nameEdit);
    saveRow->addWidget(m_note);
    saveRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addLayout(saveRow);
}

ExportReadyPage::~ExportReadyPage()
{
    // The view lets go of the model before the layout it reads goes.
    m_preview->setModel(nullptr);
}

void ExportReadyPage::saveFormat(int state)
{
    for (QWidget *w : {static_cast<QWidget *>(m_nameLabel), static_cast<QWidget *>(m_nameEdit),
                       static_cast<QWidget *>(m_note)})
        w->setVisible(state != 0);
}

void ExportReadyPage::initializePage()
{
    // The view drops the old model before the model, layout and source are replaced, so it never
    // reads a layout that is being destroyed.
    m_preview->setModel(nullptr);
    m_model.reset();
    m_source = std::make_unique<TableSource>(m_wizard->inputTable(), m_wizard->resultTable());
    m_layout = std::make_unique<ExportLayout>(m_wizard->chosenColumns(), m_wizard->resultTitle(), m_source.get());
    m_model = std::make_unique<PreviewModel>(m_layout.get(), m_source.get());
    m_preview->setModel(m_model.get());
    // Spans from an earlier visit with other columns would otherwise stay on the view.
    m_preview->clearSpans();
    // A title over a single column needs no span; the same holds for one-column runs below.
    if (m_layout->hasTitle() && m_layout->columnCount() > 1)
        m_preview->setSpan(m_layout->titleRow(), 0, 1, m_layout->columnCount());
    for (const ExportLayout::Run &run : m_layout->groupRuns()) {
        if (run.count > 1)
            m_preview->setSpan(m_layout->groupHeaderRow(), run.first, 1, run.count);
    }
    for (int c = 0; c < m_layout->columnCount(); ++c)
        m_preview->setColumnWidth(c, m_layout->columns()[std::size_t(c)]->width);
    if (m_layout->hasTitle())
        m_preview->setRowHeight(m_layout->titleRow(), 40);
}

bool ExportReadyPage::writeWorkbook()
{
    const QString path = m_wizard->fileName();
    const QString title = QCoreApplication::applicationName();
    // The writer reads the very layout the preview shows, with the scope the wizard chose.
    ExportWriter writer(*m_layout, m_wizard->exportScope());
    // The window repaints while a large payroll is written; the user's
    // clicks wait until it is done.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_wizard->setEnabled(false);
    writer.setTick([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    const bool ok = writer.write(path);
    // The wizard is enabled again and the cursor restored before any message box, whatever the
    // outcome.
    m_wizard->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // The writer could not create its book at all, which gets its own message instead of the
    // close-the-file advice.
    if (!ok && writer.noBook()) {
        qDebug() << "create excel object failed.";
        UserPrompt::warn(this, title, u"发生错误"_s, u"创建 Excel 存取对象失败，请向软件开发商咨询。"_s);
        return false;
    }
    if (!ok) {
        // The reason follows the path: "close the program" does not help
        // with a folder that cannot be written or a file an .xls cannot hold.
        UserPrompt::warn(this, title, u"导出失败"_s,
                         u"请关闭打开该文件的程序，重新【执行】导出：\n"_s + path + u"\n"_s + writer.errorMessage());
        return false;
    }
    UserPrompt::inform(this, title, u"导出成功"_s, u"已成功将计算数据导出到文件：\n"_s + path);
    // Settings are saved only after a successful write; with the box unchecked, a null name is
    // passed.
    m_wizard->saveSettings(m_saveBox->isChecked() ? m_nameEdit->text() : QString());
    return true;
}

bool ExportReadyPage::validatePage()
{
    // Without a layout, the page was never initialized, so nothing is written and the wizard stays
    // on this page.
    return m_layout && writeWorkbook();
}
