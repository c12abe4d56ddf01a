#pragma once

#include <QDebug>
#include <QMetaType>
#include <QString>

// A version number: major.minor.patch with an optional suffix ("dev", or "alpha",
// "beta", "RC", "patch" followed by a number). Default-constructed it is invalid.
class Version
{
public:
    Version();
    explicit Version(int major);
    Version(int major, int minor);
    Version(int major, int minor, int patch);
    Version(int major, int minor, int patch, const QString &suffix);

    static Version extractVersionFromStr(const QString &text, bool *ok);

    QString toString() const;
    bool isValid() const { return major != -1 && minor != -1 && patch != -1; }

    // Registers "Version" with its comparators so QVariants of it compare by value.
    static void registerMetaType();

    int major;
    int minor;
    int patch;
    QString suffix;
};

bool operator<(const Version &left, const Version &right);
bool operator==(const Version &left, const Version &right);
bool operator!=(const Version &left, const Version &right);
QDebug operator<<(QDebug dbg, const Version &version);

Q_DECLARE_METATYPE(Version)
