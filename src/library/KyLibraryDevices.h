#pragma once

#include "KyDevice.h"

// Whether an instrument gets a list of its own on a library page (ze-vorods or ky-musics).
class KyLibraryDevices
{
public:
    enum Qualification {
        NotHandled, // its model has no slots of that kind, or no supported protocol
        FlashMe,    // in its firmware-recovery state: nothing changes
        Qualifies,  // supported protocol and an owner
        Refused     // another protocol major, or no owner: an existing list goes
    };

    // slotCount is the number of slots of that kind the instrument's model has (-1: none).
    static Qualification qualify(const KyDevice &device, int supportedApiMajor, int slotCount);
};
