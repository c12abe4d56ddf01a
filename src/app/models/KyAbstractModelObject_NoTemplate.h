/*
 * Gives QML one type-independent view of a row, whether or not its record is loaded. Most
 * properties are computed from a single display data object and share its change signal, while the
 * loading and update flags are stored separately, each with its own signal. A subclass builds
 * fresh display data in updateDisplayData and hands it to setDisplayData, which decides whether
 * anyone is told.
 */
#pragma once

#include "KyModelDisplayData.h"

#include <QObject>

// The QObject base of every list row: its display data and state flags, as QML sees them.
class KyAbstractModelObject_NoTemplate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isNull READ isNull NOTIFY displayDataChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY displayDataChanged)
    Q_PROPERTY(bool isCompatible READ isCompatible NOTIFY displayDataChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY displayDataChanged)
    Q_PROPERTY(bool isLocal READ isLocal NOTIFY displayDataChanged)
    Q_PROPERTY(bool isOnDevice READ isOnDevice NOTIFY displayDataChanged)
    Q_PROPERTY(QString displayString READ displayString NOTIFY displayDataChanged)
    Q_PROPERTY(int indexInDevice READ indexInDevice NOTIFY displayDataChanged)
    Q_PROPERTY(QString deviceSerialNumber READ deviceSerialNumber NOTIFY displayDataChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY hasDataChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isUpdatable READ isUpdatable NOTIFY isUpdatableChanged)
    Q_PROPERTY(QString updateLogs READ updateLogs NOTIFY updateLogsChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY isNewChanged)
    Q_PROPERTY(bool isUpdated READ isUpdated NOTIFY isUpdatedChanged)

public:
    explicit KyAbstractModelObject_NoTemplate(QObject *parent = nullptr);

    bool isNull() const { return m_displayData.isNull(); }
    bool isEmpty() const { return m_displayData.isEmpty(); }
    bool isCompatible() const { return m_displayData.isCompatible(); }
    // An empty slot or an incompatible record is therefore not valid, even though it still
    // occupies a row; the list model's validRows counts with this test.
    bool isValid() const { return !isNull() && !isEmpty() && isCompatible(); }
    // A database id of -1 means the row has no library record.
    bool isLocal() const { return m_displayData.databaseId() != -1; }
    bool isOnDevice() const { return !m_displayData.deviceSerialNumber().isEmpty(); }
    QString displayString() const { return m_displayData.displayString(); }
    int indexInDevice() const { return m_displayData.indexInDevice(); }
    QString deviceSerialNumber() const { return m_displayData.deviceSerialNumber(); }
    // Can be false while the display data is filled in: a row built from display data alone has no
    // record until setData brings one.
    virtual bool hasData() const = 0;
    bool isLoading() const { return m_isLoading; }
    bool isUpdatable() const { return m_isUpdatable; }
    QString updateLogs() const { return m_updateLogs; }
    bool isNew() const { return m_isNew; }
    bool isUpdated() const { return m_isUpdated; }

    // The reference points at the member that setDisplayData overwrites, so copy it if the old
    // values are needed after an update.
    const KyModelDisplayData &displayData() const { return m_displayData; }

    void setIsLoading(bool value);
    void setIsUpdatable(bool value);
    void setUpdateLogs(const QString &value);
    // The list model counts a row once in nbUpdatesAvailable if it is updatable, new or updated.
    // Its constructor ties the count's signal to data changes, resets, insertions and removals of
    // the model, not to these row signals.
    void setIsNew(bool value);
    void setIsUpdated(bool value);

signals:
    void displayDataChanged();
    void hasDataChanged();
    void isLoadingChanged(bool isLoading);
    void isUpdatableChanged(bool isUpdatable);
    void updateLogsChanged(QString updateLogs);
    void isNewChanged(bool isNew);
    void isUpdatedChanged(bool isUpdated);

public slots:
    // Pure here, so a base constructor cannot call it; the subclass constructor does so once its
    // record is in place.
    virtual void updateDisplayData() = 0;

protected:
    // A row made of what a worker sent: nothing watches it yet.
    KyAbstractModelObject_NoTemplate(const KyModelDisplayData &displayData, QObject *parent);
    void setDisplayData(const KyModelDisplayData &displayData);

private:
    KyModelDisplayData m_displayData;
    bool m_isLoading = false;
    bool m_isUpdatable = false;
    QString m_updateLogs;
    bool m_isNew = false;
    bool m_isUpdated = false;
};
