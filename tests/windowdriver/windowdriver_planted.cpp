// Window flows that go wrong on purpose, each run alone by tst_windowdriver, which reads what
// they print: a question opened inside the save dialog that nobody answers, Qt's own question
// that nobody answers, a save dialog that never opens, and a flow that waits past its time limit
// for an answer that never comes. Each must fail, never hang.
#include "../support/WindowDriver.h"
#include "StandInProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace WindowDriver;

class PlantedFlows : public QObject
{
    Q_OBJECT

    StandInProgram m_program;
    QQuickWindow *m_window = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY((m_window = m_program.show()));
        // Written before: the save dialog opens with it selected in its list.
        QFile written(QDir::home().filePath(StandInProgram::proposedName()));
        QVERIFY(written.open(QIODevice::WriteOnly));
        QVERIFY(written.write("RIFF") == 4);
    }

    // The proposed name kept: Qt's dialog asks whether to replace the file, inside its own event
    // loop, and nothing answers.
    void questionInsideTheSaveDialog()
    {
        FileDialogAnswerer answer(StandInProgram::proposedName());
        QVERIFY(clickText(m_window, QStringLiteral("Export")));
        QVERIFY(answer.shown());
    }

    void unansweredQuestion() { QVERIFY(clickText(m_window, QStringLiteral("Ask"))); }

    void dialogNeverShows()
    {
        FileDialogAnswerer answer(QDir::home().filePath(QStringLiteral("other.wav")));
        QVERIFY(clickText(m_window, QStringLiteral("Nothing")));
        QVERIFY2(answer.shown(1, 3000), "no save dialog showed");
    }

    void waitsPastItsTimeLimit() { QVERIFY(clickText(m_window, QStringLiteral("Wait"))); }
};

int main(int argc, char *argv[])
{
    return StandInProgram::run<PlantedFlows>(argc, argv);
}

#include "windowdriver_planted.moc"
