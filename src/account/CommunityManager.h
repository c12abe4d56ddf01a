#pragma once

#include <QObject>

// The tutorial and video catalogue of the community page.
class CommunityManager : public QObject
{
    Q_OBJECT

public:
    explicit CommunityManager(QObject *parent = nullptr);
};
