// The Timers tab as the user sees it: the start card of an empty list, a
// list with a running, a paused and an idle timer, a label chip and the
// error line, the editor, the label picker and the delete confirmation, in
// English and in Arabic.
#include <gtest/gtest.h>

#include <QSettings>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/menu_bar/menu_bar.service.h"
#include "l10n/texts/menu_bar_texts.h"
#include "menu_bar_controller.h"
#include "panel/panel_controller.h"
#include "panel/panel_view.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// Brings the Timers tab into five states in each language and checks that the parts of that state
// are drawn. Labels, session, timers and timer labels travel over the menu bar channel into the
// controller's model, and the tab's own methods then open the editor, the label picker or the
// delete question. A handler on the app's side answers the panel's actions and refuses the quick
// start. Each pass ends by hiding the panel and removing the handler, so the next one starts with
// a new controller.
QVariantMap timersTabLabels(const QString &locale) {
    const auto language = MenuBarTexts::lookup(locale);
    QVariantMap out;
    // A named copy of the table, because items() refers to it for the whole loop and must not be
    // called on a temporary.
    const auto table = MenuBarService::labels(*language);
    // Copies the string entries alone; the others would make get<std::string>() throw.
    for (const auto &[key, value] : table.items())
        if (value.is_string())
            out.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    out.insert(QStringLiteral("rtl"), locale == QLatin1String("ar"));
    out.insert(QStringLiteral("lang"), locale);
    return out;
}

// The first four parameters have the same type, so swapping state and kind would compile without a
// word; keep the order id, state, kind, name. These four replace the same keys in extra.
QVariantMap lookTimer(const char *id, const char *state, const char *kind, const char *name, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("id"), QString::fromLatin1(id));
    extra.insert(QStringLiteral("state"), QString::fromLatin1(state));
    extra.insert(QStringLiteral("kind"), QString::fromLatin1(kind));
    extra.insert(QStringLiteral("name"), QString::fromUtf8(name));
    return extra;
}

class PanelTimersLook : public AppTest {};

TEST_F(PanelTimersLook, TheTabsStatesInBothDirections) {
    const char *states[] = {"start", "list", "editor", "picker", "confirm"};
    for (const char *locale : {"en", "ar"}) {
        for (const char *state : states) {
            const QString s = QString::fromLatin1(state);
            // Comes before the controller, so it is destroyed after the panel that uses it.
            QSettings settings(configDir() + QStringLiteral("/look.ini"), QSettings::IniFormat);
            runner::MenuBarController menuBar(clock(), BinaryMessenger::instance(), BinaryMessenger::appSide());
            menuBar.attach(nullptr);
            menuBar.createPanel(settings);
            // The UI program refuses quick starts, so the error line shows.
            MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
                .setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &call) {
                    // Looks at the "action" argument and not at the method name. A call without
                    // that argument gives an invalid value, which doesn't match, and gets the
                    // plain ok below.
                    if (call.argumentsMap().value(QStringLiteral("action")) == QLatin1String("timerQuick"))
                        return MethodResult::success(
                            QVariantMap{{QStringLiteral("ok"), false},
                                        {QStringLiteral("message"), QStringLiteral("You're offline")}});
                    return MethodResult::success(QVariantMap{{QStringLiteral("ok"), true}});
                }));
            // Waits for the reply, so labels, session and timers arrive in the order they are
            // sent.
            const auto push = [](const QString &method, const QVariantMap &arguments) {
                await(MethodChannel(channels::kMenuBar).invokeMethod(method, QVariant(arguments)));
            };
            push(QStringLiteral("setLabels"), timersTabLabels(QString::fromLatin1(locale)));
            push(QStringLiteral("setSession"), {{QStringLiteral("signedIn"), true}});
            runner::PanelModel &model = menuBar.panel()->model();
            // Read from the manual clock the controller was given, so the time left on the running
            // timer is the same in each run.
            const qint64 now = clock().nowMs();
            // The start state gets neither timers nor labels, which leaves the list empty for the
            // start card.
            if (s != QLatin1String("start")) {
                const QVariantList labels{QVariantMap{{QStringLiteral("id"), QStringLiteral("l1")},
                                                      {QStringLiteral("name"), QStringLiteral("Maths")},
                                                      {QStringLiteral("color"), QStringLiteral("#F59E0B")}},
                                          QVariantMap{{QStringLiteral("id"), QStringLiteral("l2")},
                                                      {QStringLiteral("name"), QStringLiteral("Reading")},
                                                      {QStringLiteral("color"), QStringLiteral("#34D399")}}};
                // Timer a ends 24 * 60000 + 31000 = 1471000 ms after now, so 24:31 is left; timer
                // b is frozen at 425000 ms, or 7:05. Timer a repeats the name and colour of label
                // l1 next to its id, so the three must be changed together. Timer c has an empty
                // name and brings a task title instead.
                push(QStringLiteral("setTimers"),
                     {{QStringLiteral("timers"),
                       QVariantList{lookTimer("a", "running", "pomodoro", "Essay",
                                              {{QStringLiteral("anchorEpochMs"), now + 24 * 60000 + 31000},
                                               {QStringLiteral("phase"), QStringLiteral("Focus")},
                                               {QStringLiteral("phaseKey"), QStringLiteral("focus")},
                                               {QStringLiteral("round"), 1},
                                               {QStringLiteral("rounds"), 4},
                                               {QStringLiteral("tagId"), QStringLiteral("l1")},
                                               {QStringLiteral("tagName"), QStringLiteral("Maths")},
                                               {QStringLiteral("tagColor"), QStringLiteral("#F59E0B")}}),
                                    lookTimer("b", "paused", "countdown", "Reading",
                                              {{QStringLiteral("frozenMs"), 7 * 60000 + 5000},
                                               {QStringLiteral("color"), QStringLiteral("#A78BFA")},
                                               {QStringLiteral("emoji"), QStringLiteral("\U0001F4DA")}}),
                                    lookTimer("c", "idle", "stopwatch", "",
                                              {{QStringLiteral("taskTitle"), QStringLiteral("Revise chapter 3")}})}},
                      {QStringLiteral("labels"), labels}});
            }
            menuBar.panel()->show();
            // Both states send a quick start that the handler refuses with "You're offline", but
            // the error line is looked for in the list state alone.
            if (s == QLatin1String("list") || s == QLatin1String("start"))
                model.timerTab().quickStart(QStringLiteral("pomodoro"));
            // Lets the refusal come back and the panel be laid out before an editor or question is
            // opened on top.
            settleStartedWork();
            if (s == QLatin1String("editor")) model.timerTab().newTimer();
            // Index 0 is timer a, which is running and has the Maths label, so the picker opens
            // for a timer that already has one.
            if (s == QLatin1String("picker")) model.timerTab().openLabelPicker(model.timerTab().timers()[0]);
            // Asks about the running timer a. The test leaves the question open, so the timer is
            // still there when the window is checked.
            if (s == QLatin1String("confirm")) model.timerTab().requestDeleteTimer(model.timerTab().timers()[0]);
            settleStartedWork();
            // Work timed on the manual clock runs when the clock is moved; the second settling
            // lets the window catch up.
            clock().advance(60);
            settleStartedWork();
            QWidget &window = *menuBar.panel()->window();
            std::vector<ShownPart> parts{{"panel-tabs", {300, 30}}};
            // The start card and the quick start row are looked for in this state alone, where the
            // list is empty.
            if (s == QLatin1String("start")) {
                parts.push_back({"start-pomodoro", {280, 50}});
                parts.push_back({"quick-start", {250, 40}});
            }
            // The row's object name is built from the timer's id, so renaming "a" above means
            // changing "timer-row-a" as well.
            if (s == QLatin1String("list")) {
                parts.push_back({"timer-row-a", {300, 48}});
                parts.push_back({"timers-error", {60, 10}});
            }
            if (s == QLatin1String("editor")) parts.push_back({"timers.newTimerEditor", {300, 120}});
            if (s == QLatin1String("picker")) parts.push_back({"label-picker", {300, 80}});
            if (s == QLatin1String("confirm")) parts.push_back({"timer-delete-confirm", {300, 60}});
            // The name joins state and language, as in panel-timers-confirm-en, so the ten
            // pictures don't overwrite each other. The streamed text tells which combination
            // failed, and the loop goes on to the next.
            EXPECT_TRUE(looksDrawn(window, QStringLiteral("panel-timers-%1-%2").arg(s, QLatin1String(locale)), parts))
                << state << " " << locale;
            menuBar.panel()->hide();
            // The handler sits on a shared messenger, not on the controller, so it would still
            // answer after this pass if it were left there.
            MethodChannel(channels::kMenuBar, BinaryMessenger::appSide()).clearMethodCallHandler();
        }
    }
}

}  // namespace
}  // namespace quillory::test
