/*
 * Parses, prints and orders version numbers. Ordering compares major, minor and patch first, and
 * turns to the suffix only when all three are equal: suffixRank then gives its kind and number.
 * The parser accepts just the suffixes that suffixRank knows, while the four-argument constructor
 * takes any text. At application startup the type is registered with its comparators, which lets
 * QVariants holding versions be compared.
 */
#include "Version.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Rank of a suffix's kind, lowest first: dev < alpha < beta < RC < release < patch.
int suffixRank(const QString &suffix, int &number)
{
    struct Kind
    {
        QLatin1String prefix;
        int rank;
    };
    static const Kind kinds[] = {{QLatin1String("alpha"), 1},
                                 {QLatin1String("beta"), 2},
                                 {QLatin1String("RC"), 3},
                                 {QLatin1String("patch"), 5}};
    // Written on every path, so suffixes without a number compare as 0.
    number = 0;
    if (suffix.isEmpty())
        return 4;
    if (suffix == QLatin1String("dev"))
        return 0;
    for (const Kind &kind : kinds) {
        if (suffix.startsWith(kind.prefix)) {
            // "beta12" gives rank 2 and number 12. Digits too large for an int give 0, as does a
            // missing number.
            number = suffix.midRef(kind.prefix.size()).toInt();
            return kind.rank;
        }
    }
    // Only the four-argument constructor can make another suffix; rank it with releases.
    return 4;
}

} // namespace

// The -1 parts are what isValid() tests; the parser returns this value on failure.
Version::Version()
    : Version(-1, -1, -1, QString())
{}

// Parts left out are 0, not -1, so Version(3) is valid and equals 3.0.0.
Version::Version(int major)
    : Version(major, 0, 0, QString())
{}

Version::Version(int major, int minor)
    : Version(major, minor, 0, QString())
{}

Version::Version(int major, int minor, int patch)
    : Version(major, minor, patch, QString())
{}

Version::Version(int major, int minor, int patch, const QString &suffix)
    : major(major)
    , minor(minor)
    , patch(patch)
    , suffix(suffix)
{}

Version Version::extractVersionFromStr(const QString &text, bool *ok)
{
    // The suffix is nested in the patch group, so it needs a patch number: "1.2.3-RC4" passes,
    // "1.2-dev" does not. "dev" takes no number and the other kinds require one.
    static const QRegularExpression grammar(
        QStringLiteral("^[0-9]+\\.[0-9]+(\\.[0-9]+(-(dev|(beta|alpha|RC|patch)[0-9]+))?)?$"));
    if (!grammar.match(text).hasMatch()) {
        qCritical() << "Version string format incorrect. Should be major.minor.patch(-suffix) : " << text;
        if (ok)
            *ok = false;
        return Version();
    }
    // The grammar allows a single hyphen, just before the suffix: "1.2.3-beta4" splits into
    // "1.2.3" and "beta4". At least two numbers are certain here, so at(0) and at(1) exist.
    const QStringList parts = text.split(QLatin1Char('-'));
    const QStringList numbers = parts.first().split(QLatin1Char('.'));
    Version version(numbers.at(0).toInt(), numbers.at(1).toInt(), 0);
    if (numbers.size() < 3) {
        // Still a success: patch stays 0 and `ok` becomes true.
        qWarning() << "No patch number in version" << text;
    } else {
        version.patch = numbers.at(2).toInt();
        if (parts.size() > 1)
            version.suffix = parts.at(1);
    }
    if (ok)
        *ok = true;
    return version;
}

QString Version::toString() const
{
    if (!isValid())
        return QCoreApplication::translate("QObject", "unkown");
    // One arg() call with all four texts replaces them in a single pass, so a "%1" inside a suffix
    // would not be expanded.
    return QStringLiteral("%1.%2.%3%4")
        .arg(QString::number(major), QString::number(minor), QString::number(patch),
             suffix.isEmpty() ? QString() : QLatin1Char('-') + suffix);
}

void Version::registerMetaType()
{
    // The static initialiser runs once, however often this is called.
    static const bool registered = [] {
        qRegisterMetaType<Version>("Version");
        QMetaType::registerComparators<Version>();
        return true;
    }();
    Q_UNUSED(registered)
}

bool operator<(const Version &left, const Version &right)
{
    if (left.major != right.major)
        return left.major < right.major;
    if (left.minor != right.minor)
        return left.minor < right.minor;
    if (left.patch != right.patch)
        return left.patch < right.patch;
    if (left.suffix == right.suffix)
        return false;
    // For equal numbers, 2.0.0-dev < 2.0.0-RC9 < 2.0.0-RC10 < 2.0.0 < 2.0.0-patch1: the kind
    // decides first, then the number as an integer, not as text.
    int leftNumber = 0;
    int rightNumber = 0;
    const int leftRank = suffixRank(left.suffix, leftNumber);
    const int rightRank = suffixRank(right.suffix, rightNumber);
    if (leftRank != rightRank)
        return leftRank < rightRank;
    return leftNumber < rightNumber;
}

bool operator==(const Version &left, const Version &right)
{
    return left.major == right.major && left.minor == right.minor && left.patch == right.patch &&
           left.suffix == right.suffix;
}

bool operator!=(const Version &left, const Version &right)
{
    return !(left == right);
}

QDebug operator<<(QDebug dbg, const Version &version)
{
    dbg.nospace() << version.major << "." << version.minor << "." << version.patch;
    // Streamed as a C string because QDebug would put quotes around a QString.
    if (!version.suffix.isEmpty())
        dbg.nospace() << "-" << version.suffix.toUtf8().constData();
    dbg.space();
    return dbg;
}

namespace {
void registerVersionMetaType()
{
    Version::registerMetaType();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerVersionMetaType)
