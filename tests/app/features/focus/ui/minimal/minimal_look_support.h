// The minimal view's look pictures' set-up: the focus look window with the
// view store reset around each test, a running pomodoro and its face handed
// over to the minimal view.
#pragma once

#include <QTest>
#include <optional>

#include "features/focus/focus.provider.h"
#include "features/focus/focus_minimal_view.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "look/focus_totals_look.h"
#include "support/animation_frames.h"
#include "support/manual_clock.h"

namespace quillory::test {

class MinimalLookTest : public FocusLookTest {
protected:
    void SetUp() override {
        FocusLookTest::SetUp();
        FocusMinimalViewStore::instance().onLogout();
    }
    void TearDown() override {
        FocusLookTest::TearDown();
        FocusMinimalViewStore::instance().onLogout();
    }
    // A running pomodoro on its screen, handed over to the minimal view.
    FocusTimerFace *minimalFace(const FocusTimer &t) {
        auto *screen = new FocusScreen(context(), t.timerUgid);
        nav->push(screen);
        settleStartedWork();
        FocusTimerFace *face = screen->face();
        if (!face) return nullptr;
        clock().advance(FocusTimerFace::kRevealMs);
        if (!waitUntil([&] { return face->minimalShown(); })) return nullptr;
        stepAnimations(std::chrono::milliseconds(1600));  // the slowest fade
        return face;
    }
    FocusTimer pomodoro(std::optional<QString> view = std::nullopt) {
        FocusNewTimer options;
        options.kind = FocusKind::pomodoro;
        options.settings.focusSeconds = 1500;
        options.settings.emoji = QStringLiteral("📚");
        options.start = true;
        FocusTimer t = *await(focus->createTimer(ar() ? QStringLiteral("دراسة") : QStringLiteral("Study"), options));
        if (view) await(focus->setTimerMinimalView(t.timerUgid, view));
        return *focus->timerById(t.timerUgid);
    }
};

}  // namespace quillory::test
