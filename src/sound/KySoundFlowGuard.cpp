/*
 * Remembers an instrument's model at construction and later compares it with the model the manager
 * gives for the same serial number.
 */
#include "KySoundFlowGuard.h"

#include "KySoundModel.h"
#include "SoundManager.h"

KySoundFlowGuard::KySoundFlowGuard(const SoundManager *manager, const QString &serialNumber)
    : m_manager(manager)
    , m_serialNumber(serialNumber)
    , m_model(manager ? manager->getDeviceSoundModel(serialNumber) : nullptr)
{}

bool KySoundFlowGuard::gone() const
{
    // The null tests come first because the manager is dereferenced last; a QPointer turns null
    // when its object is destroyed.
    return !m_manager || !m_model || m_manager->getDeviceSoundModel(m_serialNumber) != m_model.data();
}
