/*
 * Loads a game file on a worker thread while the caller waits in a nested event loop, then returns
 * the game or null. run() leaves either m_result or the three warning texts behind, and the caller
 * reads them once the thread has ended, so they need no lock. A refusal meant for the user travels
 * as text and becomes a message box on the caller's side; the other failures go to the log.
 */
#include "KyGameDataGetter.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "MessageDialog.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int SupportedGameFileVersion = 4;
}

KyGamePtr KyGameDataGetter::getKyGameFromUrl(const QUrl &url)
{
    auto *reader = new KyGameDataGetterFromUrl_Private(url);
    QEventLoop loop;
    // The loop lives in the calling thread, so quit reaches it as a queued event: a reader that
    // ends just before exec still stops the loop.
    QObject::connect(reader, &QThread::finished, &loop, &QEventLoop::quit);
    reader->start(QThread::InheritPriority);
    if (!reader->isFinished())
        loop.exec();
    // finished is emitted while the thread is still ending, and destroying a QThread that still
    // runs aborts the program, hence the wait before the delete.
    reader->wait();
    const KyGamePtr game = reader->result();
    // A box belongs to the GUI thread: raised from the reader, it could be destroyed there
    // while the user answers it.
    if (!reader->warningTitle().isEmpty()) {
        MessageDialog::warning(reader->warningTitle(), reader->warningText(),
                               reader->warningInformativeText(), QString());
    }
    delete reader;
    return game;
}

KyGameDataGetterFromUrl_Private::KyGameDataGetterFromUrl_Private(const QUrl &url, QObject *parent)
    : QThread(parent)
    , m_url(url)
{}

KyGameDataGetterFromUrl_Private::~KyGameDataGetterFromUrl_Private()
{
    m_result.reset();
}

void KyGameDataGetterFromUrl_Private::refuse(const QString &title, const QString &text,
                                             const QString &informativeText)
{
    m_warningTitle = title;
    m_warningText = text;
    m_warningInformativeText = informativeText;
}

void KyGameDataGetterFromUrl_Private::run()
{
    if (!m_url.isLocalFile()) {
        qCCritical(LOG_CAT_WORLD) << "File not local :" << KyLogPath::of(m_url);
        return;
    }
    const QString path = m_url.toLocalFile();
    const QFileInfo info(path);
    // The suffix after the last dot, compared as written: "KYGAME" is not a va-reze file.
    if (info.suffix() != QLatin1String("kygame")) {
        qCCritical(LOG_CAT_WORLD) << "File not a .kygame :" << info.fileName();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_WORLD) << "Failed to open file :" << KyLogPath::of(path);
        return;
    }
    const KyGamePtr game = KyGame::fromKyGameBinary(&file);
    if (!game) {
        refuse(tr("Impossible to import file %1").arg(info.fileName()),
               tr("An error occured during the file's import (%1).").arg(info.fileName()),
               tr("The file may be corrupted."));
        return;
    }
    // An exact match, not a minimum: with 4 supported, files of version 3 and of version 5 are
    // both refused and m_result stays null.
    if (game->getFileVersion() != SupportedGameFileVersion) {
        refuse(tr("va-reze not compatible"),
               tr("The va-reze you try to import is not compatible with this version of di-zorurev."),
               tr("%1 version: %2, supported version: %3")
                   .arg(info.fileName(), QString::number(game->getFileVersion()),
                        QString::number(SupportedGameFileVersion)));
        return;
    }
    m_result = game;
}
