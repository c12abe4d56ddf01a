#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QPointer>

class TranslationHandler;

// The map's "playlist" array as a list: each entry's name (the one its tile shows) and description
// in the interface language, its difficulty and date; role 0 gives the whole entry.
class PlaylistModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum RoleNames { NameRole = Qt::UserRole + 1, DescriptionRole, DifficultyRole, DateRole };
    Q_ENUM(RoleNames)

    explicit PlaylistModel(QObject *parent = nullptr);

    // Where the interface language is read at each look-up; without one, English.
    void setTranslationHandler(TranslationHandler *handler);
    void reset(const QJsonArray &playlist);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QString locale() const;

    QJsonArray m_playlist;
    QPointer<TranslationHandler> m_translationHandler;
};
