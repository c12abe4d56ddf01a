/*
 * Checks the playlist model's roles and the proxy that sorts and filters it by name. Most of the
 * work goes through the chain of model, proxy and model tester: a JSON array is put into the
 * source with reset(), and the rows are then read back through the proxy. The proxy is wired up
 * before the first reset, so the tests also cover how it follows a source that changes under it.
 */
#include "PlaylistModel.h"
#include "PlaylistProxyModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// The rows carry the edge cases: names that differ in case only, one name in French only, one
// entry without a date, two equal dates and mixed spelling of "easy".
QJsonArray playlist()
{
    return QJsonDocument::fromJson(R"([
      {"gameName": {"en_US": "beta"}, "difficulty": "hard", "date": "2026-02-01"},
      {"gameName": {"en_US": "Alpha"}, "difficulty": "Easy", "date": "2026-03-01"},
      {"gameName": {"en_US": "alpha"}, "difficulty": "easy"},
      {"gameName": {"fr_FR": "Zeta"}, "difficulty": "medium", "date": "2026-01-01"},
      {"gameName": {"en_US": "Émile"}, "difficulty": "easy", "date": "2026-03-01"}
    ])")
        .array();
}

// Reads the rows in the order the model shows them. A missing value becomes an empty text, so it
// cannot be told apart from an empty one here.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

// The model tester wants a text at role 0, where the playlist view reads the whole entry; the
// proxy runs under the tester on a model that gives that entry as JSON text instead.
class TextDisplayModel : public PlaylistModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = PlaylistModel::data(index, role);
        // Other roles and invalid values pass through unchanged, so the proxy sorts and filters on
        // what PlaylistModel itself returns.
        if (role != Qt::DisplayRole || !value.isValid())
            return value;
        return QString::fromUtf8(QJsonDocument(value.value<QJsonObject>()).toJson(QJsonDocument::Compact));
    }
};

} // namespace

class TestWorldPlaylist : public QObject
{
    Q_OBJECT

private slots:
    void sorting_data()
    {
        QTest::addColumn<QString>("roleName");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none yet") << QString() << QStringList{"beta", "Alpha", "alpha", "", "Émile"};
        // Case is ignored, and "Alpha" and "alpha" keep their source order as equals. The entry
        // named only in French reads as an empty text and comes first.
        QTest::newRow("name") << "name" << QStringList{"", "Alpha", "alpha", "beta", "Émile"};
        // Ordered by rank, easy, medium, hard, and not by the alphabet, which would put "hard"
        // before "medium". The three easy rows keep their source order.
        QTest::newRow("difficulty") << "difficulty" << QStringList{"Alpha", "alpha", "Émile", "", "beta"};
        // Newest first, with the entry without a date at the end.
        QTest::newRow("date") << "date" << QStringList{"Alpha", "Émile", "beta", "", "alpha"};
        // A role name the model does not have leaves the source order as it is, though the
        // property still changes and signals once.
        QTest::newRow("unknown role") << "nothing" << QStringList{"beta", "Alpha", "alpha", "", "Émile"};
    }
    void sorting()
    {
        QFETCH(QString, roleName);
        QFETCH(QStringList, names);
        TextDisplayModel model;
        PlaylistProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterRole(PlaylistModel::NameRole);
        // In this mode a broken model rule fails the running test. The tester is attached before
        // the reset so that it watches the rows arrive.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reset(playlist());
        QSignalSpy sortChanged(&proxy, &PlaylistProxyModel::sortRoleNameChanged);
        if (!roleName.isEmpty())
            proxy.setSortRoleName(roleName);
        QCOMPARE(column(proxy, PlaylistModel::NameRole), names);
        // The same name again changes nothing.
        proxy.setSortRoleName(roleName);
        QCOMPARE(sortChanged.count(), roleName.isEmpty() ? 0 : 1);
        // Sorting stays across a new playlist.
        model.reset(playlist());
        QCOMPARE(column(proxy, PlaylistModel::NameRole), names);
    }

    void filtering()
    {
        TextDisplayModel model;
        PlaylistProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterRole(PlaylistModel::NameRole);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy rows(&proxy, &PlaylistProxyModel::rowsChanged);
        QCOMPARE(proxy.rows(), 0);
        model.reset(playlist());
        QCOMPARE(proxy.rows(), 5);
        // The number of signals is left open; what counts is that the change in rows was
        // announced.
        QVERIFY(rows.count() >= 1);
        // Matches "Alpha" and "alpha"; the filter role set above makes the pattern apply to the
        // name.
        proxy.setFilterRegExp(QRegExp(QStringLiteral("ALP"), Qt::CaseInsensitive));
        QCOMPARE(proxy.rows(), 2);
        // An empty pattern matches every row, which is how a search is cleared.
        proxy.setFilterRegExp(QRegExp());
        QCOMPARE(proxy.rows(), 5);
        model.reset(QJsonArray());
        QCOMPARE(proxy.rows(), 0);
    }

    void data()
    {
        PlaylistModel model;
        model.reset(playlist());
        const QModelIndex first = model.index(0, 0);
        QCOMPARE(first.data(PlaylistModel::DifficultyRole).toString(), QStringLiteral("hard"));
        QCOMPARE(first.data(PlaylistModel::DateRole).toString(), QStringLiteral("2026-02-01"));
        QCOMPARE(first.data(PlaylistModel::DescriptionRole).toString(), QString());
        QCOMPARE(first.data(Qt::DisplayRole).value<QJsonObject>().value("difficulty").toString(),
                 QStringLiteral("hard"));
        // DateRole is the last role with data, so a role added after it must move this check
        // along.
        QVERIFY(!first.data(PlaylistModel::DateRole + 1).isValid());
        // Asked through the model, because data() on an invalid index returns an invalid value
        // without reaching any model.
        QVERIFY(!model.data(QModelIndex(), PlaylistModel::NameRole).isValid());
        QCOMPARE(model.roleNames().value(PlaylistModel::NameRole), QByteArray("name"));
        // The name is the one the tile shows, so the search and the order follow what is read;
        // the game's name stands in where the entry has none in that language.
        model.reset(QJsonDocument::fromJson(R"([
          {"styleName": {"en_US": "Entry 0"}, "gameName": {"en_US": "Playlist D"}},
          {"styleName": {"fr_FR": "Entrée 1"}, "gameName": {"en_US": "Playlist B"}}
        ])")
                        .array());
        // The first entry has both names and shows the style's; the second has its style name in
        // French only and falls back to "Playlist B".
        QCOMPARE(column(model, PlaylistModel::NameRole), (QStringList{"Entry 0", "Playlist B"}));
        QCOMPARE(model.roleNames().value(Qt::DisplayRole), QByteArray("display"));
    }
};

QTEST_GUILESS_MAIN(TestWorldPlaylist)
#include "tst_worldplaylist.moc"
