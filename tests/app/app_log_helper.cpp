// Drives the message handler in a process of its own, so its process-wide column widths
// start fresh: tst_app_logging runs it and reads what it wrote.
//   app_log_helper [--console] [--file PATH] [--streamed PATH] [MESSAGE|close...]
// MESSAGE is "type|category|file|line|function|text" (type: debug, info, warning,
// critical, fatal; "\n" in text is a line break), or "ctype|category|text" (ctype: cdebug,
// cinfo, cwarning, ccritical) for a message logged as the program logs, through a category
// object: --streamed then names a file that receives how many of those were streamed.
// "close" closes the log file.
#include "PrettyQtMessageHandler.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QMessageLogger>

#include <map>
#include <memory>

namespace {

int streamed = 0;

struct Counted
{
    QByteArray text;
};

QDebug operator<<(QDebug debug, const Counted &counted)
{
    ++streamed;
    return debug.noquote() << QString::fromUtf8(counted.text);
}

} // namespace

// Outside the anonymous namespace: the function column shows its plain name.
static void logThrough(const QLoggingCategory &category, const QByteArray &type, const QByteArray &text)
{
    if (type == "cdebug") {
        qCDebug(category) << Counted{text};
    } else if (type == "cinfo") {
        qCInfo(category) << Counted{text};
    } else if (type == "cwarning") {
        qCWarning(category) << Counted{text};
    } else if (type == "ccritical") {
        qCCritical(category) << Counted{text};
    }
}

int main(int argc, char *argv[])
{
    bool console = false;
    QByteArray file;
    QByteArray streamedPath;
    QList<QByteArray> messages;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--console") {
            console = true;
        } else if (arg == "--file" && i + 1 < argc) {
            file = argv[++i];
        } else if (arg == "--streamed" && i + 1 < argc) {
            streamedPath = argv[++i];
        } else {
            messages.append(arg);
        }
    }
    // Category objects keep a pointer to their name: the map's keys outlive them.
    std::map<QByteArray, std::unique_ptr<QLoggingCategory>> categories;
    prettyQtMessageHandler::install(!console);
    if (!file.isEmpty()) {
        prettyQtMessageHandler::setOutputFile(QString::fromLocal8Bit(file));
    }
    for (const QByteArray &message : messages) {
        const QList<QByteArray> parts = message.split('|');
        if (message == "close") {
            prettyQtMessageHandler::closeOutputFile();
            continue;
        }
        if (parts.size() == 3 && parts[0].startsWith('c')) {
            auto found = categories.find(parts[1]);
            if (found == categories.end()) {
                found = categories.emplace(parts[1], nullptr).first;
                found->second = std::make_unique<QLoggingCategory>(found->first.constData());
            }
            logThrough(*found->second, parts[0], parts[2]);
            continue;
        }
        if (parts.size() != 6) {
            return 2;
        }
        const QByteArray text = QByteArray(parts[5]).replace("\\n", "\n");
        const QByteArray &category = parts[1];
        QMessageLogger logger(parts[2].isEmpty() ? nullptr : parts[2].constData(), parts[3].toInt(),
                              parts[4].isEmpty() ? nullptr : parts[4].constData(), category.constData());
        const QByteArray &type = parts[0];
        if (type == "debug") {
            logger.debug("%s", text.constData());
        } else if (type == "info") {
            logger.info("%s", text.constData());
        } else if (type == "warning") {
            logger.warning("%s", text.constData());
        } else if (type == "critical") {
            logger.critical("%s", text.constData());
        } else if (type == "fatal") {
            logger.fatal("%s", text.constData());
        }
    }
    if (!streamedPath.isEmpty()) {
        QFile out(QString::fromLocal8Bit(streamedPath));
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::number(streamed)) < 0) {
            return 3;
        }
    }
    return 0;
}
