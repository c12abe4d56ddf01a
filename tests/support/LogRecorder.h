#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QString>
#include <QtGlobal>

// The log lines written while it lives, from any thread, passed on to the handler it found.
// One recorder at a time.
class LogRecorder
{
public:
    LogRecorder()
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&LogRecorder::record);
    }
    ~LogRecorder()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    // The lines of exactly `type` holding `text`.
    QStringList matching(QtMsgType type, const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList found;
        for (const auto &line : m_lines) {
            if (line.first == type && line.second.contains(text))
                found << line.second;
        }
        return found;
    }

    // Where the first line holding `text` comes among all the lines written; -1 when none does.
    int firstIndexOf(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < m_lines.size(); ++i) {
            if (m_lines.at(i).second.contains(text))
                return i;
        }
        return -1;
    }

private:
    static LogRecorder *&instance()
    {
        static LogRecorder *current = nullptr;
        return current;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogRecorder *self = instance();
        if (!self)
            return;
        {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines.append(qMakePair(type, message));
        }
        if (self->m_previous)
            self->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<QPair<QtMsgType, QString>> m_lines;
};
