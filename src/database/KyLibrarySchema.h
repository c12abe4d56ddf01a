#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// The tables of the library database as this version creates them.
class KyLibrarySchema
{
public:
    static int version() { return 10; }
    // The twelve tables of the library, in creation order.
    static const QStringList &tableNames();
    static bool isKnownTable(const QString &name);
    // The CREATE statement of one table of the current schema (empty for an unknown name).
    static QString createStatement(const QString &table);
    // Creates every table and writes the version, all in one transaction: on failure
    // nothing is left behind.
    static bool create(QSqlDatabase &db);
    // The lookups of items by name (each import asks whether the name is taken) go through
    // an index instead of reading the whole table. Made when missing, on every open: files of
    // earlier versions and upgraded ones have none. A failure costs only speed, and is logged.
    static void addNameIndexes(QSqlDatabase &db);
};
