#include "../support/WindowDriver.h"
#include "KyQtKeychain.h"
#include "LoginManager.h"
#include "MainManager.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <signal.h>

// One start of the program driven through its real window as a user would: clicks and typing
// on the items the user sees, a screenshot of each step. Phases: "first" (first start, account
// creation, login with auto-login, profile edit, password change, logout), "logged-out" (the
// start after the logout shows the login dialogue; a login asking for auto-login again),
// "restart" (auto-login from the keychain with the new password), "update-no" (a newer release
// offered at start and declined, then the auto-login) and "offline" (the service stopped).
namespace {
QQuickWindow *g_window = nullptr;
QString g_out;
int g_failures = 0;
QtMessageHandler g_previousHandler = nullptr;
QStringList g_noise;

// Lines that a start and a login wrote without any fault behind them, hiding real ones.
void recordNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QStringList noise = {QStringLiteral("Modal not found in opened modals list"),
                                      QStringLiteral("Modal already opened"),
                                      QStringLiteral("FOREIGN KEY constraint failed")};
    for (const QString &text : noise) {
        if (type != QtDebugMsg && type != QtInfoMsg && message.contains(text))
            g_noise << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(30);
    }
    return true;
}

void check(bool ok, const char *what)
{
    if (!ok) {
        ++g_failures;
        qCritical("E2E FAILED: %s", what);
    } else {
        qInfo("E2E ok: %s", what);
    }
}

// The last shown item whose text (or objectName) is the given one: dialogs lie on top.
QQuickItem *find(const QString &key, const char *className = nullptr)
{
    return WindowDriver::findOf(g_window, key, className);
}

void screenshot(const QString &name)
{
    WindowDriver::waitAtRest(400);
    g_window->grabWindow().save(QDir(g_out).filePath(name + QStringLiteral(".png")));
}

void click(QQuickItem *item)
{
    if (!item)
        return;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(g_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTest::qWait(50);
}

bool clickText(const QString &text, const char *className = nullptr)
{
    QQuickItem *item = nullptr;
    waitFor([&] { return (item = find(text, className)) != nullptr; }, 10000);
    if (!item) {
        qCritical("E2E: nothing shows %s", qPrintable(text));
        ++g_failures;
        return false;
    }
    click(item);
    return true;
}

void type(const QString &field, const QString &text)
{
    QQuickItem *item = nullptr;
    waitFor([&] { return (item = find(field)) != nullptr; }, 10000);
    if (!item) {
        qCritical("E2E: no field %s", qPrintable(field));
        ++g_failures;
        return;
    }
    click(item);
    QTest::keyClick(g_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(g_window, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::keyClick(g_window, c.toLatin1());
}

QString currentTitle()
{
    const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
    return opened.isEmpty() ? QString() : opened.first()->title();
}

bool modalShown(const QString &title)
{
    // The dialogue takes input once the modal layer has faded in.
    return waitFor([&] { return currentTitle() == title; }) && waitFor([] {
               QQuickItem *layer = WindowDriver::findFirst(g_window->contentItem(), [](QQuickItem *i) {
                   return QByteArray(i->metaObject()->className()).startsWith("ModalsHandler");
               });
               return layer && layer->isEnabled() && layer->opacity() >= 1.0;
           });
}

// The screenshot of a message box of the shell, as it shows before its answer.
void saveBox(QMessageBox *box)
{
    box->grab().save(QDir(g_out).filePath(QStringLiteral("messagebox_%1.png").arg(box->text().left(10))));
}

void firstStart(LoginManager *login)
{
    check(modalShown(QStringLiteral("Welcome to di-zorurev!")), "welcome on first start");
    screenshot(QStringLiteral("01_welcome"));
    // The form at the window's smallest size.
    const QSize usual = g_window->size();
    check(WindowDriver::resizeTo(g_window, g_window->minimumSize()), "window at its smallest");
    clickText(QStringLiteral("Create your account"));
    check(modalShown(QStringLiteral("Create your account")), "account form opens");
    type(QStringLiteral("loginField"), QStringLiteral("dora"));
    type(QStringLiteral("emailField"), QStringLiteral("dora@studio.online"));
    QQuickItem *below = find(QStringLiteral("pswField"));
    const QPointF belowAt = below ? below->mapToScene(QPointF()) : QPointF();
    type(QStringLiteral("emailConfField"), QStringLiteral("dora@studio.onlin"));
    type(QStringLiteral("pswField"), QStringLiteral("first pass"));
    // The check line under the e-mail fields shows without moving the fields under it.
    check(find(QStringLiteral("emailsDiffer")) != nullptr, "e-mail mismatch shown on leaving the field");
    check(below && below->mapToScene(QPointF()) == belowAt, "fields stay in place while checks show");
    type(QStringLiteral("pswConfField"), QStringLiteral("first pass"));
    type(QStringLiteral("phoneField"), QStringLiteral("+33612345678"));
    type(QStringLiteral("firstnameField"), QStringLiteral("Dora"));
    type(QStringLiteral("yearField"), QStringLiteral("1991"));
    clickText(QStringLiteral("Next"));
    check(waitFor([&] { return find(QStringLiteral("Emails do not match")) != nullptr; }),
          "e-mail mismatch shown");
    screenshot(QStringLiteral("02_register_error"));
    type(QStringLiteral("emailConfField"), QStringLiteral("dora@studio.online"));
    clickText(QStringLiteral("Next"));
    check(waitFor([&] { return find(QStringLiteral("2/4")) != nullptr; }), "page 2 of the form");
    clickText(QStringLiteral("Beginner"));
    clickText(QStringLiteral("I'm just starting out"));
    clickText(QStringLiteral("Second hand"));
    screenshot(QStringLiteral("03_register_page2"));
    clickText(QStringLiteral("Next"));
    check(waitFor([&] { return find(QStringLiteral("3/4")) != nullptr; }), "page 3 of the form");
    clickText(QStringLiteral("The ease of use"));
    clickText(QStringLiteral("Tutorial videos"));
    screenshot(QStringLiteral("04_register_page3"));
    clickText(QStringLiteral("Next"));
    check(waitFor([&] { return find(QStringLiteral("4/4")) != nullptr; }), "page 4 of the form");
    type(QStringLiteral("meetVeltists"), QString());
    screenshot(QStringLiteral("05_register_page4"));
    clickText(QStringLiteral("Ok"));
    check(modalShown(QStringLiteral("Thank you,\nand welcome to the ky-community")), "registration thanks");
    screenshot(QStringLiteral("06_register_thanks"));
    clickText(QStringLiteral("Ok"));
    check(WindowDriver::resizeTo(g_window, usual), "window back to its size");

    check(modalShown(QStringLiteral("Login to di-zorurev")), "login modal after registration");
    type(QStringLiteral("passwordField"), QStringLiteral("first pass"));
    clickText(QStringLiteral("Log me in at di-zorurev startup"));
    screenshot(QStringLiteral("07_login"));
    clickText(QStringLiteral("Ok"));
    check(waitFor([&] { return login->isUserLoggedIn(); }), "logged in online");

    QObject *navigation = g_window->property("navigationMenu").value<QObject *>();
    navigation->setProperty("currentMenu", navigation->property("profileButton"));
    check(waitFor([&] { return find(QStringLiteral("pseudoLabel")) != nullptr; }), "profile page shown");
    screenshot(QStringLiteral("08_profile_online"));
    type(QStringLiteral("country"), QStringLiteral("France"));
    type(QStringLiteral("phone"), QStringLiteral("0612"));
    type(QStringLiteral("region"), QStringLiteral("Bretagne"));
    screenshot(QStringLiteral("09_profile_edited"));
    type(QStringLiteral("phone"), QStringLiteral("+33612345679"));
    // The service's answer shows in a message box of the shell: "Ok" pressed as the user would.
    WindowDriver::BoxAnswerer answer(QMessageBox::Ok, saveBox);
    clickText(QStringLiteral("apply"));
    check(waitFor([&answer] {
              return std::any_of(answer.seen.cbegin(), answer.seen.cend(), [](const QString &text) {
                  return text.contains(QStringLiteral("Profile changed successfully"));
              });
          }),
          "profile applied");
    check(waitFor([] { return QSettings().value(QStringLiteral("login/autoLogin")).toBool(); }),
          "auto-login on");

    clickText(QStringLiteral("Change your password"));
    check(modalShown(QStringLiteral("Change password")), "password dialog");
    type(QStringLiteral("currentPsw"), QStringLiteral("first pass"));
    type(QStringLiteral("newPsw"), QStringLiteral("second pass"));
    type(QStringLiteral("newPswConf"), QStringLiteral("second pass"));
    screenshot(QStringLiteral("10_change_password"));
    clickText(QStringLiteral("Apply"));
    check(modalShown(QStringLiteral("Password changed successfully!")), "password changed");
    screenshot(QStringLiteral("11_password_changed"));
    clickText(QStringLiteral("Ok"));
    check(waitFor([&] { return currentTitle().isEmpty(); }), "result closed");
    screenshot(QStringLiteral("12_profile_after_apply"));
    clickText(QStringLiteral("Logout"));
    check(modalShown(QStringLiteral("Login to di-zorurev")), "login modal after logout");
    screenshot(QStringLiteral("13_after_logout"));
    // The logout ends the automatic login: the setting is off and the keychain holds nothing.
    check(!QSettings().value(QStringLiteral("login/autoLogin")).toBool(), "auto-login off after logout");
    check(!KyQtKeychain().readPassword(QStringLiteral("dora")).ok, "keychain empty after logout");
}

// The start after a logout: nobody is let in; the login dialogue shows until the user logs in,
// and a login with the box ticked brings the automatic login back for the next start.
void loggedOutStart(LoginManager *login)
{
    check(modalShown(QStringLiteral("Login to di-zorurev")), "login dialogue after a logout and a restart");
    check(login->loggedInUser().isEmpty() && !login->isLoggedInToNetwork(), "nobody logged in by itself");
    check(!KyQtKeychain().readPassword(QStringLiteral("dora")).ok, "keychain still empty");
    screenshot(QStringLiteral("13a_start_after_logout"));
    type(QStringLiteral("passwordField"), QStringLiteral("second pass"));
    clickText(QStringLiteral("Log me in at di-zorurev startup"));
    clickText(QStringLiteral("Ok"));
    check(waitFor([&] { return login->isUserLoggedIn(); }), "logged in again");
    check(waitFor([] { return QSettings().value(QStringLiteral("login/autoLogin")).toBool(); }),
          "auto-login on again");
    screenshot(QStringLiteral("13b_logged_in_again"));
}

void restart(LoginManager *login, bool online)
{
    check(waitFor([&] { return !login->loggedInUser().isEmpty(); }, 30000), "auto-login from the keychain");
    check(login->isLoggedInToNetwork() == online,
          online ? "online after auto-login" : "offline after auto-login");
    // The auto-login's wait dialogue fades out once the login holds; the page takes input after.
    check(waitFor([] { return currentTitle().isEmpty(); }), "nothing over the window after auto-login");
    QObject *navigation = g_window->property("navigationMenu").value<QObject *>();
    navigation->setProperty("currentMenu", navigation->property("profileButton"));
    QQuickItem *content = nullptr;
    waitFor([&] { return (content = find(QStringLiteral("profileContent"))) != nullptr; });
    check(content && content->isEnabled() == online, "profile page enabled only online");
    screenshot(online ? QStringLiteral("14_restart_online") : QStringLiteral("15_offline_profile"));
}

// The keychain daemon of this session (see run-with-keyring.sh): the one whose home is ours.
pid_t keychainDaemon()
{
    const QByteArray home = "HOME=" + qgetenv("HOME");
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!numeric || !comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("gnome-keyring"))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(home))
            return pid;
    }
    return 0;
}

// A newer release is offered at start, before the auto-login: "No" closes the question and the
// start goes on to log in, with the program still running. The keychain takes its time, as one
// that first asks for its own password does: the answer is still being handled when the
// question's view has faded out.
void declineUpdateAtStart(LoginManager *login)
{
    check(modalShown(QStringLiteral("A new update is available for di-zorurev")), "update offered at start");
    screenshot(QStringLiteral("16_update_offer"));
    // The question fits on one line: it was broken after "di-" though narrower than its box.
    QQuickItem *question = find(QStringLiteral("updateText"));
    check(question && question->property("lineCount").toInt() == 1, "the update question on one line");
    const pid_t keychain = keychainDaemon();
    check(keychain > 0, "the session's keychain found");
    if (keychain > 0) {
        ::kill(keychain, SIGSTOP);
        QTimer::singleShot(1500, [keychain] { ::kill(keychain, SIGCONT); });
    }
    clickText(QStringLiteral("No"));
    check(
        waitFor([&] { return currentTitle() != QLatin1String("A new update is available for di-zorurev"); }),
        "the question closes on \"No\"");
    check(waitFor([&] { return !login->loggedInUser().isEmpty() && login->isLoggedInToNetwork(); }, 30000),
          "auto-login after \"No\"");
    check(waitFor([&] { return currentTitle().isEmpty(); }), "no dialogue left open");
    QObject *navigation = g_window->property("navigationMenu").value<QObject *>();
    navigation->setProperty("currentMenu", navigation->property("profileButton"));
    check(waitFor([&] { return find(QStringLiteral("pseudoLabel")) != nullptr; }),
          "profile page after \"No\"");
    screenshot(QStringLiteral("17_after_update_declined"));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("velto"));
    QApplication::setApplicationName(QStringLiteral("di-zorurev"));
    QApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    const QString phase = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("first");
    g_out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::currentPath();
    QDir().mkpath(g_out);

    MainManager *manager = MainManager::getInstance();
    if (!manager)
        manager = new MainManager;
    g_previousHandler = qInstallMessageHandler(recordNoise);
    manager->init(false, true);
    g_window = manager->window();
    if (!g_window) {
        qCritical("E2E FAILED: no window");
        return 1;
    }
    LoginManager *login = manager->loginManager();
    if (phase == QLatin1String("first"))
        firstStart(login);
    else if (phase == QLatin1String("logged-out"))
        loggedOutStart(login);
    else if (phase == QLatin1String("update-no"))
        declineUpdateAtStart(login);
    else
        restart(login, phase == QLatin1String("restart"));

    const QStringList noise = g_noise;
    qInstallMessageHandler(g_previousHandler);
    check(noise.isEmpty(), "no modal or foreign-key noise in the log");
    for (const QString &line : noise)
        qWarning("E2E noise: %s", qPrintable(line));

    QTimer::singleShot(0, manager, &MainManager::close);
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(2); });
    app.exec();
    qInfo("E2E %s: %d failure(s)", qPrintable(phase), g_failures);
    return g_failures == 0 ? 0 : 1;
}
