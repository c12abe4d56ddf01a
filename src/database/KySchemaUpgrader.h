#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QSqlQuery;

// The instrument-header values that the sound table keeps beside each stored ze-vorod.
struct KySoundHeaderColumns
{
    int instrType = -1;
    QString category;
    int userId = -1;
    int id = -1;
    int version = -1;
};

// Brings a library database of versions 0 to 9 to the current schema. Each step runs
// in its own transaction that also writes the version it leaves, so an upgrade stopped
// part-way resumes at the next start from the last finished step.
class KySchemaUpgrader
{
public:
    // Reads a stored ze-vorod's header columns; false when the bytes do not parse.
    using SoundHeaderReader = std::function<bool(const QByteArray &bytes, KySoundHeaderColumns *columns)>;

    KySchemaUpgrader(QSqlDatabase &db, const QString &key, SoundHeaderReader readSoundHeader);

    bool upgrade(int version);

private:
    bool runStep(int step, const std::function<bool(QSqlQuery &)> &body);
    bool exec(QSqlQuery &query, const QString &statement);
    bool execAll(QSqlQuery &query, const QStringList &statements);
    bool setForeignKeys(bool on);

    bool step0(QSqlQuery &query);
    bool step1(QSqlQuery &query);
    bool step2(QSqlQuery &query);
    bool moveBinariesToFiles(QSqlQuery &query, bool sounds);
    bool step3();
    bool step7();

    QSqlDatabase &m_db;
    QString m_key;
    SoundHeaderReader m_readSoundHeader;
    QStringList m_writtenFiles;
};
