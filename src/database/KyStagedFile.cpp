/*
 * Holds bytes in a temporary file until place() gives it its final name; the destructor deletes a
 * file that was not placed.
 */
#include "KyStagedFile.h"

#include "KyLogging.h"

#include <QFile>

QSharedPointer<KyStagedFile> KyStagedFile::write(KyStoredFiles::Kind kind, const QByteArray &bytes)
{
    QString name;
    const QString temporary = KyStoredFiles::writeTemporary(kind, bytes, QByteArray(), &name);
    if (temporary.isEmpty())
        return {};
    return QSharedPointer<KyStagedFile>(new KyStagedFile(kind, temporary, name, bytes.size()));
}

KyStagedFile::KyStagedFile(KyStoredFiles::Kind kind, const QString &temporary, const QString &name,
                           qint64 size)
    : m_kind(kind)
    , m_temporary(temporary)
    , m_name(name)
    , m_size(size)
{}

KyStagedFile::~KyStagedFile()
{
    if (!m_placed)
        QFile::remove(m_temporary);
}

bool KyStagedFile::read(QByteArray *bytes) const
{
    QFile file(m_placed ? m_path : m_temporary);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_DB) << "Unable to open file:" << file.fileName() << file.errorString();
        return false;
    }
    *bytes = file.readAll();
    // The size kept from the write exposes a short read or a file changed in length since.
    if (bytes->size() != m_size) {
        qCCritical(LOG_CAT_DB) << "Unable to read file:" << file.fileName() << file.errorString();
        return false;
    }
    return true;
}

QString KyStagedFile::place()
{
    if (m_placed)
        return QString();
    // A taken name (which takes a digest collision) is drawn again from the content.
    const auto redraw = [this] {
        // m_placed is still false here, so read() opens the temporary file. If that fails, the old
        // name is hashed with a new salt, which still gives another name to try.
        QByteArray bytes;
        return read(&bytes) ? KyStoredFiles::drawName(bytes) : KyStoredFiles::drawName(m_name.toLatin1());
    };
    m_path = KyStoredFiles::moveIntoPlace(m_kind, m_temporary, m_name, redraw);
    // A failed move leaves this false, so the destructor still removes the temporary file.
    m_placed = !m_path.isEmpty();
    return m_path;
}
