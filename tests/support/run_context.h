#pragma once

namespace quillory {
class AppContext;
}

namespace quillory::test {

// The context of the whole test run, as the root view's is the app's: code a
// test reaches without making its own finds this one. A child of the
// application object, made by the test main.
void makeRunContext();
// Deletes it (a child process checking what happens with none alive).
void dropRunContext();
// The run's context, for tests that reach it without making their own.
AppContext &runContext();

}  // namespace quillory::test
