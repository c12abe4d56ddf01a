#pragma once

#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QStringList>

#include <memory>

class InterfaceSystemLocale;
class QTranslator;

// Chooses the interface language once at start and installs its translators. A change
// made in the settings is stored and applies at the next start.
class TranslationHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale WRITE changeLocale NOTIFY localeChanged)
    Q_PROPERTY(QStringList availableLocales READ availableLocales CONSTANT)

public:
    // systemLocaleName: the system locale's name; tests pass their own.
    explicit TranslationHandler(QObject *parent = nullptr, const QString &systemLocaleName = QString());
    ~TranslationHandler() override;

    QString locale() const { return m_locale; }
    QStringList availableLocales() const { return m_appTranslators.keys(); }

    void changeLocale(const QString &newLocale);

signals:
    void localeChanged();

private:
    QHash<QString, QTranslator *> m_appTranslators;
    QMultiHash<QString, QTranslator *> m_qtTranslators;
    QString m_locale;
    // Qt's own dialogs follow the interface language while the handler lives.
    std::unique_ptr<InterfaceSystemLocale> m_systemLocale;
};
