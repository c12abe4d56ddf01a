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
    // The bound of an answer of no known kind (a page, a picture): far above any real one.
    static constexpr qint64 MaxAnswerBytes = 64LL * 1024 * 1024;

    // The kinds of answer the program reads as documents, each bound to a few times the largest
    // real one: a larger one is a fault or an attack, and reading it would only cost memory and
    // time.
    enum AnswerKind {
        Answer_Any = 0,
        // An account's record or a service's acknowledgement: a token, a profile, an instrument.
        Answer_Record = 1,
        // The tutorial and video catalogue.
        Answer_Catalogue = 2,
        // The games world's data, the largest document of the web service (its pictures come
        // apart).
        Answer_WorldData = 3,
        // The update server's list of releases of one project, change logs included.
        Answer_VersionList = 4,
        // The list of the official ze-vorods or of the va-rezes.
        Answer_ProjectList = 5
    };
    Q_ENUM(AnswerKind)
    static qint64 maxBytes(AnswerKind kind);
    // From this size on, an answer is read away from the window's thread and the memory it took
    // is given back to the system once read.
    static constexpr qint64 LargeAnswerBytes = 256 * 1024;
    // From sending to the last byte of the answer: five minutes, which no real answer needs even
    // on a slow line.
    static constexpr int TimeLimitMs = 5 * 60 * 1000;

    enum Breach { Breach_None = 0, Breach_TooLarge = 1, Breach_TooLong = 2 };
    Q_ENUM(Breach)

    // Watches the reply, an answer of that kind, until it ends; its time counts from now. Call it
    // on the reply's thread, right after the request is sent.
    static void watch(QNetworkReply *reply, AnswerKind kind = Answer_Any);
    // The same with the time left of an exchange that began earlier (redirections).
    static void watch(QNetworkReply *reply, AnswerKind kind, const QDeadlineTimer &deadline);
    // The same with a size bound the asker knows better than any kind (a file whose kind its
    // name gives).
    static void watchWithin(QNetworkReply *reply, qint64 maxBytes);
    // Which bound ended the reply, if any.
    static Breach breachOf(const QNetworkReply *reply);
    // The text for the user when a bound ended a request; empty for Breach_None.
    static QString failureText(Breach breach, qint64 maxBytes = MaxAnswerBytes);
    // The same for a reply that was watched, with its own size bound.
    static QString failureText(const QNetworkReply *reply);
    // The network error that stands for it where one is reported: never a cancellation.
    static QNetworkReply::NetworkError errorOf(Breach breach);

    // The time limit of the requests watched from now on. For tests, which cannot wait minutes;
    // 0 or less restores TimeLimitMs.
    static void setTimeLimitMs(int ms);
    static int timeLimitMs();

    // Gives the memory freed after reading a large answer back to the system, which the
    // allocator would otherwise keep for the rest of the run.
    static void releaseFreedMemory();

private:
    KyReplyLimits(QNetworkReply *reply, qint64 maxBytes, const QDeadlineTimer &deadline);
    void checkSize(qint64 bytes);
    void stop(Breach breach);

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    QTimer m_timer;
};
