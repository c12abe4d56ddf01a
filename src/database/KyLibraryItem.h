#pragma once

#include "KyMusic.h"
#include "KySound.h"
#include "KyStagedFile.h"

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVector>

// A ky-music or ze-vorod on its way into the library, as the library stores it: the bytes of
// its file and the columns of its row. A read record tree takes some sixty times its file's
// size in memory; a batch of thousands travels in this form, and nothing of it is read again
// unless it must be renamed. An item read from a file for an import has its bytes written into
// the store at once (writtenAhead), so that a batch of any size holds only its rows' columns.
class KyLibraryItem
{
public:
    KyLibraryItem() = default;

    // The forms of the records: a null item for a null record, an item without bytes for one
    // that cannot be written (its store then fails, as the user is told).
    static KyLibraryItem ofMusic(const KyMusicConstPtr &music);
    static KyLibraryItem ofSound(const KySoundConstPtr &sound);
    static QVector<KyLibraryItem> ofMusics(const QVector<KyMusicConstPtr> &musics);
    static QVector<KyLibraryItem> ofSounds(const QVector<KySoundConstPtr> &sounds);

    bool isNull() const { return m_null; }
    bool isWritable() const { return !m_binary.isEmpty() || m_staged; }
    bool isSound() const { return m_sound; }
    // The bytes of its file, read back from the store when they were written ahead.
    QByteArray binary() const;
    qint64 byteSize() const { return m_staged ? m_staged->size() : m_binary.size(); }

    // The same item with its bytes written into its kind's folder ahead of its row and no longer
    // held here; when they cannot be written (logged), an item without bytes, whose store fails.
    KyLibraryItem writtenAhead() const;
    bool isWrittenAhead() const { return !m_staged.isNull(); }
    // Whether its bytes were to be written ahead and could not be.
    bool writeAheadFailed() const { return m_writeAheadFailed; }
    // The file written ahead moved to its own name, for the row: its path, empty on failure.
    QString placeWritten() const { return m_staged ? m_staged->place() : QString(); }
    QString name() const { return m_name; }
    // The record's size as its row keeps it.
    int size() const { return m_size; }
    bool isFromCommunity() const { return m_fromCommunity; }

    // The ze-vorod's columns.
    int instrType() const { return m_instrType; }
    QString category() const { return m_category; }
    int userId() const { return m_userId; }
    int instrumentId() const { return m_instrumentId; }
    int defaultSlotL() const { return m_defaultSlotL; }
    int defaultSlotS() const { return m_defaultSlotS; }
    bool isInLFactorySndbk() const { return m_inLFactory; }
    bool isInSFactorySndbk() const { return m_inSFactory; }
    int instrVersion() const { return m_instrVersion; }

    // The record read again from the bytes, with what only its row keeps; null when they do not
    // read as one of its kind.
    KyMusicPtr toMusic() const;
    KySoundPtr toSound() const;

    // The same item under another name, read and written again; a null item when its bytes
    // no longer read.
    KyLibraryItem renamed(const QString &name) const;

private:
    bool m_null = true;
    bool m_sound = false;
    QByteArray m_binary;
    QSharedPointer<KyStagedFile> m_staged;
    bool m_writeAheadFailed = false;
    QString m_name;
    int m_size = 0;
    bool m_fromCommunity = false;
    int m_instrType = 0;
    QString m_category;
    int m_userId = 0;
    int m_instrumentId = 0;
    int m_defaultSlotL = 0;
    int m_defaultSlotS = 0;
    bool m_inLFactory = false;
    bool m_inSFactory = false;
    int m_instrVersion = 0;
};

Q_DECLARE_METATYPE(KyLibraryItem)
Q_DECLARE_METATYPE(QVector<KyLibraryItem>)
