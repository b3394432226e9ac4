#pragma once

namespace quillory {

class SignInModule;
class Navigator;

// Registers the splash, language-choice, login and legal-page routes. A "/home" route is
// added as a plain stand-in only when none is registered yet.
void registerSignInRoutes(Navigator &navigator, SignInModule &context);

}  // namespace quillory
