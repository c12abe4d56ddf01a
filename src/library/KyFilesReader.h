#pragma once

#include <QEventLoop>
#include <QList>
#include <QThread>
#include <QUrl>
#include <QVariantList>
#include <QVector>

#include <memory>
#include <type_traits>

// Reads files chosen or dropped for the library on a thread of their own, the caller's event loop
// running meanwhile: the window keeps answering while thousands are read, and the caller gets each
// file's outcome in the order given. The reading must touch nothing of the window (it may log);
// what needs the user is done by the caller afterwards, from the outcomes. One thread: a read is
// mostly the allocation of its record, and the program's threads share one heap, so readers beside
// each other would only wait on its lock.
namespace KyFilesReader {

// The files among items dropped or chosen, in their order.
inline QList<QUrl> filesAmong(const QVariantList &items)
{
    QList<QUrl> files;
    for (const QVariant &item : items) {
        if (item.userType() == qMetaTypeId<QUrl>())
            files.append(item.toUrl());
    }
    return files;
}

template<class Read, class Outcome = std::invoke_result_t<Read, const QUrl &>>
QVector<Outcome> readAll(const QList<QUrl> &urls, Read read)
{
    QVector<Outcome> outcomes(urls.size());
    if (urls.isEmpty())
        return outcomes;
    Outcome *out = outcomes.data();
    const std::unique_ptr<QThread> reader(QThread::create([&] {
        for (int i = 0; i < urls.size(); ++i)
            out[i] = read(urls.at(i));
    }));
    QEventLoop loop;
    QObject::connect(reader.get(), &QThread::finished, &loop, &QEventLoop::quit);
    reader->start();
    loop.exec();
    // finished() is emitted just before the thread ends; wait for the end itself.
    reader->wait();
    return outcomes;
}

} // namespace KyFilesReader
