/*
 * Checks how a label is guessed from the text of a task: guessLabel() looks for the names of
 * labels and suggestions in the text, and _containsName() decides whether one name occurs there as
 * a whole word. The first two tests go through guessed(), which turns a result into a short
 * string, and the last one calls the matcher directly.
 */
#include "features/planner/planner_label_guess.h"

#include <gtest/gtest.h>

namespace quillory::test {
namespace {

using namespace quillory::planner_model;

FocusLabel label(const char *id, const QString &name) {
    FocusLabel l;
    l.labelUgid = QString::fromLatin1(id);
    l.name = name;
    return l;
}

// What the guess gives: "label:<id>", "name:<name>" or "".
QString guessed(const QString &text, const QList<FocusLabel> &labels, const QList<LabelSuggestion> &suggestions) {
    const auto g = guessLabel(text, labels, suggestions);
    if (!g) return {};
    // A guess carries a label or else a name, so the name can be read without a check once the
    // label is empty.
    return g->label ? QStringLiteral("label:") + g->label->labelUgid : QStringLiteral("name:") + *g->name;
}

TEST(PlannerLabelGuessTest, NamesMatchAsWholeWordsLongestFirstAndLabelsBeforeSuggestions) {
    // Go stands before Gym and Read before Reading, so taking the first match in list order would
    // give "go" for "go to the gym!". The longer name has to be tried first.
    const QList<FocusLabel> labels = {label("go", "Go"),
                                      label("read", "Read"),
                                      label("reading", "Reading"),
                                      label("art", "art"),
                                      label("gym", "Gym"),
                                      label("x", "X"),
                                      label("zh", QStringLiteral("数学")),
                                      label("ja", QStringLiteral("にほん"))};
    // Gymnastics shares its beginning with the label Gym. In "gymnastics" the label fails because
    // a letter follows it, and so the suggestion gets its turn.
    const QList<LabelSuggestion> suggestions = {
        {QStringLiteral("Chemistry")}, {QStringLiteral("Gymnastics")}, {QStringLiteral("Reading club")}};
    struct Case {
        QString text;
        QString expected;
    } cases[] = {
        {"go running", "label:go"},
        {"  GO  ", "label:go"},
        {"reading club", "label:reading"},  // the longer key first; a label beats a longer suggestion
        {"read a book", "label:read"},
        {"start the essay", ""},  // "art" inside a word
        {"art, history", "label:art"},
        {"(art)", "label:art"},
        {"go to the gym!", "label:gym"},  // "gym" is longer than "go"
        {"gymnastics", "name:Gymnastics"},
        {QStringLiteral("今天数学作业"), "label:zh"},  // ideographs need no bounds
        {QStringLiteral("にほんごのしゅくだい"), "label:ja"},
        {"chemistry homework", "name:Chemistry"},
        {"x", ""},    // one character after folding never guesses
        {"x y", ""},  // a one-character label never takes part
        {"   ", ""},
        {"history", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(guessed(c.text, labels, suggestions), c.expected) << c.text.toStdString();
}

// "Bio" has 3 characters and "Bio homework" 12, yet the label wins; length decides among labels,
// not between a label and a suggestion. Without labels the suggestion is found.
TEST(PlannerLabelGuessTest, ALabelWinsOverASuggestionWhateverTheirLengths) {
    const QList<FocusLabel> labels = {label("bio", "Bio")};
    const QList<LabelSuggestion> suggestions = {{QStringLiteral("Bio homework")}};
    EXPECT_EQ(guessed("bio homework", labels, suggestions), "label:bio");
    EXPECT_EQ(guessed("bio homework", {}, suggestions), "name:Bio homework") << "the name as loaded, not folded";
}

// These inputs are already lower case, so the cases test bounds and literal matching, not folding.
TEST(PlannerLabelGuessTest, NameMatchEdges) {
    // In "gymgym gym" the match at 0 is followed by a letter and the one at 3 follows a letter, so
    // the search has to go on to 7. Symbol names need bounds too: ".*" is found in "a .* b" but
    // not between the letters of "a.*b". An empty name matches nothing.
    struct Case {
        QString text, name;
        bool match;
    } cases[] = {
        {"gym", "gym", true},        {"gymnastics", "gym", false},
        {"the gym", "gym", true},    {"gymgym gym", "gym", true},                    // a later occurrence with bounds
        {"a+b", "b", true},                                                          // a symbol bounds
        {"ab", "", false},           {QStringLiteral("gym\u00A0day"), "gym", true},  // no-break space
        {"xgym", "gym", false},      {"c++ class", "c++", true},  // names with symbols are plain text, not patterns
        {"c.. class", "c++", false}, {"a .* b", ".*", true},
        {"a.*b", ".*", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(_containsName(c.text, c.name), c.match) << c.text.toStdString() << " / " << c.name.toStdString();
}

}  // namespace
}  // namespace quillory::test
