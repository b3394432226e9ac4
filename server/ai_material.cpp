/*
 * Reads text out of PDF bytes or typed input and cuts it into fill-in-the-blank cards. fromPdf
 * runs a TextCollector over each page, which decodes strings through the FontDecoder of the font
 * in force; fromText wraps its input as a single page. Both give a Document, which wordCount and
 * makeCards split at whitespace. The two looksLike functions stand apart from this and compare
 * leading bytes.
 */
#include "ai_material.h"

#include <cctype>
#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <sstream>

namespace qserver::ai_material {

namespace {

// The first byte carries the length mark and the top bits, each later byte six more bits. 0xE9
// takes two bytes: 0xC0 | 3 and 0x80 | 0x29, so C3 A9.
void appendUtf8(std::string &out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

unsigned hexValue(const std::string &hex) {
    unsigned v = 0;
    for (char c : hex) {
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= unsigned(c - 'A' + 10);
    }
    return v;
}

// UTF-16BE hex of a ToUnicode target as UTF-8.
std::string utf16HexToUtf8(const std::string &hex) {
    std::string out;
    // Four hex digits make one UTF-16 unit; one to three digits left over at the end are ignored.
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
        unsigned unit = hexValue(hex.substr(i, 4));
        if (unit >= 0xD800 && unit < 0xDC00 && i + 8 <= hex.size()) {
            const unsigned low = hexValue(hex.substr(i + 4, 4));
            // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra step of i then skips the low half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 4;
        }
        appendUtf8(out, unit);
    }
    return out;
}

// Glyph names a font's /Differences may use, by the text they stand for.
std::string glyphText(const std::string &name) {
    // Dashes and curly quotes fold to ASCII and ligatures to separate letters, so a word set with
    // an "fi" glyph compares and counts like the typed one.
    static const std::map<std::string, std::string> names = {
        {"space", " "},         {"period", "."},
        {"comma", ","},         {"colon", ":"},
        {"semicolon", ";"},     {"hyphen", "-"},
        {"endash", "-"},        {"emdash", "-"},
        {"exclam", "!"},        {"question", "?"},
        {"quoteright", "'"},    {"quoteleft", "'"},
        {"quotesingle", "'"},   {"quotedbl", "\""},
        {"parenleft", "("},     {"parenright", ")"},
        {"slash", "/"},         {"fi", "fi"},
        {"fl", "fl"},           {"ff", "ff"},
        {"ffi", "ffi"},         {"ffl", "ffl"},
        {"zero", "0"},          {"one", "1"},
        {"two", "2"},           {"three", "3"},
        {"four", "4"},          {"five", "5"},
        {"six", "6"},           {"seven", "7"},
        {"eight", "8"},         {"nine", "9"},
        {"quotedblleft", "\""}, {"quotedblright", "\""},
        {"underscore", "_"},    {"ampersand", "&"},
        {"plus", "+"},          {"equal", "="},
        {"asterisk", "*"},
    };
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) return name;
    if (const auto it = names.find(name); it != names.end()) return it->second;
    // "uni" and four hex digits name a code point directly: "uni00E9" gives U+00E9.
    if (name.size() == 7 && name.compare(0, 3, "uni") == 0) {
        std::string out;
        appendUtf8(out, hexValue(name.substr(3)));
        return out;
    }
    // The empty text still becomes an entry in differences, so decode drops that byte instead of
    // reading it as Latin-1.
    return {};
}

// How one font's string bytes become text: its ToUnicode map, else its
// /Differences names, else the bytes as Latin-1.
struct FontDecoder {
    std::map<unsigned, std::string> unicode;
    // Width of one character code when the ToUnicode map is used. It grows to the widest source
    // code seen, two hex digits to a byte, so <0003> makes it 2.
    int codeBytes = 1;
    std::map<unsigned, std::string> differences;

    static FontDecoder of(QPDFObjectHandle font) {
        FontDecoder d;
        if (!font.isDictionary()) return d;
        QPDFObjectHandle map = font.getKey("/ToUnicode");
        if (map.isStream()) {
            // A stream that cannot be decoded leaves the map empty, and decode then falls back to
            // the differences or Latin-1.
            try {
                const auto data = map.getStreamData(qpdf_dl_generalized);
                d.readCMap(std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()));
            } catch (const std::exception &) {
            }
        }
        QPDFObjectHandle encoding = font.getKey("/Encoding");
        if (encoding.isDictionary()) {
            QPDFObjectHandle diffs = encoding.getKey("/Differences");
            if (diffs.isArray()) {
                // A number sets the code and the names after it count up from there: [65 /A /B 97
                // /a] fills 65, 66 and 97. substr(1) takes off the name's slash.
                unsigned code = 0;
                for (QPDFObjectHandle item : diffs.getArrayAsVector()) {
                    if (item.isInteger()) {
                        code = unsigned(item.getIntValue());
                    } else if (item.isName()) {
                        d.differences[code++] = glyphText(item.getName().substr(1));
                    }
                }
            }
        }
        return d;
    }

    void readCMap(const std::string &cmap) {
        // Hex tokens in order between the bfchar and bfrange markers.
        auto hexTokens = [&](std::size_t from, std::size_t to) {
            std::vector<std::string> out;
            for (std::size_t i = from; i < to; ++i) {
                if (cmap[i] == '<') {
                    const std::size_t end = cmap.find('>', i);
                    if (end == std::string::npos || end > to) break;
                    out.push_back(cmap.substr(i + 1, end - i - 1));
                    i = end;
                }
            }
            return out;
        };
        // A CMap may hold several blocks, so the search goes on from each end marker. A block
        // without one ends the loop.
        for (std::size_t at = 0; (at = cmap.find("beginbfchar", at)) != std::string::npos;) {
            const std::size_t end = cmap.find("endbfchar", at);
            if (end == std::string::npos) break;
            const auto t = hexTokens(at, end);
            // Tokens pair up as source code and target text; an odd last token is ignored.
            for (std::size_t i = 0; i + 1 < t.size(); i += 2) add(t[i], utf16HexToUtf8(t[i + 1]));
            at = end;
        }
        for (std::size_t at = 0; (at = cmap.find("beginbfrange", at)) != std::string::npos;) {
            const std::size_t end = cmap.find("endbfrange", at);
            if (end == std::string::npos) break;
            const auto t = hexTokens(at, end);
            // Tokens come in threes: low code, high code, first target. <0041> <0043> <0061> maps
            // 0x41 to 0x43 onto "a", "b" and "c".
            for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
                const unsigned lo = hexValue(t[i]), hi = hexValue(t[i + 1]);
                const unsigned first = hexValue(t[i + 2]);
                // The cap bounds the work and memory a damaged range can ask for. It also ends the
                // loop when hi is the largest unsigned value, where c <= hi would hold forever.
                for (unsigned c = lo; c <= hi && c - lo < 65536; ++c) {
                    std::string text;
                    appendUtf8(text, first + (c - lo));
                    unicode[c] = text;
                }
                codeBytes = std::max<int>(codeBytes, int(t[i].size() / 2));
            }
            at = end;
        }
    }

    void add(const std::string &src, std::string text) {
        codeBytes = std::max<int>(codeBytes, int(src.size() / 2));
        unicode[hexValue(src)] = std::move(text);
    }

    std::string decode(const std::string &bytes) const {
        std::string out;
        // One entry in the map is enough to make it the sole source: codes it lacks add nothing
        // and do not fall through to the differences. With codeBytes 2, the bytes 00 41 are looked
        // up as 0x41, and an incomplete code at the end is skipped.
        if (!unicode.empty()) {
            for (std::size_t i = 0; i + codeBytes <= bytes.size(); i += codeBytes) {
                unsigned code = 0;
                for (int k = 0; k < codeBytes; ++k) code = (code << 8) | static_cast<unsigned char>(bytes[i + k]);
                if (const auto it = unicode.find(code); it != unicode.end()) out += it->second;
            }
            return out;
        }
        // Without a map each byte is its own code. Control bytes below 0x20 are dropped unless the
        // differences name them.
        for (unsigned char c : bytes) {
            if (const auto it = differences.find(c); it != differences.end())
                out += it->second;
            else if (c >= 0x20)
                appendUtf8(out, c);
        }
        return out;
    }
};

// Collects the text operators' strings of one page's content.
class TextCollector : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit TextCollector(std::map<std::string, QPDFObjectHandle> fonts) : _fonts(std::move(fonts)) {}

    // In page content the operands precede their operator, so objects pile up in _operands until
    // an operator arrives and uses them.
    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) {
            _operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "Tf" && !_operands.empty() && _operands.front().isName()) {
            _font = &decoder(_operands.front().getName());
        } else if (op == "Tj" && !_operands.empty()) {
            show(_operands.back());
        } else if ((op == "'" || op == "\"") && !_operands.empty()) {
            // Both quote operators move to the next line before showing text, and the space stands
            // for that break. The string is the last operand; the double quote has two spacing
            // numbers before it.
            text += ' ';
            show(_operands.back());
        } else if (op == "TJ" && !_operands.empty() && _operands.back().isArray()) {
            // The array mixes strings with shifts in thousandths of a text unit, where negative
            // ones widen the gap: [(Hel) -20 (lo) -300 (you)] gives "Hello you".
            for (QPDFObjectHandle item : _operands.back().getArrayAsVector()) {
                if (item.isString())
                    show(item);
                else if (item.isNumber() && item.getNumericValue() < -200)
                    text += ' ';  // a wide kerning gap between two words
            }
        } else if (op == "Td" || op == "TD" || op == "T*" || op == "Tm" || op == "ET") {
            // A new position would otherwise run two pieces of text together. Surplus spaces
            // vanish when words() splits the text.
            text += ' ';
        }
        // Cleared after operators not handled here too, so their operands cannot be taken for
        // those of the next one.
        _operands.clear();
    }
    void handleEOF() override {}

    std::string text;

private:
    // Builds a font's decoder on first use and keeps it for the page, since a Tf may name the same
    // font many times. _font points into _decoders, which works because std::map does not move its
    // elements on insertion. A name missing from the resources gets a default decoder.
    const FontDecoder &decoder(const std::string &name) {
        auto it = _decoders.find(name);
        if (it == _decoders.end()) {
            const auto font = _fonts.find(name);
            it = _decoders.emplace(name, font == _fonts.end() ? FontDecoder{} : FontDecoder::of(font->second)).first;
        }
        return it->second;
    }
    void show(QPDFObjectHandle string) {
        if (!string.isString()) return;
        // Strings shown before any font is set are read as Latin-1.
        static const FontDecoder plain;
        text += (_font ? *_font : plain).decode(string.getStringValue());
    }

    std::map<std::string, QPDFObjectHandle> _fonts;
    std::map<std::string, FontDecoder> _decoders;
    const FontDecoder *_font = nullptr;
    std::vector<QPDFObjectHandle> _operands;
};

std::vector<std::string> words(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool isLetterByte(unsigned char c) {
    return std::isalpha(c) || c >= 0xC0;  // a UTF-8 lead byte counts its letter once
}

// Digits and ASCII punctuation add nothing, so "B2B," has 2 letters.
std::size_t letters(const std::string &word) {
    std::size_t n = 0;
    for (unsigned char c : word) n += isLetterByte(c) ? 1 : 0;
    return n;
}

// The word without the punctuation around it.
std::string bare(const std::string &word) {
    // Bytes from 0x80 up are never trimmed, which keeps UTF-8 sequences whole. "(apples)," becomes
    // "apples", and a word of ASCII punctuation alone becomes empty.
    std::size_t from = 0, to = word.size();
    auto edge = [](unsigned char c) { return !std::isalnum(c) && c < 0x80; };
    while (from < to && edge(static_cast<unsigned char>(word[from]))) ++from;
    while (to > from && edge(static_cast<unsigned char>(word[to - 1]))) --to;
    return word.substr(from, to - from);
}

struct Sentence {
    std::vector<std::string> words;
    int page;
};

std::vector<Sentence> sentencesOf(const Document &document) {
    std::vector<Sentence> out;
    for (const Page &page : document.pages) {
        // Each page starts a new sentence, so one that runs over a page break becomes two, each
        // with its own page number.
        Sentence current{{}, page.number};
        for (const std::string &w : words(page.text)) {
            current.words.push_back(w);
            // Words read with >> are never empty, so back() is valid. Only the very last character
            // counts: "Dr." ends a sentence, while a full stop followed by a closing quote does
            // not.
            const char last = w.back();
            if (last == '.' || last == '!' || last == '?') {
                out.push_back(std::move(current));
                current = {{}, page.number};
            }
        }
        if (!current.words.empty()) out.push_back(std::move(current));
    }
    return out;
}

}  // namespace

Document fromPdf(const std::string &bytes) {
    Document document;
    if (bytes.compare(0, 5, "%PDF-") != 0) {
        document.readable = false;
        return document;
    }
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("upload.pdf", bytes.data(), bytes.size());
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // Set before the pages are parsed, from the page tree rather than from how many gave text.
        document.pageCount = int(pages.size());
        int number = 0;
        for (QPDFPageObjectHelper page : pages) {
            ++number;
            std::map<std::string, QPDFObjectHandle> fonts;
            // Resources may be inherited from a parent node of the page tree, which getAttribute
            // follows and a plain key lookup would not.
            QPDFObjectHandle resources = page.getAttribute("/Resources", false);
            if (resources.isDictionary() && resources.getKey("/Font").isDictionary())
                fonts = resources.getKey("/Font").getDictAsMap();
            // A collector serves one page, because a font name such as /F1 may mean another font
            // in the next page's resources.
            TextCollector collector(std::move(fonts));
            try {
                page.parseContents(&collector);
            } catch (const std::exception &) {
                // A damaged page gives what was read of it.
            }
            document.pages.push_back({number, collector.text});
        }
    } catch (const std::exception &) {
        // Pages collected before the failure stay in the document, so a filled list does not by
        // itself mean that readable is true.
        document.readable = false;
    }
    return document;
}

Document fromText(const std::string &text) {
    Document document;
    document.pageCount = 1;
    document.pages.push_back({1, text});
    return document;
}

std::size_t wordCount(const Document &document) {
    std::size_t n = 0;
    // A word needs at least one letter, so "12" and "-" are not counted.
    for (const Page &page : document.pages)
        for (const std::string &w : words(page.text)) n += letters(w) > 0 ? 1 : 0;
    return n;
}

Made makeCards(const Document &document, int cardCount, int level, const std::set<std::string> &inDeck) {
    Made made;
    // These record how far the best sentence got, so that an empty result can be explained at the
    // end.
    bool anySentence = false, anyAtLevel = false;
    std::set<std::string> seen;
    for (const Sentence &s : sentencesOf(document)) {
        // A cardCount of zero stops here before any sentence is looked at, and the code becomes
        // "NO_CARDS".
        if (int(made.cards.size()) >= cardCount) break;
        if (s.words.size() < 6 || s.words.size() > 40) continue;
        anySentence = true;
        std::size_t longest = 0, best = 0;
        for (std::size_t i = 0; i < s.words.size(); ++i) {
            const std::size_t n = letters(bare(s.words[i]));
            // The strict comparison keeps the first of several equally long words.
            if (n > best) {
                best = n;
                longest = i;
            }
        }
        // At level 2 the longest word needs 4 letters. The length is measured without surrounding
        // punctuation.
        if (best < std::size_t(level + 2)) continue;
        anyAtLevel = true;
        const std::string word = bare(s.words[longest]);
        std::string front;
        for (std::size_t i = 0; i < s.words.size(); ++i) {
            if (i) front += ' ';
            if (i == longest) {
                std::string blanked = s.words[i];
                // Only the bare word is replaced, so "(apples)," turns into "(_____),". The find
                // succeeds because word was cut from this same string.
                blanked.replace(blanked.find(word), word.size(), "_____");
                front += blanked;
            } else {
                front += s.words[i];
            }
        }
        // seen drops a sentence that the material repeats, such as a line printed on several
        // pages, so it neither gives a second card nor uses up cardCount.
        if (inDeck.count(front) || !seen.insert(front).second) continue;
        made.cards.push_back({front, word + " (stand-in, page " + std::to_string(s.page) + ")"});
    }
    // Checked in the order of the filters above. If some sentence passed the level and there is
    // still no card, its front must have been in inDeck, since a front met for the first time
    // would have made one.
    if (made.cards.empty()) made.code = !anySentence ? "NO_CARDS" : !anyAtLevel ? "NO_CARDS_AT_LEVEL" : "ALL_IN_DECK";
    return made;
}

bool looksLikeImage(const std::string &b) {
    // The minimum keeps the comparison at offset 8 within the string; compare throws when its
    // start lies past the end.
    if (b.size() < 12) return false;
    // RIFF is a container shared with WAVE audio, so the type at offset 8 has to decide.
    return b.compare(0, 3, "\xFF\xD8\xFF") == 0 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 ||
           b.compare(0, 4, "GIF8") == 0 || (b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0);
}

bool looksLikeAudio(const std::string &b) {
    if (b.size() < 12) return false;
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    // An MPEG audio frame opens with eleven set bits: 0xFF and the top three of the next byte, as
    // in FF FB. "ftyp" sits at offset 4 because the box size comes first. It and the last
    // signature mark containers that can hold video as well.
    return b.compare(0, 3, "ID3") == 0 || (u(0) == 0xFF && (u(1) & 0xE0) == 0xE0) ||
           (b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0) || b.compare(4, 4, "ftyp") == 0 ||
           b.compare(0, 4, "OggS") == 0 || b.compare(0, 4, "fLaC") == 0 || b.compare(0, 4, "\x1A\x45\xDF\xA3") == 0;
}

}  // namespace qserver::ai_material
