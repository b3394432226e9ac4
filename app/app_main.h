#pragma once

namespace quillory {

class QuilloryApp;

// The UI program's entry: runs the start-up steps and gives the root view for
// the runner to host. Call after the runner has attached its channels.
QuilloryApp *startApp();

// The version the runner reports and the version check sends.
const char *appVersion();

}  // namespace quillory
