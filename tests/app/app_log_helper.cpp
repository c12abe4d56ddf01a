// Drives the message handler in a process of its own, so its process-wide column widths
// start fresh: tst_app_logging runs it and reads what it wrote.
//   app_log_helper [--console] [--file PATH] [MESSAGE...]
// MESSAGE is "type|category|file|line|function|text" (type: debug, info, warning,
// critical, fatal; "\n" in text is a line break).
#include "PrettyQtMessageHandler.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogger>

int main(int argc, char *argv[])
{
    bool console = false;
    QByteArray file;
    QList<QByteArray> messages;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--console") {
            console = true;
        } else if (arg == "--file" && i + 1 < argc) {
            file = argv[++i];
        } else {
            messages.append(arg);
        }
    }
    prettyQtMessageHandler::install(!console);
    if (!file.isEmpty()) {
        prettyQtMessageHandler::setOutputFile(QString::fromLocal8Bit(file));
    }
    for (const QByteArray &message : messages) {
        const QList<QByteArray> parts = message.split('|');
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
    return 0;
}
