#pragma once

#include "KyProxyModel.h"

// What one ze-vorod list shows of a sound model: the rule of its list's type on top of
// the shared list filter.
class KySoundProxyModel : public KyProxyModel
{
    Q_OBJECT

public:
    explicit KySoundProxyModel(QObject *parent = nullptr);

    // Whether the user sees (and may fill) an instrument's hidden slots: the test and
    // developer roles, or developer mode.
    static bool seesHiddenSlots();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
