#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QEventLoop>
class QTimer;

// One notification of the column at the bottom right of the window. Lives on the GUI
// thread; other threads reach it by calls by name (see NotificationHandler).
class Notification : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool opened READ getOpened WRITE setOpened NOTIFY openedChanged)
    // Opened at least once: a notification closed again is told from one not yet opened.
    Q_PROPERTY(bool wasOpened READ wasOpened NOTIFY openedChanged)
    Q_PROPERTY(Category category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(Type type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString text READ getText NOTIFY textChanged)
    Q_PROPERTY(QString details READ getDetails NOTIFY detailsChanged)
    Q_PROPERTY(bool progressVisible READ getProgressVisible NOTIFY progressVisibleChanged)
    Q_PROPERTY(int progress READ getProgress NOTIFY progressChanged)
    Q_PROPERTY(int maxProgressValue READ getMaxProgressValue NOTIFY maxProgressValueChanged)
    Q_PROPERTY(
        bool secondaryProgressVisible READ getSecondaryProgressVisible NOTIFY secondaryProgressVisibleChanged)
    Q_PROPERTY(int secondaryProgress READ getSecondaryProgress NOTIFY secondaryProgressChanged)
    Q_PROPERTY(int secondaryMaxProgressValue READ getSecondaryMaxProgressValue NOTIFY
                   secondaryMaxProgressValueChanged)
    Q_PROPERTY(QString secondaryProgressDetails READ getSecondaryProgressDetails NOTIFY
                   secondaryProgressDetailsChanged)
    Q_PROPERTY(bool hasCloseButton READ hasCloseButton WRITE setHasCloseButton NOTIFY hasCloseButtonChanged)
    Q_PROPERTY(QStringList buttons READ buttons WRITE setButtons NOTIFY buttonsChanged)

public:
    enum Category {
        KyZidur = 0,
        Music = 1,
        Community = 2,
        Sound = 3,
        KyRareziv = 4,
        World = 5,
        NbCategories = 6
    };
    Q_ENUM(Category)
    enum Type { Info = 0, Warning = 1, Error = 2 };
    Q_ENUM(Type)

    // exec()'s answer when the program closes before the user clicked.
    static constexpr int kCancelled = -1;

    Notification(Category category, const QString &text, int duration, QObject *parent);
    ~Notification() override;

    bool getOpened() const { return m_opened; }
    bool wasOpened() const { return m_wasOpened; }
    void setOpened(bool opened) { m_opened = opened; }
    Category category() const { return m_category; }
    Type type() const { return m_type; }
    QString getText() const { return m_text; }
    QString getDetails() const { return m_details; }
    bool getProgressVisible() const { return m_progressVisible; }
    int getProgress() const { return m_progress; }
    int getMaxProgressValue() const { return m_maxProgressValue; }
    bool getSecondaryProgressVisible() const { return m_secondaryProgressVisible; }
    int getSecondaryProgress() const { return m_secondaryProgress; }
    int getSecondaryMaxProgressValue() const { return m_secondaryMaxProgressValue; }
    QString getSecondaryProgressDetails() const { return m_secondaryProgressDetails; }
    bool hasCloseButton() const { return m_hasCloseButton; }
    QStringList buttons() const { return m_buttons; }
    int clickedButton() const { return m_clickedButton; }
    bool isExecuting() const { return m_execLoop != nullptr; }
    // A finished message: no progress to follow and no question to answer.
    bool isPlainMessage() const;
    // Says the same as `other`: same category, kind, text and details.
    bool saysTheSameAs(const Notification &other) const;

    // Ends a running exec() with kCancelled and refuses later ones; used on shutdown.
    void cancelExec();

signals:
    void openedChanged();
    void categoryChanged(Notification::Category category);
    void typeChanged(Notification::Type type);
    void textChanged();
    void detailsChanged();
    void progressVisibleChanged();
    void progressChanged();
    void maxProgressValueChanged();
    void secondaryProgressVisibleChanged();
    void secondaryProgressChanged();
    void secondaryMaxProgressValueChanged();
    void secondaryProgressDetailsChanged();
    void hasCloseButtonChanged(bool arg);
    void buttonsChanged(QStringList arg);
    void closeButtonClicked();
    void buttonClicked(int id);

public slots:
    void open();
    void close();
    void setCategory(Notification::Category category);
    void setType(Notification::Type type);
    void setText(QString text);
    void setDetails(QString details);
    void setProgressVisible(bool visible);
    void setProgress(int progress);
    void setMaxProgressValue(int value);
    void setSecondaryProgressVisible(bool visible);
    void setSecondaryProgress(int progress);
    void setSecondaryMaxProgressValue(int value);
    void setSecondaryProgressDetails(QString details);
    void setHasCloseButton(bool arg);
    void setButtons(QStringList arg);
    void setDeleteAfterClosed(bool value);
    void deleteAfterDelay(int delay);
    void viewClosed();
    void handleCloseButtonClicked();
    void handleButtonClicked(int id);
    // The view's clicks, delivered from the event loop once the view's handler has returned:
    // what an answer sets off may close or delete this notification and its view.
    void clickFromView(int id);
    void closeFromView();
    int exec();

private:
    bool m_opened = false;
    bool m_wasOpened = false;
    Category m_category;
    Type m_type = Info;
    QString m_text;
    QString m_details;
    bool m_progressVisible = false;
    int m_progress = 0;
    int m_maxProgressValue = 0;
    bool m_secondaryProgressVisible = false;
    int m_secondaryProgress = 0;
    int m_secondaryMaxProgressValue = 0;
    QString m_secondaryProgressDetails;
    bool m_hasCloseButton = false;
    QStringList m_buttons;
    int m_clickedButton = -1;
    // A view click waits for delivery: a second click before it is the same answer repeated.
    bool m_viewClickPending = false;
    QTimer *m_autoCloseTimer = nullptr;
    bool m_deleteAfterClosed = false;
    QPointer<QEventLoop> m_execLoop;
    bool m_execCancelled = false;
};
