/*
 * Sorts an instrument by checks in a fixed order, the first match deciding: one in recovery state
 * gives FlashMe even with owner id 0.
 */
#include "KyLibraryDevices.h"

KyLibraryDevices::Qualification KyLibraryDevices::qualify(const KyDevice &device, int supportedApiMajor,
                                                          int slotCount)
{
    if (supportedApiMajor == -1 || slotCount == -1) {
        return NotHandled;
    }
    if (device.getIsInFlashMeState()) {
        return FlashMe;
    }
    if (device.getApiVersion().major != supportedApiMajor || device.getOwnerId() == 0) {
        return Refused;
    }
    return Qualifies;
}
