// Start-up: translator, font, then the main window.

#include "exportwizard.h"
#include "importwizard.h"
#include "kelm.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Varo个人所得税计算器"_s);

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
    return app.exec();
}
