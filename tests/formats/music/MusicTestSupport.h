/*
 * Supplies the shared tools of the music format tests: log capture, fixture loading, building of
 * events and filled loops, and byte comparison with short failure texts. Events from makeEvent go
 * into a loop through fillLoop, which changes the music it is given, and the exported bytes are
 * then checked as hex text or through KY_COMPARE_BYTES. LogCapture swaps the process-wide Qt
 * message handler, so it catches what any code logs during its lifetime.
 */
#pragma once

#include "KyEvent.h"
#include "KyInstrumentInfo.h"
#include "KyLoop.h"
#include "KyMusic.h"
#include "KyTrack.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtTest>

// Collects every log message while alive, so tests can check what was reported
// without depending on how the message items are spaced.
class LogCapture
{
public:
    LogCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Captures must end in the reverse order of their creation, as scoped variables do, or a stale
    // handler is put back.
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    bool contains(const QString &text) const
    {
        for (const QString &message : qAsConst(s_messages))
            if (message.contains(text))
                return true;
        return false;
    }
    QString all() const { return s_messages.join(QLatin1Char('\n')); }
    void clear() { s_messages.clear(); }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Nothing is passed on to the previous handler, so captured messages do not show in the
        // test output.
        s_messages.append(message);
    }
    // Static because a Qt message handler is a plain function without an object. The list is
    // therefore shared: creating a second capture empties what the first one collected.
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};

// Callers need no check for a missing file, since qFatal aborts the whole test run.
inline QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(KY_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Control 1 is exported as a note. Control 3 becomes a control change, with note as the controller
// number and value as its value.
inline QSharedPointer<KyEvent> makeEvent(int time, int control, int note, int value = 100)
{
    auto event = QSharedPointer<KyEvent>::create();
    event->setTime(time);
    event->setControl(control);
    event->setNote(note);
    event->setValue(value);
    return event;
}

// Loop (trackIndex, loopIndex) of a music, made non-empty and given the events.
inline QSharedPointer<KyLoop> fillLoop(KyMusic &music, int trackIndex, int loopIndex,
                                       const QVector<QSharedPointer<KyEvent>> &events)
{
    auto loop = music.getTracks()->at(trackIndex)->getLoops()->at(loopIndex);
    loop->setState(1);
    loop->setDurationModifier(1);
    // A category of the table, so that the instrument header reads back as written.
    loop->getInstrument()->getInstrumentInfo()->setCategory(QStringLiteral("bass"));
    // Events are appended in the given order without sorting, after those the loop already holds;
    // the pass tests rely on that order.
    for (const auto &event : events)
        loop->appendEvent(event);
    return loop;
}

inline QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Names the first differing byte instead of printing two long dumps.
inline QString byteDifference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return QString();
    const int n = qMin(actual.size(), expected.size());
    for (int i = 0; i < n; ++i)
        if (actual[i] != expected[i])
            return QStringLiteral("byte %1 is %2, expected %3 (sizes %4 and %5)")
                .arg(i)
                .arg(quint8(actual[i]))
                .arg(quint8(expected[i]))
                .arg(actual.size())
                .arg(expected.size());
    // Reached when one array is the beginning of the other, for example 3 and 5 bytes with the
    // same first 3.
    return QStringLiteral("sizes differ: %1 and %2").arg(actual.size()).arg(expected.size());
}

// A macro rather than a function, so that a failing QVERIFY2 returns from the test itself and
// reports the caller's line.
#define KY_COMPARE_BYTES(actual, expected)                                                                   \
    do {                                                                                                     \
        const QString difference = byteDifference((actual), (expected));                                     \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                              \
    } while (false)
