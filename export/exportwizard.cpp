/*
 * Holds the export choices that the four wizard pages read and write: file name, title, template,
 * chosen columns, scope and the columnsApplied flag. The pages hand their results over in
 * validatePage, and the template page's setTemplate reloads the columns only when the index
 * changes. The templates' settings path is static and defaults to the application's settings
 * folder. run opens the wizard modally on a batch page's tables.
 */
#include "exportwizard.h"
#include "apppaths.h"

#include "batchcalcwid.h"
#include "exportfilepage.h"
#include "exportreadypage.h"
#include "exportsettingpage.h"
#include "exporttemplatepage.h"
#include "ktablewidget.h"

#include <QKeyEvent>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

QString &configuredSettingsPath()
{
    // An empty path means the default file is used.
    static QString path;
    return path;
}

} // namespace

void ExportWizard::setSettingsPath(const QString &path)
{
    configuredSettingsPath() = path;
}

QString ExportWizard::settingsPath()
{
    return configuredSettingsPath().isEmpty() ? AppPaths::settingsFile(u"exportset.ini"_s) : configuredSettingsPath();
}

ExportWizard::ExportWizard(QTableWidget *inputTable, QTableWidget *resultTable, QWidget *parent)
    : QWizard(parent), m_inputTable(inputTable), m_resultTable(resultTable),
      m_templates(settingsPath(), m_exportKind)
{
    setPage(FilePage, new ExportFilePage(this));
    setPage(TemplatePage, new ExportTemplatePage(this));
    setPage(SettingPage, new ExportSettingPage(this));
    setPage(ReadyPage, new ExportReadyPage(this));
    setStartId(FilePage);

    setWizardStyle(QWizard::ModernStyle);
    setPixmap(QWizard::LogoPixmap, QPixmap(u":/img/logo"_s));
    const QPixmap banner(u":/img/banner"_s);
    // The banner is optional; it is stretched to 800 pixels wide, the wizard's minimum width, and
    // keeps its height.
    if (!banner.isNull())
        setPixmap(QWizard::BannerPixmap, banner.scaled(800, banner.height(), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation));
    setButtonText(QWizard::BackButton, u"上一步"_s);
    setButtonText(QWizard::NextButton, u"下一步"_s);
    setButtonText(QWizard::FinishButton, u"执行"_s);
    setButtonText(QWizard::CancelButton, u"取消"_s);
    setWindowTitle(u"导出结果向导"_s);
    setMinimumSize(800, 600);
}

void ExportWizard::install()
{
    // Registers run as the batch page's export callback.
    BatchCalcWid::setExportAction(&ExportWizard::run);
}

void ExportWizard::run(BatchCalcWid *page)
{
    ExportWizard wizard(page->inputTable(), page->resultTable(), page);
    wizard.exec();
}

void ExportWizard::setTemplate(int index)
{
    // m_currentTemplate starts at -1, so the first call always loads a template.
    if (index == m_currentTemplate)
        return;
    m_currentTemplate = index;
    m_columnsApplied = false;
    // Only a saved template overwrites m_exportScope; the built-ins leave the previous scope in
    // place.
    m_chosenColumns = m_templates.columns(index, &m_exportScope);
}

bool ExportWizard::saveSettings(const QString &name)
{
    return m_templates.save(m_currentTemplate, name, m_chosenColumns, m_exportScope);
}

void ExportWizard::keyPressEvent(QKeyEvent *event)
{
    // Escape would throw the user's choices away; only "取消" does that.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWizard::keyPressEvent(event);
}
