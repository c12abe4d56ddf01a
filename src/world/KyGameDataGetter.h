#pragma once

#include "KyGame.h"

#include <QThread>
#include <QUrl>

// Reads a ".kygame" file into a game on a thread of its own, the caller's event loop
// running meanwhile (so the message boxes the reader raises can be shown).
class KyGameDataGetter
{
public:
    // Null on any failure: not a local file, another suffix, unreadable, corrupt or of
    // another file version (the last two tell the user with a message box).
    static KyGamePtr getKyGameFromUrl(const QUrl &url);
};

class KyGameDataGetterFromUrl_Private : public QThread
{
    Q_OBJECT

public:
    explicit KyGameDataGetterFromUrl_Private(const QUrl &url, QObject *parent = nullptr);
    ~KyGameDataGetterFromUrl_Private() override;

    KyGamePtr result() const { return m_result; }

protected:
    void run() override;

private:
    QUrl m_url;
    KyGamePtr m_result;
};
