// The timer editor, the label sheets, the delete dialog and the label bar in
// a real window, in English and Arabic. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set; run the binary with QT_QPA_PLATFORM=xcb
// under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_screen.h"
#include "look/focus_totals_look.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/painting_held.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Adds nothing to the base fixture; the separate name lets this suite have its own list of
// languages.
class FocusEditorLabelsLook : public FocusLookTest {};

TEST_P(FocusEditorLabelsLook, EditorLabelsDeleteAndBar) {
    const bool ar = lang == "ar";
    FocusNewTimer options;
    options.settings.emoji = QStringLiteral("📚");
    options.settings.color = QStringLiteral("#60A5FA");
    // createTimer() gives an optional, and the star relies on the timer having been made. The copy
    // keeps the values from creation, and later steps use it mainly for its id and name.
    const FocusTimer t = *await(focus->createTimer(ar ? QStringLiteral("دراسة") : QStringLiteral("Study"), options));
    for (const char *name : {"Work", "Reading", "عمل", "Sport", "Math"}) {
        // The colour is worked out from the labels made so far, so the list has to be read again
        // on each turn. One Arabic name is among them in both languages, which puts mixed scripts
        // into the pictures.
        await(focus->createLabel(QString::fromUtf8(name), nextFocusLabelColor(focus->sortedLabels())));
        // The manual clock stands still by itself; a second between labels keeps them from sharing
        // one creation time.
        clock().advance(1000);
    }
    auto *screen = new FocusScreen(context(), t.timerUgid);
    nav->push(screen);
    settleStartedWork();
    EXPECT_EQ(screen->layoutDirection(), ar ? Qt::RightToLeft : Qt::LeftToRight);
    shot("label-bar-idle", {{"focusLabelBar", {300, 34}}, {"focus-label-add", {34, 34}}});

    // The editor on a pomodoro, then switched to a countdown, then a refused save.
    detach(showFocusEditor(nav.get(), context(), t), nav.get(), "editor");
    // The sheet's task was detached and not awaited, because it ends only when the sheet closes
    // and the test still has to work on it.
    auto *editor = find<FocusEditor>("focusEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->layoutDirection(), ar ? Qt::RightToLeft : Qt::LeftToRight);
    shot("editor-pomodoro", {{"focusEditor", {380, 500}}, {"focus-min", {60, 40}}});
    editor->setKind(FocusKind::countdown);
    shot("editor-countdown", {{"focusEditor", {380, 300}}, {"countdown-min", {60, 40}}});
    editor->setKind(FocusKind::pomodoro);
    // 1441 is one more than the 1440 minutes of a day, the highest value the field accepts. The
    // save comes back without closing, so the error can be pictured.
    editor->field("focus-min")->input()->setText(QStringLiteral("1441"));
    await(editor->save());
    EXPECT_FALSE(editor->field("focus-min")->error().isEmpty());
    shot("editor-range-error", {{"focusMinuteError", {60, 10}}});
    closeTop();

    // The picker with a new name to create.
    detach(showFocusLabelPicker(nav.get(), context(), focus->sortedLabels().first().labelUgid), nav.get(), "picker");
    auto *picker = find<FocusLabelPicker>("focusLabelPicker");
    ASSERT_NE(picker, nullptr);
    // No label has this name in either language, so the picker offers to create it and shows the
    // colour swatches.
    picker->search()->setText(ar ? QStringLiteral("كتابة") : QStringLiteral("Writing"));
    shot("label-picker", {{"focus-pick-create", {100, 30}}, {"focusLabelSwatches", {200, 28}}});
    closeTop();

    // The ask sheet after a stopped run.
    await(focus->start(t.timerUgid));
    {
        // The block keeps the hold on painting to the fourteen-minute jump alone; it ends before
        // the run is stopped and the ask sheet is pictured.
        PaintingHeld held(*nav);
        clock().advance(14 * 60'000);
    }
    const auto held = await(focus->stopAndAsk(t.timerUgid));
    ASSERT_TRUE(held);
    detach(askFocusLabel(nav.get(), context(), *held, t.name), nav.get(), "ask");
    shot("ask-sheet", {{"focusAskSheet", {300, 200}}, {"focus-ask-skip", {30, 20}}});
    // Skipping closes the sheet by itself, so no closeTop() follows as it does for the other
    // sheets.
    find<QAbstractButton>("focus-ask-skip")->click();
    settleStartedWork();

    // The label editor refusing a taken name.
    const FocusLabel work = *focus->labelById(focus->sortedLabels().last().labelUgid);
    detach(editFocusLabel(nav.get(), context().focusProvider(), FocusPalette::of(context()), work), nav.get(),
           "label editor");
    auto *name = find<QLineEdit>("focusLabelEditorName");
    ASSERT_NE(name, nullptr);
    name->setText(focus->sortedLabels().first().name.toUpper());
    find<QAbstractButton>("focus-label-editor-save")->click();
    shot("label-editor-exists", {{"focusLabelEditorError", {60, 10}}});
    closeTop();

    detach(showFocusLabelManager(nav.get(), context()), nav.get(), "manager");
    shot("label-manager", {{"focusLabelManager", {300, 200}}});
    closeTop();

    // The delete choice, then offline with its time.
    focus->setOnlineCheck([] { return false; });
    detach(deleteFocusTimerAsking(nav.get(), context().focusProvider(), FocusPalette::of(context()), t), nav.get(),
           "delete");
    shot("delete-choice", {{"focusDeleteChoice", {300, 150}}, {"focus-delete-confirm", {40, 20}}});
    find<QRadioButton>("focus-delete-withTime")->click();
    find<QAbstractButton>("focus-delete-confirm")->click();
    settleStartedWork();
    // Deleting the time too needs a connection, so offline the whole deletion is refused. The
    // steps below go on using this timer.
    EXPECT_TRUE(focus->timerById(t.timerUgid));
    ASSERT_NE(ToastService::currentToast(), nullptr);
    shot("delete-offline-toast", {});
    // Hidden by hand so that it can't show up in the next picture.
    ToastService::hideCurrentToast();

    // The label is set before the start, so the running bar has a current label to show.
    await(focus->setTimerLabel(t.timerUgid, work.labelUgid));
    await(focus->start(t.timerUgid));
    shot("label-bar-running", {{"focus-label-current", {80, 34}}});
    await(focus->pause(t.timerUgid));
}

// Each language runs the whole body with a fixture of its own, so nothing made in one run is seen
// by the other.
INSTANTIATE_TEST_SUITE_P(Languages, FocusEditorLabelsLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
