// The application shell: main window, title bar, buttons, skins, about
// dialog and the user's settings file.

#include "aboutusdialog.h"
#include "changeskinwidget.h"
#include "kelm.h"
#include "mainmenu.h"
#include "pushbutton.h"
#include "singlecalcwid.h"
#include "skinwidget.h"
#include "testsupport.h"
#include "titlewidget.h"
#include "toolbutton.h"
#include "usersettings.h"
#include "userprompt.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// Several cases build a whole KELM window and read back what a later window remembers through the
// user settings file.
class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Removing the settings file before every case stops a skin or rule set stored by one case
    // from reaching the next.
    void init() { QFile::remove(UserSettings::fileName()); }

    void settingsFile();
    void turnPageEmitsOnce();
    void pagesCreatedOnceAndKept();
    void draggingNeedsLeftButtonAlone_data();
    void draggingNeedsLeftButtonAlone();
    void maximiseAndRestore();
    void pushButtonStatesAndFrame();
    void skinPaging_data();
    void skinPaging();
    void secondSkinPage();
    void skinChoiceIsRemembered();
    void ruleSetIsRemembered();
    void aboutDialogDefaultSkin();
    void missingHelpIsReported();
};

void TestShell::settingsFile()
{
    QString value = u"stale"_s;
    // A key that is absent still reads as success but empties the output, so the "stale" text must
    // not survive.
    QVERIFY(UserSettings::readSetting(u"./user.ini"_s, u"skin"_s, value));
    QVERIFY(value.isEmpty());
    // An empty file name and an empty key are both refused.
    QVERIFY(!UserSettings::writeSetting(QString(), u"skin"_s, u"x"_s));
    QVERIFY(!UserSettings::readSetting(u"./user.ini"_s, QString(), value));
    QVERIFY(UserSettings::writeSetting(u"./user.ini"_s, u"skin"_s, u":/skin/3_big"_s));
    QVERIFY(UserSettings::readSetting(u"./user.ini"_s, u"skin"_s, value));
    QCOMPARE(value, u":/skin/3_big"_s);
    // Reading the file with plain QSettings shows the value sits under the config group, as
    // "config/skin".
    QSettings raw(u"./user.ini"_s, QSettings::IniFormat);
    QCOMPARE(raw.value(u"config/skin"_s).toString(), u":/skin/3_big"_s);
}

void TestShell::turnPageEmitsOnce()
{
    TitleWidget title;
    QSignalSpy spy(&title, &TitleWidget::functionClicked);
    title.turnPage(u"1"_s);
    // Turning to the page that is already shown emits nothing, so the spy holds one signal after
    // two calls.
    title.turnPage(u"1"_s);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toInt(), 1);
    QVERIFY(title.functionButtons()[1]->selected());
    // Text that is not a number is expected to select page 0 and to deselect button 1.
    title.turnPage(u"not a number"_s);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[1][0].toInt(), 0);
    QVERIFY(!title.functionButtons()[1]->selected());
    // A press on the page button switches at once.
    QTest::mousePress(title.functionButtons()[1], Qt::LeftButton);
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy[2][0].toInt(), 1);
}

void TestShell::pagesCreatedOnceAndKept()
{
    KELM window;
    window.showWidget();
    QWidget *single = window.page(0);
    QVERIFY(single && single->isVisible());
    // Only the first page exists after showWidget; page 1 stays null until it is first turned to.
    QCOMPARE(window.page(1), nullptr);
    QCOMPARE(window.skinPath(), u":/skin/19_big"_s);

    auto *gross = single->findChild<QDoubleSpinBox *>(u"grossWageBox"_s);
    // A value typed on the first page must survive several page switches, which shows the page
    // widget is kept and not rebuilt.
    gross->setValue(6000);
    window.titleWidget()->turnPage(u"1"_s);
    QWidget *batch = window.page(1);
    QVERIFY(batch && batch->isVisible());
    QVERIFY(!single->isVisible());
    window.titleWidget()->turnPage(u"0"_s);
    window.titleWidget()->turnPage(u"1"_s);
    window.titleWidget()->turnPage(u"0"_s);
    QCOMPARE(window.page(0), single);
    QCOMPARE(window.page(1), batch);
    QVERIFY(single->isVisible() && !batch->isVisible());
    QCOMPARE(gross->value(), 6000.0);
    window.actFunction(5); // out of range: nothing happens
    QVERIFY(single->isVisible());
}

void TestShell::draggingNeedsLeftButtonAlone_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("moves");
    // Only the left button held alone may drag; the right button, or left and right together, must
    // leave the window in place.
    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
    QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << false;
}

void TestShell::draggingNeedsLeftButtonAlone()
{
    QFETCH(int, buttons);
    QFETCH(bool, moves);
    QWidget window;
    auto *title = new TitleWidget(&window);
    window.move(100, 100);
    const QPoint start = window.pos();
    const Qt::MouseButtons held(buttons);
    // The press carries one triggering button, which is the left one when both are held, so the
    // case turns on the held-buttons mask.
    const Qt::MouseButton first = held & Qt::LeftButton ? Qt::LeftButton : Qt::RightButton;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), title->mapToGlobal(QPointF(10, 10)), first, held, {});
    QApplication::sendEvent(title, &press);
    // The move is (30, 15) from the press point, and a dragging window must follow by the same
    // offset.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 25), title->mapToGlobal(QPointF(40, 25)), Qt::NoButton, held, {});
    QApplication::sendEvent(title, &move);
    QCOMPARE(window.pos(), moves ? start + QPoint(30, 15) : start);
}

void TestShell::maximiseAndRestore()
{
    KELM window;
    window.showWidget();
    // The window is moved before its geometry is recorded, so the restore check compares against a
    // position that is not the default.
    window.move(37, 41);
    const QRect normal = window.geometry();
    window.showMax();
    QVERIFY(window.isMaximizedByToggle());
    // The test screen may be smaller than the window's minimum size.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected area is the available screen area, widened to the minimum size when that is
    // larger. For example, an 800 × 600 area and a 1000 × 700 minimum give 1000 × 700 at the
    // area's top-left corner.
    QCOMPARE(window.geometry(), available.united(QRect(available.topLeft(), window.minimumSize())));
    window.showMax();
    // A second toggle must bring back exactly the geometry from before maximising.
    QCOMPARE(window.geometry(), normal);
    // A double click on the title bar toggles too.
    QTest::mouseDClick(window.titleWidget(), Qt::LeftButton, {}, QPoint(300, 50));
    QVERIFY(window.isMaximizedByToggle());
}

void TestShell::pushButtonStatesAndFrame()
{
    // A 120 × 30 strip of four frames, each frame one colour.
    QTemporaryFile strip(QDir::tempPath() + u"/strip-XXXXXX.png"_s);
    QVERIFY(strip.open());
    // There are four 30-pixel frames side by side: red for normal, green for hover, blue for
    // pressed, and black, which this case never checks.
    QImage image(120, 30, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::black};
    {
        QPainter p(&image);
        for (int i = 0; i < 4; ++i)
            p.fillRect(i * 30, 0, 30, 30, colours[i]);
    }
    QVERIFY(image.save(&strip, "PNG"));
    strip.close();

    PushButton button;
    button.loadImage(strip.fileName());
    // The button takes the size of one frame: 120 / 4 = 30 wide and the full 30 high.
    QCOMPARE(button.size(), QSize(30, 30));
    QSignalSpy clicked(&button, &PushButton::clicked);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(button.state(), PushButton::Hover);
    // The centre pixel (15, 15) shows which frame is being drawn.
    QCOMPARE(button.grab().toImage().pixelColor(15, 15), QColor(Qt::green));

    QTest::mouseRelease(&button, Qt::LeftButton); // no press before: nothing
    QCOMPARE(clicked.size(), 0);
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.state(), PushButton::Pressed);
    QCOMPARE(button.grab().toImage().pixelColor(15, 15), QColor(Qt::blue));
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    // A release inside the button clicks once and returns the state to hover, not to normal.
    QCOMPARE(button.state(), PushButton::Hover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(button.state(), PushButton::Normal);
    QCOMPARE(button.grab().toImage().pixelColor(15, 15), QColor(Qt::red));

    // Keyboard focus shows as hover; Space clicks.
    button.show();
    // The window must be active before focus can be given, or setFocus would not show.
    QVERIFY(QTest::qWaitForWindowActive(&button));
    button.setFocus(Qt::TabFocusReason);
    // Focus gained by Tab draws the hover frame.
    QCOMPARE(button.grab().toImage().pixelColor(15, 15), QColor(Qt::green));
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.size(), 2);
}

void TestShell::skinPaging_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("firstTileTitle");
    QTest::addColumn<QString>("lastTileTitle");
    QTest::addColumn<QString>("firstTileSkin");
    QTest::addColumn<QString>("visibleNavigation");

    // The steps are fed to showSkin, either as a navigation name or as a page number in text. The
    // three pages start at skins 0, 8 and 16, so eight skins fit on a page.
    QTest::newRow("start") << QStringList() << 1 << u"绽放生命"_s << u"神秘夜空"_s << u":/skin/0_big"_s << u"next last"_s;
    // "previous" on the first page is expected to stay on the first page.
    QTest::newRow("previous on page 1") << QStringList{u"previous"_s} << 1 << u"绽放生命"_s << u"神秘夜空"_s
                                        << u":/skin/0_big"_s << u"next last"_s;
    QTest::newRow("page 2") << QStringList{u"next"_s} << 2 << u"神秘夜空"_s << u"飞翔小鸟"_s << u":/skin/8_big"_s
                            << u"previous next"_s;
    QTest::newRow("last page") << QStringList{u"last"_s} << 3 << u"优雅爵士"_s << u"欢度国庆"_s << u":/skin/16_big"_s
                               << u"first previous"_s;
    // After jumping to page 3 by number, "next" must not go beyond the last page.
    QTest::newRow("next on the last page") << QStringList{u"3"_s, u"next"_s} << 3 << u"优雅爵士"_s << u"欢度国庆"_s
                                           << u":/skin/16_big"_s << u"first previous"_s;
    QTest::newRow("back to first") << QStringList{u"last"_s, u"first"_s} << 1 << u"绽放生命"_s << u"神秘夜空"_s
                                   << u":/skin/0_big"_s << u"next last"_s;
}

void TestShell::skinPaging()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    QFETCH(QString, firstTileTitle);
    QFETCH(QString, lastTileTitle);
    QFETCH(QString, firstTileSkin);
    QFETCH(QString, visibleNavigation);

    SkinWidget chooser;
    // The chooser is shown so that isVisible on the navigation buttons reflects the buttons
    // themselves.
    chooser.show();
    for (const QString &step : steps)
        chooser.showSkin(step);
    QCOMPARE(chooser.pageCount(), 3);
    QCOMPARE(chooser.currentPage(), page);
    QCOMPARE(chooser.tiles().first()->title(), firstTileTitle);
    QCOMPARE(chooser.tiles().last()->title(), lastTileTitle);
    QCOMPARE(chooser.tiles().first()->skinPath(), firstTileSkin);
    QStringList visible;
    // The buttons are checked in a fixed order so the joined names can be compared with the data
    // string.
    for (const QString &which : {u"first"_s, u"previous"_s, u"next"_s, u"last"_s}) {
        if (chooser.navigationButton(which)->isVisible())
            visible << which;
    }
    QCOMPARE(visible.join(u' '), visibleNavigation);
}

// Page 2 shows skins 8 to 15 under the titles at indices 7 to 14, none of
// them naming anybody else's character.
void TestShell::secondSkinPage()
{
    SkinWidget chooser;
    // No show is needed here because only the tiles' titles and paths are read.
    chooser.showSkin(u"2"_s);
    QStringList titles;
    QStringList paths;
    for (const ChangeSkinWidget *tile : chooser.tiles()) {
        titles << tile->title();
        paths << tile->skinPath();
    }
    QCOMPARE(titles, (QStringList{u"神秘夜空"_s, u"安全卫士"_s, u"美丽石头"_s, u"黄色力量"_s, u"魔幻世界"_s,
                                  u"热情活力"_s, u"梦幻天空"_s, u"飞翔小鸟"_s}));
    QCOMPARE(paths.first(), u":/skin/8_big"_s);
    QCOMPARE(paths.last(), u":/skin/15_big"_s);
}

void TestShell::skinChoiceIsRemembered()
{
    {
        KELM window;
        window.showWidget();
        window.showSkinWidget();
        SkinWidget *chooser = window.skinWidget();
        QVERIFY(chooser->isVisible());
        chooser->showSkin(u"2"_s);
        // Pressing a tile's button chooses its skin; the chooser stays open.
        QPushButton *use = chooser->tiles()[3]->findChild<QPushButton *>();
        QTest::mousePress(use, Qt::LeftButton);
        QCOMPARE(window.skinPath(), u":/skin/11_big"_s);
        QVERIFY(chooser->isVisible());
        // The about dialog's skin follows the skin chosen in the window.
        QCOMPARE(AboutUsDialog::skinPath(), u":/skin/11_big"_s);
    }
    // A window built after the first one is destroyed reads skin 11 back from the settings file.
    KELM restarted;
    QCOMPARE(restarted.skinPath(), u":/skin/11_big"_s);
}

void TestShell::ruleSetIsRemembered()
{
    {
        KELM window;
        window.showWidget();
        auto *single = qobject_cast<SingleCalcWid *>(window.page(0));
        QVERIFY(single);
        QCOMPARE(single->ruleSet(), RuleSet::Wages2011); // a first start
        single->setRuleSet(RuleSet::Cumulative2019);
    }
    QSettings raw(UserSettings::fileName(), QSettings::IniFormat);
    // Cumulative2019 is stored as the text "3".
    QCOMPARE(raw.value(u"config/ruleSet"_s).toString(), u"3"_s);
    {
        KELM window;
        window.showWidget();
        QCOMPARE(qobject_cast<SingleCalcWid *>(window.page(0))->ruleSet(), RuleSet::Cumulative2019);
    }
    // A value no version wrote falls back to the 2011 rules.
    QVERIFY(UserSettings::writeSetting(UserSettings::fileName(), u"ruleSet"_s, u"9"_s));
    KELM window;
    window.showWidget();
    QCOMPARE(qobject_cast<SingleCalcWid *>(window.page(0))->ruleSet(), RuleSet::Wages2011);
}

void TestShell::aboutDialogDefaultSkin()
{
    KELM window;
    // With no settings file, the window starts on skin 19 and the about dialog on skin 17.
    QCOMPARE(window.skinPath(), u":/skin/19_big"_s);
    QCOMPARE(AboutUsDialog::skinPath(), u":/skin/17_big"_s);
    AboutUsDialog dialog;
    QCOMPARE(dialog.size(), QSize(520, 290));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The dialog says which rules the figures follow, and all of it shows.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto *rules = dialog.findChild<QLabel *>(u"rulesLabel"_s);
    QVERIFY(rules);
    for (const QString &phrase : {u"2011年9月—2018年9月"_s, u"2018年10月—12月"_s, u"2019年起"_s,
                                  u"免征额3500元（外籍人员4800元）"_s, u"七级超额累进税率"_s,
                                  u"国税函〔2009〕694号"_s, u"自2014年1月1日起已由财税〔2013〕103号取代"_s})
        QVERIFY2(rules->text().contains(phrase), qPrintable(phrase));
    // The label is at least as tall as its text needs at its current width, so no line is cut off.
    QVERIFY(rules->height() >= rules->heightForWidth(rules->width()));
}

void TestShell::missingHelpIsReported()
{
    KELM window;
    QStringList told;
    QList<QUrl> opened;
    // The handlers record messages and URLs in place of real message boxes and the system opener.
    UserPrompt::setMessageHandler([&](QWidget *, const UserPrompt::Message &m) {
        told << m.text;
        return QMessageBox::Ok;
    });
    UserPrompt::setUrlHandler([&](const QUrl &url) {
        opened << url;
        return true;
    });
    Q_EMIT window.mainMenu()->showHelp();
    // With no guide where the program looks, exactly this one message appears and nothing is
    // opened.
    QCOMPARE(told, QStringList{u"找不到帮助文件“使用帮助.pdf”。"_s});
    QVERIFY(opened.isEmpty());

    // The help folder is made under the test's working directory.
    QDir().mkpath(u"help"_s);
    QFile laws(u"help/相关法规.pdf"_s);
    QVERIFY(laws.open(QIODevice::WriteOnly));
    laws.close();
    Q_EMIT window.mainMenu()->showLaws();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].toLocalFile(), QDir::currentPath() + u"/help/相关法规.pdf"_s);
    // Opening a file that was found adds no further message.
    QCOMPARE(told.size(), 1);

    // No program for PDF files: the user is told so and where the file is.
    QStringList informed;
    UserPrompt::setMessageHandler([&](QWidget *, const UserPrompt::Message &m) {
        told << m.text;
        informed << m.informativeText;
        return QMessageBox::Ok;
    });
    // A URL handler that reports failure stands for a machine with no PDF viewer.
    UserPrompt::setUrlHandler([](const QUrl &) { return false; });
    Q_EMIT window.mainMenu()->showLaws();
    QCOMPARE(told.last(), u"没有可以显示 PDF 文件的程序，无法打开帮助文件“相关法规.pdf”。"_s);
    QVERIFY2(informed.last().contains(QDir::currentPath() + u"/help/相关法规.pdf"_s),
             qPrintable(informed.last()));
    // Empty handlers are set back afterwards so later cases use the default prompts.
    UserPrompt::setMessageHandler({});
    UserPrompt::setUrlHandler({});
}

VARO_TEST_MAIN(TestShell)
#include "tst_shell.moc"
