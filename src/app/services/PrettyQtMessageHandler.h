#pragma once

#include <QPair>
#include <QString>
#include <QVector>
#include <QtGlobal>

// The program's message handler: every message (ours, Qt's, the QML engine's) becomes
// one line of aligned columns on the console and, when a log file is open, in that file.
namespace prettyQtMessageHandler {

// Installs the handler. With noConsole false, debug messages go to standard output and
// warnings, critical and fatal messages to standard error, after a header line. A message
// type that neither the console nor the log file would show is switched off in every
// category, so such lines cost nothing where they are logged.
void install(bool noConsole);

// One rule line per pair ("name = true"), handed to Qt's category filter.
void setFilterRules(const QVector<QPair<QString, bool>> &rules);

// The rules the program starts with: every category of its own on, warnings and critical
// messages of every category on, but the values each read corrects ("ky-object.fields") and the
// messages exchanged with instruments ("usb_transfer.exchange").
QVector<QPair<QString, bool>> programFilterRules();

// Opens (creating its folder) the log file every later message is also written to.
// An existing file is appended to, never emptied. Returns false when it cannot be opened.
bool setOutputFile(const QString &path);

// Closes the log file; used on shutdown and by tests.
void closeOutputFile();

void messageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// The function column's text for a compiler's function signature.
QString cleanFunctionName(const QString &signature);

} // namespace prettyQtMessageHandler
