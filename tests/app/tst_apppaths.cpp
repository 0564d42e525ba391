// Where the program finds help/ and examples/ and where it keeps its
// settings: for a staged or copied program, an installed one and a bare one,
// always started from some other working directory; then the real program
// copied into such layouts and started from elsewhere.

#include "apppaths.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QString configDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/varo"_s;
}

// Makes the files named in `layout` under `root`; a name ending in "/" is a
// folder.
void build(const QString &root, const QStringList &layout)
{
    for (const QString &entry : layout) {
        if (entry.endsWith(u'/'))
            QDir().mkpath(root + u'/' + entry);
        else
            makeFile(root + u'/' + entry);
    }
}

// Replaces "<root>" and "<config>" in an expected path.
QString expand(QString path, const QString &root)
{
    path.replace(u"<root>"_s, root);
    path.replace(u"<config>"_s, configDir());
    return path;
}

} // namespace

class TestAppPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layouts_data();
    void layouts();
    void readOnlyProgramFolderUsesConfig();
    void realProgramFromAnotherFolder_data();
    void realProgramFromAnotherFolder();
};

void TestAppPaths::initTestCase()
{
    // The machine's own installed data must not answer for the layouts here.
    static QTemporaryDir noSystemData;
    qputenv("XDG_DATA_DIRS", QFile::encodeName(noSystemData.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(noSystemData.path()));
}

void TestAppPaths::layouts_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("examples");
    QTest::addColumn<QString>("settings");

    QTest::newRow("staged or copied folder")
        << QStringList{u"prog/help/使用帮助.pdf"_s, u"prog/examples/"_s, u"cwd/help/使用帮助.pdf"_s}
        << u"prog"_s << u"<root>/prog/help"_s << u"<root>/prog/help/使用帮助.pdf"_s
        << u"<root>/prog/examples"_s << u"<root>/prog"_s;
    QTest::newRow("installed")
        << QStringList{u"usr/bin/"_s, u"usr/share/varo/help/使用帮助.pdf"_s,
                       u"usr/share/varo/examples/"_s}
        << u"usr/bin"_s << u"<root>/usr/share/varo/help"_s
        << u"<root>/usr/share/varo/help/使用帮助.pdf"_s << u"<root>/usr/share/varo/examples"_s
        << u"<config>"_s;
    // A help/ beside the program that lacks the guide does not hide the
    // installed one; its folder still makes the program folder its own.
    QTest::newRow("incomplete help beside the program")
        << QStringList{u"usr/bin/help/"_s, u"usr/share/varo/help/使用帮助.pdf"_s}
        << u"usr/bin"_s << u"<root>/usr/bin/help"_s << u"<root>/usr/share/varo/help/使用帮助.pdf"_s
        << QString() << u"<root>/usr/bin"_s;
    QTest::newRow("bare program, data in the working directory")
        << QStringList{u"bin/"_s, u"cwd/help/使用帮助.pdf"_s, u"cwd/examples/"_s}
        << u"bin"_s << u"<root>/cwd/help"_s << u"<root>/cwd/help/使用帮助.pdf"_s
        << u"<root>/cwd/examples"_s << u"<config>"_s;
    QTest::newRow("nothing anywhere")
        << QStringList{u"bin/"_s, u"cwd/"_s} << u"bin"_s << QString() << QString() << QString()
        << u"<config>"_s;
}

void TestAppPaths::layouts()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, program);
    QFETCH(QString, help);
    QFETCH(QString, guide);
    QFETCH(QString, examples);
    QFETCH(QString, settings);

    QTemporaryDir root;
    build(root.path(), layout);
    QDir().mkpath(root.path() + u"/cwd"_s);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root.path() + u"/cwd"_s);
    const QString programDir = root.path() + u'/' + program;

    QCOMPARE(AppPaths::dataDirFor(programDir, u"help"_s), expand(help, root.path()));
    QCOMPARE(AppPaths::dataFileFor(programDir, u"help/使用帮助.pdf"_s), expand(guide, root.path()));
    QCOMPARE(AppPaths::dataDirFor(programDir, u"examples"_s), expand(examples, root.path()));
    QCOMPARE(AppPaths::settingsDirFor(programDir), expand(settings, root.path()));
    QDir::setCurrent(previous);
}

void TestAppPaths::readOnlyProgramFolderUsesConfig()
{
    if (geteuid() == 0)
        QSKIP("root may write to any folder");
    QTemporaryDir root;
    build(root.path(), {u"prog/help/使用帮助.pdf"_s});
    const QString program = root.path() + u"/prog"_s;
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QCOMPARE(AppPaths::settingsDirFor(program), configDir());
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestAppPaths::realProgramFromAnotherFolder_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("settings");
    QTest::newRow("copied folder") << u"prog/varo"_s << u"prog"_s << u"<root>/prog"_s;
    QTest::newRow("installed") << u"usr/bin/varo"_s << u"usr/share/varo"_s << u"<config>"_s;
}

// The real program, copied into each layout and started from a folder that
// has no help of its own, says where it found its folders once its window
// is up.
void TestAppPaths::realProgramFromAnotherFolder()
{
    QFETCH(QString, binary);
    QFETCH(QString, data);
    QFETCH(QString, settings);

    QTemporaryDir root;
    const QString program = root.path() + u'/' + binary;
    QDir().mkpath(QFileInfo(program).absolutePath());
    QVERIFY(QFile::copy(QStringLiteral(VARO_PROGRAM), program));
    build(root.path(), {data + u"/help/使用帮助.pdf"_s, data + u"/examples/"_s, u"elsewhere/"_s});

    QProcess varo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QT_LOGGING_RULES"_s, u"varo.start.info=true"_s);
    varo.setProcessEnvironment(env);
    varo.setWorkingDirectory(root.path() + u"/elsewhere"_s);
    varo.setProcessChannelMode(QProcess::SeparateChannels);
    varo.start(program, {});
    QVERIFY(varo.waitForStarted());
    QByteArray log;
    QDeadlineTimer deadline(60000);
    while (!log.contains("settings: ") || !log.endsWith('\n')) {
        QVERIFY2(varo.state() == QProcess::Running, log.constData());
        QVERIFY2(!deadline.hasExpired(), log.constData());
        varo.waitForReadyRead(200);
        log += varo.readAllStandardError();
    }
    varo.kill();
    varo.waitForFinished();

    const QString text = QString::fromUtf8(log);
    QVERIFY2(text.contains(u"window shown"_s), log.constData());
    const QString expected = u"varo.start: help: %1/help\nvaro.start: examples: %1/examples\n"
                                  u"varo.start: settings: %2\n"_s
                                 .arg(root.path() + u'/' + data, expand(settings, root.path()));
    QVERIFY2(text.contains(expected), qPrintable(text + u"\nexpected:\n"_s + expected));
}

VARO_TEST_CORE_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
