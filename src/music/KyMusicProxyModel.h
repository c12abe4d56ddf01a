#pragma once

#include "KyProxyModel.h"

// What one ky-music list shows of a music model: the community and va-reze rules on top
// of the shared list filter.
class KyMusicProxyModel : public KyProxyModel
{
    Q_OBJECT

public:
    explicit KyMusicProxyModel(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
