/*
 * Runs a child daemon for the test and, once its socket file exists, points this process at it
 * through PULSE_SERVER. A failed start returns false with the reason in why, which must not be
 * null, and leaves that variable as it was.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

// Stand-in for the system's audio output: a private PulseAudio daemon with only a null
// sink, in its own runtime folder. start() must run before the first audio object is
// made, since Qt's audio plugin reads PULSE_SERVER when it connects.
class NullAudioSink
{
public:
    // The body runs before the members are destroyed, so the daemon is told to end before its
    // folder is removed.
    ~NullAudioSink() { stop(); }

    bool start(QString *why)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !m_dir.isValid()) {
            *why = QStringLiteral("pulseaudio is not installed (scripts/setup installs it)");
            return false;
        }
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString socket = runtime + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon.setProcessEnvironment(env);
        // The daemon logs to stderr; merged, those lines are what readAll() returns for the
        // failure message below.
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        // With -n the default script is not loaded, only the modules given here. Staying in the
        // foreground keeps the daemon this QProcess's child, so that stop() can reach it.
        m_daemon.start(
            program,
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket)});
        if (!m_daemon.waitForStarted(5000)) {
            *why = QStringLiteral("pulseaudio did not start");
            return false;
        }
        // A started process may not have made its socket yet: 100 looks 50 ms apart give it about
        // 5 seconds.
        for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
            QThread::msleep(50);
        if (!QFile::exists(socket)) {
            *why = QStringLiteral("pulseaudio made no socket: ") + QString::fromLocal8Bit(m_daemon.readAll());
            return false;
        }
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
        return true;
    }

    void stop()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        // Reaps a killed daemon; returns at once when it had already ended.
        m_daemon.waitForFinished(2000);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};
