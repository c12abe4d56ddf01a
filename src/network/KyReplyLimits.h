#pragma once

#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

// Bounds one answer of a server in size and in time, so that no answer, however large or slow,
// can fill the memory or hold a request open for good. Past either bound the reply is aborted
// and marked; its reader tells the user the bound's own text rather than a cancellation or a
// network error. Lives as a child of the reply it watches.
class KyReplyLimits : public QObject
{
    Q_OBJECT
public:
    // Far above any real answer of the web service or the update server (the largest, a world
    // document or a release list, stay within a few megabytes).
    static constexpr qint64 MaxAnswerBytes = 64LL * 1024 * 1024;
    // From sending to the last byte of the answer: five minutes, which no real answer needs even
    // on a slow line.
    static constexpr int TimeLimitMs = 5 * 60 * 1000;

    enum Breach { Breach_None = 0, Breach_TooLarge = 1, Breach_TooLong = 2 };
    Q_ENUM(Breach)

    // Watches the reply until it ends; its time counts from now. Call it on the reply's thread,
    // right after the request is sent.
    static void watch(QNetworkReply *reply);
    // The same with the time left of an exchange that began earlier (redirections).
    static void watch(QNetworkReply *reply, const QDeadlineTimer &deadline);
    // Which bound ended the reply, if any.
    static Breach breachOf(const QNetworkReply *reply);
    // The text for the user when a bound ended a request; empty for Breach_None.
    static QString failureText(Breach breach);
    // The network error that stands for it where one is reported: never a cancellation.
    static QNetworkReply::NetworkError errorOf(Breach breach);

    // The time limit of the requests watched from now on. For tests, which cannot wait minutes;
    // 0 or less restores TimeLimitMs.
    static void setTimeLimitMs(int ms);
    static int timeLimitMs();

private:
    KyReplyLimits(QNetworkReply *reply, const QDeadlineTimer &deadline);
    void checkSize(qint64 bytes);
    void stop(Breach breach);

    QNetworkReply *m_reply;
    QTimer m_timer;
};
