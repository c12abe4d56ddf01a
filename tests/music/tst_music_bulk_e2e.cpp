// Gestures on many ky-musics at once through the real window: a select-all of a library of 1,500
// added to a new list, taken out of it again, then deleted (BulkGestureFlow). The real program
// (main manager, window, the three workers on their threads) runs against the local test service
// on a fresh library in a private home.
#include "../support/BulkGestureFlow.h"

class TestMusicBulkFlow : public QObject, BulkGestureFlow
{
    Q_OBJECT

public:
    TestMusicBulkFlow()
        : BulkGestureFlow(musicKind())
    {}

private slots:
    void initTestCase() { startWithLibrary(); }
    void addSelectionToNewList() { addToNewList(); }
    void removeSelectionFromList() { removeFromList(); }
    void deleteSelection() { deleteFromLibrary(); }
    void cleanupTestCase() { endProgram(); }
};

int main(int argc, char *argv[])
{
    return ProgramSession::runFlow<TestMusicBulkFlow>(argc, argv);
}

#include "tst_music_bulk_e2e.moc"
