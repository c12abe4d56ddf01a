#include "AbstractUpdateDialog.h"

AbstractUpdateDialog::AbstractUpdateDialog(QObject *parent)
    : QObject(parent)
{}

void AbstractUpdateDialog::activateManualUpdateMode()
{
    m_manualMode = true;
}
