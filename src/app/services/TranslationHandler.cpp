#include "TranslationHandler.h"

#include "MessageDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

// Qt offers no public way to give its own dialogs a language: they read the system's locale.
#include <private/qlocale_p.h>

namespace {
const char *const kLocaleKey = "lang/lastLocale";
// Qt's own catalogues: "qt" gathers the widgets' (message boxes, file dialogs) and the
// multimedia texts; the QML engine and the Quick dialogs have their own.
const char *const kQtCatalogues[] = {"qt", "qtdeclarative", "qtquickcontrols"};
} // namespace

// Stands for the system's locale while installed. Qt's file dialog writes its files' sizes and
// dates in the system's locale (QLocale::system()), which the default locale does not reach:
// "15 Dec" and "KiB" on a system whose language is not French, in a French window.
class InterfaceSystemLocale : public QSystemLocale
{
public:
    explicit InterfaceSystemLocale(const QLocale &locale)
        : m_locale(locale)
    {}

    QLocale fallbackUiLocale() const override { return m_locale; }
    // Nothing of the system's: every answer comes from the interface language's own data.
    QVariant query(QueryType type, QVariant in) const override
    {
        Q_UNUSED(in)
        if (type == UILanguages)
            return m_locale.uiLanguages();
        return QVariant();
    }

private:
    const QLocale m_locale;
};

TranslationHandler::TranslationHandler(QObject *parent, const QString &systemLocaleName)
    : QObject(parent)
{
    const QList<QLocale> available{QLocale(QLocale::English, QLocale::AnyCountry),
                                   QLocale(QLocale::French, QLocale::AnyCountry)};
    for (const QLocale &locale : available) {
        auto *appTranslator = new QTranslator(this);
        appTranslator->load(locale, QCoreApplication::applicationName(), QStringLiteral("_"),
                            QStringLiteral(":/translation/"));
        m_appTranslators.insert(locale.name(), appTranslator);

        // English needs none of Qt's: its texts are English already.
        for (const char *catalogue : kQtCatalogues) {
            auto *qtTranslator = new QTranslator(this);
            if (qtTranslator->load(locale, QLatin1String(catalogue), QStringLiteral("_"),
                                   QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
                m_qtTranslators.insert(locale.name(), qtTranslator);
            } else {
                delete qtTranslator;
                if (locale.language() != QLocale::English)
                    qWarning() << "No Qt translation" << catalogue << "for" << locale.name() << "in"
                               << QLibraryInfo::location(QLibraryInfo::TranslationsPath);
            }
        }
    }

    QSettings settings;
    const QString stored = settings.value(kLocaleKey).toString();
    if (!stored.isEmpty() && available.contains(QLocale(stored))) {
        m_locale = stored;
    } else {
        const QString systemName = systemLocaleName.isEmpty() ? QLocale::system().name() : systemLocaleName;
        m_locale = available.contains(QLocale(systemName)) ? systemName : QStringLiteral("en_US");
        settings.setValue(kLocaleKey, m_locale);
    }

    if (QTranslator *translator = m_appTranslators.value(QLocale(m_locale).name())) {
        QCoreApplication::installTranslator(translator);
    }
    const QList<QTranslator *> qtTranslators = m_qtTranslators.values(QLocale(m_locale).name());
    for (QTranslator *translator : qtTranslators)
        QCoreApplication::installTranslator(translator);
    // Dates, numbers and language names follow the interface language, not the system's, Qt's
    // own dialogs included.
    QLocale::setDefault(QLocale(m_locale));
    m_systemLocale = std::make_unique<InterfaceSystemLocale>(QLocale(m_locale));
}

TranslationHandler::~TranslationHandler() = default;

void TranslationHandler::changeLocale(const QString &newLocale)
{
    qDebug() << newLocale;
    QSettings().setValue(kLocaleKey, newLocale);
    MessageDialog::information(tr("Language changed"),
                               tr("The language's change will take effect next time you start di-zorurev."),
                               QString(), QString());
}
