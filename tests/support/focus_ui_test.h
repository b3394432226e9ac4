#pragma once

#include <QSize>
#include <memory>

#include "support/app_test.h"
#include "ui/navigator.h"

namespace quillory {
class FocusProvider;
}

namespace quillory::test {

// A signed-in focus controller on the manual clock, initialised on a whole
// second (as its ticker expects), and a navigator to show its views in.
class FocusUiTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A shown navigator of that size; `sheets` gives it the overlay host that
    // sheets, dialogs and toasts open in.
    Navigator &window(QSize size = {1100, 780}, bool sheets = true);
    // Closes the sheets and dialogs open over the navigator, top first.
    void closeModals();

    FocusProvider *focus = nullptr;
    std::unique_ptr<Navigator> nav;
};

}  // namespace quillory::test
