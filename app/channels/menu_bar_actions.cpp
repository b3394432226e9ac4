/*
 * Translates panel actions between typed records and channel maps. An incoming call passes through
 * `MenuBarAction::fromMap`, which finds the kind by name and takes "action" out; the rest goes to
 * that action's own record, which reads it through a `Reader`. The reader gathers refusals in one
 * flag, and `result` turns that flag into a record or nothing. In the other direction a record's
 * `toMap` gives only arguments, and `MenuBarAction::toMap` adds the name. Replies have their own
 * map and are read leniently.
 */
#include "channels/menu_bar_actions.h"

#include <QHash>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "channels/channel_args.h"

namespace quillory {

namespace {

using Kind = MenuBarActionKind;

// Both lookups below use this table, so a new action needs its row here and a higher count. A
// count larger than the rows would add a row with a null name, making the empty name mean
// `panelShown`.
constexpr std::array<std::pair<Kind, const char *>, 30> kNames{{
    {Kind::panelShown, "panelShown"},
    {Kind::openApp, "openApp"},
    {Kind::taskAdd, "taskAdd"},
    {Kind::taskList, "taskList"},
    {Kind::taskComplete, "taskComplete"},
    {Kind::taskUndo, "taskUndo"},
    {Kind::taskUpdate, "taskUpdate"},
    {Kind::taskDelete, "taskDelete"},
    {Kind::taskFocus, "taskFocus"},
    {Kind::timerPause, "timerPause"},
    {Kind::timerResume, "timerResume"},
    {Kind::timerStop, "timerStop"},
    {Kind::timerStart, "timerStart"},
    {Kind::timerSkip, "timerSkip"},
    {Kind::timerQuick, "timerQuick"},
    {Kind::timerCreate, "timerCreate"},
    {Kind::timerUpdate, "timerUpdate"},
    {Kind::timerDelete, "timerDelete"},
    {Kind::timerRestore, "timerRestore"},
    {Kind::timerLabel, "timerLabel"},
    {Kind::labelDelete, "labelDelete"},
    {Kind::reminderSave, "reminderSave"},
    {Kind::reminderToggle, "reminderToggle"},
    {Kind::reminderDelete, "reminderDelete"},
    {Kind::reminderUndo, "reminderUndo"},
    {Kind::studyReminderSet, "studyReminderSet"},
    {Kind::audioToggle, "audioToggle"},
    {Kind::audioNext, "audioNext"},
    {Kind::audioPrevious, "audioPrevious"},
    {Kind::audioClose, "audioClose"},
}};

const QString kOk = QStringLiteral("ok");
const QString kId = QStringLiteral("id");
const QString kMessage = QStringLiteral("message");
const QString kInApp = QStringLiteral("inApp");

// Reads one action's arguments; a field the App must refuse clears `ok`.
class Reader {
public:
    // Keeps a reference, not a copy: the map must outlive the reader.
    explicit Reader(const QVariantMap &map) : _map(map) {}
    // Reads only ever clear this, so one refusal sticks whatever the order of the later reads.
    bool ok = true;

    QString text(const char *key) {
        const QVariant v = _map.value(QLatin1String(key));
        if (v.typeId() != QMetaType::QString) ok = false;
        // A refused value is still converted, so a number 5 comes back as "5" with `ok` cleared;
        // callers must go through `result` before using it.
        return v.toString();
    }
    // Absent or null is none; another kind is refused.
    std::optional<QString> optionalText(const char *key) {
        const QVariant v = _map.value(QLatin1String(key));
        // Tested before `text`, which would treat an absent key as a refusal.
        if (!v.isValid() || v.isNull()) return std::nullopt;
        return text(key);
    }
    // Another kind is none.
    std::optional<QString> anyText(const char *key) const { return args::text(_map, QLatin1String(key)); }
    // Treats an empty text as none, the counterpart of the `toMap` methods that send "" for no
    // choice. It leaves `ok` alone.
    std::optional<QString> filledText(const char *key) const {
        const auto t = anyText(key);
        if (!t || t->isEmpty()) return std::nullopt;
        return t;
    }
    // Not a number is none; a real is cut toward zero, and one that is not
    // finite or lies beyond 64 bits is refused.
    std::optional<qint64> number(const char *key) {
        const QVariant v = _map.value(QLatin1String(key));
        switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                return v.toLongLong();
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                // 2^63 and above would turn negative as a qint64, so they go to the refusal below.
                if (v.toULongLong() <= qulonglong(std::numeric_limits<qint64>::max())) return v.toLongLong();
                break;
            case QMetaType::Double: {
                constexpr double kTwoTo63 = 9223372036854775808.0;
                const double cut = std::trunc(v.toDouble());
                // The upper bound is strict because 2^63 is one past the largest qint64. Cutting
                // comes first: 2.9 gives 2 and -0.5 gives 0.
                if (std::isfinite(cut) && cut < kTwoTo63 && cut >= -kTwoTo63) return qint64(cut);
                break;
            }
            default:
                return std::nullopt;
        }
        // Only numbers that don't fit get here by `break`; a value that is no number has already
        // returned with `ok` untouched.
        ok = false;
        return std::nullopt;
    }
    // Turns "none" into a refusal as well; the 0 only fills the field of a record that `result`
    // will drop.
    qint64 neededNumber(const char *key) {
        const auto n = number(key);
        if (!n) ok = false;
        return n.value_or(0);
    }
    std::optional<MenuBarTimerKind> kind() {
        const auto k = menuBarTimerKindFromName(text("kind"));
        // `text` has already refused a missing kind; this also refuses a text that names no kind.
        if (!k) ok = false;
        return k;
    }
    bool isTrue(const char *key) const { return args::boolean(_map, QLatin1String(key)) == true; }

    template <class T>
    std::optional<T> result(T value) const {
        // Call this after the last read. Reads written inside its argument count too, since an
        // argument is evaluated before the body runs.
        if (!ok) return std::nullopt;
        return value;
    }

private:
    const QVariantMap &_map;
};

// None leaves the key out altogether, so the reading side sees a missing field rather than an
// empty one.
void put(QVariantMap &m, const char *key, const std::optional<QString> &value) {
    if (value) m.insert(QLatin1String(key), *value);
}

void put(QVariantMap &m, const char *key, const std::optional<qint64> &value) {
    // 25 travels as a 32-bit int and 3000000000 as a 64-bit one; `Reader::number` takes both.
    if (value) m.insert(QLatin1String(key), args::compactInteger(*value));
}

}  // namespace

QString menuBarActionName(MenuBarActionKind kind) {
    for (const auto &[k, name] : kNames)
        if (k == kind) return QLatin1String(name);
    // Reached only by a kind without a row in the table; `menuBarActionFromName` would not find
    // the empty name.
    return {};
}

std::optional<MenuBarActionKind> menuBarActionFromName(const QString &name) {
    // Built once, on the first call, then only read.
    static const QHash<QString, MenuBarActionKind> byName = [] {
        QHash<QString, MenuBarActionKind> out;
        for (const auto &[k, n] : kNames) out.insert(QLatin1String(n), k);
        return out;
    }();
    if (const auto it = byName.constFind(name); it != byName.cend()) return *it;
    return std::nullopt;
}

QString MenuBarAction::actionKey() {
    return QStringLiteral("action");
}

QString MenuBarAction::idKey() {
    return kId;
}

QVariantMap MenuBarAction::toMap() const {
    QVariantMap out = arguments;
    // Inserted after the arguments are copied, so the action's name replaces any argument that
    // uses the same key.
    out.insert(actionKey(), menuBarActionName(kind));
    return out;
}

std::optional<MenuBarAction> MenuBarAction::fromMap(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    QVariantMap map = value.toMap();
    const auto name = args::text(map, actionKey());
    if (!name) return std::nullopt;
    const auto kind = menuBarActionFromName(*name);
    if (!kind) return std::nullopt;
    // Leaves only the action's own arguments, so a call that is read and written again gives equal
    // records. The caller's map is unchanged, as this is a copy.
    map.remove(actionKey());
    return MenuBarAction{*kind, map};
}

QVariantMap MenuBarItemAction::toMap() const {
    return {{kId, id}};
}

// The caller passes the action because many share this shape; it is stored as given, without
// checking that it is one that takes an id.
std::optional<MenuBarItemAction> MenuBarItemAction::fromMap(MenuBarActionKind action, const QVariantMap &arguments) {
    Reader r(arguments);
    return r.result(MenuBarItemAction{action, r.text("id")});
}

QVariantMap MenuBarOpenApp::toMap() const {
    QVariantMap m;
    put(m, "section", section);
    return m;
}

std::optional<MenuBarOpenApp> MenuBarOpenApp::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    return r.result(MenuBarOpenApp{r.optionalText("section")});
}

QVariantMap MenuBarTaskAdd::toMap() const {
    return {{QStringLiteral("title"), title}};
}

std::optional<MenuBarTaskAdd> MenuBarTaskAdd::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    // An absent title passes as empty, while a number as title clears `ok` and refuses the call.
    return r.result(MenuBarTaskAdd{r.optionalText("title").value_or(QString())});
}

QVariantMap MenuBarListChoice::toMap() const {
    return {{kId, listId.value_or(QString())}};
}

std::optional<MenuBarListChoice> MenuBarListChoice::fromMap(const QVariantMap &arguments) {
    // There is no `result` here because `filledText` can't refuse: a missing, empty or non-text id
    // all mean the default list.
    return MenuBarListChoice{Reader(arguments).filledText("id")};
}

QVariantMap MenuBarTaskUpdate::toMap() const {
    QVariantMap m{{kId, id}};
    put(m, "title", title);
    put(m, "dueDate", dueDate);
    put(m, "priority", priority);
    return m;
}

std::optional<MenuBarTaskUpdate> MenuBarTaskUpdate::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarTaskUpdate out;
    out.id = r.text("id");
    out.title = r.anyText("title");
    // `anyText` keeps an empty text, which here means "no due date" and must stay apart from a
    // missing field, which means "unchanged".
    out.dueDate = r.anyText("dueDate");
    // A text "2" leaves the priority unchanged, 2.9 gives 2, and an infinite number refuses the
    // whole update.
    out.priority = r.number("priority");
    return r.result(out);
}

QVariantMap MenuBarTaskFocus::toMap() const {
    QVariantMap m{{kId, id}};
    put(m, "timer_id", timerId);
    if (newTimer) m.insert(QStringLiteral("new"), true);
    return m;
}

std::optional<MenuBarTaskFocus> MenuBarTaskFocus::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarTaskFocus out;
    out.id = r.text("id");
    // An empty timer id counts as no timer named.
    out.timerId = r.filledText("timer_id");
    out.newTimer = r.isTrue("new");
    return r.result(out);
}

QVariantMap MenuBarQuickTimer::toMap() const {
    QVariantMap m{{QStringLiteral("kind"), menuBarTimerKindName(kind)}};
    put(m, "minutes", minutes);
    return m;
}

std::optional<MenuBarQuickTimer> MenuBarQuickTimer::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    const auto kind = r.kind();
    const auto minutes = r.number("minutes");
    // The fallback kind never reaches a caller: when `kind` is empty the reader has already
    // cleared `ok`.
    return r.result(MenuBarQuickTimer{kind.value_or(MenuBarTimerKind::pomodoro), minutes});
}

QVariantMap MenuBarTimerCreate::toMap() const {
    QVariantMap m{{QStringLiteral("kind"), menuBarTimerKindName(kind)},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("start"), start}};
    put(m, "minutes", minutes);
    return m;
}

std::optional<MenuBarTimerCreate> MenuBarTimerCreate::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarTimerCreate out;
    // As in the quick timer, the fallback only fills a record that will be refused.
    out.kind = r.kind().value_or(MenuBarTimerKind::pomodoro);
    out.name = r.anyText("name").value_or(QString());
    out.minutes = r.number("minutes");
    out.start = r.isTrue("start");
    return r.result(out);
}

QVariantMap MenuBarTimerUpdate::toMap() const {
    QVariantMap m{{kId, id}};
    put(m, "name", name);
    put(m, "minutes", minutes);
    return m;
}

std::optional<MenuBarTimerUpdate> MenuBarTimerUpdate::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarTimerUpdate out;
    out.id = r.text("id");
    // An empty name is kept as a given value here, unlike a missing one.
    out.name = r.anyText("name");
    out.minutes = r.number("minutes");
    return r.result(out);
}

QVariantMap MenuBarTimerLabel::toMap() const {
    // None is sent as an empty text, and `filledText` reads that back as none.
    return {{kId, id}, {QStringLiteral("labelId"), labelId.value_or(QString())}};
}

std::optional<MenuBarTimerLabel> MenuBarTimerLabel::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarTimerLabel out;
    out.id = r.text("id");
    out.labelId = r.filledText("labelId");
    return r.result(out);
}

QVariantMap MenuBarReminderSave::toMap() const {
    QVariantMap m{{QStringLiteral("text"), text},
                  {QStringLiteral("freq"), freq},
                  {QStringLiteral("hour"), args::compactInteger(hour)},
                  {QStringLiteral("minute"), args::compactInteger(minute)}};
    put(m, "id", id);
    put(m, "weekday", weekday);
    put(m, "day", day);
    return m;
}

std::optional<MenuBarReminderSave> MenuBarReminderSave::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarReminderSave out;
    // An empty id counts as none, so it means a new reminder.
    out.id = r.filledText("id");
    out.text = r.optionalText("text").value_or(QString());
    out.freq = r.text("freq");
    // Only the kind of value and its fit in 64 bits are checked: 7.9 becomes 7, and 31 passes as
    // it is.
    out.hour = r.neededNumber("hour");
    out.minute = r.neededNumber("minute");
    out.weekday = r.number("weekday");
    out.day = r.number("day");
    return r.result(out);
}

QVariantMap MenuBarReminderToggle::toMap() const {
    return {{kId, id}, {QStringLiteral("enabled"), enabled}};
}

std::optional<MenuBarReminderToggle> MenuBarReminderToggle::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarReminderToggle out;
    out.id = r.text("id");
    // A missing flag or one of another kind means off; it does not refuse the call.
    out.enabled = r.isTrue("enabled");
    return r.result(out);
}

QVariantMap MenuBarStudyReminderSet::toMap() const {
    return {{QStringLiteral("enabled"), enabled},
            {QStringLiteral("hour"), args::compactInteger(hour)},
            {QStringLiteral("minute"), args::compactInteger(minute)}};
}

std::optional<MenuBarStudyReminderSet> MenuBarStudyReminderSet::fromMap(const QVariantMap &arguments) {
    Reader r(arguments);
    MenuBarStudyReminderSet out;
    // The flag falls back to off, while hour and minute are needed even when the reminder is being
    // turned off.
    out.enabled = r.isTrue("enabled");
    out.hour = r.neededNumber("hour");
    out.minute = r.neededNumber("minute");
    return r.result(out);
}

MenuBarActionReply MenuBarActionReply::done(const std::optional<QString> &id) {
    return {true, id, std::nullopt, false};
}

MenuBarActionReply MenuBarActionReply::refused(const std::optional<QString> &message) {
    return {false, std::nullopt, message, false};
}

QVariantMap MenuBarActionReply::toMap() const {
    // Sent even when false: `fromMap` takes a reply without "ok" as done, so a refusal has to say
    // so.
    QVariantMap out{{kOk, ok}};
    if (id) out.insert(kId, *id);
    if (message) out.insert(kMessage, *message);
    if (inApp) out.insert(kInApp, true);
    return out;
}

MenuBarActionReply MenuBarActionReply::fromMap(const QVariant &value) {
    MenuBarActionReply out;
    const QVariantMap map = value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
    // An empty optional is unequal to `false`, so an empty map, or a text "false", gives true
    // here. This also replaces the record's own default of false.
    out.ok = args::boolean(map, kOk) != false;
    out.id = args::text(map, kId);
    out.message = args::text(map, kMessage);
    // Here the comparison with `true` works the other way: a missing flag reads as false.
    out.inApp = args::boolean(map, kInApp) == true;
    return out;
}

}  // namespace quillory
