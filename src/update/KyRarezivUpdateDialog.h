#pragma once

#include "AbstractUpdateDialog.h"

// The dialog side of the application's own update.
class KyRarezivUpdateDialog : public AbstractUpdateDialog
{
    Q_OBJECT

public:
    explicit KyRarezivUpdateDialog(QObject *parent = nullptr);
};
