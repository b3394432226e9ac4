#pragma once

namespace quillory {

// Starts reading the system's font configuration on a worker thread: for a
// program's first lines, before the application object. Reading it is most
// of the cost of the first text drawn, and the start has other work for the
// UI thread meanwhile; the first registration waits for it to end.
void startFontConfiguration();
// Then, once the application object exists, the font list is built from it on
// the same kind of worker: the first registration waits for that too.
void startFontDatabase();
// Waits for both, where started.
void waitForFontStart();

}  // namespace quillory
