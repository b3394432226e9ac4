// The runner's "onAction" calls and the App's replies: each record comes back
// whole through the codec and the envelope, and the App's reader refuses what
// it always refused.
#include "channels/menu_bar_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "channels/standard_codec.h"

using namespace quillory;

namespace menu_bar_actions_test {

// The ends of the 64-bit range, used below to show that numbers are not narrowed to 32 bits on the
// way.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Encodes and decodes for real, so integer widths, nulls and nested values reach the reader as the
// codec delivers them.
QVariant overTheWire(const QVariant &value) {
    return StandardCodec::decode(StandardCodec::encode(value));
}

// Sends the record as the runner does and reads it as the App does.
template <class Message>
testing::AssertionResult comesBackWhole(const Message &sent) {
    // The record's own map goes in as the arguments of a MenuBarAction, and the whole envelope
    // crosses the codec. Reading then runs in the reverse order: first the envelope, then the
    // record from call->arguments.
    const auto call = MenuBarAction::fromMap(overTheWire(MenuBarAction{sent.action, sent.toMap()}.toMap()));
    // Each step fails with its own message, so a broken case shows whether the envelope, the
    // action or the record was at fault.
    if (!call) return testing::AssertionFailure() << "no action read";
    // Most readers below get only the arguments, so a record sent under the wrong action name
    // would go unnoticed without this check.
    if (call->kind != sent.action) return testing::AssertionFailure() << "another action";
    std::optional<Message> read;
    // MenuBarItemAction serves many actions and its reader takes the kind from the envelope. The
    // choice must be made with if constexpr, because the two fromMap() calls differ in their
    // parameters and only the matching one may be compiled for a given Message.
    if constexpr (std::is_same_v<Message, MenuBarItemAction>)
        read = Message::fromMap(call->kind, call->arguments);
    else
        read = Message::fromMap(call->arguments);
    if (!read) return testing::AssertionFailure() << "refused";
    // Negates operator== so that a record type needs no operator!= of its own.
    if (!(*read == sent)) return testing::AssertionFailure() << "read back differently";
    return testing::AssertionSuccess();
}

TEST(MenuBarActions, EveryCallComesBackWholeThroughTheCodec) {
    using K = MenuBarActionKind;
    // A weekly reminder carries a weekday, here 7, and leaves the day of the month unset; the next
    // record does the opposite.
    MenuBarReminderSave weekly{
        QStringLiteral("r-1"), QStringLiteral("Stretch 🧘"), QStringLiteral("weekly"), 7, 45, 7, std::nullopt};
    // The hour and minute are far outside a clock's range on purpose. The record carries such
    // numbers unchanged, so code that uses a reminder cannot rely on fromMap() to have checked
    // them.
    MenuBarReminderSave huge{std::nullopt, QString(), QStringLiteral("monthly"), kMax, kMin, std::nullopt, 31};
    // comesBackWhole() is instantiated for many record types; std::function gives all the cases
    // one signature so that they fit in one table. The checks run in the loop at the end, not
    // while the table is built.
    const struct {
        const char *what;
        std::function<testing::AssertionResult()> check;
    } cases[] = {
        {"open the App", [] { return comesBackWhole(MenuBarOpenApp{}); }},
        {"open at a section", [] { return comesBackWhole(MenuBarOpenApp{QStringLiteral("tasks")}); }},
        {"tick a task",
         [] {
             return comesBackWhole(MenuBarItemAction{K::taskComplete, QStringLiteral("t-1")});
         }},
        {"undo a tick",
         [] {
             // An empty id is still a text and comes back. Only a missing id, or one of another
             // kind, makes the reader refuse an item action.
             return comesBackWhole(MenuBarItemAction{K::taskUndo, QString()});
         }},
        {"delete a task",
         [] {
             return comesBackWhole(MenuBarItemAction{K::taskDelete, QStringLiteral("ü/ß")});
         }},
        {"pause a timer",
         [] {
             return comesBackWhole(MenuBarItemAction{K::timerPause, QStringLiteral("f-1")});
         }},
        {"skip a phase",
         [] {
             return comesBackWhole(MenuBarItemAction{K::timerSkip, QStringLiteral("f-1")});
         }},
        {"delete a timer",
         [] {
             return comesBackWhole(MenuBarItemAction{K::timerDelete, QStringLiteral("f-2")});
         }},
        {"restore a timer",
         [] {
             return comesBackWhole(MenuBarItemAction{K::timerRestore, QStringLiteral("f-2")});
         }},
        {"delete a label",
         [] {
             return comesBackWhole(MenuBarItemAction{K::labelDelete, QStringLiteral("l-1")});
         }},
        {"delete a reminder",
         [] {
             return comesBackWhole(MenuBarItemAction{K::reminderDelete, QStringLiteral("r-1")});
         }},
        {"undo a reminder",
         [] {
             return comesBackWhole(MenuBarItemAction{K::reminderUndo, QStringLiteral("r-1")});
         }},
        {"add a task", [] { return comesBackWhole(MenuBarTaskAdd{QStringLiteral("Read chapter 3 📖")}); }},
        {"add an empty task", [] { return comesBackWhole(MenuBarTaskAdd{}); }},
        {"pick a list", [] { return comesBackWhole(MenuBarListChoice{QStringLiteral("list-2")}); }},
        {"pick the default list", [] { return comesBackWhole(MenuBarListChoice{}); }},
        {"retitle a task",
         [] {
             // Only the title is set. The due date and the priority stay unset and must not come
             // back as an empty text or as 0, which would read as a change.
             return comesBackWhole(MenuBarTaskUpdate{QStringLiteral("t"), QStringLiteral("New"), {}, {}});
         }},
        {"clear a due date and set a priority",
         [] {
             // An empty due date is a value here and means clearing it, while the unset title
             // means leaving it alone. The codec must keep the two apart.
             return comesBackWhole(MenuBarTaskUpdate{QStringLiteral("t"), {}, QString(), 3});
         }},
        {"a priority beyond 32 bits",
         [] {
             // 2026 is not a leap year, so this day does not exist, yet it comes back as sent: the
             // record treats the due date as plain text and does not check it against the
             // calendar.
             return comesBackWhole(MenuBarTaskUpdate{QStringLiteral("t"), {}, QStringLiteral("2026-02-29"), kMin});
         }},
        {"focus on a timer",
         [] {
             return comesBackWhole(MenuBarTaskFocus{QStringLiteral("t"), QStringLiteral("f"), false});
         }},
        {"focus on a new timer",
         [] {
             // Here the timer id is unset and the last flag is true; the case before has them the
             // other way round.
             return comesBackWhole(MenuBarTaskFocus{QStringLiteral("t"), {}, true});
         }},
        {"quick pomodoro",
         [] {
             return comesBackWhole(MenuBarQuickTimer{MenuBarTimerKind::pomodoro, {}});
         }},
        {"quick countdown",
         [] {
             return comesBackWhole(MenuBarQuickTimer{MenuBarTimerKind::countdown, 15});
         }},
        {"quick countdown of no minutes",
         [] {
             // Zero minutes must stay 0 and not become unset, as the minutes are in the quick
             // pomodoro above.
             return comesBackWhole(MenuBarQuickTimer{MenuBarTimerKind::countdown, 0});
         }},
        {"create and start",
         [] {
             // 1440 minutes is a full day, 24 times 60.
             return comesBackWhole(MenuBarTimerCreate{MenuBarTimerKind::countdown, QStringLiteral("Tea"), 1440, true});
         }},
        {"create unnamed",
         [] {
             // With neither name nor minutes set and the start flag false, the kind alone must be
             // enough for the reader.
             return comesBackWhole(MenuBarTimerCreate{MenuBarTimerKind::stopwatch, {}, {}, false});
         }},
        {"rename a timer",
         [] {
             return comesBackWhole(MenuBarTimerUpdate{QStringLiteral("f"), QStringLiteral("X"), {}});
         }},
        {"lengthen a timer",
         [] {
             return comesBackWhole(MenuBarTimerUpdate{QStringLiteral("f"), {}, kMax});
         }},
        {"label a timer",
         [] {
             return comesBackWhole(MenuBarTimerLabel{QStringLiteral("f"), QStringLiteral("l-1")});
         }},
        {"unlabel a timer",
         [] {
             // A timer without a label is still a valid message; TheWireKeepsItsShape shows that
             // it travels as an empty labelId.
             return comesBackWhole(MenuBarTimerLabel{QStringLiteral("f"), {}});
         }},
        {"save a weekly reminder", [weekly] { return comesBackWhole(weekly); }},
        {"save a new reminder of odd numbers", [huge] { return comesBackWhole(huge); }},
        {"toggle a reminder on",
         [] {
             return comesBackWhole(MenuBarReminderToggle{QStringLiteral("r"), true});
         }},
        {"toggle a reminder off",
         [] {
             return comesBackWhole(MenuBarReminderToggle{QStringLiteral("r"), false});
         }},
        {"set the study reminder",
         [] {
             return comesBackWhole(MenuBarStudyReminderSet{true, 23, 59});
         }},
        {"study reminder off",
         [] {
             // -1 and 60 lie just outside the hours and minutes of a day and still come back, so
             // range checks belong to whoever applies the setting.
             return comesBackWhole(MenuBarStudyReminderSet{false, -1, 60});
         }},
    };
    for (const auto &c : cases) EXPECT_TRUE(c.check()) << c.what;
}

TEST(MenuBarActions, ActionNamesAreExact) {
    // Walks the enum by number, which relies on its values running without gaps from 0 to
    // audioClose. A kind declared after audioClose would not be reached, so the bound has to move
    // with the enum.
    for (int i = 0; i <= int(MenuBarActionKind::audioClose); ++i) {
        const auto kind = MenuBarActionKind(i);
        // Going to the name and back also catches two kinds that share a name, since one name can
        // lead back to only one of them.
        EXPECT_EQ(menuBarActionFromName(menuBarActionName(kind)), kind) << i;
    }
    // The loop would still pass if a name were changed on both ways at once; this pins one actual
    // spelling.
    EXPECT_EQ(menuBarActionName(MenuBarActionKind::taskFocus), QStringLiteral("taskFocus"));
    // Names match exactly: an empty name, another case or a leading space finds no action.
    for (const char *odd : {"", "timerpause", "TaskAdd", " taskAdd", "boom"})
        EXPECT_FALSE(menuBarActionFromName(QLatin1String(odd))) << odd;
    // An envelope needs a text under "action". A number there, or a bare text in place of the map,
    // gives no action at all.
    EXPECT_FALSE(MenuBarAction::fromMap(QVariantMap{{QStringLiteral("action"), 3}}));
    EXPECT_FALSE(MenuBarAction::fromMap(QStringLiteral("taskAdd")));
    // The envelope takes "action" out and hands on the rest unchecked. The numeric title survives
    // here, and it is left to the record's own reader to refuse it.
    const auto call = MenuBarAction::fromMap(
        QVariantMap{{QStringLiteral("action"), QStringLiteral("taskAdd")}, {QStringLiteral("title"), 5}});
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments, (QVariantMap{{QStringLiteral("title"), 5}}));
}

// The App refuses a call whose needed field is missing or of another kind,
// and one whose number is out of range; other odd fields count as missing.
TEST(MenuBarActions, TheAppsReaderRefusesWhatItAlwaysRefused) {
    // Despite its name this is an ordinary text, not a floating-point NaN. It serves as a valid id
    // below, and as a text where a number is expected.
    const QString nan = QStringLiteral("nan");
    // Builds the arguments directly, without the codec, so a case can hold just the odd field it
    // is about.
    const auto map = [](std::initializer_list<std::pair<const char *, QVariant>> fields) {
        QVariantMap m;
        for (const auto &[k, v] : fields) m.insert(QLatin1String(k), v);
        return m;
    };
    // Far above the largest 64-bit integer, about 9.2e18, so it cannot be converted to one.
    const double beyond = 1e30;
    const double notFinite = std::numeric_limits<double>::infinity();
    // The reads happen while this table is built, and only whether each gave a record is kept.
    // That lets readers with different result types share one table.
    const struct {
        const char *what;
        bool read;
    } cases[] = {
        {"item without id", bool(MenuBarItemAction::fromMap(MenuBarActionKind::taskComplete, {}))},
        {"item with a numeric id", bool(MenuBarItemAction::fromMap(MenuBarActionKind::taskComplete, map({{"id", 5}})))},
        {"section of another kind", bool(MenuBarOpenApp::fromMap(map({{"section", 1}})))},
        {"title of another kind", bool(MenuBarTaskAdd::fromMap(map({{"title", true}})))},
        {"update without id", bool(MenuBarTaskUpdate::fromMap(map({{"title", QStringLiteral("x")}})))},
        {"priority beyond 64 bits", bool(MenuBarTaskUpdate::fromMap(map({{"id", nan}, {"priority", beyond}})))},
        {"focus without id", bool(MenuBarTaskFocus::fromMap(map({{"timer_id", nan}})))},
        {"quick of unknown kind", bool(MenuBarQuickTimer::fromMap(map({{"kind", QStringLiteral("Pomodoro")}})))},
        {"quick without kind", bool(MenuBarQuickTimer::fromMap(map({{"minutes", 5}})))},
        {"quick of endless minutes",
         bool(MenuBarQuickTimer::fromMap(map({{"kind", QStringLiteral("countdown")}, {"minutes", notFinite}})))},
        {"create of numeric kind", bool(MenuBarTimerCreate::fromMap(map({{"kind", 1}})))},
        {"update of minutes beyond 64 bits",
         bool(MenuBarTimerUpdate::fromMap(map({{"id", nan}, {"minutes", -beyond}})))},
        {"label without id", bool(MenuBarTimerLabel::fromMap(map({{"labelId", nan}})))},
        {"reminder without freq", bool(MenuBarReminderSave::fromMap(map({{"hour", 9}, {"minute", 0}})))},
        {"reminder of text hour",
         bool(MenuBarReminderSave::fromMap(
             map({{"freq", QStringLiteral("daily")}, {"hour", QStringLiteral("9")}, {"minute", 0}})))},
        {"reminder of numeric text",
         bool(MenuBarReminderSave::fromMap(
             map({{"freq", QStringLiteral("daily")}, {"hour", 9}, {"minute", 0}, {"text", 4}})))},
        {"reminder of endless weekday",
         bool(MenuBarReminderSave::fromMap(
             map({{"freq", QStringLiteral("weekly")}, {"hour", 9}, {"minute", 0}, {"weekday", notFinite}})))},
        {"toggle without id", bool(MenuBarReminderToggle::fromMap(map({{"enabled", true}})))},
        {"study without minute", bool(MenuBarStudyReminderSet::fromMap(map({{"enabled", true}, {"hour", 9}})))},
    };
    for (const auto &c : cases) EXPECT_FALSE(c.read) << c.what;

    // Lenient elsewhere: reals are cut, odd optional fields are missing.
    EXPECT_EQ(MenuBarTaskUpdate::fromMap(map({{"id", nan}, {"title", 3}, {"dueDate", 1}, {"priority", 2.9}})),
              (MenuBarTaskUpdate{nan, {}, {}, 2}));
    // A priority sent as text counts as missing, while the 1e30 in the table above refuses the
    // whole update: a wrong type is ignored, but a number out of range is not.
    EXPECT_EQ(MenuBarTaskUpdate::fromMap(map({{"id", nan}, {"priority", QStringLiteral("2")}})),
              (MenuBarTaskUpdate{nan, {}, {}, {}}));
    // An empty timer_id reads as no timer, and the number 1 under "new" is not a boolean, so the
    // flag stays false.
    EXPECT_EQ(MenuBarTaskFocus::fromMap(map({{"id", nan}, {"timer_id", QString()}, {"new", 1}})),
              (MenuBarTaskFocus{nan, {}, false}));
    // An id of another kind reads as the default list instead of refusing the call.
    EXPECT_EQ(MenuBarListChoice::fromMap(map({{"id", 7}})), MenuBarListChoice{});
    // A null section counts as missing and simply opens the App, whereas the number 1 as a section
    // was refused above.
    EXPECT_EQ(MenuBarOpenApp::fromMap(map({{"section", QVariant::fromValue(nullptr)}})), MenuBarOpenApp{});
    // A missing title is allowed and gives an empty task; only a title of another kind is refused.
    EXPECT_EQ(MenuBarTaskAdd::fromMap({}), MenuBarTaskAdd{});
    EXPECT_EQ(MenuBarTimerCreate::fromMap(map({{"kind", QStringLiteral("stopwatch")}, {"name", 4}, {"start", 1}})),
              (MenuBarTimerCreate{MenuBarTimerKind::stopwatch, {}, {}, false}));
    // Cutting goes toward zero, so -0.5 becomes 0 and 30.9 becomes 30. The empty id reads as
    // unset, which makes this a new reminder, and the text given as day is dropped.
    EXPECT_EQ(
        MenuBarReminderSave::fromMap(map(
            {{"freq", QStringLiteral("daily")}, {"hour", -0.5}, {"minute", 30.9}, {"id", QString()}, {"day", nan}})),
        (MenuBarReminderSave{{}, {}, QStringLiteral("daily"), 0, 30, {}, {}}));
    // The text "true" is not a boolean, so the reminder reads as off, yet the call is accepted
    // because hour and minute are both there.
    EXPECT_EQ(MenuBarStudyReminderSet::fromMap(map({{"enabled", QStringLiteral("true")}, {"hour", 9}, {"minute", 0}})),
              (MenuBarStudyReminderSet{false, 9, 0}));
}

TEST(MenuBarActions, TheWireKeepsItsShape) {
    const QVariantMap save = MenuBarReminderSave{std::nullopt, QStringLiteral("x"), QStringLiteral("daily"), 9, 0,
                                                 std::nullopt, std::nullopt}
                                 .toMap();
    // The integer type follows the size of the value: 9 goes out as a 32-bit integer, while kMax
    // below needs 64 bits.
    EXPECT_EQ(save.value(QStringLiteral("hour")).typeId(), QMetaType::Int);
    // Unset fields are left out of the map, not sent as null.
    EXPECT_FALSE(save.contains(QStringLiteral("id")));
    EXPECT_FALSE(save.contains(QStringLiteral("weekday")));
    EXPECT_EQ((MenuBarTimerUpdate{QStringLiteral("f"), {}, kMax}.toMap().value(QStringLiteral("minutes")).typeId()),
              QMetaType::LongLong);
    // Taking a label off is the exception to leaving unset fields out: labelId is sent as an empty
    // text.
    EXPECT_EQ((MenuBarTimerLabel{QStringLiteral("f"), {}}.toMap()),
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("f")}, {QStringLiteral("labelId"), QString()}}));
    EXPECT_EQ(MenuBarListChoice{}.toMap(), (QVariantMap{{QStringLiteral("id"), QString()}}));
    // "new" is left out when it is false, which matches a reader that takes a missing flag as
    // false.
    EXPECT_EQ(
        (MenuBarTaskFocus{QStringLiteral("t"), QStringLiteral("f"), false}.toMap()),
        (QVariantMap{{QStringLiteral("id"), QStringLiteral("t")}, {QStringLiteral("timer_id"), QStringLiteral("f")}}));
    // An action without arguments is sent as a map holding nothing but its name.
    EXPECT_EQ((MenuBarAction{MenuBarActionKind::panelShown, {}}.toMap()),
              (QVariantMap{{QStringLiteral("action"), QStringLiteral("panelShown")}}));
}

TEST(MenuBarActions, RepliesComeBackWholeAndReadLeniently) {
    MenuBarActionReply inApp = MenuBarActionReply::done();
    // Set by hand on a finished reply, so that the flag is covered by the round trip below.
    inApp.inApp = true;
    for (const MenuBarActionReply &reply :
         {MenuBarActionReply::done(), MenuBarActionReply::done(QStringLiteral("t-9")), MenuBarActionReply::refused(),
          MenuBarActionReply::refused(QStringLiteral("Limit of 20 reached")), inApp})
        EXPECT_EQ(MenuBarActionReply::fromMap(overTheWire(reply.toMap())), reply);
    // A refusal without a message sends only "ok"; the unset id, message and inApp are left out.
    EXPECT_EQ(MenuBarActionReply::refused().toMap(), (QVariantMap{{QStringLiteral("ok"), false}}));

    // Only a boolean false refuses.
    EXPECT_TRUE(MenuBarActionReply::fromMap(QVariantMap{}).ok);
    // 0 is a number and not a boolean false, so the reply still counts as done.
    EXPECT_TRUE(MenuBarActionReply::fromMap(QVariantMap{{QStringLiteral("ok"), 0}}).ok);
    EXPECT_TRUE(MenuBarActionReply::fromMap(QStringLiteral("not a map")).ok);
    // The real false is honoured while the odd id, message and inApp are dropped one by one,
    // leaving exactly a plain refusal.
    const MenuBarActionReply odd = MenuBarActionReply::fromMap(QVariantMap{{QStringLiteral("ok"), false},
                                                                           {QStringLiteral("id"), 4},
                                                                           {QStringLiteral("message"), 5},
                                                                           {QStringLiteral("inApp"), 1}});
    EXPECT_EQ(odd, MenuBarActionReply::refused());
}

}  // namespace menu_bar_actions_test
