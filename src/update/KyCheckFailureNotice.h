#pragma once

#include "Notification.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QString>

// The notifications of the update checks that run by themselves (at start, when an instrument is
// plugged), not asked for by the user. Checks that got no answer at all from the server (no
// network, the server down) fail of one cause, told once: a start with the web service out of
// reach told it five times, for the program, the instrument's firmware and soundbank, the
// official ze-vorods and the va-rezes. Once a check reaches the server again, a later failure to
// reach it is told anew. Any other failure is told by a notification of its own. GUI thread only.
class KyCheckFailureNotice
{
    Q_DECLARE_TR_FUNCTIONS(KyCheckFailureNotice)

public:
    // True for a failure without any answer of the server: refused, unknown host, time-out, the
    // connection closed before an answer; false for a check that was cancelled.
    static bool unreachable(QNetworkReply::NetworkError error);
    // The notification that tells a failed check, registered closed, with `text` (what failed) and
    // `seconds`; a failure to reach the server is told in words of its own, and nullptr comes
    // back when it was told already.
    static Notification *forFailure(Notification::Category category, const QString &text, int seconds,
                                    bool unreachable);
    // A check got the server's answer.
    static void reached();
};
