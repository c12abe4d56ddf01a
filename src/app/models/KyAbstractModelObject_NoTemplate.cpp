/*
 * Holds the change-checked setters behind a list row's properties: each compares, stores, then
 * emits, so setting an equal value stays silent and a handler reading the property back finds the
 * new value.
 */
#include "KyAbstractModelObject_NoTemplate.h"

KyAbstractModelObject_NoTemplate::KyAbstractModelObject_NoTemplate(QObject *parent)
    : QObject(parent)
{}

// Takes the display data straight into the member and emits nothing, unlike setDisplayData.
KyAbstractModelObject_NoTemplate::KyAbstractModelObject_NoTemplate(const KyModelDisplayData &displayData,
                                                                   QObject *parent)
    : QObject(parent)
    , m_displayData(displayData)
{}

void KyAbstractModelObject_NoTemplate::setDisplayData(const KyModelDisplayData &displayData)
{
    if (m_displayData == displayData) {
        return;
    }
    // One signal serves all the properties derived from the display data, so they must be replaced
    // together, as a whole object, before it is emitted.
    m_displayData = displayData;
    emit displayDataChanged();
}

void KyAbstractModelObject_NoTemplate::setIsLoading(bool value)
{
    if (m_isLoading != value) {
        m_isLoading = value;
        emit isLoadingChanged(value);
    }
}

void KyAbstractModelObject_NoTemplate::setIsUpdatable(bool value)
{
    if (m_isUpdatable != value) {
        m_isUpdatable = value;
        emit isUpdatableChanged(value);
    }
}

void KyAbstractModelObject_NoTemplate::setUpdateLogs(const QString &value)
{
    if (m_updateLogs != value) {
        m_updateLogs = value;
        emit updateLogsChanged(value);
    }
}

void KyAbstractModelObject_NoTemplate::setIsNew(bool value)
{
    if (m_isNew != value) {
        m_isNew = value;
        emit isNewChanged(value);
    }
}

void KyAbstractModelObject_NoTemplate::setIsUpdated(bool value)
{
    if (m_isUpdated != value) {
        m_isUpdated = value;
        emit isUpdatedChanged(value);
    }
}
