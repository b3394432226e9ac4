/*
 * Builds a study guide without any model: the words of the sources are put into one flat list, and
 * fixed sections quote runs from set positions in it. readPdf extracts text from PDF bytes on its
 * own; build does not call it and reads only the text already held in each Source. The helpers in
 * guide_detail split, re-join and clean text for both prose and diagram labels. No state is kept
 * between calls and no clock or random value is read.
 */
#include "note_guide.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QString>
#include <nlohmann/json.hpp>
#include <sstream>

namespace qserver::note_guide {

namespace guide_detail {

// Words of a text, in order, without punctuation at their ends.
std::vector<std::string> wordsOf(const std::string &text) {
    // Splits at whitespace, then strips punctuation from both ends of each token. "(don't)," gives
    // "don't", since marks inside a word stay, and a token of punctuation alone, such as "--", is
    // dropped. The casts matter: a UTF-8 byte can be negative as a char, which ispunct does not
    // accept.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back()))) word.pop_back();
        while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.front()))) word.erase(0, 1);
        if (!word.empty()) out.push_back(word);
    }
    return out;
}

// Joins words[from] up to words[from + count - 1] with single spaces. A range reaching past the
// end is cut short, and one starting past it gives an empty string.
std::string run(const std::vector<std::string> &words, std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = from; i < words.size() && i < from + count; ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

// Text that may stand inside a diagram's label or a JSON-free chart label.
std::string plain(std::string s) {
    // ASCII punctuation and control characters become spaces, so a title can neither close the
    // "A[...]" node of the diagram nor break the one-line heading of the mind map: "a]b" turns
    // into "a b". Bytes from 0x80 up are kept, which leaves UTF-8 letters whole.
    for (char &c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && static_cast<unsigned char>(c) < 0x80) c = ' ';
    return s.empty() ? std::string("Topic") : s;
}

}  // namespace guide_detail

bool readPdf(const std::string &bytes, std::string &text, int &pages, std::string &error) {
    // The document reads through the buffer and the buffer points at these bytes, so the order of
    // declaration matters: destruction runs backwards, document first and bytes last.
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    if (doc.status() != QPdfDocument::Status::Ready || doc.error() != QPdfDocument::Error::None) {
        error = "not a readable PDF";
        return false;
    }
    // Reached only for a loaded document; after a failure `pages` and `text` keep what the caller
    // had in them.
    pages = doc.pageCount();
    QString all;
    for (int i = 0; i < pages; ++i) {
        QString page = doc.getAllText(i).text();
        // The engine marks soft hyphens at line ends with U+FFFE.
        page.remove(QChar(0xFFFE));
        all += page;
        // The line break keeps the last word of one page apart from the first of the next.
        all += QLatin1Char('\n');
    }
    text = all.toStdString();
    return true;
}

std::string build(const std::string &title, const std::string &guideLength, const std::string &theme,
                  const std::vector<Source> &sources) {
    using guide_detail::run;
    std::vector<std::string> words;
    std::string names;
    for (const Source &s : sources) {
        if (!names.empty()) names += ", ";
        names += s.name;
        std::string text = s.text;
        // A source without text still adds the words of this sentence to the list, so they can be
        // quoted and are counted in the chart.
        if (text.empty())
            text = "[" + s.fileType + " source " + s.name + ": the stand-in reads no text from this kind of source]";
        for (auto &w : guide_detail::wordsOf(text)) words.push_back(std::move(w));
    }
    // Happens with no sources, or when their texts hold only blanks and punctuation. The title's
    // words take over; if there are none either, the quotes below are simply empty.
    if (words.empty()) words = guide_detail::wordsOf(title);
    const std::string topic = guide_detail::plain(title);
    // The three runs follow each other without overlap: words 0-23, 24-63 and 64-103. A list of 30
    // words fills the first, puts six in the second and leaves the third empty.
    const std::string first = run(words, 0, 24);
    const std::string second = run(words, 24, 40);
    const std::string third = run(words, 64, 40);

    nlohmann::json sections = nlohmann::json::array();
    sections.push_back(
        {{"title", "About this guide"},
         {"content", "This guide was made by the local stand-in service from the sources' own words (" + names +
                         "), with no model. Type: " + guideLength + (theme.empty() ? "" : ", subject: " + theme) +
                         ".\n\n**From the start of the sources:** " + first}});
    sections.push_back({{"title", "Key passages"},
                        {"question", "What do the sources say first?"},
                        {"difficulty", 2},
                        {"content", "## In their words\n\n- " + second + "\n- " + third +
                                        "\n\n| Part | Words |\n|---|---|\n| first | " + run(words, 0, 6) +
                                        " |\n| next | " + run(words, 6, 6) + " |"}});
    sections.push_back({{"title", "Formulas"},
                        {"question", "How are the formula forms written?"},
                        {"difficulty", 3},
                        {"content",
                         "Inline: $a^2 + b^2 = c^2$ and \\(E = mc^2\\).\n\n$$\\int_0^1 x^2\\,dx = "
                         "\\frac{1}{3}$$\n\n\\[\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}\\]"}});
    sections.push_back({{"title", "Diagram and mind map"},
                        {"difficulty", 1},
                        {"content", "{chart}graph TD; A[" + topic +
                                        "] --> B[Sources]; A --> C[Questions]{/chart}\n\n"
                                        "{markmap}# " +
                                        topic + "\n## Sources\n## Key passages\n## Formulas{/markmap}"}});
    // The chart is dumped to text and placed inside a string of the guide, so its quotes are
    // escaped once more by the final dump. The 5 in the data is the number of sections pushed in
    // this function, the chart's own included; it has to change when a section is added or
    // removed.
    nlohmann::json chart = {
        {"type", "bar"},
        {"data",
         {{"labels", {"Sources", "Words", "Sections"}},
          {"datasets",
           {{{"label", topic},
             {"data", {static_cast<std::int64_t>(sources.size()), static_cast<std::int64_t>(words.size()), 5}}}}}}}};
    sections.push_back({{"title", "In numbers"},
                        {"question", "How much did the sources hold?"},
                        {"difficulty", 1},
                        {"content", "{chartjs}" + chart.dump() + "{/chartjs}"}});
    // Called with its default arguments, dump() throws on text that is not valid UTF-8, so title,
    // names and source texts must be valid.
    return nlohmann::json{{"title", title}, {"sections", sections}}.dump();
}

}  // namespace qserver::note_guide
