#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// The main() of a test that starts the program's managers on a clean machine of its own: settings,
// library, caches and logs go to a temporary home, removed at the end (a keychain session started
// by a wrapper keeps its own).
template<class Test>
int runInTemporaryHome(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("di-zorurev");
    QCoreApplication::setApplicationVersion("2.8.0");
    QCoreApplication::setOrganizationName("velto");
    Test test;
    return QTest::qExec(&test, argc, argv);
}
