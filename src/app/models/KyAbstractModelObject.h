#pragma once

#include "KyAbstractModelObject_NoTemplate.h"

#include <QSharedPointer>

// A list row that wraps a shared record of type T; the record may come later than the row.
template<class T>
class KyAbstractModelObject : public KyAbstractModelObject_NoTemplate
{
public:
    explicit KyAbstractModelObject(QObject *parent)
        : KyAbstractModelObject_NoTemplate(parent)
    {}
    // The subclass's constructor calls updateDisplayData() once it is complete.
    KyAbstractModelObject(const QSharedPointer<T> &data, QObject *parent)
        : KyAbstractModelObject_NoTemplate(parent)
        , m_data(data)
    {}
    // A lazy row: only what a worker sent is known.
    KyAbstractModelObject(const KyModelDisplayData &displayData, QObject *parent)
        : KyAbstractModelObject_NoTemplate(displayData, parent)
    {}
    ~KyAbstractModelObject() override
    {
        m_updateData.reset();
        m_data.reset();
    }

    bool hasData() const override { return !m_data.isNull(); }
    QSharedPointer<T> data() const { return m_data; }
    QSharedPointer<T> updateData() const { return m_updateData; }
    void setUpdateData(const QSharedPointer<T> &updateData) { m_updateData = updateData; }

    virtual void setData(const QSharedPointer<T> &data)
    {
        if (data == m_data) {
            return;
        }
        m_data = data;
        updateDisplayData();
        emit hasDataChanged();
    }

protected:
    // For subclasses whose setData works out its own change signals.
    void storeData(const QSharedPointer<T> &data) { m_data = data; }

private:
    QSharedPointer<T> m_data;
    QSharedPointer<T> m_updateData;
};
