#pragma once

#include <QString>
#include <QStringList>

// Texts of the library pages that carry names from outside (files, musics, loops, folders)
// into message boxes and modals, and the names of exported files.
class KyLibraryText
{
public:
    // A text shown as plain text whatever it holds (a box title).
    static QString plain(const QString &text);
    // The translated text with each %n replaced by its argument escaped, as one paragraph
    // of markup: a name can never add markup of its own.
    static QString markup(const QString &text, const QStringList &arguments);
    // The text with each %1 to %99 replaced by its argument, in one pass: a "%2" inside the
    // first argument stays as it is. A placeholder without an argument is kept. French elides
    // before a name (KyNamedText).
    static QString fill(const QString &text, const QStringList &arguments);
    // An exported item's file name: its name with every "/" replaced by "_", then the extension.
    static QString exportFileName(const QString &name, const QString &extension);
    // folder/fileName, or an empty text when that path would not be a file directly in
    // folder (the name comes from outside: nothing may lead elsewhere).
    static QString exportPath(const QString &folder, const QString &fileName);
};
