#include "KyNamedText.h"

#include <QSet>

namespace {

// The French words that lose their last vowel before a vowel sound.
const QSet<QString> &elidableWords()
{
    static const QSet<QString> words{
        QStringLiteral("de"),      QStringLiteral("que"),     QStringLiteral("le"),
        QStringLiteral("la"),      QStringLiteral("je"),      QStringLiteral("me"),
        QStringLiteral("te"),      QStringLiteral("se"),      QStringLiteral("ne"),
        QStringLiteral("jusque"),  QStringLiteral("lorsque"), QStringLiteral("puisque"),
        QStringLiteral("quoique"),
    };
    return words;
}

// Words whose h is aspirated: "de Harpe", "le Hautbois" keep their vowel. Written without
// accents, as the first word of a name is compared once its accents are gone.
const QSet<QString> &aspiratedWords()
{
    static const QSet<QString> words{
        QStringLiteral("h"),        QStringLiteral("hache"),    QStringLiteral("haie"),
        QStringLiteral("haine"),    QStringLiteral("hall"),     QStringLiteral("halte"),
        QStringLiteral("hamac"),    QStringLiteral("hameau"),   QStringLiteral("hamster"),
        QStringLiteral("hanche"),   QStringLiteral("handball"), QStringLiteral("handicap"),
        QStringLiteral("hangar"),   QStringLiteral("hard"),     QStringLiteral("hardcore"),
        QStringLiteral("hardi"),    QStringLiteral("hareng"),   QStringLiteral("haricot"),
        QStringLiteral("harpe"),    QStringLiteral("harpiste"), QStringLiteral("hasard"),
        QStringLiteral("hate"),     QStringLiteral("hausse"),   QStringLiteral("haut"),
        QStringLiteral("hautbois"), QStringLiteral("havre"),    QStringLiteral("heavy"),
        QStringLiteral("heros"),    QStringLiteral("herisson"), QStringLiteral("hetre"),
        QStringLiteral("hibou"),    QStringLiteral("hip"),      QStringLiteral("hippie"),
        QStringLiteral("hit"),      QStringLiteral("hobby"),    QStringLiteral("hockey"),
        QStringLiteral("hold"),     QStringLiteral("hollande"), QStringLiteral("homard"),
        QStringLiteral("hongrie"),  QStringLiteral("hongrois"), QStringLiteral("honte"),
        QStringLiteral("hoquet"),   QStringLiteral("horde"),    QStringLiteral("hors"),
        QStringLiteral("houle"),    QStringLiteral("house"),    QStringLiteral("housse"),
        QStringLiteral("hublot"),   QStringLiteral("huit"),     QStringLiteral("hurlement"),
        QStringLiteral("hussard"),  QStringLiteral("hutte"),
    };
    return words;
}

// The letter without its accent, in lower case: "É" gives "e".
QChar plainLetter(QChar c)
{
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    return (decomposed.isEmpty() ? c : decomposed.at(0)).toLower();
}

bool isVowel(QChar c)
{
    const QChar plain = plainLetter(c);
    return QStringLiteral("aeiouy").contains(plain) || QStringLiteral("\u0153\u00e6").contains(c.toLower());
}

// The first word of `name`, its letters in lower case without accents.
QString firstPlainWord(const QString &name)
{
    QString word;
    for (const QChar c : name) {
        if (!c.isLetter())
            break;
        word += plainLetter(c);
    }
    return word;
}

// `result` ends with an elidable word and a space: the word's last vowel and the space give
// way to an apostrophe ("de " becomes "d'", "Que " "Qu'").
void elideEnd(QString &result)
{
    if (!result.endsWith(QLatin1Char(' ')))
        return;
    const int end = result.size() - 1;
    int start = end;
    while (start > 0 && result.at(start - 1).isLetter())
        --start;
    if (start == end || !elidableWords().contains(result.mid(start, end - start).toLower()))
        return;
    result.chop(2);
    result += QLatin1Char('\'');
}

} // namespace

bool KyNamedText::elidesBefore(const QString &name)
{
    if (name.isEmpty() || !name.at(0).isLetter())
        return false;
    const QChar first = plainLetter(name.at(0));
    if (first == QLatin1Char('y'))
        // "Yves", but "Yoga": a y before a vowel sounds as a consonant.
        return name.size() < 2 || !isVowel(name.at(1));
    if (isVowel(name.at(0)))
        return true;
    if (first != QLatin1Char('h'))
        return false;
    QString word = firstPlainWord(name);
    if (aspiratedWords().contains(word))
        return false;
    if (word.endsWith(QLatin1Char('s')))
        word.chop(1);
    return !aspiratedWords().contains(word);
}

QString KyNamedText::fill(const QString &text, const QStringList &arguments, QLocale::Language language)
{
    // Replacing one argument after the other would read placeholders inside the names already
    // put in: every placeholder is taken from the text itself.
    const bool french = language == QLocale::French;
    const int length = text.size();
    const auto digitAt = [&text, length](int i) {
        const ushort c = i < length ? text.at(i).unicode() : 0;
        return c >= '0' && c <= '9' ? int(c - '0') : -1;
    };
    QString result;
    result.reserve(length);
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || digitAt(i + 1) < 0) {
            result += c;
            continue;
        }
        int number = digitAt(i + 1);
        int digits = 1;
        if (digitAt(i + 2) >= 0) {
            number = number * 10 + digitAt(i + 2);
            digits = 2;
        }
        if (number >= 1 && number <= arguments.size()) {
            const QString &argument = arguments.at(number - 1);
            if (french && elidesBefore(argument))
                elideEnd(result);
            result += argument;
            i += digits;
        } else {
            result += c;
        }
    }
    return result;
}
