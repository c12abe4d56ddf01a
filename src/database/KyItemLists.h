#pragma once

#include <QPair>
#include <QStringList>
#include <QVector>

// The custom lists each item of a change belongs to afterwards, by database id: what the database
// worker answers a change of many items' lists with, in one signal.
using KyItemLists = QVector<QPair<int, QStringList>>;
