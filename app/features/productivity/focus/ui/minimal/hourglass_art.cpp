/*
 * Keeps one process-wide holder count and one revision object, both created on first use;
 * `current()` returns null whatever the count is.
 */
#include "features/productivity/focus/ui/minimal/hourglass_art.h"

namespace quillory {

namespace {
int &hgArtHolders() {
    static int holders = 0;
    return holders;
}
}  // namespace

void HourglassArt::retain() {
    ++hgArtHolders();
}

void HourglassArt::release() {
    // Stopping at zero keeps a surplus release from cancelling a later retain.
    if (hgArtHolders() > 0) --hgArtHolders();
}

int HourglassArt::holders() {
    return hgArtHolders();
}

HgRevision &HourglassArt::revision() {
    static HgRevision revision;
    return revision;
}

const HourglassArt *HourglassArt::current() {
    return nullptr;
}

}  // namespace quillory
