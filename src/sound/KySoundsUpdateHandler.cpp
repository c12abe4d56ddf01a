/*
 * Keeps only the latest map of versions; the state does not change.
 */
#include "KySoundsUpdateHandler.h"

KySoundsUpdateHandler::KySoundsUpdateHandler(QObject *parent)
    : QObject(parent)
{}

void KySoundsUpdateHandler::checkUpdates(const QMap<int, Version> &versions)
{
    m_checkedVersions = versions;
}
