// The Reminders tab as the user sees it: the study card and a list with an
// off reminder, the editor for a weekly and a monthly reminder, the limit
// text, and the banner of denied notifications, in English and Arabic.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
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

// Builds the panel once for each pair of language and state, feeds it the way the app does and
// checks the parts that state should show. The labels come from the app's own MenuBarService, and
// lookReminder makes the list entries. These go over the menu bar channel into the controller's
// model; then the test works on the model's reminder tab directly to open an editor. Labels and
// session are pushed before the reminders, the panel is shown after them, and the work is settled
// before the window is looked at.
QVariantMap remindersTabLabels(const QString &locale) {
    const auto language = MenuBarTexts::lookup(locale);
    QVariantMap out;
    const auto table = MenuBarService::labels(*language);
    for (const auto &[key, value] : table.items())
        if (value.is_string())
            out.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    out.insert(QStringLiteral("rtl"), locale == QLatin1String("ar"));
    out.insert(QStringLiteral("lang"), locale);
    return out;
}

// Fills in a time from n unless extra already has one: n = 2 gives 10:30, and n = 20 gives hour 8
// + 8 = 16 and minute 300 % 60 = 0. The id, text and frequency replace the same keys in extra. The
// id, such as "r1", is also the object name the check looks for.
QVariantMap lookReminder(int n, const char *text, const char *freq, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("id"), QStringLiteral("r%1").arg(n));
    extra.insert(QStringLiteral("text"), QString::fromUtf8(text));
    extra.insert(QStringLiteral("freq"), QString::fromLatin1(freq));
    if (!extra.contains(QStringLiteral("hour"))) extra.insert(QStringLiteral("hour"), 8 + n % 12);
    if (!extra.contains(QStringLiteral("minute"))) extra.insert(QStringLiteral("minute"), (n * 15) % 60);
    return extra;
}

class PanelRemindersLook : public AppTest {};

TEST_F(PanelRemindersLook, TheTabsStatesInBothDirections) {
    const char *states[] = {"list", "editor-weekly", "editor-monthly", "limit", "banner"};
    for (const char *locale : {"en", "ar"}) {
        for (const char *state : states) {
            const QString s = QString::fromLatin1(state);
            // Declared before the controller, so the settings outlive the panel that was created
            // with them.
            QSettings settings(configDir() + QStringLiteral("/look.ini"), QSettings::IniFormat);
            // A new controller in each pass keeps an open editor or a pushed list from carrying
            // over into the next state.
            runner::MenuBarController menuBar(clock(), BinaryMessenger::instance(), BinaryMessenger::appSide());
            menuBar.attach(nullptr);
            menuBar.createPanel(settings);
            MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
                .setMethodCallHandler(MethodChannel::SyncHandler([](const MethodCall &) {
                    return MethodResult::success(QVariantMap{{QStringLiteral("ok"), true}});
                }));
            // Sends from the app's direction and waits for the answer, so each push is handled
            // before the next one is sent.
            const auto push = [](const QString &method, const QVariantMap &arguments) {
                await(MethodChannel(channels::kMenuBar).invokeMethod(method, QVariant(arguments)));
            };
            push(QStringLiteral("setLabels"), remindersTabLabels(QString::fromLatin1(locale)));
            push(QStringLiteral("setSession"), {{QStringLiteral("signedIn"), true}});
            runner::PanelModel &model = menuBar.panel()->model();
            model.setTab(runner::PanelTab::reminders);
            // Set by hand, so the order of the weekday buttons doesn't depend on the machine's
            // region.
            model.reminderTab().setFirstWeekday(Qt::Monday);
            // The order matters: the monthly editor opens the entry at index 2, which is "Pay
            // rent". The tags in the second text show whether a row takes markup literally.
            QVariantList items{
                lookReminder(1, "Review flashcards", "daily"),
                lookReminder(2, "Hand in the <i>lab</i> report", "weekly", {{QStringLiteral("weekday"), 3}}),
                lookReminder(3, "Pay rent", "monthly",
                             {{QStringLiteral("day"), 1}, {QStringLiteral("enabled"), false}})};
            // Adds 17 reminders to the first three, which makes 20.
            if (s == QLatin1String("limit"))
                for (int n = 4; n <= 20; ++n) items << lookReminder(n, "Stretch and drink water", "daily");
            push(QStringLiteral("setReminders"),
                 {{QStringLiteral("items"), items},
                  {QStringLiteral("study"), QVariantMap{{QStringLiteral("enabled"), true},
                                                        {QStringLiteral("hour"), 19},
                                                        {QStringLiteral("minute"), 30}}},
                  {QStringLiteral("permission"),
                   s == QLatin1String("banner") ? QStringLiteral("denied") : QStringLiteral("granted")}});
            menuBar.panel()->show();
            settleStartedWork();
            runner::PanelReminders &tab = model.reminderTab();
            if (s == QLatin1String("editor-weekly")) {
                // Has to come first: it opens the draft that the next lines read and change. The
                // changed draft is then handed back through setReminderDraft.
                tab.newReminder();
                auto draft = tab.reminderDraft();
                draft->text = QStringLiteral("Plan the week");
                draft->freq = QStringLiteral("weekly");
                draft->weekday = 5;
                tab.setReminderDraft(draft);
            }
            if (s == QLatin1String("editor-monthly")) tab.edit(tab.reminders()[2]);
            settleStartedWork();
            // Work timed on the manual clock waits until the clock is moved by hand. Settling
            // before starts that work, and settling after lets its results reach the window.
            clock().advance(60);
            settleStartedWork();
            QWidget &window = *menuBar.panel()->window();
            // The limit text ends the long list: the body is scrolled to it.
            if (s == QLatin1String("limit"))
                if (auto *body = window.findChild<QScrollArea *>(QStringLiteral("panel-body")))
                    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
            std::vector<ShownPart> parts{{"panel-tabs", {300, 30}}, {"reminders-study", {300, 40}}};
            if (s == QLatin1String("list")) {
                parts.push_back({"r1", {300, 40}});
                parts.push_back({"reminders-add", {300, 30}});
            }
            // The prefix matches both editor states; the two lines below add the field that
            // belongs to one of them.
            if (s.startsWith(QLatin1String("editor"))) parts.push_back({"reminderEditor", {300, 120}});
            if (s == QLatin1String("editor-weekly")) parts.push_back({"reminder-weekdays", {280, 24}});
            if (s == QLatin1String("editor-monthly")) parts.push_back({"reminder-editor-day", {280, 20}});
            // Replaces the list instead of adding to it, since the study card at the top may be
            // out of view once the body is scrolled to its end.
            if (s == QLatin1String("limit")) parts = {{"panel-tabs", {300, 30}}, {"reminders-limit", {200, 12}}};
            if (s == QLatin1String("banner")) parts.push_back({"reminders-banner", {300, 36}});
            EXPECT_TRUE(
                looksDrawn(window, QStringLiteral("panel-reminders-%1-%2").arg(s, QLatin1String(locale)), parts))
                << state << " " << locale;
            menuBar.panel()->hide();
            // The messenger is shared between passes, so the handler is taken off here and doesn't
            // outlast this controller.
            MethodChannel(channels::kMenuBar, BinaryMessenger::appSide()).clearMethodCallHandler();
        }
    }
}

}  // namespace
}  // namespace quillory::test
