#pragma once

#include <QByteArray>
#include <QPointer>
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
    // A writer still waiting for an earlier one (startAfter) writes its file then, after it.
    ~FileWriter() override;

    // Starts once `earlier` has ended (at once when it is null or already ended), so that two
    // writes to one file never overlap and the file ends with the later bytes. GUI thread only.
    void startAfter(FileWriter *earlier);

signals:
    // errorStr, on failure: why, with the folder, for the user (KyWriteFailure).
    void resultReady(bool success, const QString &errorStr);

protected:
    void run() override;

private:
    void startWaiting();
    // Runs a writer still waiting now, after the writers it waits for, and waits for its end.
    void finishNow();
    bool writeDevice(QString &errorStr);
    bool writeFile(QString &errorStr);

    QString m_path;
    QByteArray m_data;
    bool m_waiting = false;
    QPointer<FileWriter> m_earlier;
};
