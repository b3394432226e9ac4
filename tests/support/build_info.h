#pragma once

namespace quillory::test {

// The programs of this build tree that tests start, whether the tree is the
// sanitized one, and the source tree's root. Only build_info.cpp sees the
// tree's own paths, so the other test sources compile alike in every tree and
// every clone.
const char *sourceDir();
const char *serverBinary();
const char *appBinary();
const char *outboxChildBinary();
const char *noteChildBinary();
const char *mediaFirstUseBinary();
bool sanitizedBuild();

}  // namespace quillory::test
