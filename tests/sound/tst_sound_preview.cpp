#include "KyEnvelopeTimes.h"
#include "KySamplePreview.h"

#include <QtTest>

class TestSoundPreview : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestSoundPreview)
#include "tst_sound_preview.moc"
