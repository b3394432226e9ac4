#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// One glossary entry of a story: a marked word, its meaning, and whether it
// comes from the deck's own cards.
struct StoryWord {
    QString word;
    QString meaning;
    bool card = true;

    static StoryWord fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    bool operator==(const StoryWord &) const = default;
};

// One piece of a parsed story: plain text, or a marked word.
struct StorySegment {
    QString text;
    std::optional<StoryWord> word;
    bool operator==(const StorySegment &) const = default;
};

// A story as written (or saved): its text with <w>…</w> marks, its glossary
// and its title.
struct Story {
    QString story;
    QList<StoryWord> words;
    std::optional<QString> title;

    static Story fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;

    QString plainText() const;
    QList<StorySegment> segments() const;
    QList<StoryWord> cardWords() const;
    QList<StoryWord> hardWords() const;
};

struct SavedStory {
    QString bookmarkUgid;
    Story storyData;
    int difficulty = 5;
};

// The five levels, chosen by index; each sends one difficulty.
inline constexpr int kStoryLevelCount = 5;
inline constexpr int kDefaultStoryLevel = 2;
inline constexpr int kMaxStoryCards = 30;
inline constexpr int kMaxStorySide = 1500;  // UTF-16 units of a side's text

// Whether a deck's subject has stories: one of the language subjects,
// whatever its letter case and surrounding blanks.
bool isStoryDeck(const QString &boxTheme);
// The level a difficulty shows as (≤1 → 0 … ≥9 → 4).
int storyLevelOf(int difficulty);
// The difficulty a level sends (1, 3, 5, 7, 9).
int storyDifficultyOf(int level);
// A card side as the plain text sent for a story, cut to kMaxStorySide.
QString storySideText(const nlohmann::ordered_json &side);
// The most-failed cards with a front, at most kMaxStoryCards, as
// {"front", "back", "failCount", "position"}.
nlohmann::ordered_json storyCardsPayload(const nlohmann::ordered_json &cards);
QList<StorySegment> parseStory(const QString &story, const QList<StoryWord> &words);
// Right to left when the first letter of a deciding script is.
bool storyIsRtl(const QString &text);
// A whole number column of a card map (numbers truncated, texts parsed,
// anything else 0).
qint64 storyIntOf(const nlohmann::ordered_json &value);
// `text` cut to at most `units` UTF-16 units, never inside a surrogate pair.
QString cutUtf16(const QString &text, qsizetype units);
// Every tag ("<" to the next ">") removed.
QString withoutTags(const QString &text);

}  // namespace quillory
