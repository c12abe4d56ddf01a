#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

// Writes one byte array to one file on its own thread and reports once. The file
// is replaced only when every byte reached the disk: a failed write leaves the
// previous file (or none) rather than a truncated one.
class FileWriter : public QThread
{
    Q_OBJECT

public:
    FileWriter(const QString &path, const QByteArray &data, QObject *parent);
    // Its owner may go while the file is still being written (the program quitting just after
    // an export): the write is finished first, as destroying a running thread aborts the program.
    ~FileWriter() override;

signals:
    void resultReady(bool success, const QString &errorStr);

protected:
    void run() override;

private:
    bool writeDevice(QString &errorStr);
    bool writeFile(QString &errorStr);

    QString m_path;
    QByteArray m_data;
};
