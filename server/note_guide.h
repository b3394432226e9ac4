#pragma once

#include <string>
#include <vector>

namespace qserver::note_guide {

// What a source of a note offers to its guide.
struct Source {
    std::string name;
    std::string fileType;  // "pdf", "text", "youtube", …
    std::string text;      // its words, or empty
};

// A PDF's text, page after page, and its page count. False (with `error`)
// when the bytes are no readable PDF.
bool readPdf(const std::string &bytes, std::string &text, int &pages, std::string &error);

// The guide as JSON text: the same input gives the same guide. It holds every
// block type the app draws (markdown, the four formula forms, a diagram, a
// mind map and a chart), questions and difficulties, and says that the
// stand-in made it from the sources' own words, not a model.
std::string build(const std::string &title, const std::string &guideLength, const std::string &theme,
                  const std::vector<Source> &sources);

}  // namespace qserver::note_guide
