#pragma once

// The real main window (the program's own QML, resources and translations) over the shell's
// stand-ins, as the window tests load it: a user logged in and online, in the language the test
// runs in. Loaded in two steps, the stand-ins first (which the test then fills as its pages
// need) and the window over them next. Failures come back as what went wrong, empty when none.
#include "KyWait.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "TranslationHandler.h"
#include "UiDoubles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

class StandInWindow
{
public:
    // How far the window is brought once shown: exposed, or also active (it takes the keys).
    enum class Shown { Exposed, Active };

    ~StandInWindow() { close(); }

    // A window test's main(): the settings in a clean home of the run's own, the names the
    // program gives itself, then the test's cases.
    template<class Test>
    static int runTest(int argc, char *argv[])
    {
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("di-zorurev"));
        QCoreApplication::setOrganizationName(QStringLiteral("velto"));
        Test test;
        return QTest::qExec(&test, argc, argv);
    }

    // The language a window test runs in: the one KY_TEST_LOCALE names, English without it.
    static QString testLocale() { return qEnvironmentVariable("KY_TEST_LOCALE", QStringLiteral("en_US")); }

    // The program's and Qt's translations of `locale` (none for English, the texts' own), as for a
    // user who chose it, and the stand-ins of a user logged in and online (the role that shows
    // every page) reading that language.
    QString prepare(const QString &locale)
    {
        QSettings().remove(QStringLiteral("lang/lastLocale"));
        if (locale != QLatin1String("en_US")) {
            m_translations = std::make_unique<TranslationHandler>(nullptr, locale);
            if (m_translations->locale() != locale)
                return QStringLiteral("the translations of %1 not installed: %2")
                    .arg(locale, m_translations->locale());
        }
        registerUiTestTypes();
        ModalsHandler::registerMetaTypes();
        m_engine = std::make_unique<QQmlEngine>();
        m_doubles = std::make_unique<UiDoubles>();
        m_doubles->translations->setLocale(locale);
        m_doubles->loginManager->setLoggedInUser(QStringLiteral("Camille"));
        m_doubles->loginManager->setIsLoggedInToNetwork(true);
        m_doubles->profileManager->profile()->setRole(5);
        return {};
    }

    // The main window over the stand-ins (and whatever `publishMore` puts beside or in place of
    // them), shown at 1600 x 1000; the dialogues it opens show from then on.
    QString show(Shown shown = Shown::Exposed, const std::function<void(QQmlContext *)> &publishMore = {})
    {
        auto *context = new QQmlContext(m_engine->rootContext(), m_engine.get());
        m_doubles->publish(context);
        if (publishMore)
            publishMore(context);
        context->setContextProperty(QStringLiteral("CppModalsHandler"), ModalsHandler::getInstance());
        context->setContextProperty(QStringLiteral("MessageDialogAnnouncer"),
                                    MessageDialogAnnouncer::getInstance());
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/MainWindow.qml")));
        m_window.reset(component.create(context));
        if (!m_window)
            return component.errorString();
        if (!window())
            return QStringLiteral("MainWindow.qml did not make a window");
        window()->resize(1600, 1000);
        window()->show();
        if (shown == Shown::Active) {
            window()->requestActivate();
            if (!QTest::qWaitForWindowActive(window()))
                return QStringLiteral("the window did not become active");
        } else if (!QTest::qWaitForWindowExposed(window())) {
            return QStringLiteral("the window was not exposed");
        }
        ModalsHandler::getInstance()->setConnectedToGUI();
        return {};
    }

    // The window gone, then the stand-ins and the translations, and what they left to delete.
    void close()
    {
        if (window())
            window()->hide();
        m_window.reset();
        m_engine.reset();
        m_doubles.reset();
        m_translations.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The translations taken away, as for English, and the window's texts read again.
    void dropTranslations()
    {
        m_translations.reset();
        m_engine->retranslate();
    }

    // The window's layer of dialogues, over the pages.
    QQuickItem *modalLayer() const
    {
        return window() ? window()->findChild<QQuickItem *>(QStringLiteral("modalLayer")) : nullptr;
    }

    // The view of the dialogue on top, once the layer has faded in and takes input; nullptr when
    // none showed within `timeoutMs`.
    QQuickItem *dialogView(int timeoutMs = 10000) const
    {
        QQuickItem *layer = modalLayer();
        if (!layer ||
            !KyWait::until([layer] { return layer->isEnabled() && layer->opacity() >= 1.0; }, timeoutMs))
            return nullptr;
        QQuickItem *view = nullptr;
        if (!KyWait::until(
                [&] { return (view = layer->property("currentModal").value<QQuickItem *>()) != nullptr; },
                timeoutMs))
            return nullptr;
        return view;
    }

    // Every dialogue closed and the layer hidden once they faded out; false when that took longer
    // than `timeoutMs`.
    bool closeDialogs(int timeoutMs = 10000) const
    {
        ModalsHandler *modals = ModalsHandler::getInstance();
        for (ModalWindow *modal : modals->openedModals())
            modal->close();
        QQuickItem *layer = modalLayer();
        return KyWait::until(
            [&] { return modals->openedModals().isEmpty() && (!layer || !layer->isVisible()); }, timeoutMs);
    }

    UiDoubles *doubles() const { return m_doubles.get(); }
    QQmlEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_window.get()); }

private:
    std::unique_ptr<TranslationHandler> m_translations;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<UiDoubles> m_doubles;
    std::unique_ptr<QObject> m_window;
};
