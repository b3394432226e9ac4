#include "app_main.h"

#include "quillory_app.h"
#include "services/keychain_credential_store.h"

namespace quillory {

QuilloryApp *startApp() {
    installSystemCredentialStore();
    return new QuilloryApp();
}

const char *appVersion() { return QUILLORY_VERSION; }

}  // namespace quillory
