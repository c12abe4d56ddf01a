/*
 * Checks how version strings are parsed, ordered, printed and stored in variants, using Qt Test.
 * Each private slot runs as a test of its own, except the data slot, whose rows of text, expected
 * success and expected value feed the parsing test one at a time. The tests share no state, so
 * they do not depend on each other's order.
 */
#include "Version.h"

#include <QRegularExpression>
#include <QtTest>

class TstVersion : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void order();
    void text();
    void inVariants();
};

void TstVersion::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Version>("expected");

    QTest::newRow("three numbers") << "2.8.0" << true << Version(2, 8, 0);
    QTest::newRow("no patch") << "2.8" << true << Version(2, 8, 0);
    QTest::newRow("beta") << "2.8.0-beta2" << true << Version(2, 8, 0, "beta2");
    QTest::newRow("dev") << "2.8.0-dev" << true << Version(2, 8, 0, "dev");
    QTest::newRow("patch") << "10.20.30-patch4" << true << Version(10, 20, 30, "patch4");
    // Each rejected string is also its row's name, and must give a default-constructed Version.
    for (const char *bad :
         {"2.8.0-dev1", "2.8.0-rc1", "2.8-beta1", "2.8.0.1", "2.8.0-", "v2.8.0", "2", "", "2.8.0-beta"})
        QTest::newRow(bad) << QString(bad) << false << Version();
}

void TstVersion::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(Version, expected);

    // The expected message has to be announced before the parse, and the row fails if it never
    // comes. "2.8-beta1" also has a single dot, but as a rejected string it takes the first
    // branch.
    if (!ok)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Version string format incorrect"));
    else if (text.count('.') == 1)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No patch number in version"));
    // Starts as the opposite of the expected result, so a parser that leaves the flag untouched
    // fails the row.
    bool flag = !ok;
    const Version version = Version::extractVersionFromStr(text, &flag);
    QCOMPARE(flag, ok);
    QCOMPARE(version, expected);
    if (ok) {
        bool again = false;
        // The printed form must parse back to an equal version: "2.8" prints as "2.8.0", so this
        // second parse gives no missing-patch warning.
        QCOMPARE(Version::extractVersionFromStr(version.toString(), &again), version);
        QVERIFY(again);
    }
}

void TstVersion::order()
{
    // One sorted chain: every version is below every later one and none is below itself.
    const QList<Version> chain{
        Version(2, 8, 0, "dev"),   Version(2, 8, 0, "alpha1"), Version(2, 8, 0, "alpha2"),
        Version(2, 8, 0, "beta1"), Version(2, 8, 0, "beta9"),  Version(2, 8, 0, "beta10"),
        Version(2, 8, 0, "RC1"),   Version(2, 8, 0),           Version(2, 8, 0, "patch1"),
        Version(2, 8, 1, "dev"),   Version(2, 9, 0),           Version(10, 0, 0)};
    for (int i = 0; i < chain.size(); ++i) {
        QVERIFY2(!(chain.at(i) < chain.at(i)), qPrintable(chain.at(i).toString()));
        // Comparing all pairs, not just neighbours, also checks transitivity. beta9 before beta10
        // fails if suffix numbers are compared as text.
        for (int j = i + 1; j < chain.size(); ++j) {
            QVERIFY2(chain.at(i) < chain.at(j),
                     qPrintable(chain.at(i).toString() + " < " + chain.at(j).toString()));
            QVERIFY2(!(chain.at(j) < chain.at(i)), qPrintable(chain.at(j).toString()));
        }
    }
    // Same number written differently: neither is below the other.
    QVERIFY(!(Version(2, 8, 0, "beta01") < Version(2, 8, 0, "beta1")));
    QVERIFY(!(Version(2, 8, 0, "beta1") < Version(2, 8, 0, "beta01")));
    QVERIFY(Version() < Version(0));
}

void TstVersion::text()
{
    QCOMPARE(Version().toString(), QString("unkown"));
    // One negative number is enough to make the whole version print as invalid.
    QCOMPARE(Version(1, -1, 0).toString(), QString("unkown"));
    QCOMPARE(Version(1, 2, 3).toString(), QString("1.2.3"));
    QCOMPARE(Version(1).toString(), QString("1.0.0"));
    QCOMPARE(Version(2, 9, 0, "beta1").toString(), QString("2.9.0-beta1"));
    QString printed;
    // Debug output shows the raw numbers even for an invalid version, and QDebug adds a space
    // after each item, hence the trailing one.
    QDebug(&printed) << Version() << Version(2, 8, 0, "RC2");
    QCOMPARE(printed, QString("-1.-1.-1 2.8.0-RC2 "));
}

void TstVersion::inVariants()
{
    Version::registerMetaType();
    QCOMPARE(QMetaType::type("Version"), qMetaTypeId<Version>());
    const QVariant a = QVariant::fromValue(Version(2, 8, 0));
    const QVariant b = QVariant::fromValue(Version::extractVersionFromStr("2.8.0", nullptr));
    // The two values were built separately, so equality has to come from their contents.
    QVERIFY(a == b);
    QVERIFY(a != QVariant::fromValue(Version(2, 8, 0, "dev")));
    // The higher version is listed first, so the first key shows sorting, not insertion order.
    QMap<Version, int> byVersion{{Version(2, 9, 0), 2}, {Version(2, 8, 0), 1}};
    QCOMPARE(byVersion.firstKey(), Version(2, 8, 0));
}

QTEST_GUILESS_MAIN(TstVersion)
#include "tst_version.moc"
