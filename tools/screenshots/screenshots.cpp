// Renders the real windows of the application, driven as a user would, into
// the PNG files the user guide shows (help/images/). Runs headless:
//   QT_QPA_PLATFORM=offscreen screenshots OUTDIR

#include "aboutusdialog.h"
#include "batchcalcwid.h"
#include "singlecalcwid.h"
#include "displaymemodlg.h"
#include "nettogrossdlg.h"
#include "datasourcepage.h"
#include "exportfilepage.h"
#include "exportreadypage.h"
#include "exportsettingpage.h"
#include "exportwizard.h"
#include "etablewidget.h"
#include "formuladlg.h"
#include "importwizard.h"
#include "kelm.h"
#include "ktablewidget.h"
#include "mainmenu.h"
#include "skinwidget.h"
#include "titlewidget.h"
#include "userprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Folder that every PNG is written to. It is set once in main, after the folder has been created
// and before the first save.
QDir g_out;

// Writes the pixmap into g_out, with the format taken from the name's .png suffix. A failure is
// reported on stderr and the run goes on; each success prints the name and pixel size, so the
// tool's output lists what it made.
void save(const QPixmap &pixmap, const QString &name)
{
    const QString path = g_out.filePath(name);
    if (!pixmap.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s %dx%d\n", qPrintable(name), pixmap.width(), pixmap.height());
}

// Runs the event loop for ms milliseconds, so layouts, repaints and queued signals land before the
// next grab.
void settle(int ms = 50)
{
    QTest::qWait(ms);
}

// Enters one case on the single-calculation page: four spin boxes found by object name, then a
// click on the calculate button, as a user would. Each call adds one calculation to the page. The
// names must match the page's widgets.
void enterSingle(QWidget *page, double gross, double insurance, double bonus, double annuity)
{
    const std::pair<const char16_t *, double> values[] = {
        {u"grossWageBox", gross}, {u"insuranceBox", insurance}, {u"bonusBox", bonus}, {u"annuityBox", annuity}};
    for (const auto &[name, value] : values)
        page->findChild<QDoubleSpinBox *>(QString::fromUtf16(name))->setValue(value);
    QTest::mouseClick(page->findChild<QPushButton *>(u"calcButton"_s), Qt::LeftButton);
}

// Fills the batch page's input table with `rows` invented employees below its header rows, then
// notifies the page once. Columns 0..5 get: a number from 1001, a name, gross, 10.5% of gross,
// twice the gross on every fourth row, and 500.00 on every ninth row.
void fillPayroll(BatchCalcWid *page, int rows)
{
    static const QString surnames = u"王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗"_s;
    static const QString given = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂"_s;
    KTableWidget *input = page->inputTable();
    // Sizes the table for the header rows plus one row per employee before any setItem, so every
    // target row already exists.
    input->setRows(rows + BatchCalcWid::HeaderRows);
    for (int i = 0; i < rows; ++i) {
        const int r = i + BatchCalcWid::HeaderRows;
        // Gross stays between 4500 and 22400 in steps of 100, because i*7919 % 180 lies in 0..179.
        // For i = 1, 7919 % 180 = 179, so gross = 22400. For i = 2, 15838 % 180 = 178, so gross =
        // 22300.
        const double gross = 4500 + (i * 7919 % 180) * 100.0;
        // A name is two characters, or three when i is not a multiple of 3. The multipliers 7 and
        // 11 spread the given-name picks so that neighbouring rows differ.
        const QString name = QString(surnames[i % surnames.size()]) + given[(i * 7) % given.size()]
                             + (i % 3 ? QString(given[(i * 11) % given.size()]) : QString());
        const QString cells[] = {QString::number(1001 + i), name, QString::number(gross, 'f', 2),
                                 QString::number(gross * 0.105, 'f', 2),
                                 i % 4 == 0 ? QString::number(gross * 2, 'f', 2) : QString(),
                                 i % 9 == 0 ? u"500.00"_s : QString()};
        for (int c = 0; c < 6; ++c) {
            // Empty values get no item at all, so those cells stay itemless rather than holding an
            // empty string.
            if (!cells[c].isEmpty())
                input->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    page->inputChanged();
}

} // namespace

int main(int argc, char **argv)
{
    // Exits with code 2 when the output folder is missing, before any widget is made.
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots OUTDIR\n");
        return 2;
    }
    // A fresh home and working folder: no user.ini, no history of the user's.
    QTemporaryDir sandbox;
    // HOME is set before QApplication exists, so QDir::home() and anything resolved from it during
    // the run land in the sandbox. The sandbox is deleted when main returns.
    qputenv("HOME", QFile::encodeName(sandbox.path()));
    // Made absolute before the working folder changes, so a relative OUTDIR still means the folder
    // the tool was started in.
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Relative paths used later, such as examples/..., resolve inside the sandbox.
    QDir::setCurrent(sandbox.path());
    QApplication app(argc, argv);
    // Maps the application's font name to fonts a headless system may have, so the CJK text gets
    // glyphs.
    QFont::insertSubstitutions(u"微软雅黑"_s, {u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s});
    QApplication::setFont(QFont(u"微软雅黑"_s, 9));
    QDir().mkpath(outDir);
    g_out = QDir(outDir);
    // Answers every prompt with Ok at once without showing it, so no modal box blocks the run or
    // shows up in a shot.
    UserPrompt::setMessageHandler([](QWidget *, const UserPrompt::Message &) { return QMessageBox::Ok; });

    KELM window;
    // A fixed size keeps every window shot at the same dimensions from run to run.
    window.resize(960, 640);
    window.showWidget();
    settle();
    QWidget *single = window.page(0);
    // Four calculations in a row, so the shot shows the page after several cases; the last case
    // has all four values set.
    enterSingle(single, 6800, 720, 0, 0);
    enterSingle(single, 9500, 1100, 0, 0);
    enterSingle(single, 3000, 300, 24000, 0);
    enterSingle(single, 12000, 1500, 30000, 1000);
    settle();
    save(window.grab(), u"main-single.png"_s);

    {
        // qobject_cast gives null if page 0 is some other widget. The dialog then gets an empty
        // text.
        auto *singlePage = qobject_cast<SingleCalcWid *>(single);
        DisplayMemoDlg memo(u"个税计算过程"_s, singlePage ? singlePage->memo() : QString());
        memo.show();
        settle();
        save(memo.grab(), u"memo.png"_s);
    }

    // A bonus one yuan into the first dead zone: the red line under the table.
    enterSingle(single, 8000, 0, 18001, 0);
    settle();
    save(window.grab(), u"single-deadzone.png"_s);

    {
        NetToGrossDlg dialog(120000, true);
        // Targets are set by object name before show, so the shot shows the dialog with the values
        // already filled in.
        const std::pair<const char16_t *, double> targets[] = {
            {u"wageTargetBox", 8000}, {u"bonusTargetBox", 20000}};
        for (const auto &[name, value] : targets)
            dialog.findChild<QDoubleSpinBox *>(QString::fromUtf16(name))->setValue(value);
        dialog.show();
        settle();
        save(dialog.grab(), u"nettogross.png"_s);
    }

    // Rule set, month and the extra amount are changed for this one shot. The last line puts the
    // Wages2011 rule set back.
    if (auto *singlePage = qobject_cast<SingleCalcWid *>(single)) {
        // The same page under cumulative withholding: March of a year whose
        // earlier months were alike, with a bonus taxed on its own.
        singlePage->setRuleSet(RuleSet::Cumulative2019);
        singlePage->findChild<QSpinBox *>(u"monthBox"_s)->setValue(3);
        singlePage->findChild<QDoubleSpinBox *>(u"additionalBox"_s)->setValue(2000);
        enterSingle(single, 30000, 4500, 36001, 0);
        settle();
        save(window.grab(), u"main-cumulative.png"_s);
        singlePage->setRuleSet(RuleSet::Wages2011);
    }

    {
        // The menu as it opens under the title bar's menu button.
        MainMenu *menu = window.mainMenu();
        // adjustSize gives the menu its natural size without showing it, so grab() renders it at
        // that size.
        menu->adjustSize();
        // A 480x260 strip at the window's top-right corner; on the 960-wide window it spans x
        // 480..960.
        const QRect strip(window.width() - 480, 0, 480, 260);
        QPixmap shot = window.grab(strip);
        QPainter painter(&shot);
        // Paints the menu where it would open: 150 px left of the right edge and 22 px down, in
        // strip coordinates. With width 960: (810,22) - (480,0) = (330,22).
        const QPoint at = QPoint(window.width() - 150, 22) - strip.topLeft();
        painter.drawPixmap(at, menu->grab());
        painter.end();
        save(shot, u"menu.png"_s);
    }

    window.titleWidget()->turnPage(u"1"_s);
    auto *batch = qobject_cast<BatchCalcWid *>(window.page(1));
    fillPayroll(batch, 300);
    // calc() may finish later. The loop polls every 5 ms, keeping events moving, until the page
    // reports Calculated. There is no limit on the wait.
    batch->calc();
    while (batch->dataState() != BatchCalcWid::Calculated)
        QTest::qWait(5);
    settle();
    save(window.grab(), u"batch.png"_s);

    {
        // The first bonus of the run in a dead zone, with its tool tip.
        KTableWidget *result = batch->resultTable();
        QTableWidgetItem *marked = nullptr;
        // Scans the data rows below the header, each row left to right, and stops at the first
        // item that has a background set.
        for (int r = BatchCalcWid::HeaderRows; r < result->rowCount() && !marked; ++r) {
            for (int c = 0; c < result->columnCount() && !marked; ++c) {
                QTableWidgetItem *item = result->item(r, c);
                if (item && item->data(Qt::BackgroundRole).isValid())
                    marked = item;
            }
        }
        // With no such item, batch-deadzone.png is not written.
        if (marked) {
            // Centring the cell leaves room for the tip painted under it.
            result->scrollToItem(marked, QAbstractItemView::PositionAtCenter);
            settle();
            const QRect cellRect = result->visualItemRect(marked);
            // The cell rectangle is in viewport coordinates. Mapping through the viewport gives
            // the window point 10 px right of and 4 px below the cell's bottom-left corner.
            const QPoint tipAt = result->viewport()->mapTo(&window, cellRect.bottomLeft() + QPoint(10, 4));
            // A real tool tip is a separate top-level window that window.grab() does not capture.
            // A QLabel styled like one is rendered and painted onto the shot instead.
            QLabel tip(marked->toolTip());
            tip.setStyleSheet(u"QLabel{background:rgb(255,255,225); color:black; border:1px solid gray; padding:3px;}"_s);
            tip.resize(tip.sizeHint());
            QPixmap shot = window.grab();
            QPainter painter(&shot);
            // x is clamped so the label ends at least 4 px inside the right edge.
            painter.drawPixmap(QPoint(std::min(tipAt.x(), shot.width() - tip.width() - 4), tipAt.y()), tip.grab());
            painter.end();
            save(shot, u"batch-deadzone.png"_s);
        }
    }

    {
        // The import wizard's pages on the standard example with its set, as
        // a new user meets them.
        QDir(sandbox.path()).mkpath(u"examples"_s);
        const QString example = u"examples/标准工资表.xlsx"_s;
        // Copies the example into the sandbox so the wizard gets a relative path under the working
        // folder. The source folder comes from the EXAMPLES_DIR macro.
        QFile::copy(QStringLiteral(EXAMPLES_DIR) + u"/标准工资表.xlsx"_s, example);
        ImportWizard wizard(batch->inputTable(), 0, batch);
        wizard.resize(800, 600);
        wizard.show();
        settle();
        // static_cast relies on the page at SourcePage being a DataSourcePage.
        auto *source = static_cast<DataSourcePage *>(wizard.page(ImportWizard::SourcePage));
        source->fileEdit()->setText(example);
        source->setBox()->setCurrentIndex(1);
        settle();
        save(wizard.grab(), u"import-source.png"_s);
        // Each next() moves one page on; the names follow the order the pages come in. settle(100)
        // gives each page twice the default time to load.
        const char16_t *pages[] = {u"import-range.png", u"import-mapping.png", u"import-check.png", u"import-ready.png"};
        for (const char16_t *name : pages) {
            wizard.next();
            settle(100);
            save(wizard.grab(), QString::fromUtf16(name));
        }
    }

    {
        // The export wizard on that payroll, page by page.
        ExportWizard wizard(batch->inputTable(), batch->resultTable());
        wizard.resize(800, 600);
        wizard.show();
        auto *filePage = static_cast<ExportFilePage *>(wizard.page(ExportWizard::FilePage));
        // The target path lies in the sandbox home.
        filePage->fileEdit()->setText(QDir::home().filePath(u"2012年3月.xlsx"_s));
        settle();
        save(wizard.grab(), u"export-file.png"_s);
        wizard.next();
        settle();
        save(wizard.grab(), u"export-template.png"_s);
        // A choice of one's own: code and name, the subtotals and the
        // month's tax, so that the preview fits the page.
        wizard.findChild<QComboBox *>(u"templateBox"_s)->setCurrentIndex(3);
        wizard.next();
        auto *setting = static_cast<ExportSettingPage *>(wizard.page(ExportWizard::SettingPage));
        // Rows 0..4 and 8 of the result list are selected one at a time, each added with
        // addOriginalResult.
        for (int row : {0, 1, 2, 3, 4, 8}) {
            setting->resultList()->selectRow(row);
            setting->addOriginalResult();
        }
        setting->inputList()->selectRow(4);
        settle();
        save(wizard.grab(), u"export.png"_s);
        wizard.next();
        auto *ready = static_cast<ExportReadyPage *>(wizard.page(ExportWizard::ReadyPage));
        // The box is checked only for the shot. reject() below closes the wizard instead of
        // finishing it.
        ready->saveBox()->setChecked(true);
        settle();

        save(wizard.grab(), u"export-ready.png"_s);
        wizard.reject();
    }

    SkinWidget *skins = window.skinWidget();
    // Skin "1" is shown before the grab; the widget is hidden again after it.
    skins->showSkin(u"1"_s);
    skins->show();
    settle();
    save(skins->grab(), u"skins.png"_s);
    skins->hide();

    {
        AboutUsDialog about;
        about.show();
        settle();
        save(about.grab(), u"about.png"_s);
    }

    {
        FormulaDlg formula({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s});
        formula.editor()->setPlainText(u"( E + F ) * 12"_s);
        formula.show();
        settle();
        save(formula.grab(), u"formula.png"_s);
    }
    return 0;
}
