#include "TranslationHandler.h"

#include "MessageDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {
const char *const kLocaleKey = "lang/lastLocale";
}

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

        auto *qtTranslator = new QTranslator(this);
        qtTranslator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::location(QLibraryInfo::TranslationsPath));
        m_qtTranslators.insert(locale.name(), qtTranslator);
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
    if (QTranslator *translator = m_qtTranslators.value(QLocale(m_locale).name())) {
        QCoreApplication::installTranslator(translator);
    }
}

void TranslationHandler::changeLocale(const QString &newLocale)
{
    qDebug() << newLocale;
    QSettings().setValue(kLocaleKey, newLocale);
    MessageDialog::information(tr("Language changed"),
                               tr("The language's change will take effect next time you start di-zorurev."),
                               QString(), QString());
}
