#include "PrettyQtMessageHandler.h"

#include "KyLogPath.h"
#include "KyOwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace prettyQtMessageHandler {
namespace {

constexpr int kTypeWidth = 9;

struct HandlerState
{
    QHash<int, QString> labels;
    QHash<int, FILE *> console;
    int categoryWidth = 10;
    int functionWidth = 50;
    QFile logFile;
    bool logOpen = false;
    QMutex mutex;
    // What the category filter reads: it runs under Qt's own registry lock, so it never
    // takes the mutex above.
    std::atomic<bool> fileSink{false};
    std::atomic<bool> consoleSink{false};
    QString rules;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
};

HandlerState &state()
{
    static HandlerState s;
    return s;
}

int indentWidth(const HandlerState &s)
{
    return s.categoryWidth + s.functionWidth + 26;
}

QString headerLine(const HandlerState &s)
{
    return QStringLiteral("TYPE").leftJustified(kTypeWidth) + QLatin1Char(' ') +
           QStringLiteral("CATEGORY").leftJustified(s.categoryWidth) + QLatin1Char(' ') +
           QStringLiteral("FUNCTION").leftJustified(s.functionWidth) + QStringLiteral(" MESSAGE");
}

// Caller holds the mutex.
void writeToFile(HandlerState &s, const QString &line)
{
    if (!s.logOpen) {
        return;
    }
    QByteArray bytes = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLocal8Bit();
    bytes += ": ";
    bytes += line.toLocal8Bit();
    bytes += '\n';
    s.logFile.write(bytes);
    s.logFile.flush();
}

QString locationOf(const QMessageLogContext &context)
{
    QString file = QString::fromUtf8(context.file ? context.file : "");
    file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = file.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        file.truncate(dot);
    }
    return file + QStringLiteral("(%1)").arg(context.line);
}

// Whether a message of this type reaches the console or the log file.
bool written(const HandlerState &s, QtMsgType type)
{
    if (s.fileSink.load()) {
        return true;
    }
    // Debug goes to standard output, the rest but info to standard error.
    return type != QtInfoMsg && s.consoleSink.load();
}

// Runs after the filter rules: a type that nothing would write is switched off in its
// category, so a line like a USB hex dump is neither streamed nor formatted at all.
void categoryFilter(QLoggingCategory *category)
{
    HandlerState &s = state();
    if (s.previousFilter) {
        s.previousFilter(category);
    }
    for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg}) {
        if (!written(s, type)) {
            category->setEnabled(type, false);
        }
    }
}

// Qt runs the filter again over every category when rules are set.
void refilter()
{
    HandlerState &s = state();
    QString rules;
    {
        QMutexLocker lock(&s.mutex);
        rules = s.rules;
    }
    QLoggingCategory::setFilterRules(rules);
}

} // namespace

QString cleanFunctionName(const QString &signature)
{
    QString name = signature;
    name.remove(QLatin1Char('*'));
    name.remove(QLatin1Char('&'));
    name.remove(QStringLiteral("class "));
    name.replace(QStringLiteral("< "), QStringLiteral("<"));
    name.replace(QStringLiteral(" >"), QStringLiteral(">"));
    name.replace(QStringLiteral(", "), QStringLiteral(","));
    const int paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        name.truncate(paren);
    }
    QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QStringList dropped{QStringLiteral("const"), QStringLiteral("virtual"),
                                     QStringLiteral("static"), QStringLiteral("__cdecl")};
    for (const QString &word : dropped) {
        words.removeAll(word);
    }
    if (words.size() >= 2) {
        words.removeFirst();
    }
    return words.join(QLatin1Char(' '));
}

void install(bool noConsole)
{
    HandlerState &s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.labels.insert(QtDebugMsg, QStringLiteral("DEBUG:").leftJustified(kTypeWidth));
        s.labels.insert(QtWarningMsg, QStringLiteral("WARNING:").leftJustified(kTypeWidth));
        s.labels.insert(QtCriticalMsg, QStringLiteral("CRITICAL:").leftJustified(kTypeWidth));
        s.labels.insert(QtFatalMsg, QStringLiteral("FATAL:").leftJustified(kTypeWidth));
        s.console.clear();
        if (!noConsole) {
            s.console.insert(QtDebugMsg, stdout);
            s.console.insert(QtWarningMsg, stderr);
            s.console.insert(QtCriticalMsg, stderr);
            s.console.insert(QtFatalMsg, stderr);
            const QByteArray header = headerLine(s).toLocal8Bit() + '\n';
            std::fwrite(header.constData(), 1, size_t(header.size()), stdout);
            std::fflush(stdout);
        }
        s.consoleSink = !noConsole;
    }
    qInstallMessageHandler(messageOutput);
    if (!s.previousFilter) {
        s.previousFilter = QLoggingCategory::installFilter(categoryFilter);
    }
    // Once more now that Qt's own rules run first.
    refilter();
}

void setFilterRules(const QVector<QPair<QString, bool>> &rules)
{
    QString text;
    for (const auto &rule : rules) {
        text += rule.first + QStringLiteral(" = ") +
                (rule.second ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('\n');
    }
    {
        HandlerState &s = state();
        QMutexLocker lock(&s.mutex);
        s.rules = text;
    }
    QLoggingCategory::setFilterRules(text);
}

QVector<QPair<QString, bool>> programFilterRules()
{
    QVector<QPair<QString, bool>> rules;
    for (const char *name :
         {"usb",    "usb_transfer", "network",  "login", "update",    "fileDl",    "notif",
          "modal",  "ky-object",    "database", "sound", "music",     "profile",   "library",
          "device", "midi",         "qml",      "world", "*.warning", "*.critical"}) {
        rules.append({QString::fromLatin1(name), true});
    }
    // Each value a read corrects, one line a field, and each message exchanged with an instrument,
    // a few lines each: after the rules above, so that they are off at every level unless a
    // developer asks (QT_LOGGING_RULES="ky-object.fields=true", "usb_transfer.exchange=true").
    rules.append({QStringLiteral("ky-object.fields"), false});
    rules.append({QStringLiteral("usb_transfer.exchange"), false});
    return rules;
}

bool setOutputFile(const QString &path)
{
    HandlerState &s = state();
    bool opened = false;
    // Owner-only folder and file, made before the lock: making them may log.
    KyOwnerOnly::makeFolder(QFileInfo(path).absolutePath());
    KyOwnerOnly::createFile(path, false);
    {
        QMutexLocker lock(&s.mutex);
        if (s.logOpen) {
            s.logFile.close();
            s.logOpen = false;
        }
        s.logFile.setFileName(path);
        // Appending: a second start that lands on an existing name must not wipe
        // the earlier run's log.
        opened = s.logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        if (opened) {
            s.logOpen = true;
            writeToFile(s, headerLine(s));
        }
        s.fileSink = s.logOpen;
    }
    refilter();
    if (!opened) {
        qCritical() << "Couldn't open log file" << KyLogPath::of(path);
    }
    return opened;
}

void closeOutputFile()
{
    HandlerState &s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (!s.logOpen) {
            return;
        }
        s.logFile.close();
        s.logOpen = false;
        s.fileSink = false;
    }
    refilter();
}

void messageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    HandlerState &s = state();
    QString function = context.function ? cleanFunctionName(QString::fromUtf8(context.function)) : QString();
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    if (category == QLatin1String("qml")) {
        function = locationOf(context) + QStringLiteral("::") + function;
    }
    // Qt's own messages and the interface's name files too: the home folder goes nowhere.
    const QStringList parts = KyLogPath::inText(msg).split(QLatin1Char('\n'));

    QMutexLocker lock(&s.mutex);
    s.categoryWidth = qMax(s.categoryWidth, category.size() + 1);
    s.functionWidth = qMax(s.functionWidth, function.size() + 1);
    const QString indent(indentWidth(s), QLatin1Char(' '));

    QString text = parts.first();
    for (int i = 1; i < parts.size(); ++i) {
        text += QLatin1Char('\n') + indent + parts.at(i);
    }
    const QString line = s.labels.value(type) + QLatin1Char(' ') + category.leftJustified(s.categoryWidth) +
                         QLatin1Char(' ') + function.leftJustified(s.functionWidth) + QLatin1Char(' ') + text;

    if (FILE *stream = s.console.value(type, nullptr)) {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
    }
    writeToFile(s, line);
    if (type == QtFatalMsg) {
        std::abort();
    }
}

} // namespace prettyQtMessageHandler
