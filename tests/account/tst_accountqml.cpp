/*
 * Prepares the QML engine for a Qt Quick test run of the account views. When the engine exists, Qt
 * Quick Test calls qmlEngineAvailable, which fills the root context with a palette object, a
 * profile manager, a request listener and the Setup object itself. The QML tests then call back
 * into Setup to get a modal or change language. Opened mailto links travel through the URL handler
 * into recordUrl, where the tests read them as a property.
 */
#include "../support/RequestListener.h"
#include "KyProfile.h"
#include "KyProfileObject.h"
#include "ModalWindow.h"
#include "ProfileManager.h"

#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QtQuickTest>

#include <memory>

// The account views offscreen: each gets a real modal object, a palette stand-in for the main
// window and a profile manager holding one profile.
class Setup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList openedUrls MEMBER m_openedUrls NOTIFY openedUrlsChanged)
    Q_PROPERTY(QStringList profileCalls MEMBER m_profileCalls NOTIFY openedUrlsChanged)

public:
    // The modal has Setup as its parent, so the QML engine doesn't take ownership of it and it
    // lives as long as Setup.
    Q_INVOKABLE QObject *newModal(int type) { return new ModalWindow(ModalWindow::ModalType(type), this); }

    // The program's own compiled translation for a language, from its resources as the
    // application loads it at start, installed in place of the previous one for the views
    // opened next.
    Q_INVOKABLE bool useLanguage(const QString &locale)
    {
        // The old translation is taken out before loading, so after a failed load no translation
        // from here is installed.
        QCoreApplication::removeTranslator(&m_translator);
        if (!m_translator.load(QLocale(locale), QStringLiteral("di-zorurev"), QStringLiteral("_"),
                               QStringLiteral(":/translation/")))
            return false;
        QCoreApplication::installTranslator(&m_translator);
        return true;
    }

signals:
    void openedUrlsChanged();

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Set before the objects below are created, because default QSettings and Qt's standard
        // paths are derived from these names.
        QCoreApplication::setOrganizationName(QStringLiteral("velto"));
        QCoreApplication::setApplicationName(QStringLiteral("di-zorurev-qml-test"));
        auto *profiles = new ProfileManager(nullptr, nullptr, this);
        KyProfilePtr profile = KyProfilePtr::create();
        profile->setGUID(42);
        profile->setPseudo(QStringLiteral("alice"));
        profile->setMail(QStringLiteral("alice@studio.online"));
        profile->setFirstname(QStringLiteral("Ada"));
        profile->setLastname(QStringLiteral("Lovelace"));
        profile->setRole(KyProfile::Default);
        profiles->getCurrentProfile()->setData(profile);
        // The handler is found by slot name, so recordUrl must stay a slot that takes one QUrl.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "recordUrl");
        QQmlComponent palette(engine);
        palette.setData(
            "import QtQuick 2.15\nQtObject { property color generalBgColor: \"white\"; property color "
            "generalItemColor: \"#333333\"; property color generalHoverColor: \"#3D3635\"; property "
            "color generalInactiveColor: \"#999999\"; property color generalDarkColor: \"black\"; "
            "property color generalTextColor: \"black\"; property color generalTextNegativeColor: "
            "\"white\"; property string kyFontFamily: \"Lato\"; property real kyFontLetterSpacing: 0.3; "
            "property real macPointSize: 13.0; property real fontPointSizeFactor: 1.0 }",
            QUrl());
        QObject *window = palette.create();
        window->setParent(this);
        engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), window);
        engine->rootContext()->setContextProperty(QStringLiteral("ProfileManager"), profiles);
        engine->rootContext()->setContextProperty(QStringLiteral("Setup"), this);
        // The listener is made once and published again on a later call, while the palette and the
        // profile manager are made anew.
        if (!m_listener)
            m_listener = std::make_unique<RequestListener>();
        m_listener->publish(engine->rootContext());
    }
    void recordUrl(const QUrl &url)
    {
        m_openedUrls << url.toString();
        emit openedUrlsChanged();
    }

private:
    QTranslator m_translator;
    QStringList m_openedUrls;
    QStringList m_profileCalls;
    std::unique_ptr<RequestListener> m_listener;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_accountqml, Setup)
#include "tst_accountqml.moc"
