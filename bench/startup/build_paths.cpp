/*
 * Returns two program paths fixed at compile time by build-defined macros.
 */
#include "build_paths.h"

namespace quillory::bench {

const char *runnerBinary() {
    return QUILLORY_RUNNER_BINARY;
}
const char *bareWindowBinary() {
    return QUILLORY_BARE_WINDOW_BINARY;
}

}  // namespace quillory::bench
