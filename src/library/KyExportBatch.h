#pragma once

#include "Notification.h"

#include <QLoggingCategory>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>

class FileWriter;

// One export of library items to files: the overwrite question with its sticky answers,
// and one writer thread per file under its own progress notification.
class KyExportBatch
{
public:
    enum Answer { Write, Skip, Abort };
    using LogCategory = const QLoggingCategory &(*)();

    // allButtons: Yes, Yes to All, No, No to All and Abort; otherwise Yes, No and Abort.
    KyExportBatch(bool allButtons, LogCategory category);

    // For a path that exists, or that an earlier writer of the batch was given, asks the
    // question (a markup text, names escaped) unless a sticky answer settles it.
    Answer confirm(const QString &path, const QString &question);
    // The file of an item named name in folder, with its extension, and whether to write it:
    // Skip, logged, when the name would lead out of folder; otherwise the answer of confirm
    // with question, a translated text whose %1 is the name and %2 the folder.
    Answer confirmItem(const QString &folder, const QString &name, const QString &extension,
                       const QString &question, QString *path);

    // Opens the notification and hands the bytes to a writer. Writes to one path never
    // overlap, within a batch or across batches: a later one waits for the earlier to end.
    void write(const QString &path, const QByteArray &bytes, Notification::Category notificationCategory,
               const QString &notificationText, QObject *parent);
    // The same under a progress notification opened earlier (it may be gone already).
    void write(const QString &path, const QByteArray &bytes, const QPointer<Notification> &notification,
               QObject *parent);

    static QPointer<Notification> openProgressNotification(Notification::Category category,
                                                           const QString &text);
    // Ends a notification with "Done!" or "Fail! (%1)"; safe from a writer's thread.
    static void finish(const QPointer<Notification> &notification, bool success, const QString &errorStr);
    static void finishWithDetails(const QPointer<Notification> &notification, const QString &details,
                                  bool failed);

private:
    bool m_allButtons;
    LogCategory m_category;
    bool m_yesToAll = false;
    bool m_noToAll = false;
    QSet<QString> m_planned;
    // The last writer given each path by any batch of the program (GUI thread only).
    static QMap<QString, QPointer<FileWriter>> s_lastWriters;
};
