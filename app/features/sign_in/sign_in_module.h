#pragma once

#include <QUrl>
#include <functional>
#include <memory>

namespace quillory {

class Core;
class GoogleSignInService;

// The sign-in screens' service.
class SignInModule {
public:
    explicit SignInModule(Core &core);
    ~SignInModule();
    SignInModule(const SignInModule &) = delete;
    SignInModule &operator=(const SignInModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    // Google sign-in in the user's browser, or in the one handed in (a
    // stand-in, an embedding's own view); handing one in makes a new service.
    GoogleSignInService &googleSignIn();
    void setSignInBrowser(std::function<bool(const QUrl &)> open);

private:
    Core &_core;
    std::function<bool(const QUrl &)> _signInOpener;
    std::unique_ptr<GoogleSignInService> _googleSignIn;
};

}  // namespace quillory
