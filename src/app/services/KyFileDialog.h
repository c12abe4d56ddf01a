#pragma once

#include <QList>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <functional>

// The file dialogs of the program. Each starts in a folder that exists: the one last chosen for
// its purpose (kept under a settings key) while it still exists, else the platform's folder for
// the purpose (the documents folder unless told) when it exists, else the home folder. A new
// account has no documents folder: a dialog given a folder that does not exist opens wherever
// it last was and types the missing path into its name field. A save dialog's name field holds
// only the proposed file name.
class KyFileDialog
{
public:
    struct Answer
    {
        bool accepted = false;
        QString file;      // the first selected file, as the user gave it
        QString directory; // the dialog's folder at closing, absolute
    };
    // Tests answer the save dialog in its place; the program always shows the real one.
    using SaveScript =
        std::function<Answer(const QString &title, const QString &proposedPath, const QString &filter)>;

    // The folder a dialog opens in; an empty key has no folder of its own.
    static QString startFolder(const QString &settingsKey,
                               QStandardPaths::StandardLocation fallback = QStandardPaths::DocumentsLocation);
    // Keeps a chosen folder, absolute, for the next dialog of the key.
    static void remember(const QString &settingsKey, const QString &folder);

    // Existing files (the folder of the first one is kept); empty when cancelled.
    static QList<QUrl> openFiles(const QString &title, const QString &settingsKey, const QString &filter);
    // One existing file (its folder is kept); empty when cancelled.
    static QString openFile(const QString &title, const QString &settingsKey, const QString &filter,
                            QStandardPaths::StandardLocation fallback = QStandardPaths::DocumentsLocation);
    // An existing folder (kept); empty when cancelled.
    static QString folder(const QString &title, const QString &settingsKey,
                          QStandardPaths::StandardLocation fallback = QStandardPaths::DocumentsLocation);
    // A file to write, the name field holding `proposedName`; the caller keeps the folder it
    // wants (the file's or the dialog's). Modal, without parent.
    static Answer saveFile(const QString &title, const QString &settingsKey, const QString &proposedName,
                           const QString &filter);

    // The dialogs themselves, opened in `start` (which the callers above take from startFolder);
    // nothing is kept. Empty when cancelled.
    static QString existingFolder(const QString &title, const QString &start);
    static QString existingFile(const QString &title, const QString &start, const QString &filter);

    // An empty script brings the real dialog back.
    static void setSaveScript(const SaveScript &script);
};
