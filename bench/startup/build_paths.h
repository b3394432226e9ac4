#pragma once

namespace quillory::bench {

// The programs the start-up benchmark times, in this build tree. Only
// build_paths.cpp sees the tree's paths, so startup.cpp compiles alike in
// every clone and is found in the compiler cache.
const char *runnerBinary();
const char *bareWindowBinary();

}  // namespace quillory::bench
