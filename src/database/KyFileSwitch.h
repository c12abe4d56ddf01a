#pragma once

#include "KyStoredFiles.h"

#include <QStringList>

// Replaces stored files in the one order a kill cannot split a row from its file: the new content
// goes to new files, the rows are switched to name them (in one statement or one transaction),
// and only then do the files they named before go. A kill at any point leaves every row with the
// file it was written from, the old or the new one, and at most files no row names, which the
// next start removes. Until done(), the new files are the switch's own: dropped before it (a
// refused row), it removes them and the rows keep the old ones.
class KyFileSwitch
{
public:
    KyFileSwitch() = default;
    ~KyFileSwitch();
    KyFileSwitch(const KyFileSwitch &) = delete;
    KyFileSwitch &operator=(const KyFileSwitch &) = delete;

    // Writes the bytes into a new file of the kind's folder; its path, empty on failure (logged).
    QString store(KyStoredFiles::Kind kind, const QByteArray &bytes);
    // The rows name the new files now: they stay, and the files the rows named before go (one
    // that cannot be removed is left to the next start).
    void done(const QStringList &replaced);

private:
    QStringList m_written;
};
