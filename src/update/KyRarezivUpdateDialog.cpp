#include "KyRarezivUpdateDialog.h"

KyRarezivUpdateDialog::KyRarezivUpdateDialog(QObject *parent)
    : AbstractUpdateDialog(parent)
{}
