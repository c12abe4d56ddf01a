#include "KySampleObject.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QAudioOutput>
#include <QTemporaryDir>
#include <QtTest>

// A sample preview on a computer with no audio output: the sound server cannot be reached, so
// the output cannot open. The user is told why nothing plays, and nothing is left playing.
class TestSoundPreviewNoOutput : public QObject
{
    Q_OBJECT

private slots:
    void playTellsTheUser()
    {
        auto record = QSharedPointer<KySample>::create();
        record->setData(QByteArray(8820, '\x10'));
        KySampleObject sample(record, nullptr);
        QList<QPointer<Notification>> shown;
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&shown](Notification *n) { shown << n; });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Error while playing sample"));
        sample.play();
        QTRY_COMPARE(shown.size(), 1);
        QVERIFY(shown.first());
        QCOMPARE(shown.first()->getText(), QStringLiteral("Can't play the sample"));
        QVERIFY(shown.first()->getDetails().startsWith(QStringLiteral("No audio output is available.")));
        QCOMPARE(shown.first()->type(), Notification::Error);
        QVERIFY(shown.first()->hasCloseButton());
        QTRY_VERIFY(!sample.audioOutput());
        QVERIFY(!sample.isPlaying());
    }
};

int main(int argc, char *argv[])
{
    // A sound server that is not there, read by Qt's audio plugin when it first connects.
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath(QStringLiteral("gone"))).toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestSoundPreviewNoOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sound_preview_nooutput.moc"
