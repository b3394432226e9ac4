/*
 * Brings the focus provider up before each test and takes windows, overlays and pending work down
 * after it, while the app context from AppTest still exists.
 */
#include "support/focus_ui_test.h"

#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "services/api.service.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {

void FocusUiTest::SetUp() {
    AppTest::SetUp();
    ApiService::setToken(QStringLiteral("token-a"));
    // Moves on to the next whole second: at 12345 ms it jumps 655 to 13000, and at exactly 12000
    // it jumps a full 1000.
    clock().jump(1000 - clock().nowMs() % 1000);
    focus = &context().focusProvider();
    await(focus->initialize());
    ASSERT_TRUE(focus->loaded());
}

void FocusUiTest::TearDown() {
    closeModals();
    ToastService::hideCurrentToast();
    nav.reset();
    settleStartedWork();
    ApiService::setToken(std::nullopt);
    AppTest::TearDown();
}

Navigator &FocusUiTest::window(QSize size, bool sheets) {
    nav = std::make_unique<Navigator>();
    nav->resize(size);
    // The navigator is the host's parent and deletes it, so nav.reset() removes both.
    if (sheets) new OverlayHost(nav.get());
    nav->show();
    return *nav;
}

void FocusUiTest::closeModals() {
    settleStartedWork();
    while (OverlayHost *host = nav ? OverlayHost::of(nav.get()) : nullptr) {
        OverlayEntry *top = host->topModal();
        if (!top) break;
        top->close();
        // Closing may start work of its own, so that is settled before the next top modal is
        // looked up.
        settleStartedWork();
    }
}

}  // namespace quillory::test
