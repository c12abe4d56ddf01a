#pragma once

#include "KyInstrStructs.h"
#include "KyMusicStructs.h"

// Upgrade of ky-music images of file versions 1 to 3 to version 4, in place.
// Result codes: 0 success (or already version 4), -2 null image, -3 version 0,
// -4 version above 4, -5 a loop address that is not a multiple of 8, -6 a
// loop's events past the event area. Nothing is allocated or logged here.
int migrate_music(s_total_buffer *image);

// Copies an instrument header and maps the old identification of a factory
// ze-vorod (bytes 12 and 13) to its current ID, category and official owner.
void find_instrument(info_instr &destination, const info_instr &source);
