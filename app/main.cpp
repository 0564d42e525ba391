// Start-up: translator, font, then the main window.

#include "apppaths.h"
#include "exportwizard.h"
#include "importwizard.h"
#include "kelm.h"
#include "version.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

// Where the program found its folders, for support and for the package
// check: QT_LOGGING_RULES="varo.start.info=true" prints it once the window
// is up.
Q_LOGGING_CATEGORY(lcStart, "varo.start", QtWarningMsg)

int main(int argc, char *argv[])
{
    // Answered before any window system is needed, so that it works on a
    // console and in package scripts.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("varo %s\n", VARO_VERSION);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Varo个人所得税计算器"_s);
    QApplication::setApplicationVersion(QStringLiteral(VARO_VERSION));
    // Lets the desktop match the window to the installed menu entry and icon.
    QApplication::setDesktopFileName(u"cn.varo.Varo"_s);

    // Qt's own dialogs and buttons in Chinese: a translation shipped beside
    // the program first, else the one installed with Qt.
    QTranslator translator;
    if (translator.load(u"qt_zh_CN"_s)
        || translator.load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&translator);
    }

    // The design's face is Microsoft YaHei; on Linux the CJK faces stand in.
    QFont::insertSubstitutions(u"微软雅黑"_s, {u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s});
    QApplication::setFont(QFont(u"微软雅黑"_s, 9));

    ImportWizard::install();
    ExportWizard::install();

    KELM window;
    window.showWidget();
    qCInfo(lcStart, "window shown");
    qCInfo(lcStart, "help: %s", qUtf8Printable(AppPaths::dataDir(u"help"_s)));
    qCInfo(lcStart, "examples: %s", qUtf8Printable(AppPaths::dataDir(u"examples"_s)));
    qCInfo(lcStart, "settings: %s", qUtf8Printable(AppPaths::settingsDir()));
    return app.exec();
}
