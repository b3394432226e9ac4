/*
 * Turns the menu bar channel's records into QVariantMaps and back, with a toMap (toMessage for the
 * audio item) and a static fromMap for each record. The container records build their lists by
 * calling the toMap of their entries, and on reading they filter the list first, then drop the
 * entries whose own fromMap gives nothing. Missing fields are replaced by defaults as each record
 * is read, so whoever gets a record need not check for absent keys. Key names are spelled out
 * separately in both directions, so a renamed key has to change in both. No state is shared
 * between calls.
 */
#include "channels/menu_bar_messages.h"

#include <QVariantList>

#include "channels/channel_args.h"

namespace quillory {

namespace {

// The fallback is used only when args::text gives no value at all. It serves fields where absence
// carries no meaning; fields that must tell absent from present call args::text directly and keep
// the optional.
QString textOr(const QVariantMap &m, const char *key, const QString &fallback = {}) {
    return args::text(m, QLatin1String(key)).value_or(fallback);
}

// Zero stands for a missing number, so this is only for fields whose default is 0. Fields with
// another default, such as a reminder's hour, call args::integer and name their own.
qint64 integerOr(const QVariantMap &m, const char *key) {
    return args::integer(m, QLatin1String(key)).value_or(0);
}

// An absent value becomes a QVariant holding nullptr rather than leaving the key out, so the map
// has the same keys whether or not the field is set. The overload for whole numbers further down
// does the same.
QVariant nullable(const std::optional<QString> &s) {
    return s ? QVariant(*s) : QVariant::fromValue(nullptr);
}

// The timers' rule: a list with anything but maps in it reads as empty, as
// a list of another kind would.
QVariantList mapsOnly(const QVariant &value) {
    // The test is for the exact type, so nothing is converted. A missing key arrives here as an
    // invalid QVariant, fails the test and reads as an empty list.
    if (value.typeId() != QMetaType::QVariantList) return {};
    const QVariantList list = value.toList();
    for (const QVariant &item : list)
        if (item.typeId() != QMetaType::QVariantMap) return {};
    return list;
}

// The other lists' rule: what is not a map is left out.
QVariantList mapsIn(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantList) return {};
    QVariantList out;
    for (const QVariant &item : value.toList())
        if (item.typeId() == QMetaType::QVariantMap) out << item;
    return out;
}

// Gives each whole number the one type LongLong, whether the field is an int, like the study hour,
// or a qint64. MethodCall::intArg, for one, accepts that type.
QVariant wide(qint64 n) {
    return QVariant::fromValue<qint64>(n);
}

QVariant nullable(const std::optional<qint64> &n) {
    return n ? wide(*n) : QVariant::fromValue(nullptr);
}

}  // namespace

// Whatever is not stopwatch is written as countdown, which matches the way MenuBarTimer::fromMap
// reads the mode.
QString menuBarTimerModeName(MenuBarTimerMode mode) {
    return mode == MenuBarTimerMode::stopwatch ? QStringLiteral("stopwatch") : QStringLiteral("countdown");
}

QString menuBarTimerKindName(MenuBarTimerKind kind) {
    // The switch has no default, so a compiler that warns about unhandled enum values can point
    // here when a kind is added. Pomodoro leaves the switch and shares the final return, which
    // also gives a value outside the enum a name.
    switch (kind) {
        case MenuBarTimerKind::stopwatch:
            return QStringLiteral("stopwatch");
        case MenuBarTimerKind::countdown:
            return QStringLiteral("countdown");
        case MenuBarTimerKind::pomodoro:
            break;
    }
    return QStringLiteral("pomodoro");
}

QString menuBarTimerStateName(MenuBarTimerState state) {
    switch (state) {
        case MenuBarTimerState::running:
            return QStringLiteral("running");
        case MenuBarTimerState::paused:
            return QStringLiteral("paused");
        case MenuBarTimerState::idle:
            break;
    }
    return QStringLiteral("idle");
}

// Compares against the names menuBarTimerKindName gives, so the spelling lives in one place. A new
// kind must be added to this list too, or its name will be written but not recognised when read.
// No kind has an empty name, so an empty text gives nothing and lets the caller fall back.
std::optional<MenuBarTimerKind> menuBarTimerKindFromName(const QString &name) {
    for (MenuBarTimerKind k : {MenuBarTimerKind::pomodoro, MenuBarTimerKind::stopwatch, MenuBarTimerKind::countdown})
        if (name == menuBarTimerKindName(k)) return k;
    return std::nullopt;
}

// Works like the kind lookup, and its list must likewise hold every state that is to be readable.
std::optional<MenuBarTimerState> menuBarTimerStateFromName(const QString &name) {
    for (MenuBarTimerState s : {MenuBarTimerState::idle, MenuBarTimerState::running, MenuBarTimerState::paused})
        if (name == menuBarTimerStateName(s)) return s;
    return std::nullopt;
}

// Both the older-looking pairs, mode with kind and running with state, are written from their own
// fields; neither is derived from the other here. Only fromMap fills in one from the other.
QVariantMap MenuBarTimer::toMap() const {
    QVariantMap m{
        {QStringLiteral("id"), id},
        {QStringLiteral("label"), label},
        {QStringLiteral("mode"), menuBarTimerModeName(mode)},
        {QStringLiteral("running"), running},
        {QStringLiteral("anchorEpochMs"),
         anchorEpochMs ? QVariant::fromValue<qint64>(*anchorEpochMs) : QVariant::fromValue(nullptr)},
        {QStringLiteral("frozenMs"), QVariant::fromValue<qint64>(frozenMs)},
        {QStringLiteral("name"), name},
        {QStringLiteral("emoji"), emoji},
        {QStringLiteral("color"), nullable(color)},
        {QStringLiteral("kind"), menuBarTimerKindName(kind)},
        {QStringLiteral("state"), menuBarTimerStateName(state)},
        {QStringLiteral("totalMs"), QVariant::fromValue<qint64>(totalMs)},
        {QStringLiteral("phase"), phase},
        {QStringLiteral("round"), QVariant::fromValue<qint64>(round)},
        {QStringLiteral("rounds"), QVariant::fromValue<qint64>(rounds)},
        {QStringLiteral("focusMinutes"), QVariant::fromValue<qint64>(focusMinutes)},
        {QStringLiteral("phaseKey"), phaseKey},
    };
    // The tag's name decides for all three keys: with an empty tagName an id or colour is not sent
    // either. When the tag is sent without a colour, tagColor is present and null.
    if (!tagName.isEmpty()) {
        m.insert(QStringLiteral("tagId"), tagId);
        m.insert(QStringLiteral("tagName"), tagName);
        m.insert(QStringLiteral("tagColor"), nullable(tagColor));
    }
    // Here the title decides, so a taskId without a title is not sent.
    if (!taskTitle.isEmpty()) {
        m.insert(QStringLiteral("taskId"), taskId);
        m.insert(QStringLiteral("taskTitle"), taskTitle);
    }
    // Zero means no value and is left out; fromMap turns the missing key back into 0.
    if (usedAtMs > 0) m.insert(QStringLiteral("usedAtMs"), QVariant::fromValue<qint64>(usedAtMs));
    return m;
}

// The order of the steps matters, since later fields fall back on earlier ones: name on label,
// kind on mode, state on the running flag, and running on the state. For example, id "a" with mode
// "stopwatch" and running true, but no kind or state, gives kind stopwatch and state running. With
// state "running" and no running flag, running becomes true.
std::optional<MenuBarTimer> MenuBarTimer::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const std::optional<QString> id = args::text(m, QStringLiteral("id"));
    // Only absence is tested here, whereas MenuBarLabel::fromMap also turns down an empty id.
    if (!id) return std::nullopt;
    MenuBarTimer t;
    t.id = *id;
    t.label = textOr(m, "label");
    t.name = textOr(m, "name", t.label);
    t.emoji = textOr(m, "emoji");
    t.color = args::text(m, QStringLiteral("color"));
    // An empty optional never equals a text, so a missing mode compares false and becomes
    // countdown, as does an unknown one.
    const bool stopwatch = args::text(m, QStringLiteral("mode")) == QStringLiteral("stopwatch");
    t.mode = stopwatch ? MenuBarTimerMode::stopwatch : MenuBarTimerMode::countdown;
    t.kind = menuBarTimerKindFromName(textOr(m, "kind"))
                 .value_or(stopwatch ? MenuBarTimerKind::stopwatch : MenuBarTimerKind::countdown);
    // Kept as an optional because it is used twice: a missing flag counts as false when choosing
    // the state, but afterwards gives way to the state that was read. When both keys are sent and
    // readable, each is kept as sent, even if they disagree.
    const std::optional<bool> running = args::boolean(m, QStringLiteral("running"));
    t.state = menuBarTimerStateFromName(textOr(m, "state"))
                  .value_or(running.value_or(false) ? MenuBarTimerState::running : MenuBarTimerState::paused);
    t.running = running.value_or(t.state == MenuBarTimerState::running);
    // Stays an optional, so a missing anchor is not mistaken for one at epoch 0.
    t.anchorEpochMs = args::integer(m, QStringLiteral("anchorEpochMs"));
    t.frozenMs = integerOr(m, "frozenMs");
    t.totalMs = integerOr(m, "totalMs");
    t.phase = textOr(m, "phase");
    t.round = integerOr(m, "round");
    t.rounds = integerOr(m, "rounds");
    t.focusMinutes = integerOr(m, "focusMinutes");
    t.phaseKey = textOr(m, "phaseKey");
    t.tagId = textOr(m, "tagId");
    t.tagName = textOr(m, "tagName");
    t.tagColor = args::text(m, QStringLiteral("tagColor"));
    t.taskId = textOr(m, "taskId");
    t.taskTitle = textOr(m, "taskTitle");
    t.usedAtMs = integerOr(m, "usedAtMs");
    return t;
}

QVariantMap MenuBarLabel::toMap() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("color"), nullable(color)}};
}

std::optional<MenuBarLabel> MenuBarLabel::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const std::optional<QString> id = args::text(m, QStringLiteral("id"));
    // The null test has to come first, since id may only be dereferenced when it holds a value.
    if (!id || id->isEmpty()) return std::nullopt;
    return MenuBarLabel{*id, textOr(m, "name"), args::text(m, QStringLiteral("color"))};
}

QVariantMap MenuBarTimers::toMap() const {
    QVariantList list;
    for (const MenuBarTimer &t : timers) list << t.toMap();
    QVariantMap body{{QStringLiteral("timers"), list}};
    // Without labels the key is left out. fromMap reads a missing list as empty, so the record
    // comes back the same.
    if (!labels.isEmpty()) {
        QVariantList out;
        for (const MenuBarLabel &l : labels) out << l.toMap();
        body.insert(QStringLiteral("labels"), out);
    }
    return body;
}

MenuBarTimers MenuBarTimers::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    MenuBarTimers out;
    // Two filters apply in turn. A list of one map with an id and one without yields one timer,
    // but a list of one good map and a number yields none, because mapsOnly rejects it whole.
    // Timers and labels are judged separately, so a bad label list does not cost the timers.
    for (const QVariant &t : mapsOnly(m.value(QStringLiteral("timers"))))
        if (auto record = MenuBarTimer::fromMap(t)) out.timers << *record;
    for (const QVariant &l : mapsOnly(m.value(QStringLiteral("labels"))))
        if (auto record = MenuBarLabel::fromMap(l)) out.labels << *record;
    return out;
}

QVariantMap MenuBarTask::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("priority"), wide(priority)},
            {QStringLiteral("dueDate"), nullable(dueDate)},
            {QStringLiteral("dueDays"), nullable(dueDays)},
            {QStringLiteral("overdue"), overdue}};
}

std::optional<MenuBarTask> MenuBarTask::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const auto id = args::text(m, QStringLiteral("id"));
    if (!id) return std::nullopt;
    MenuBarTask t;
    t.id = *id;
    t.title = textOr(m, "title");
    t.priority = integerOr(m, "priority");
    t.dueDate = args::text(m, QStringLiteral("dueDate"));
    // Left unset when missing, because 0 is a real value here: due today. The overdue flag is read
    // as sent and not worked out from the days.
    t.dueDays = args::integer(m, QStringLiteral("dueDays"));
    t.overdue = args::boolean(m, QStringLiteral("overdue")).value_or(false);
    return t;
}

QVariantMap MenuBarTaskList::toMap() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("count"), wide(count)}};
}

std::optional<MenuBarTaskList> MenuBarTaskList::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const auto id = args::text(m, QStringLiteral("id"));
    // Tests for absence only. The default list has an empty id, so rejecting empty ids here would
    // lose it.
    if (!id) return std::nullopt;
    return MenuBarTaskList{*id, textOr(m, "name"), integerOr(m, "count")};
}

QVariantMap MenuBarTasks::toMap() const {
    QVariantList rows;
    for (const MenuBarTask &t : items) rows << t.toMap();
    QVariantList all;
    for (const MenuBarTaskList &l : lists) all << l.toMap();
    return {{QStringLiteral("items"), rows},
            {QStringLiteral("total"), wide(total)},
            {QStringLiteral("doneToday"), wide(doneToday)},
            {QStringLiteral("doneTodayLabel"), doneTodayLabel},
            {QStringLiteral("lists"), all},
            {QStringLiteral("listId"), listId}};
}

MenuBarTasks MenuBarTasks::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    MenuBarTasks out;
    // Unlike the timers, one bad entry costs only itself: a map with an id, a map without one and
    // a number give one task.
    for (const QVariant &item : mapsIn(m.value(QStringLiteral("items"))))
        if (auto t = MenuBarTask::fromMap(item)) out.items << *t;
    for (const QVariant &item : mapsIn(m.value(QStringLiteral("lists"))))
        if (auto l = MenuBarTaskList::fromMap(item)) out.lists << *l;
    out.listId = textOr(m, "listId");
    // Has to follow the items loop, since the fallback counts the tasks that were kept, not the
    // entries sent. Three entries with one readable give a total of 1 when none is sent. A total
    // that was sent stands, so it may be larger than the list.
    out.total = args::integer(m, QStringLiteral("total")).value_or(out.items.size());
    out.doneToday = integerOr(m, "doneToday");
    out.doneTodayLabel = textOr(m, "doneTodayLabel");
    return out;
}

QVariantMap MenuBarReminder::toMap() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("text"), text},
            {QStringLiteral("freq"), freq},
            {QStringLiteral("hour"), wide(hour)},
            {QStringLiteral("minute"), wide(minute)},
            {QStringLiteral("weekday"), nullable(weekday)},
            {QStringLiteral("day"), nullable(day)},
            {QStringLiteral("enabled"), enabled}};
}

std::optional<MenuBarReminder> MenuBarReminder::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    const auto id = args::text(m, QStringLiteral("id"));
    if (!id) return std::nullopt;
    MenuBarReminder r;
    r.id = *id;
    r.text = textOr(m, "text");
    r.freq = textOr(m, "freq", QStringLiteral("daily"));
    // The default is not zero, so integerOr would not do: it would turn a missing hour into
    // midnight. With hour and minute both missing the reminder reads as 9:00. The same values
    // stand as member defaults in the struct, and both places must agree.
    r.hour = args::integer(m, QStringLiteral("hour")).value_or(9);
    r.minute = integerOr(m, "minute");
    // Both stay optional, so a reminder without a weekday or day is told apart from one that has
    // it. They are read whatever freq says.
    r.weekday = args::integer(m, QStringLiteral("weekday"));
    r.day = args::integer(m, QStringLiteral("day"));
    r.enabled = args::boolean(m, QStringLiteral("enabled")).value_or(true);
    return r;
}

QVariantMap MenuBarReminders::toMap() const {
    QVariantList rows;
    for (const MenuBarReminder &r : items) rows << r.toMap();
    return {{QStringLiteral("study"), QVariantMap{{QStringLiteral("enabled"), study.enabled},
                                                  {QStringLiteral("hour"), wide(study.hour)},
                                                  {QStringLiteral("minute"), wide(study.minute)}}},
            {QStringLiteral("items"), rows},
            {QStringLiteral("permission"), permission},
            {QStringLiteral("max"), wide(max)}};
}

MenuBarReminders MenuBarReminders::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    MenuBarReminders out;
    const QVariantMap s = args::asMap(m.value(QStringLiteral("study")));
    // The casts to int are needed because braces do not allow narrowing from qint64. A missing
    // study map gives the same as an empty one: disabled, at 10:30.
    out.study = {args::boolean(s, QStringLiteral("enabled")).value_or(false),
                 int(args::integer(s, QStringLiteral("hour")).value_or(10)),
                 int(args::integer(s, QStringLiteral("minute")).value_or(30))};
    for (const QVariant &item : mapsIn(m.value(QStringLiteral("items"))))
        if (auto r = MenuBarReminder::fromMap(item)) out.items << *r;
    out.permission = textOr(m, "permission", QStringLiteral("notDetermined"));
    // Not applied to the items above: a list longer than max is kept in full.
    out.max = args::integer(m, QStringLiteral("max")).value_or(20);
    return out;
}

// Takes an optional because having no audio is itself a message. In that case visible is the only
// key, and fromMap turns it back into nothing.
QVariantMap MenuBarAudio::toMessage(const std::optional<MenuBarAudio> &audio) {
    if (!audio) return {{QStringLiteral("visible"), false}};
    return {{QStringLiteral("visible"), true},
            {QStringLiteral("title"), audio->title},
            {QStringLiteral("playing"), audio->playing},
            {QStringLiteral("hasNext"), audio->hasNext},
            {QStringLiteral("hasPrevious"), audio->hasPrevious}};
}

std::optional<MenuBarAudio> MenuBarAudio::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    // Checked before the other fields, so a title sent along with visible false is ignored.
    if (!args::boolean(m, QStringLiteral("visible")).value_or(false)) return std::nullopt;
    return MenuBarAudio{textOr(m, "title"), args::boolean(m, QStringLiteral("playing")).value_or(false),
                        args::boolean(m, QStringLiteral("hasNext")).value_or(false),
                        args::boolean(m, QStringLiteral("hasPrevious")).value_or(false)};
}

QVariantMap MenuBarSession::toMap() const {
    return {{QStringLiteral("signedIn"), signedIn}};
}

MenuBarSession MenuBarSession::fromMap(const QVariant &value) {
    return {args::boolean(args::asMap(value), QStringLiteral("signedIn")).value_or(false)};
}

QVariantMap MenuBarLabelTable::toMap() const {
    QVariantMap out;
    // The texts and the direction share one flat map. The flag goes in after the loop so that it
    // replaces any text stored under the key "rtl".
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) out.insert(it.key(), it.value());
    out.insert(QStringLiteral("rtl"), rtl);
    return out;
}

MenuBarLabelTable MenuBarLabelTable::fromMap(const QVariant &value) {
    const QVariantMap m = args::asMap(value);
    MenuBarLabelTable out;
    // The key "rtl" is skipped whatever its type, so it can't end up among the texts. For example,
    // lang "en", another key with an empty text and rtl true give one text, the language, and a
    // right-to-left table.
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        if (it.key() != QLatin1String("rtl") && it.value().typeId() == QMetaType::QString &&
            !it.value().toString().isEmpty())
            out.texts.insert(it.key(), it.value().toString());
    out.rtl = args::boolean(m, QStringLiteral("rtl")).value_or(false);
    return out;
}

// A table made by fromMap holds no empty texts, so there the result is either a non-empty code or
// nothing.
std::optional<QString> MenuBarLabelTable::lang() const {
    const auto it = texts.constFind(QStringLiteral("lang"));
    if (it == texts.cend()) return std::nullopt;
    return *it;
}

}  // namespace quillory
