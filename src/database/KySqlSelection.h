#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// A selection handed to the library queries: a join clause and a condition written by
// the worker itself as fixed texts with '?' placeholders, and the values bound to
// them in order (those of the join first). No value is ever pasted into the text.
struct KySqlSelection
{
    QString join;
    QString where;
    QVariantList values;

    KySqlSelection() = default;
    KySqlSelection(const QString &whereText, const QVariantList &boundValues,
                   const QString &joinText = QString())
        : join(joinText)
        , where(whereText)
        , values(boundValues)
    {}

    // The join clause ready to stand before the condition's WHERE.
    QString joinText() const { return join.isEmpty() ? QString() : join + QLatin1Char(' '); }
};
