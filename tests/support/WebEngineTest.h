#pragma once

#include <QApplication>
#include <QtTest>

// The main() of a test whose window holds the web engine, started as the program starts: the
// engine shares its OpenGL contexts with Qt Quick, which Qt sets up when told so before the
// application object exists; the engine itself is loaded with the first web view.
template<class Test>
int runWebEngineTest(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
