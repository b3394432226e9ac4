/*
 * Turns macros set by the build into plain functions, so callers link against the values and need
 * none of the macros when they compile.
 */
#include "build_info.h"

namespace quillory::test {

const char *sourceDir() {
    return QUILLORY_SOURCE_DIR;
}

const char *serverBinary() {
    return QUILLORY_SERVER_BINARY;
}
const char *appBinary() {
    return QUILLORY_APP_BINARY;
}
const char *outboxChildBinary() {
    return QUILLORY_OUTBOX_CHILD;
}
const char *noteChildBinary() {
    return QUILLORY_NOTE_CHILD;
}
const char *mediaFirstUseBinary() {
    return QUILLORY_MEDIA_FIRST_USE;
}
bool sanitizedBuild() {
    return QUILLORY_SANITIZED;
}

}  // namespace quillory::test
