#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the place of the system's browser, mail and file programs for the schemes it is given:
// the addresses the program hands over are kept instead of opened. Qt forgets the recorder as a
// handler when it goes.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void handle(const QStringList &schemes);

    QList<QUrl> urls() const { return m_urls; }
    // The addresses handed over since the last call, as text.
    Q_INVOKABLE QStringList take();
    void clear() { m_urls.clear(); }

public slots:
    void open(const QUrl &url);

private:
    QList<QUrl> m_urls;
};
