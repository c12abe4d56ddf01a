#pragma once

#include <QApplication>
#include <QtTest>
#include <QtWebEngine>

// The main() of a test whose window holds the web engine: the engine shares its OpenGL contexts
// with Qt Quick, which it must be told before the application object exists.
template<class Test>
int runWebEngineTest(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
