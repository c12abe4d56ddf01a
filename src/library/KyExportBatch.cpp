/*
 * Decides per file whether an export may write, then hands the bytes to a writer thread and
 * reports its end in a notification. Callers go through confirm or confirmItem first, because
 * write itself asks nothing. Sticky answers and planned paths belong to one batch, while the table
 * of last writers is shared by all batches, so that writes to the same path queue up across them.
 */
#include "KyExportBatch.h"

#include "FileWriter.h"
#include "KyLibraryText.h"
#include "MessageDialog.h"
#include "NotificationHandler.h"

#include <QCoreApplication>
#include <QFile>

QMap<QString, QPointer<FileWriter>> KyExportBatch::s_lastWriters;

KyExportBatch::KyExportBatch(bool allButtons, LogCategory category)
    : m_allButtons(allButtons)
    , m_category(category)
{}

KyExportBatch::Answer KyExportBatch::confirm(const QString &path, const QString &question)
{
    // Comes before the sticky answers, so "No to All" still lets files with a new path be written.
    if (!QFile::exists(path) && !m_planned.contains(path)) {
        return Write;
    }
    // Once either flag is set the box is no longer reached, so the two are never set together.
    if (m_noToAll) {
        return Skip;
    }
    if (m_yesToAll) {
        return Write;
    }
    const QFlags<QMessageBox::StandardButton> buttons =
        m_allButtons ? QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll |
                           QMessageBox::Abort
                     : QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort;
    MessageDialog box(QMessageBox::Question,
                      QCoreApplication::translate("KyExportBatch", "Confirm overwrite"), question, QString(),
                      QString(), buttons);
    const QMessageBox::ButtonRole role = box.exec();
    const int button = box.getClickedButton();
    switch (role) {
    case QMessageBox::YesRole:
        // Yes and Yes to All share one role, so only the clicked button tells them apart; the same
        // goes for the No pair.
        m_yesToAll = button == QMessageBox::YesToAll;
        return Write;
    case QMessageBox::NoRole:
        m_noToAll = button == QMessageBox::NoToAll;
        return Skip;
    case QMessageBox::RejectRole:
    case QMessageBox::ResetRole:
        return Abort;
    // An unexpected role skips the file, so nothing is overwritten without a yes.
    default:
        qCCritical(m_category) << "Unknown role";
        return Skip;
    }
}

KyExportBatch::Answer KyExportBatch::confirmItem(const QString &folder, const QString &name,
                                                 const QString &extension, const QString &question,
                                                 QString *path)
{
    // The name comes from the file's content: the path must stay in the chosen folder.
    *path = KyLibraryText::exportPath(folder, KyLibraryText::exportFileName(name, extension));
    if (path->isEmpty()) {
        qCCritical(m_category) << "Refused file name" << name;
        return Skip;
    }
    return confirm(*path, KyLibraryText::markup(question, {name, folder}));
}

QPointer<Notification> KyExportBatch::openProgressNotification(Notification::Category category,
                                                               const QString &text)
{
    QPointer<Notification> note =
        NotificationHandler::getInstance()->registerNewNotification(category, text, -1);
    if (note) {
        note->setProgressVisible(true);
        note->setMaxProgressValue(0);
        note->setDeleteAfterClosed(true);
        note->open();
    }
    return note;
}

void KyExportBatch::write(const QString &path, const QByteArray &bytes,
                          Notification::Category notificationCategory, const QString &notificationText,
                          QObject *parent)
{
    write(path, bytes, openProgressNotification(notificationCategory, notificationText), parent);
}

void KyExportBatch::write(const QString &path, const QByteArray &bytes,
                          const QPointer<Notification> &notification, QObject *parent)
{
    const QPointer<Notification> note = notification;
    auto *writer = new FileWriter(path, bytes, parent);
    // Runs on the thread that emits the signal. It captures the notification pointer and not the
    // batch, so the batch may be destroyed before the write ends.
    QObject::connect(
        writer, &FileWriter::resultReady, writer,
        [note](bool success, const QString &errorStr) { finish(note, success, errorStr); },
        Qt::DirectConnection);
    // deleteLater may be called from any thread; the deletion itself happens in the event loop of
    // the thread the writer belongs to.
    QObject::connect(writer, &QThread::finished, writer, &QObject::deleteLater, Qt::DirectConnection);
    // The file may not exist yet when the next item is confirmed, so a second item with the same
    // path is caught through this set.
    m_planned.insert(path);
    // Read before the insert below replaces the entry, or the new writer would be told to wait for
    // itself.
    const QPointer<FileWriter> earlier = s_lastWriters.value(path);
    // Entries whose writer has been deleted hold a null pointer; dropping them here keeps the
    // table from growing with every path ever exported.
    for (auto it = s_lastWriters.begin(); it != s_lastWriters.end();) {
        it = it.value() ? std::next(it) : s_lastWriters.erase(it);
    }
    s_lastWriters.insert(path, writer);
    writer->startAfter(earlier);
}

void KyExportBatch::finish(const QPointer<Notification> &notification, bool success, const QString &errorStr)
{
    if (success) {
        finishWithDetails(notification, QCoreApplication::translate("KyExportBatch", "Done!"), false);
    } else {
        finishWithDetails(notification,
                          QCoreApplication::translate("KyExportBatch", "Fail! (%1)").arg(errorStr), true);
    }
}

void KyExportBatch::finishWithDetails(const QPointer<Notification> &notification, const QString &details,
                                      bool failed)
{
    Notification *note = notification.data();
    if (!note) {
        return;
    }
    // Reached from the writer's thread: the calls by name run on the notification's thread.
    QMetaObject::invokeMethod(note, "setDetails", Q_ARG(QString, details));
    // On success the type given at opening stays.
    if (failed) {
        QMetaObject::invokeMethod(note, "setType", Q_ARG(Notification::Type, Notification::Error));
    }
    // Methods called by name are looked up at run time: after a rename or a changed parameter type
    // this still compiles, but the call fails.
    QMetaObject::invokeMethod(note, "setProgressVisible", Q_ARG(bool, false));
    QMetaObject::invokeMethod(note, "setHasCloseButton", Q_ARG(bool, true));
    QMetaObject::invokeMethod(note, "deleteAfterDelay", Q_ARG(int, 5));
}
