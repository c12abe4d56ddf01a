/*
 * Supplies objects with the properties, invokable methods and signals that the QML interface uses,
 * backed by plain members in place of real services. KY_DOUBLE_PROPERTY generates the settable
 * state: a test calls the setter, the change signal fires and the bindings follow. In the other
 * direction, doubles derived from CallRecorder can append a text for a call from QML, which a test
 * reads back from calls. UiDoubles owns one set of managers and list models, and ties the login
 * manager's automatic login switch to the main manager's setting. The list models own their rows,
 * whose validity decides what selectAllValid() picks.
 */
#pragma once

// Stand-ins for the shell's managers and list models, so the interface can be loaded and
// driven on its own. They only hold the values the QML reads and record the calls it makes.

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QQmlContext;
class QQmlEngine;

// The expansion stops at the member name, so the place of use adds the initial value and the
// semicolon, as in "= false;". It also leaves the access level at private, which is why the
// classes write "public:" again after their properties. The setter returns early on an equal
// value, which saves needless signals and ends the loop when two bindings write to each other.
// Type must not contain a bare comma, which the preprocessor would take as an argument separator.
#define KY_DOUBLE_PROPERTY(Type, name, Setter)                                                               \
    Q_PROPERTY(Type name READ name WRITE Setter NOTIFY name##Changed)                                        \
public:                                                                                                      \
    Type name() const                                                                                        \
    {                                                                                                        \
        return m_##name;                                                                                     \
    }                                                                                                        \
    void Setter(const Type &value)                                                                           \
    {                                                                                                        \
        if (m_##name == value)                                                                               \
            return;                                                                                          \
        m_##name = value;                                                                                    \
        emit name##Changed();                                                                                \
    }                                                                                                        \
    Q_SIGNAL void name##Changed();                                                                           \
                                                                                                             \
private:                                                                                                     \
    Type m_##name

// Every double records the calls the interface made, as "name(arguments)".
class CallRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
public:
    using QObject::QObject;
    QStringList calls() const { return m_calls; }
    // Call this between steps so that calls holds just what the next step caused. The signal is
    // sent even when the list was already empty.
    Q_INVOKABLE void clearCalls()
    {
        m_calls.clear();
        emit callsChanged();
    }
    // Not invokable, so QML can read the record but not add to it. Texts are kept in call order
    // and repeats are not merged.
    void record(const QString &call)
    {
        m_calls << call;
        emit callsChanged();
    }
signals:
    void callsChanged();

private:
    QStringList m_calls;
};

class FakeMainManager : public CallRecorder
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(bool, devMode, setDevMode) = false;
    KY_DOUBLE_PROPERTY(QString, operatingSystem, setOperatingSystem) = QStringLiteral("LINUX");
    KY_DOUBLE_PROPERTY(QString, versionStr, setVersionStr) = QStringLiteral("2.8.0");
    KY_DOUBLE_PROPERTY(int, nbDeviceConnected, setNbDeviceConnected) = 0;
    // Besides tests, the login manager's autoLoginSwitched sets this, through the connection made
    // in the UiDoubles constructor.
    KY_DOUBLE_PROPERTY(bool, autoLogin, setAutoLogin) = false;
    KY_DOUBLE_PROPERTY(bool, saveLogs, setSaveLogs) = false;
    KY_DOUBLE_PROPERTY(bool, showScrollBars, setShowScrollBars) = false;
    KY_DOUBLE_PROPERTY(int, keyboardViewStyle, setKeyboardViewStyle) = 0;
    KY_DOUBLE_PROPERTY(int, keyboardTypeDefaultHandling, setKeyboardTypeDefaultHandling) = 0;
    KY_DOUBLE_PROPERTY(QString, logsPath, setLogsPath) = QStringLiteral("/tmp/logs");

public:
    using CallRecorder::CallRecorder;
    // The cursor the va-reze page asks for; nothing to draw here.
    Q_INVOKABLE void changeCursor(QString = QString(), int = 0, int = 0, int = -1, int = -1) {}
    Q_INVOKABLE void close() { record(QStringLiteral("close()")); }
    Q_INVOKABLE void showAboutModal() { record(QStringLiteral("showAboutModal()")); }
    Q_INVOKABLE void restoreSecurityPrompts() { record(QStringLiteral("restoreSecurityPrompts()")); }
    // The action is noted and not carried out: openPath("/tmp/logs") leaves the text
    // openPath(/tmp/logs) in calls, without quotes, and opens nothing.
    Q_INVOKABLE void openPath(const QString &path) { record(QStringLiteral("openPath(%1)").arg(path)); }
    Q_INVOKABLE void checkUpdates(bool asked)
    {
        record(QStringLiteral("checkUpdates(%1)").arg(asked ? "true" : "false"));
    }

signals:
    // As the real main manager relays a message box to the window.
    void showMessageDialog(int boxId, int icon, QString title, QString text, QString info, QString details,
                           int buttons);
};

// Nothing is derived between the fields, so a test sets each one it needs; role starts at 1 and
// the texts start empty.
class FakeProfile : public QObject
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(int, role, setRole) = 1;
    KY_DOUBLE_PROPERTY(QString, guid, setGuid);
    KY_DOUBLE_PROPERTY(QString, pseudo, setPseudo);
    // What the profile completion form shows of the account.
    KY_DOUBLE_PROPERTY(QString, mail, setMail);
    KY_DOUBLE_PROPERTY(QString, firstname, setFirstname);
    KY_DOUBLE_PROPERTY(QString, lastname, setLastname);
    KY_DOUBLE_PROPERTY(QString, avatarUrl, setAvatarUrl);

public:
    using QObject::QObject;
};

class FakeProfileManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *currentProfile READ currentProfile NOTIFY currentProfileChanged)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    explicit FakeProfileManager(QObject *parent = nullptr);
    // QML gets the general pointer and reads the fields by property name, while C++ tests use
    // profile() for the typed setters. Both return the same object.
    QObject *currentProfile() const { return m_profile; }
    QString supportEmail() const { return QStringLiteral("support@velto.example"); }
    FakeProfile *profile() const { return m_profile; }
signals:
    void currentProfileChanged();

private:
    FakeProfile *m_profile;
};

class FakeLoginManager : public CallRecorder
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(bool, isLoggedInToNetwork, setIsLoggedInToNetwork) = false;
    KY_DOUBLE_PROPERTY(QString, loggedInUser, setLoggedInUser);

public:
    using CallRecorder::CallRecorder;
    // Calls and state are separate here: the call is recorded but isLoggedInToNetwork stays as it
    // was, so a test that needs the logged-out state sets it itself.
    Q_INVOKABLE void logOut() { record(QStringLiteral("logOut()")); }
    // As the account does once it kept the password (or dropped the setting): the main
    // manager's setting follows.
    Q_INVOKABLE void switchAutoLogin(bool on)
    {
        // The call is recorded before the signal, so a slot that looks at calls already finds it.
        // With both objects on one thread the connection is direct, and the main manager's
        // autoLogin has its new value when this returns.
        record(QStringLiteral("switchAutoLogin(%1)").arg(on ? "true" : "false"));
        emit autoLoginSwitched(on);
    }

signals:
    void autoLoginSwitched(bool on);
};

// Keeps the locale choice only and translates nothing. A new locale is not checked against
// availableLocales.
class FakeTranslationHandler : public QObject
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(QString, locale, setLocale) = QStringLiteral("en_US");
    KY_DOUBLE_PROPERTY(QStringList, availableLocales,
                       setAvailableLocales) = QStringList{QStringLiteral("en_US"), QStringLiteral("fr_FR")};

public:
    using QObject::QObject;
};

class FakeSoundManager : public CallRecorder
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(bool, showAdvancedEditionData, setShowAdvancedEditionData) = false;
    KY_DOUBLE_PROPERTY(int, nbSoundUpdates, setNbSoundUpdates) = 0;

public:
    using CallRecorder::CallRecorder;
    // The categories the creation dialogue offers for a type.
    Q_INVOKABLE QStringList getCategoriesFromTypeForQML(int type) const
    {
        // Type 1 gives one category and any other number, including 0 or a negative one, gives the
        // two others, so the list is never empty.
        return type == 1 ? QStringList{QStringLiteral("Drums")}
                         : QStringList{QStringLiteral("Keys"), QStringLiteral("Pads")};
    }
};

// The progress the va-reze page reads: nothing won, nothing unlocked.
class FakeWorldUserData : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE int nbStars(int) const { return 0; }
    Q_INVOKABLE bool isUnlocked(int) const { return false; }

signals:
    void userDataChanged();
};

// The star, lock and novelty queries ignore the id and return a settable value or a constant,
// while getGamesObjects() does search worldMap. A test therefore sets one value for all worlds at
// once and cannot make two worlds differ.
class FakeWorldManager : public QObject
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(bool, kyWorldDevModeActivated, setKyWorldDevModeActivated) = false;
    KY_DOUBLE_PROPERTY(int, nbUpdatedGames, setNbUpdatedGames) = 0;
    // The va-reze page: no map, no progress, no update running.
    KY_DOUBLE_PROPERTY(QVariant, worldMap, setWorldMap);
    KY_DOUBLE_PROPERTY(QString, worldImagesLocalPath, setWorldImagesLocalPath);
    KY_DOUBLE_PROPERTY(bool, welcomeVideoHasBeenSeen, setWelcomeVideoHasBeenSeen) = true;
    KY_DOUBLE_PROPERTY(bool, isCheckingUpdates, setIsCheckingUpdates) = false;
    KY_DOUBLE_PROPERTY(bool, isDownloadingUpdates, setIsDownloadingUpdates) = false;
    KY_DOUBLE_PROPERTY(int, updateProgressValue, setUpdateProgressValue) = 0;
    KY_DOUBLE_PROPERTY(bool, worldLoadFailed, setWorldLoadFailed) = false;
    // How many times the page asked again for the world data.
    KY_DOUBLE_PROPERTY(int, retries, setRetries) = 0;
    // What every lock query answers.
    KY_DOUBLE_PROPERTY(bool, unlocked, setUnlocked) = false;
    // What every world of the map counts: va-rezes not finished, stars won of those to win.
    KY_DOUBLE_PROPERTY(int, newInEachWorld, setNewInEachWorld) = 0;
    // Not tied to the maximum below: a test sets both, for example 4 of 9, and keeps them
    // consistent itself.
    KY_DOUBLE_PROPERTY(int, starsInEachWorld, setStarsInEachWorld) = 0;
    KY_DOUBLE_PROPERTY(int, maxStarsInEachWorld, setMaxStarsInEachWorld) = 0;
    Q_PROPERTY(QObject *userDataManager READ userDataManager CONSTANT)
    Q_PROPERTY(QObject *playlistModel READ playlistModel CONSTANT)

public:
    using QObject::QObject;
    QObject *userDataManager() const { return m_userData; }
    // QML sees null here, so a binding that goes through playlistModel has to allow for it.
    QObject *playlistModel() const { return nullptr; }
    Q_INVOKABLE int userNbStars() const { return 0; }
    Q_INVOKABLE int userMaxStars() const { return 0; }
    Q_INVOKABLE void loadGame(int) {}
    // Uses the setter so that retriesChanged is sent and a waiting binding or test sees the count:
    // from 0, the first call gives 1 and the second 2. No load is started.
    Q_INVOKABLE void retryWorldLoad() { setRetries(m_retries + 1); }
    Q_INVOKABLE bool styleIsUnlocked(int) const { return m_unlocked; }
    Q_INVOKABLE bool playlistIsUnlocked(int) const { return m_unlocked; }
    Q_INVOKABLE bool kygameIsUnlocked(int) const { return m_unlocked; }
    Q_INVOKABLE int nbNewInWorld(int) const { return m_newInEachWorld; }
    Q_INVOKABLE int nbNewInStyle(int) const { return 0; }
    Q_INVOKABLE int nbNewInGame(int) const { return 0; }
    Q_INVOKABLE int worldNbStars(int) const { return m_starsInEachWorld; }
    Q_INVOKABLE int worldMaxStars(int) const { return m_maxStarsInEachWorld; }
    Q_INVOKABLE int styleNbStars(int) const { return 0; }
    Q_INVOKABLE int styleMaxStars(int) const { return 0; }
    Q_INVOKABLE int playlistNbStars(int) const { return 0; }
    Q_INVOKABLE int playlistMaxStars(int) const { return 0; }
    // The map's va-reze objects with those ids, in the map's order.
    Q_INVOKABLE QVariant getGamesObjects(const QVariant &ids) const;
    // No picture has arrived.
    Q_INVOKABLE QString assetSource(const QString &) const { return QString(); }

signals:
    void worldAssetsChanged();

private:
    // Created in place as a child of the manager and not replaced, which fits the CONSTANT
    // userDataManager property.
    FakeWorldUserData *m_userData = new FakeWorldUserData(this);
};

// A row of a library list as the row objects publish it.
class FakeRow : public QObject
{
    Q_OBJECT
    KY_DOUBLE_PROPERTY(bool, isNull, setIsNull) = false;
    KY_DOUBLE_PROPERTY(bool, isEmpty, setIsEmpty) = false;
    // Starts true, while the null and empty flags start false, so a new row is valid until one of
    // the three is changed.
    KY_DOUBLE_PROPERTY(bool, isCompatible, setIsCompatible) = true;
    KY_DOUBLE_PROPERTY(bool, isLocal, setIsLocal) = true;
    KY_DOUBLE_PROPERTY(bool, isOnDevice, setIsOnDevice) = false;
    KY_DOUBLE_PROPERTY(QString, displayString, setDisplayString);
    KY_DOUBLE_PROPERTY(int, indexInDevice, setIndexInDevice) = -1;
    KY_DOUBLE_PROPERTY(bool, isLoading, setIsLoading) = false;
    KY_DOUBLE_PROPERTY(bool, hasData, setHasData) = false;
    KY_DOUBLE_PROPERTY(bool, isUpdatable, setIsUpdatable) = false;
    KY_DOUBLE_PROPERTY(bool, isNew, setIsNew) = false;
    KY_DOUBLE_PROPERTY(bool, isUpdated, setIsUpdated) = false;
    KY_DOUBLE_PROPERTY(int, associatedGameId, setAssociatedGameId) = 0;
    // For ze-vorod rows: the type and category as the row objects name them.
    KY_DOUBLE_PROPERTY(QString, instrTypeStr, setInstrTypeStr);
    KY_DOUBLE_PROPERTY(QString, categoryStr, setCategoryStr);
    // For list rows: the list's type and instrument state.
    KY_DOUBLE_PROPERTY(int, type, setType) = 0;
    KY_DOUBLE_PROPERTY(int, deviceType, setDeviceType) = 0;
    KY_DOUBLE_PROPERTY(bool, deviceConnected, setDeviceConnected) = false;
    KY_DOUBLE_PROPERTY(bool, deviceBusy, setDeviceBusy) = false;
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)

public:
    explicit FakeRow(QObject *parent = nullptr);
    // Computed on each read and not stored. A row with isNull false, isEmpty false and
    // isCompatible true is valid; setting isEmpty to true makes it invalid and sends
    // isValidChanged through the constructor's connections.
    bool isValid() const { return !m_isNull && !m_isEmpty && m_isCompatible; }
signals:
    void isValidChanged();
};

// A list model with the selection and sorting operations of the program's proxies.
class FakeListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int rows READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(QList<int> selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(int selectionSize READ selectionSize NOTIFY selectionChanged)
    Q_PROPERTY(QString lastSortRole READ lastSortRole NOTIFY sorted)
    Q_PROPERTY(int lastSortOrder READ lastSortOrder NOTIFY sorted)
    Q_PROPERTY(int sortCount READ sortCount NOTIFY sorted)
    Q_PROPERTY(QString filteringString READ filteringString NOTIFY filteringStringChanged)

public:
    explicit FakeListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<int> selection() const { return m_selection; }
    int selectionSize() const { return m_selection.size(); }
    QString lastSortRole() const { return m_lastSortRole; }
    int lastSortOrder() const { return m_lastSortOrder; }
    // Counts requests, so a test can tell a repeated sort by the same role and order from no new
    // sort.
    int sortCount() const { return m_sortCount; }
    QString filteringString() const { return m_filteringString; }

    // Rows are described by property maps ("displayString", "type", ...).
    Q_INVOKABLE QObject *appendRow(const QVariantMap &properties);
    Q_INVOKABLE void removeRowsAt(int row, int count);
    // The row stays owned by the model and is deleted by removeRowsAt() or clearRows(); a number
    // outside the list gives null.
    Q_INVOKABLE QObject *rowAt(int row) const;
    Q_INVOKABLE void clearRows();

    // Replaces the selection and makes this row the anchor for selectContinuous(). The number is
    // not checked against the row count.
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void addToSelection(int row);
    Q_INVOKABLE void removeFromSelection(int row);
    Q_INVOKABLE void selectContinuous(int row);
    Q_INVOKABLE void selectAllValid();
    Q_INVOKABLE bool isSelected(int row) const { return m_selection.contains(row); }
    // The index counts within the selection and is not a row number. With selection {4, 1}, index
    // 1 gives row 1; index 2 falls back to -1, for which rowAt() returns null.
    Q_INVOKABLE QObject *selectedItemAt(int index) const { return rowAt(m_selection.value(index, -1)); }
    Q_INVOKABLE void sortByRole(const QString &role, int order);
    // Stores the text and sends the signal, even for an equal text. No rows are hidden.
    Q_INVOKABLE void setFilteringString(const QString &text);

signals:
    void rowsChanged();
    void selectionChanged();
    void sorted();
    void filteringStringChanged();

private:
    // The one place that writes m_selection, so that a change is always signalled.
    void setSelection(const QList<int> &selection);

    // Rows are created with the model as parent, so those still present at its end are deleted
    // with it.
    QList<FakeRow *> m_rows;
    // Row numbers in the order they were picked, which need not be ascending.
    QList<int> m_selection;
    // Fixed end of a range for selectContinuous(); -1 means none, and the next range call then
    // selects just its own row.
    int m_anchor = -1;
    QString m_lastSortRole;
    int m_lastSortOrder = -1;
    int m_sortCount = 0;
    QString m_filteringString;
};

// All doubles of one window, published under the shell's context property names.
class UiDoubles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *mainManager MEMBER mainManager CONSTANT)
    Q_PROPERTY(QObject *loginManager MEMBER loginManager CONSTANT)
    Q_PROPERTY(QObject *profileManager MEMBER profileManager CONSTANT)
    Q_PROPERTY(QObject *profile READ profile CONSTANT)
    Q_PROPERTY(QObject *translations MEMBER translations CONSTANT)
    Q_PROPERTY(QObject *soundManager MEMBER soundManager CONSTANT)
    Q_PROPERTY(QObject *worldManager MEMBER worldManager CONSTANT)

public:
    explicit UiDoubles(QObject *parent = nullptr);
    // Call this before creating the component, since names are looked up in the context as the QML
    // is evaluated.
    void publish(QQmlContext *context);
    QObject *profile() const { return profileManager->profile(); }

    // These raw pointers refer to children of this object: the parent deletes them, so callers
    // must not.
    FakeMainManager *mainManager;
    FakeLoginManager *loginManager;
    FakeProfileManager *profileManager;
    FakeTranslationHandler *translations;
    FakeSoundManager *soundManager;
    FakeWorldManager *worldManager;
    FakeListModel *soundDefaultLists;
    FakeListModel *soundLists;
    FakeListModel *sounds;
    FakeListModel *musicDefaultLists;
    FakeListModel *musicLists;
    FakeListModel *musics;
    FakeListModel *devices;
};

// Registers the keyboard types and the doubles' types for QML.
void registerUiTestTypes();
