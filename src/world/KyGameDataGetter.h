#pragma once

#include "KyGame.h"

#include <QThread>
#include <QUrl>

// Reads a ".kygame" file into a game on a thread of its own, the caller's event loop
// running meanwhile.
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
    // Why the file was refused, for a box on the caller's thread; empty title when none.
    QString warningTitle() const { return m_warningTitle; }
    QString warningText() const { return m_warningText; }
    QString warningInformativeText() const { return m_warningInformativeText; }

protected:
    void run() override;

private:
    void refuse(const QString &title, const QString &text, const QString &informativeText);

    QUrl m_url;
    KyGamePtr m_result;
    QString m_warningTitle;
    QString m_warningText;
    QString m_warningInformativeText;
};
