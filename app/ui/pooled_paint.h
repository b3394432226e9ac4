#pragma once

#include <functional>

namespace quillory {

// Runs `paint` (drawing into an image the caller owns) on a thread of Qt's
// global pool and waits for it. Called from any other thread, the raster
// engine splits every large fill or transformed image into pieces for that
// pool and wakes its threads for each, which costs far more than the fill;
// from inside the pool it draws each in one go. When no pooled thread is free
// at once, `paint` runs here: the caller never waits behind other work.
// `paint` must not touch widgets.
void paintOnAPooledThread(const std::function<void()> &paint);

}  // namespace quillory
