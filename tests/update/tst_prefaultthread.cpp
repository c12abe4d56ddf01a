#include "../support/KyWait.h"
#include "KyPrefaultThread.h"

#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

// The page thread against a mapping of its own, whose resident pages the kernel reports: it
// brings pages in no further than its distance ahead of the writer's claim, so that a buffer set
// aside for a size the server overstated never fills with pages nobody writes.
class TestPrefaultThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void staysNearTheWriter();

private:
    // Bytes of the mapping between `from` and `to` that are in memory.
    qint64 resident(qint64 from, qint64 to) const;

    static constexpr qint64 kSize = 64 * 1024 * 1024;
    static constexpr qint64 kMb = 1024 * 1024;
    char *m_map = nullptr;
    qint64 m_page = 0;
};

void TestPrefaultThread::init()
{
    m_page = sysconf(_SC_PAGESIZE);
    void *map = mmap(nullptr, size_t(kSize), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(map != MAP_FAILED);
    m_map = static_cast<char *>(map);
    // Single pages, so that what is in memory is what was asked for.
    madvise(m_map, size_t(kSize), MADV_NOHUGEPAGE);
}

void TestPrefaultThread::cleanup()
{
    if (m_map)
        munmap(m_map, size_t(kSize));
    m_map = nullptr;
}

qint64 TestPrefaultThread::resident(qint64 from, qint64 to) const
{
    QVector<unsigned char> pages(int(kSize / m_page));
    if (mincore(m_map, size_t(kSize), pages.data()) != 0)
        return -1;
    qint64 bytes = 0;
    for (qint64 page = from / m_page; page < (to + m_page - 1) / m_page; ++page)
        bytes += (pages.at(int(page)) & 1) ? m_page : 0;
    return bytes;
}

void TestPrefaultThread::staysNearTheWriter()
{
    KyPrefaultThread thread;
    // Started 100 bytes into the mapping, as a buffer behind its allocation header would be.
    QVERIFY(thread.start(m_map + 100, kSize - 100, 8 * kMb));
    QVERIFY(KyWait::until([&]() { return resident(0, kSize) >= 8 * kMb; }, 20000));
    QVERIFY(thread.isRunning());
    QCOMPARE(resident(8 * kMb + m_page, kSize), 0);

    // The writer claims the bytes up to 40 MB (a page boundary): the thread goes on beyond them,
    // leaving the pages before to the writer, and again no further than 8 MB beyond.
    thread.aboutToWrite(40 * kMb - 100);
    QVERIFY(KyWait::until([&]() { return resident(40 * kMb, 48 * kMb) == 8 * kMb; }, 20000));
    QCOMPARE(resident(48 * kMb, kSize), 0);

    // Stopped, it can start again on another buffer, which it brings in to its end.
    thread.stop();
    QVERIFY(!thread.isRunning());
    QVERIFY(thread.start(m_map + 60 * kMb, 4 * kMb));
    QVERIFY(KyWait::until([&]() { return resident(60 * kMb, kSize) == 4 * kMb; }, 20000));
    QCOMPARE(resident(48 * kMb + m_page, 60 * kMb), 0);
}

QTEST_GUILESS_MAIN(TestPrefaultThread)
#include "tst_prefaultthread.moc"
