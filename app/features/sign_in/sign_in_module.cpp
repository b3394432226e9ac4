/*
 * Builds the Google sign-in service on first use from the core's clock, preferences and network
 * manager, and drops it when another browser opener is set.
 */
#include "features/sign_in/sign_in_module.h"

#include "core/core.h"
#include "features/sign_in/google_sign_in.service.h"

namespace quillory {

SignInModule::SignInModule(Core &core) : _core(core) {}

SignInModule::~SignInModule() = default;

GoogleSignInService &SignInModule::googleSignIn() {
    if (!_googleSignIn)
        _googleSignIn = std::make_unique<GoogleSignInService>(_core.clock(), _core.preferences(), _core.network(),
                                                              GoogleSignInService::Browser{_signInOpener});
    return *_googleSignIn;
}

void SignInModule::setSignInBrowser(std::function<bool(const QUrl &)> open) {
    _signInOpener = std::move(open);
    // References from an earlier googleSignIn() end here.
    _googleSignIn.reset();
}

}  // namespace quillory
