#pragma once

#include "KyObject.h"

#include <QCoreApplication>
#include <QString>

// What the record of an info window (a ze-vorod's, a ky-music's) was when it was opened or last
// saved, to tell the user's changes from it, and the question asked about them when the program
// closes with the window open. Edits change the held record in place, and structural ones hand
// it a changed copy: the record is compared by value.
class KyEditionChanges
{
    Q_DECLARE_TR_FUNCTIONS(KyEditionChanges)

public:
    // The answers to the question.
    enum Answer { SaveThem = 0, DropThem = 1, KeepEditing = 2 };

    // The record as opened, loaded or saved (null: nothing to edit). Kept as a copy of its own.
    void take(const KyObjectConstPtr &record);
    // A record that was never stored (a new one): whatever it holds is a change.
    void takeNew();
    // A save on its way: what it saved becomes the baseline once it is stored.
    void saving(const KyObjectConstPtr &record);
    void saveEnded(bool stored);

    bool changed(const KyObjectConstPtr &current) const;

    // Asks whether to save the changes of the window before the program closes; `question` names
    // what holds them. Waits for the answer; a box closed without one keeps editing.
    static Answer askBeforeClosing(const QString &question);

private:
    KyObjectConstPtr m_baseline;
    bool m_new = false;
    KyObjectConstPtr m_saving;
};
