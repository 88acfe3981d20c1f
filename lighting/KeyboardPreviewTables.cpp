#include "lighting/KeyboardPreviewTables.h"

namespace t47::kbpreview {

int ThresholdRow(int mode)
{
    switch (mode) {
    case 10:
        return 8; // the two key-reactive modes share a pace
    case 26:
        return 6; // four-colour breathing breathes at the pace of breathing
    case 27:
        return 23; // four-colour flash at the pace of flash
    default:
        return mode;
    }
}

} // namespace t47::kbpreview
