// The menu-bar panel's frame as the user sees it: signed out, and on each tab
// with its badges, in English and in Arabic (right to left).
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
#include "panel/panel_window.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using runner::PanelTab;

// Builds the arguments of setLabels: the string entries of the label table under their own keys,
// with the direction and the language added. Entries of other types are left out. The locale must
// be one that lookup knows, as its result is dereferenced.
QVariantMap labelsOf(const QString &locale) {
    const auto language = MenuBarTexts::lookup(locale);
    QVariantMap out;
    // The table needs a name of its own: items() only refers to it, and a temporary would be gone
    // before the loop had run.
    const auto table = MenuBarService::labels(*language);
    for (const auto &[key, value] : table.items())
        if (value.is_string())
            out.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    out.insert(QStringLiteral("rtl"), locale == QLatin1String("ar"));
    out.insert(QStringLiteral("lang"), locale);
    return out;
}

QVariantMap timer(const char *id, const char *state) {
    return {{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("state"), QString::fromLatin1(state)}};
}

class MenuBarPanelLook : public AppTest {};

// Two languages and four states make eight rounds, each with a controller and a panel of its own.
TEST_F(MenuBarPanelLook, TheFrameSignedOutAndOnEachTab) {
    struct State {
        const char *name;
        std::optional<PanelTab> tab;  // none: signed out
    } states[] = {{"signed-out", std::nullopt},
                  {"timers", PanelTab::timers},
                  {"tasks", PanelTab::tasks},
                  {"reminders", PanelTab::reminders}};
    for (const char *locale : {"en", "ar"}) {
        for (const State &s : states) {
            // Declared before menuBar, so it is destroyed after it and outlives the panel that was
            // created with it.
            QSettings settings(configDir() + QStringLiteral("/look.ini"), QSettings::IniFormat);
            runner::MenuBarController menuBar(clock(), BinaryMessenger::instance(), BinaryMessenger::appSide());
            menuBar.attach(nullptr);
            menuBar.createPanel(settings);
            // Sends a call over the channel and waits for it to finish, so each call has been
            // handled before the next one goes out.
            const auto push = [](const QString &method, const QVariantMap &arguments) {
                await(MethodChannel(channels::kMenuBar).invokeMethod(method, QVariant(arguments)));
            };
            // The labels go first because the undo text further down is read back through
            // model.label().
            push(QStringLiteral("setLabels"), labelsOf(QString::fromLatin1(locale)));
            runner::PanelModel &model = menuBar.panel()->model();
            if (s.tab) {
                push(QStringLiteral("setSession"), {{QStringLiteral("signedIn"), true}});
                // Two running, one paused and one idle timer: the badge is expected to be 3, so
                // the idle one does not count.
                push(QStringLiteral("setTimers"),
                     {{QStringLiteral("timers"), QVariantList{timer("a", "running"), timer("b", "running"),
                                                              timer("c", "paused"), timer("d", "idle")}}});
                // One task is listed but the total is 7, and the badge must follow the total, not
                // the length of the list.
                push(QStringLiteral("setTasks"),
                     {{QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("t")}}}},
                      {QStringLiteral("total"), 7}});
                model.setTab(*s.tab);
                if (*s.tab == PanelTab::tasks)
                    model.showUndo({runner::PanelUndo::Kind::taskCompleted, QStringLiteral("t"),
                                    model.label(QStringLiteral("movedToArchive"))});
            }
            menuBar.panel()->show();
            settleStartedWork();
            QWidget &window = *menuBar.panel()->window();
            const QString name =
                QStringLiteral("menu-bar-panel-%1-%2").arg(QLatin1String(s.name), QLatin1String(locale));
            // These two parts must be there in every state; the others depend on the session and
            // the tab.
            std::vector<ShownPart> parts{{"panel-wordmark", {40, 12}}, {"panel-quit", {20, 20}}};
            if (s.tab) {
                parts.push_back({"panel-tabs", {300, 30}});
                parts.push_back({"panel-pin", {28, 28}});
                parts.push_back({"panel-open-app", {60, 20}});
            } else {
                parts.push_back({"panel-signed-out-open", {80, 24}});
            }
            if (s.tab == PanelTab::tasks) parts.push_back({"panel-undo", {300, 24}});
            EXPECT_TRUE(looksDrawn(window, name, parts));
            // The width stays at 360 whatever the language or the tab.
            EXPECT_EQ(window.width(), 360);
            if (s.tab) {
                // Both badges are checked on every tab, not just on the one that is selected.
                const auto &items = menuBar.panel()->view()->tabs()->items();
                EXPECT_EQ(items[0].badge, 3);
                EXPECT_EQ(items[1].badge, 7);
            }
            // Hidden while the controller still exists; it is destroyed at the end of the round.
            menuBar.panel()->hide();
        }
    }
}

}  // namespace
}  // namespace quillory::test
