#pragma once

// A small program with a window of its own for the window driver's tests: buttons a flow clicks,
// whose actions open what the real program opens from a click (its save dialog with a proposed
// name, Qt's question), or open nothing, or wait for an answer that never comes, as a question of
// the program's own that nobody answers would; and a name field to type into.
#include "KyFileDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

class StandInProgram : public QObject
{
    Q_OBJECT

public:
    // A test program's main(): Qt's own dialogs whatever the desktop offers, a home of the run's
    // own, then the test cases of `Tests`.
    template<class Tests>
    static int run(int argc, char *argv[])
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        QApplication app(argc, argv);
        Tests tests;
        return QTest::qExec(&tests, argc, argv);
    }

    // The proposed name of the save dialog, and the title of each dialog.
    static QString proposedName() { return QStringLiteral("key 0.wav"); }
    static QString saveTitle() { return QStringLiteral("Export sample as WAV"); }
    static QString questionTitle() { return QStringLiteral("Remove from di-radud"); }
    static QString question() { return QStringLiteral("Remove the ze-vorod from the instrument?"); }

    // The window, shown and active; nullptr when it did not show.
    QQuickWindow *show()
    {
        m_engine.rootContext()->setContextProperty(QStringLiteral("program"), this);
        m_engine.loadData(R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    title: "Stand-in"
    x: 0; y: 0; width: 400; height: 300
    visible: true
    Column {
        spacing: 10
        Repeater {
            model: ["Export", "Ask", "Nothing", "Wait"]
            Rectangle {
                width: 200; height: 40; color: "lightgray"
                Text { anchors.centerIn: parent; text: modelData }
                MouseArea { anchors.fill: parent; onClicked: program.act(modelData) }
            }
        }
        Rectangle {
            width: 200; height: 30; border.color: "gray"
            TextInput { objectName: "nameField"; anchors.fill: parent; anchors.margins: 4 }
        }
    }
}
)");
        auto *window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->requestActivate();
        return QTest::qWaitForWindowActive(window) ? window : nullptr;
    }

    Q_INVOKABLE void act(const QString &what)
    {
        if (what == QLatin1String("Export")) {
            saved << KyFileDialog::saveFile(saveTitle(), QString(), proposedName(),
                                            QStringLiteral("Sample (*.wav)"));
        } else if (what == QLatin1String("Ask")) {
            answers << QMessageBox::question(nullptr, questionTitle(), question());
        } else if (what == QLatin1String("Wait")) {
            QEventLoop never;
            never.exec();
        }
    }

    // What each save dialog answered, and each question.
    QList<KyFileDialog::Answer> saved;
    QList<int> answers;

private:
    QQmlApplicationEngine m_engine;
};
