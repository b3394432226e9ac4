/*
 * Pins down how focus sessions and labels are read from JSON, written back, copied, compared,
 * sorted and matched, without a server or a provider. Most tests feed literal JSON through
 * fromJson and compare either the fields or the exact text of toJson, so key order and omitted
 * keys are part of what is checked. Reading is lenient and writing is strict: a value out of range
 * or a malformed id may sit in a record, but toJson clamps or drops it. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "focus_test_support.h"

using namespace quillory;

namespace {

FocusSession sessionOf(const char *json) {
    return FocusSession::fromJson(Json::parse(json));
}

// Leaves emoji and clientUpdatedAtMs at their defaults; a test that needs an emoji sets it
// afterwards.
FocusLabel label(const char *id, const char *name, qint64 lastUsed = 0, std::optional<QString> color = {}) {
    FocusLabel l;
    l.labelUgid = QString::fromUtf8(id);
    l.name = QString::fromUtf8(name);
    l.lastUsedAtMs = lastUsed;
    l.color = color;
    return l;
}

QStringList namesOf(const QList<FocusLabel> &labels) {
    QStringList out;
    for (const FocusLabel &l : labels) out << l.name;
    return out;
}

}  // namespace

TEST(FocusSessionRecord, ReadsIntegersAndFlagsItsOwnWay) {
    struct Case {
        const char *json;
        qint64 elapsed;
        bool completed;
    };
    // A JSON number is rounded, 90.6 to 91, while a string counts only if it holds a whole number:
    // "91" gives 91 but "90.6" gives 0. For the flag, true, the number 1 (also as 1.0) and the
    // string "true" mean completed; "1", "yes" and 2 do not.
    const std::vector<Case> cases = {
        {R"({"elapsed_seconds":90.6,"completed":1})", 91, true},
        {R"({"elapsed_seconds":"91","completed":"true"})", 91, true},
        {R"({"elapsed_seconds":"90.6","completed":true})", 0, true},
        {R"({"elapsed_seconds":"12.5","completed":1.0})", 0, true},
        {R"({"elapsed_seconds":"x","completed":"yes"})", 0, false},
        {R"({"elapsed_seconds":null,"completed":"1"})", 0, false},
        {R"({"elapsed_seconds":true,"completed":2})", 0, false},
        {R"({"completed":0})", 0, false},
    };
    for (const Case &c : cases) {
        const FocusSession s = sessionOf(c.json);
        EXPECT_EQ(s.elapsedSeconds, c.elapsed) << c.json;
        EXPECT_EQ(s.completed, c.completed) << c.json;
    }
}

TEST(FocusSessionRecord, IdsAndTitleReadLeniently) {
    const FocusSession s = sessionOf(
        R"({"session_ugid":null,"timer_ugid":12345678,"kind":"countdown","phase":"long_break","label_ugid":"",)"
        R"("todo_ugid":"x","todo_title":"Essay","local_date":"2024-03-09"})");
    // A null id reads as an empty string and a numeric id as its digits, whereas the empty
    // optional label below reads as no label at all.
    EXPECT_EQ(s.sessionUgid, QString());
    EXPECT_EQ(s.timerUgid, QStringLiteral("12345678"));
    EXPECT_EQ(s.kind, FocusKind::countdown);
    // A session keeps the phase it ran, whatever the kind.
    EXPECT_EQ(s.phase, FocusPhase::longBreak);
    EXPECT_FALSE(s.labelUgid.has_value());
    EXPECT_EQ(s.todoUgid, QStringLiteral("x"));  // not checked on reading
    EXPECT_EQ(s.todoTitle, QStringLiteral("Essay"));
    EXPECT_EQ(s.localDate, QStringLiteral("2024-03-09"));

    EXPECT_FALSE(sessionOf(R"({"todo_ugid":"","todo_title":"Essay"})").todoTitle.has_value());
    EXPECT_FALSE(sessionOf(R"({"todo_title":"Essay"})").todoTitle.has_value());
    EXPECT_FALSE(sessionOf(R"({"todo_ugid":"todo-00001","todo_title":""})").todoTitle.has_value());
}

TEST(FocusSessionRecord, WritesItsExactFormClampedAndWithoutBadIds) {
    const FocusSession s = sessionOf(
        R"({"session_ugid":"s-1","timer_ugid":"timer-0001","kind":"pomodoro","phase":"short_break",)"
        R"("started_at_ms":2000,"ended_at_ms":1000,"elapsed_seconds":100000,"planned_seconds":-3,"completed":true,)"
        R"("local_date":"2024-03-09","label_ugid":"x","todo_ugid":"todo-00001","todo_title":"Essay"})");
    EXPECT_EQ(s.toJson().dump(),
              R"({"session_ugid":"s-1","timer_ugid":"timer-0001","kind":"pomodoro","phase":"short_break",)"
              R"("started_at_ms":2000,"ended_at_ms":2000,"elapsed_seconds":86400,"planned_seconds":0,)"
              R"("completed":true,"local_date":"2024-03-09","todo_ugid":"todo-00001"})");

    // Both times are negative here, so the start is raised to 0 and the end follows it.
    const FocusSession negative = sessionOf(R"({"started_at_ms":-50,"ended_at_ms":-10,"label_ugid":"label-0001"})");
    const Json out = negative.toJson();
    EXPECT_EQ(out.at("started_at_ms"), 0);
    EXPECT_EQ(out.at("ended_at_ms"), 0);  // never before the written start
    EXPECT_EQ(out.at("label_ugid"), "label-0001");
    EXPECT_FALSE(out.contains("todo_ugid"));
    EXPECT_FALSE(out.contains("todo_title"));
}

TEST(FocusSessionRecord, RoundTripsAWrittenSession) {
    const FocusSession s = sessionOf(
        R"({"session_ugid":"0d3c1e5e-0000-4000-8000-000000000001","timer_ugid":"timer-0001","kind":"stopwatch",)"
        R"("phase":"focus","started_at_ms":1700000000000,"ended_at_ms":1700000900000,"elapsed_seconds":900,)"
        R"("planned_seconds":0,"completed":true,"local_date":"2023-11-14","label_ugid":"label-0001",)"
        R"("todo_ugid":"todo-00001"})");
    EXPECT_EQ(FocusSession::fromJson(s.toJson()), s);
}

TEST(FocusSessionRecord, LabelAndTodoCopiesKeepTheTitleOnlyForTheSameTodo) {
    const FocusSession s = sessionOf(R"({"todo_ugid":"todo-00001","todo_title":"Essay","label_ugid":"label-0001"})");
    EXPECT_EQ(s.withTodo(QStringLiteral("todo-00001")).todoTitle, QStringLiteral("Essay"));
    EXPECT_FALSE(s.withTodo(QStringLiteral("todo-00002")).todoTitle.has_value());
    EXPECT_FALSE(s.withTodo(std::nullopt).todoTitle.has_value());
    const FocusSession relabelled = s.withLabel(QStringLiteral("label-0002"));
    EXPECT_EQ(relabelled.labelUgid, QStringLiteral("label-0002"));
    EXPECT_EQ(relabelled.todoTitle, QStringLiteral("Essay"));
    EXPECT_FALSE(s.withLabel(std::nullopt).labelUgid.has_value());
    EXPECT_EQ(s.withTodo(std::nullopt).labelUgid, QStringLiteral("label-0001"));
}

TEST(FocusSessionRecord, EqualityAndHashCoverEveryField) {
    const FocusSession base;
    // One row per field, each changing that field alone. A field added to FocusSession goes
    // unchecked until it gets a row here. The optional fields are set to an empty string, which
    // has to differ from an unset one.
    const std::vector<std::pair<const char *, std::function<void(FocusSession &)>>> changes = {
        {"sessionUgid", [](FocusSession &s) { s.sessionUgid = QStringLiteral("x"); }},
        {"timerUgid", [](FocusSession &s) { s.timerUgid = QStringLiteral("x"); }},
        {"kind", [](FocusSession &s) { s.kind = FocusKind::stopwatch; }},
        {"phase", [](FocusSession &s) { s.phase = FocusPhase::shortBreak; }},
        {"startedAtMs", [](FocusSession &s) { s.startedAtMs = 1; }},
        {"endedAtMs", [](FocusSession &s) { s.endedAtMs = 1; }},
        {"elapsedSeconds", [](FocusSession &s) { s.elapsedSeconds = 1; }},
        {"plannedSeconds", [](FocusSession &s) { s.plannedSeconds = 1; }},
        {"completed", [](FocusSession &s) { s.completed = true; }},
        {"localDate", [](FocusSession &s) { s.localDate = QStringLiteral("x"); }},
        {"labelUgid", [](FocusSession &s) { s.labelUgid = QString(); }},
        {"todoUgid", [](FocusSession &s) { s.todoUgid = QString(); }},
        {"todoTitle", [](FocusSession &s) { s.todoTitle = QString(); }},
    };
    for (const auto &[field, change] : changes) {
        // Starts from a fresh copy each time, so that a difference can come only from the field
        // named in the row.
        FocusSession other = base;
        change(other);
        EXPECT_NE(other, base) << field;
        // Unequal values may share a hash in general; this asks that these do not, which shows
        // that qHash takes the field in.
        EXPECT_NE(qHash(other), qHash(base)) << field;
    }
}

TEST(StableSessionUgid, NameBasedIdIsFixedAndChangesWithEachPart) {
    // The literal fixes the derivation itself. Joining or hashing the parts differently would
    // break this line, while the comparisons below could still pass.
    EXPECT_EQ(stableSessionUgid(QStringLiteral("T"), FocusPhase::focus, 2, 5),
              QStringLiteral("1cc5f58a-c974-5455-bc33-2f75171d2605"));
    const QString base = stableSessionUgid(QStringLiteral("timer-0001"), FocusPhase::focus, 3, 1700000000000);
    EXPECT_EQ(stableSessionUgid(QStringLiteral("timer-0001"), FocusPhase::focus, 3, 1700000000000), base);
    // Each variant differs from the base in exactly one argument, the last by a single unit, so an
    // argument dropped from the id would show up as an equal string.
    const QString variants[] = {
        stableSessionUgid(QStringLiteral("timer-0002"), FocusPhase::focus, 3, 1700000000000),
        stableSessionUgid(QStringLiteral("timer-0001"), FocusPhase::shortBreak, 3, 1700000000000),
        stableSessionUgid(QStringLiteral("timer-0001"), FocusPhase::focus, 4, 1700000000000),
        stableSessionUgid(QStringLiteral("timer-0001"), FocusPhase::focus, 3, 1700000000001),
    };
    for (const QString &v : variants) EXPECT_NE(v, base);
}

TEST(FocusLabelRecord, ReadsTrimmedCutTextsAndNonNegativeTimes) {
    struct Case {
        const char *json;
        const char *name;
        std::optional<QString> color;
        qint64 lastUsed;
    };
    // A blank or missing name becomes "?", and a blank colour becomes none. Unlike a session's
    // elapsed_seconds, last_used_at_ms also takes a fraction from a string: "12.6" gives 13. A
    // negative or unreadable time gives 0. The last row cuts the colour to 20 characters, counting
    // the '#'.
    const std::vector<Case> cases = {
        {R"({"name":"   ","color":"  #F4674F  ","last_used_at_ms":"12.6"})", "?", QStringLiteral("#F4674F"), 13},
        {R"({"name":null,"color":"   ","last_used_at_ms":-5})", "?", std::nullopt, 0},
        {R"({"name":"  Work ","color":null,"last_used_at_ms":"abc"})", "Work", std::nullopt, 0},
        {R"({"name":7,"color":123,"last_used_at_ms":1e3})", "7", QStringLiteral("123"), 1000},
        {R"({"color":"#0123456789abcdefghijkl"})", "?", QStringLiteral("#0123456789abcdefghi"), 0},
    };
    for (const Case &c : cases) {
        const FocusLabel l = FocusLabel::fromJson(Json::parse(c.json));
        EXPECT_EQ(l.name, QString::fromUtf8(c.name)) << c.json;
        EXPECT_EQ(l.color, c.color) << c.json;
        EXPECT_EQ(l.lastUsedAtMs, c.lastUsed) << c.json;
        EXPECT_EQ(l.labelUgid, QString()) << c.json;
    }
}

TEST(FocusLabelRecord, WritesItsExactFormAndRoundTrips) {
    const char *text =
        R"({"label_ugid":"label-0001","name":"Reading","color":"#10B981","emoji":"📚","last_used_at_ms":2000,)"
        R"("client_updated_at_ms":3000})";
    const FocusLabel l = FocusLabel::fromJson(Json::parse(text));
    // Compares the whole text, so the key order matters, and the emoji has to come out as itself
    // and not as an escape sequence.
    EXPECT_EQ(l.toJson().dump(), text);
    EXPECT_EQ(FocusLabel::fromJson(l.toJson()), l);

    // Values set in code are cleaned on the way out.
    FocusLabel raw = label("label-0002", "  ", -4, QStringLiteral("  "));
    raw.emoji = QStringLiteral(" 🍅 ");
    EXPECT_EQ(raw.toJson().dump(),
              R"({"label_ugid":"label-0002","name":"?","color":null,"emoji":"🍅","last_used_at_ms":0,)"
              R"("client_updated_at_ms":0})");
}

TEST(FocusLabelRecord, CopyWithKeepsTheIdAndTheEmoji) {
    FocusLabel l = label("label-0001", "Work", 5, QStringLiteral("#F4674F"));
    l.emoji = QStringLiteral("💼");
    // Only the members named in the initializer change; the rest come from the original.
    const FocusLabel c = l.copyWith({.name = QStringLiteral("Job"), .lastUsedAtMs = 9});
    EXPECT_EQ(c.labelUgid, l.labelUgid);
    EXPECT_EQ(c.emoji, l.emoji);
    EXPECT_EQ(c.color, l.color);
    EXPECT_EQ(c.name, QStringLiteral("Job"));
    EXPECT_EQ(c.lastUsedAtMs, 9);
    // copyWith does not stamp the change: the copy carries the old update time until it is set
    // separately.
    EXPECT_EQ(c.clientUpdatedAtMs, l.clientUpdatedAtMs);
}

TEST(FocusLabels, SortFindAndMatch) {
    const QList<FocusLabel> used = {label("label-000a", "Old", 1000), label("label-000b", "New", 2000)};
    // The most recently used label comes first, so 2000 goes ahead of 1000.
    EXPECT_EQ(namesOf(sortFocusLabels(used)), (QStringList{"New", "Old"}));
    // None of these was ever used, so the name decides, ignoring case. "same" with id 000d is
    // listed before "Same" with id 000c on purpose: a sort that merely kept the input order for
    // equal names would fail the check below.
    const QList<FocusLabel> fresh = {label("label-000a", "beta"), label("label-000b", "Alpha"),
                                     label("label-000d", "same"), label("label-000c", "Same")};
    const QList<FocusLabel> sorted = sortFocusLabels(fresh);
    EXPECT_EQ(namesOf(sorted), (QStringList{"Alpha", "beta", "Same", "same"}));  // ties go by id

    EXPECT_EQ(findFocusLabelByName(fresh, QStringLiteral("  ALPHA ")).value_or(FocusLabel()).labelUgid,
              QStringLiteral("label-000b"));
    // Ids 000d and 000c both match when case is ignored; the result is the one that stands first
    // in the list as passed in.
    EXPECT_EQ(findFocusLabelByName(fresh, QStringLiteral("same"))->labelUgid, QStringLiteral("label-000d"));
    EXPECT_FALSE(findFocusLabelByName(fresh, QStringLiteral("   ")).has_value());
    EXPECT_FALSE(findFocusLabelByName(fresh, QStringLiteral("gamma")).has_value());

    const QList<FocusLabel> chores = {label("label-0001", "Work"), label("label-0002", "Orders"),
                                      label("label-0003", "Chores")};
    struct Case {
        const char *query;
        QStringList expected;
    };
    // Names that start with the query come before those that merely contain it: for "or" that is
    // Orders, then Chores and Work. Within each group the usual sort applies, not the input order.
    // The query is trimmed and ignores case, and an empty one returns all labels sorted.
    const std::vector<Case> cases = {
        {"or", {"Orders", "Chores", "Work"}},
        {" OR ", {"Orders", "Chores", "Work"}},
        {"", {"Chores", "Orders", "Work"}},
        {"w", {"Work"}},
        {"zzz", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(namesOf(matchFocusLabels(chores, QString::fromUtf8(c.query))), c.expected);
}

TEST(FocusLabels, NextColourIsTheLeastUsedPaletteColour) {
    const QStringList &palette = focusLabelPalette();
    // Fatal on failure, because the cases below index into the palette.
    ASSERT_EQ(palette.size(), 8);
    struct Case {
        QList<FocusLabel> labels;
        QString expected;
    };
    // With no labels the first palette colour wins. In the second case "#f4674f" and palette[0]
    // count as the same colour despite the case, giving two uses, palette[1] has one, and the
    // first colour with none is chosen. In the third, a colour outside the palette and a label
    // without a colour add to no count.
    const std::vector<Case> cases = {
        {{}, QStringLiteral("#F4674F")},
        {{label("label-0001", "a", 0, QStringLiteral("#f4674f")), label("label-0002", "b", 0, palette[0]),
          label("label-0003", "c", 0, palette[1])},
         QStringLiteral("#10B981")},
        {{label("label-0001", "a", 0, QStringLiteral("#123456")), label("label-0002", "b")}, palette[0]},
    };
    for (const Case &c : cases) EXPECT_EQ(nextFocusLabelColor(c.labels), c.expected);
    QList<FocusLabel> all;
    for (const QString &colour : palette) all << label("label-0001", "x", 0, colour);
    all << label("label-0001", "x", 0, palette[0]);
    // Every palette colour is used once and palette[0] twice, so the lowest count is 1 and the
    // first colour that has it is palette[1].
    EXPECT_EQ(nextFocusLabelColor(all), palette[1]);
}
