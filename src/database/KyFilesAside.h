#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// The stored files of items being deleted, set aside under another name until their rows are gone:
// a deletion the library refuses (a full disk, a statement failing half-way through many rows)
// gives every file back, whole, under its own name. A kill before done() leaves rows naming files
// that are gone, which the next start drops with their rows, and files no row names, which it
// removes.
class KyFilesAside
{
public:
    KyFilesAside() = default;
    // Puts back every file set aside, unless done() came first.
    ~KyFilesAside();
    KyFilesAside(const KyFilesAside &) = delete;
    KyFilesAside &operator=(const KyFilesAside &) = delete;

    // Sets the stored file at path aside. A file already gone has nothing to set aside, and one
    // outside the data folder is not the library's to touch: it stays where it is (logged). False,
    // logged, when the file could not be moved.
    bool setAside(const QString &path);
    // The rows are gone: the files set aside go too (one that cannot be removed is left to the
    // next start).
    void done();
    // The rows stay: every file set aside is back under its own name.
    void putBack();

private:
    // Each file's path and the name it was set aside under.
    QVector<QPair<QString, QString>> m_moved;
};
