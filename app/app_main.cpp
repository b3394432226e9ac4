#include "app_main.h"

#include "quillory_app.h"

namespace quillory {

QuilloryApp *startApp() { return new QuilloryApp(); }

const char *appVersion() { return QUILLORY_VERSION; }

}  // namespace quillory
