/*
 * Compares a record with a private copy taken at opening or at the last successful save. A save
 * goes through saving and then saveEnded, which promotes the copy or drops it.
 */
#include "KyEditionChanges.h"

#include "MessageDialog.h"

void KyEditionChanges::take(const KyObjectConstPtr &record)
{
    m_baseline = record ? KyObjectConstPtr(record->clone()) : KyObjectConstPtr();
    m_new = false;
    m_saving.reset();
}

void KyEditionChanges::takeNew()
{
    m_baseline.reset();
    m_new = true;
    m_saving.reset();
}

void KyEditionChanges::saving(const KyObjectConstPtr &record)
{
    m_saving = record ? KyObjectConstPtr(record->clone()) : KyObjectConstPtr();
}

void KyEditionChanges::saveEnded(bool stored)
{
    if (stored && m_saving) {
        // The copy made when the save began, not the current record: edits made while it ran still
        // count as changes.
        m_baseline = m_saving;
        m_new = false;
    }
    m_saving.reset();
}

bool KyEditionChanges::changed(const KyObjectConstPtr &current) const
{
    if (!current)
        return false;
    // Without a baseline there is nothing to compare, so m_new alone decides.
    if (m_new || !m_baseline)
        return m_new;
    return !current->equals(*m_baseline);
}

KyEditionChanges::Answer KyEditionChanges::askBeforeClosing(const QString &question)
{
    MessageDialog box(QMessageBox::Question, tr("Close di-zorurev"), question,
                      tr("If you don't save them, your changes will be lost."), QString(),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::YesRole:
        return SaveThem;
    case QMessageBox::NoRole:
        return DropThem;
    default:
        return KeepEditing;
    }
}
