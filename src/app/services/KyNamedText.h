#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// A translated text filled with names from outside (an instrument's, a file's, a user's): the
// placeholders %1 to %99 are replaced in one pass, so a "%2" inside a name stays as it is. In
// French the small word before a name that begins with a vowel or a mute h loses its vowel, as
// the language wants: "Diagnostic de %1" with "Atelier" reads "Diagnostic d'Atelier", "en tant
// que %1" with "Alice" "en tant qu'Alice".
class KyNamedText
{
public:
    // A placeholder without an argument is kept. `language` is the interface's, the default
    // locale's unless told.
    static QString fill(const QString &text, const QStringList &arguments,
                        QLocale::Language language = QLocale().language());
    // Whether a French "de", "que", "le"... before `name` is elided: it begins with a vowel or a
    // mute h (not an aspirated one, "Harpe", "Hautbois"), or with a y that a consonant follows.
    static bool elidesBefore(const QString &name);
};
