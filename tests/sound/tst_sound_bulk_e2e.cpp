// Gestures on many ze-vorods at once through the real window: a select-all of a library of 1,500
// added to a new list, taken out of it again, then deleted (BulkGestureFlow). The real program
// (main manager, window, the three workers on their threads) runs against the local test service
// on a fresh library in a private home.
#include "../support/BulkGestureFlow.h"

class TestSoundBulkFlow : public QObject, BulkGestureFlow
{
    Q_OBJECT

public:
    TestSoundBulkFlow()
        : BulkGestureFlow(soundKind())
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
    return ProgramSession::runFlow<TestSoundBulkFlow>(argc, argv);
}

#include "tst_sound_bulk_e2e.moc"
