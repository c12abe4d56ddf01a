/*
 * Gives the instrument update dialog its soundbank texts and connects it to the worker's soundbank
 * slots. Before the question, prepareQuestion has the worker count the user's own content on the
 * instrument; the reply fills the two counts and calls back to ask. updateAvailableBody then turns
 * the counts into a sentence on what would be lost.
 */
#include "SoundbankUpdateDialog.h"

#include "KyNamedText.h"
#include "ThreadKyZidur.h"

#include <memory>

SoundbankUpdateDialog::SoundbankUpdateDialog(QObject *parent)
    : InstrumentUpdateDialog(parent)
{
    ThreadKyZidur *worker = ThreadKyZidur::getInstance();
    connect(this, &InstrumentUpdateDialog::updateReadyToInstall, worker,
            &ThreadKyZidur::processSoundbankUpdate);
    connect(this, &AbstractUpdateDialog::updateDone, worker, &ThreadKyZidur::handleSoundbankUpdateDone);
}

QString SoundbankUpdateDialog::checkTitle() const
{
    return tr("Checking soundbank's updates...");
}

QString SoundbankUpdateDialog::updateAvailableTitle() const
{
    return KyNamedText::fill(tr("A new update is available for %1's soundbank"), {displayName()});
}

QString SoundbankUpdateDialog::updateAvailableBody(bool patchChange) const
{
    const QString question = tr("Do you want to update your soundbank?");
    const QString replaces =
        tr("Installing it replaces every ze-vorod and preset on the di-radud with the soundbank's own.");
    const QString length = tr("This operation can be long (about 45 minutes).");
    // The offer of a patch release: its "Yes" brings the question, which says what goes.
    if (patchChange)
        return QStringList{question, replaces, length}.join(QLatin1Char('\n'));
    // The installation rewrites the instrument's sound memory: the question says what goes.
    QString lost;
    // Comes first so that a count of -1 never reaches the texts below; one unknown count is enough
    // for the general wording.
    if (m_ownSounds < 0 || m_changedPresets < 0) {
        lost = tr("Any ze-vorods of your own and presets you changed on it would be lost with them.");
    } else if (m_ownSounds == 0 && m_changedPresets == 0) {
        lost = tr("None of your own ze-vorods or changed presets is on it.");
    } else if (m_changedPresets == 0) {
        lost = tr("%n of your ze-vorods would be lost.", nullptr, m_ownSounds);
    } else if (m_ownSounds == 0) {
        lost = tr("%n presets you changed would be lost.", nullptr, m_changedPresets);
    } else {
        // tr takes one %n number per call, so each count is translated on its own to get its own
        // plural form, then both are joined: 3 and 2 give "3 of your ze-vorods and 2 presets you
        // changed would be lost."
        lost = tr("%1 and %2 would be lost.")
                   .arg(tr("%n of your ze-vorods", nullptr, m_ownSounds),
                        tr("%n presets you changed", nullptr, m_changedPresets));
    }
    return QStringList{question, replaces + QLatin1Char(' ') + lost,
                       tr("Your library keeps its ze-vorods, to send to the di-radud again."), length}
        .join(QLatin1Char('\n'));
}

bool SoundbankUpdateDialog::prepareQuestion(const std::function<void()> &ask)
{
    const QString serial = serialNumber();
    // Without a serial number no reply could be matched to this dialog. False means that nothing
    // was requested and ask will not be called from here.
    if (serial.isEmpty())
        return false;
    ThreadKyZidur *worker = ThreadKyZidur::getInstance();
    // The lambda must disconnect itself, but its handle exists only once connect has returned. The
    // shared pointer is captured empty and filled afterwards.
    auto answer = std::make_shared<QMetaObject::Connection>();
    *answer = connect(worker, &ThreadKyZidur::ownContentCounted, this,
                      [this, serial, ask, answer](const QString &counted, int sounds, int presets) {
                          // The worker's signal may carry another instrument's count: it is passed
                          // over and the connection stays for the right one.
                          if (counted != serial)
                              return;
                          // One reply per request: left connected, a later count for this serial
                          // would ask the question again.
                          disconnect(*answer);
                          m_ownSounds = sounds;
                          m_changedPresets = presets;
                          ask();
                      });
    showPreparing(tr("Reading the ze-vorods on the di-radud..."));
    // Sent after the connection is made, so the reply cannot be missed. The call is queued and
    // made by name, so countOwnContent must stay a slot or invokable that takes one QString.
    QMetaObject::invokeMethod(worker, "countOwnContent", Qt::QueuedConnection, Q_ARG(QString, serial));
    return true;
}

QString SoundbankUpdateDialog::upToDateTitle() const
{
    return tr("Your soundbank is up-to-date!");
}

ModalWindow::ModalIconType SoundbankUpdateDialog::iconType() const
{
    return ModalWindow::Modal_Sound;
}

Notification::Category SoundbankUpdateDialog::notifType() const
{
    return Notification::Sound;
}

bool SoundbankUpdateDialog::forceUpdateEnabled() const
{
    return true;
}
