#pragma once

#include <QString>

// What the user is told when something could not be written: the cause (no space left, no
// write permission) with the folder it concerns. A failed write rarely keeps its errno where
// the failure is noticed (QSaveFile, SQLite, a network download): the folder is probed again
// instead, which finds the same cause while it lasts.
class KyWriteFailure
{
public:
    // The text for a known errno; a cause other than space or permission gives the system's
    // own words for it.
    static QString describe(int errorNumber, const QString &folder);
    // Finds why the folder (or, when it does not exist yet, its nearest existing parent) takes
    // no more files: permission, then space, then a small probe file that is written whole
    // and removed. Empty when none of them fails: the write failed for another reason.
    static QString probe(const QString &folder);
    // Why a file could not be written into the folder, for the user, once the write has failed:
    // a folder that does not exist, else what probe finds, else that the folder took no file.
    static QString explain(const QString &folder);
};
