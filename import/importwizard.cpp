/*
 * Builds the five-page wizard and holds the state its pages pass to one another: file, sheet, row
 * range, rules, mapping, checked table and import mode. setLastSet clears the range, the rules and
 * their two flags before loading the chosen set. saveSet packs the current values into an
 * ImportSet and writes it back. store() builds a new ImportSetStore on each call from the settings
 * path and the table kind. install makes the batch page open a new modal wizard on its input table
 * for each import.
 */
#include "importwizard.h"

#include "datacheckpage.h"
#include "datacontrastpage.h"
#include "datadefinepage.h"
#include "datareadypage.h"
#include "datasourcepage.h"

#include "batchcalcwid.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace {

QString &settingsPath()
{
    // A function-local static, shared by every wizard and empty until setSettingsPath is called.
    static QString path;
    return path;
}

} // namespace

void ImportWizard::setSettingsPath(const QString &path)
{
    settingsPath() = path;
}

void ImportWizard::showProgress(QProgressDialog &progress)
{
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(500);
    // A minimum duration of 0 shows the dialog at once; autoClose and autoReset off keep it
    // visible at 100 % until it goes out of scope.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
}

ImportSetStore ImportWizard::store() const
{
    // A path set after a wizard is built still applies to its next store() call.
    return ImportSetStore(settingsPath().isEmpty() ? ImportSetStore::defaultPath() : settingsPath(), m_tableKind);
}

ImportWizard::ImportWizard(KTableWidget *targetTable, int tableKind, QWidget *parent)
    : QWizard(parent)
    , m_targetTable(targetTable)
    , m_tableKind(tableKind)
{
    // A fresh installation offers the set of the standard payroll.
    if (tableKind == 0)
        store().ensureStandardSet();

    setPage(SourcePage, new DataSourcePage(this));
    setPage(DefinePage, new DataDefinePage(this));
    setPage(ContrastPage, new DataContrastPage(this));
    setPage(CheckPage, new DataCheckPage(this));
    setPage(ReadyPage, new DataReadyPage(this));
    setStartId(SourcePage);

    setWizardStyle(QWizard::ModernStyle);
    setPixmap(QWizard::LogoPixmap, QPixmap(u":/img/logo"_s));
    const QPixmap banner(u":/img/banner"_s);
    if (!banner.isNull())
        setPixmap(QWizard::BannerPixmap, banner.scaled(800, banner.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    setButtonText(QWizard::BackButton, u"上一步"_s);
    setButtonText(QWizard::NextButton, u"下一步"_s);
    setButtonText(QWizard::FinishButton, u"执行"_s);
    setButtonText(QWizard::CommitButton, u"执行"_s);
    setButtonText(QWizard::CancelButton, u"取消"_s);
    setWindowTitle(u"导入工资表向导"_s);
    setMinimumSize(800, 600);
}

ImportWizard::~ImportWizard() = default;

void ImportWizard::install()
{
    BatchCalcWid::setImportAction([](BatchCalcWid *page) {
        // The wizard lives on the stack with the batch page as its parent and is destroyed when
        // exec returns.
        ImportWizard wizard(page->inputTable(), 0, page);
        wizard.exec();
    });
}

void ImportWizard::keyPressEvent(QKeyEvent *event)
{
    // A stray Escape must not throw away the user's mapping.
    if (event->key() == Qt::Key_Escape)
        return;
    QWizard::keyPressEvent(event);
}

void ImportWizard::setFileName(const QString &name)
{
    if (name != m_fileName)
        m_fileName = name;
}

void ImportWizard::setSheetTable(KTableWidget *table, const SheetGrid *grid)
{
    m_sheetTable = table;
    m_sheetGrid = grid;
}

void ImportWizard::setLastSet(int index)
{
    // The same index returns at once, so the range and rules edited since are kept.
    if (index == m_lastSet)
        return;
    m_lastSet = index;
    // Clearing comes before loading, so index 0, or a set that cannot be loaded, leaves sheet 0, a
    // default range and no rules.
    setRangeFixed(false);
    setRulesLoaded(false);
    loadSet(index);
}

void ImportWizard::setRangeFixed(bool fixed)
{
    m_rangeFixed = fixed;
    if (!fixed) {
        m_range = RowRange{};
        m_sheetNO = 0;
    }
}

void ImportWizard::setRulesLoaded(bool loaded)
{
    m_rulesLoaded = loaded;
    if (!loaded) {
        m_ruleTitles.clear();
        m_ruleWidths.clear();
        m_ruleFormulas.clear();
    }
}

void ImportWizard::loadSet(int index)
{
    const std::optional<ImportSet> set = store().load(index);
    // Without a set, every value stays as it was.
    if (!set)
        return;
    m_sheetNO = set->sheetNO;
    m_range = set->range;
    // The three rule lists are kept parallel, one entry per rule.
    m_ruleTitles.clear();
    m_ruleWidths.clear();
    m_ruleFormulas.clear();
    for (const ImportRule &rule : set->rules) {
        m_ruleTitles.append(rule.title);
        m_ruleWidths.append(rule.width);
        m_ruleFormulas.append(rule.formula);
    }
}

void ImportWizard::saveSet(const QString &name)
{
    ImportSet set;
    set.sheetNO = m_sheetNO;
    set.range = m_range;
    for (int i = 0; i < m_ruleTitles.size(); ++i)
        set.rules.append({m_ruleTitles[i], m_ruleWidths.value(i), m_ruleFormulas.value(i)});
    // An empty name makes the store write only the last set and the import mode.
    store().save(m_lastSet, m_importMode, name, set);
}
