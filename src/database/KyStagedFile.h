#pragma once

#include "KyStoredFiles.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

// An item's bytes written into the store ahead of its row, whole and synced, under a temporary
// name of its kind's folder: an import writes each file as it reads it instead of holding every
// item in memory until the conflicts of the whole batch are settled. The row's store moves the
// file to its own name; until then it is no item's, and it goes with the last copy of the item
// that holds it (a cancelled batch, an item left out), or with the start-up sweep after a crash.
class KyStagedFile
{
public:
    // Null when the bytes could not be written (logged).
    static QSharedPointer<KyStagedFile> write(KyStoredFiles::Kind kind, const QByteArray &bytes);
    ~KyStagedFile();
    KyStagedFile(const KyStagedFile &) = delete;
    KyStagedFile &operator=(const KyStagedFile &) = delete;

    qint64 size() const { return m_size; }
    // The bytes written, from wherever the file now is; false with the logged reason when they can
    // no longer be read.
    bool read(QByteArray *bytes) const;
    // Moves the file to its own name in the kind's folder once: the path the row keeps, empty on
    // failure (logged). The file is then the row's and stays.
    QString place();

private:
    KyStagedFile(KyStoredFiles::Kind kind, const QString &temporary, const QString &name, qint64 size);

    KyStoredFiles::Kind m_kind;
    QString m_temporary;
    QString m_name;
    // Where the file went once placed: the row's.
    QString m_path;
    qint64 m_size = 0;
    bool m_placed = false;
};
