#pragma once
// Shared set-up for the test programs: a fixed locale, and a fresh temporary
// home and working directory so that no test reads or writes the machine's
// own settings or history.

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdlib>

namespace testsupport {

inline void isolateEnvironment()
{
    QLocale::setDefault(QLocale::c());
    static QTemporaryDir sandbox;
    if (!sandbox.isValid())
        qFatal("cannot create a temporary directory");
    const QByteArray path = QFile::encodeName(sandbox.path());
    qputenv("HOME", path);
    QDir::setCurrent(sandbox.path());
}

} // namespace testsupport

// QTEST_MAIN variants that isolate the environment before the application object exists.
#define VARO_TEST_MAIN(TestObject) \
    int main(int argc, char **argv) \
    { \
        testsupport::isolateEnvironment(); \
        QApplication app(argc, argv); \
        TestObject tc; \
        return QTest::qExec(&tc, argc, argv); \
    }

#define VARO_TEST_CORE_MAIN(TestObject) \
    int main(int argc, char **argv) \
    { \
        testsupport::isolateEnvironment(); \
        QCoreApplication app(argc, argv); \
        TestObject tc; \
        return QTest::qExec(&tc, argc, argv); \
    }
