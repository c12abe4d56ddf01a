#pragma once

// MIDI files as python3-mido reads them (the dump script of the format tests' data), and the
// notes and tempo found in that reading.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace MidoDump {

inline QJsonObject read(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KY_MUSIC_FIXTURE_DIR "/dump_midi.py"), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The notes of the messages of `type`; a "note_on" of velocity 0 is a note off, not counted.
inline QList<int> notesOf(const QJsonObject &midi, const QString &type = QStringLiteral("note_on"))
{
    QList<int> notes;
    for (const QJsonValue &track : midi.value("tracks").toArray())
        for (const QJsonValue &message : track.toArray())
            if (message.toObject().value("type").toString() == type &&
                (type != "note_on" || message.toObject().value("velocity").toInt() > 0))
                notes << message.toObject().value("note").toInt();
    return notes;
}

// Microseconds a beat of the first tempo message; -1 without one.
inline int tempoOf(const QJsonObject &midi)
{
    for (const QJsonValue &track : midi.value("tracks").toArray())
        for (const QJsonValue &message : track.toArray())
            if (message.toObject().value("type").toString() == "set_tempo")
                return message.toObject().value("tempo").toInt();
    return -1;
}

} // namespace MidoDump
