// A deck's card list decoded in one pass: the cards of a large deck go from
// the reply's bytes to the values the store binds, without a JSON tree of
// thousands of objects built and freed on the way. Built on its own with the
// reply decoding (the fuzz target links only these).
#include "features/decks/card_list_decoding.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace quillory::api_detail {

namespace {

using card_fields::Field;

// A JSON value built from parser events, as the library's own parser builds
// it (a repeated key keeps its first place and takes the last value).
class TreeBuilder {
public:
    void start(Json &root) {
        _root = &root;
        _open.clear();
        _slot = nullptr;
    }
    bool isOpen() const { return !_open.empty(); }
    std::size_t depth() const { return _open.size(); }
    bool inObject() const { return !_open.empty() && _open.back()->is_object(); }

    // True when this completed the whole value.
    bool value(Json &&v) {
        place(std::move(v));
        return _open.empty();
    }
    void open(Json::value_t kind) { _open.push_back(place(Json(kind))); }
    void key(const std::string &k) { _slot = &(*_open.back())[k]; }
    bool close() {
        _open.pop_back();
        return _open.empty();
    }

private:
    Json *place(Json &&v) {
        if (_open.empty()) {
            *_root = std::move(v);
            return _root;
        }
        Json &parent = *_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *_slot = std::move(v);
        return _slot;
    }

    Json *_root = nullptr;
    // The containers still open, outermost first; a container gets no new
    // item while one of its items is open, so these stay valid.
    std::vector<Json *> _open;
    Json *_slot = nullptr;
};

// The parser's events: the reply is built as a tree but for the items of
// data.cardsList, which become card rows. A card field holding an object or
// a list is built on its own and read by the store's rules.
class CardListReader {
public:
    CardListReader(Json &root, CardListCards &cards) : _cards(cards) { _reply.start(root); }

    bool null() { return value(Json()); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string &) { return value(Json(v)); }
    bool string(std::string &v) {
        if (_mode == Mode::Card) {
            card_fields::setText(_card, _field, std::move(v));
            return true;
        }
        return value(Json(std::move(v)));
    }
    bool binary(Json::binary_t &) { return false; }  // not in JSON text

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }

    bool key(std::string &k) {
        switch (_mode) {
            case Mode::Reply:
                _lastKey = k;
                _reply.key(k);
                break;
            case Mode::Card:
                _field = card_fields::fieldNamed(k);
                break;
            case Mode::Nested:
                _nested.key(k);
                break;
            case Mode::List:
                return false;  // the parser gives no keys in a list
        }
        return true;
    }

    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    enum class Mode { Reply, List, Card, Nested };

    bool value(Json &&v) {
        switch (_mode) {
            case Mode::Reply:
                _reply.value(std::move(v));
                break;
            case Mode::List:
                _cards.allObjects = false;
                break;
            case Mode::Card:
                card_fields::set(_card, _field, v);
                break;
            case Mode::Nested:
                if (_nested.value(std::move(v))) nestedDone();
                break;
        }
        return true;
    }

    bool open(Json::value_t kind) {
        switch (_mode) {
            case Mode::Reply:
                if (_reply.depth() == 1 && _reply.inObject()) {
                    _inData = kind == Json::value_t::object && _lastKey == "data";
                    if (_inData) _cards = {};  // a repeated "data" replaces the first
                }
                if (kind == Json::value_t::array && _inData && _reply.depth() == 2 && _reply.inObject() &&
                    _lastKey == "cardsList") {
                    _reply.value(Json::array());  // the cards go to the rows instead
                    _cards = {};
                    _mode = Mode::List;
                    return true;
                }
                _reply.open(kind);
                return true;
            case Mode::List:
                if (kind == Json::value_t::object) {
                    _card = {};
                    _field = Field::Other;
                    _mode = Mode::Card;
                    return true;
                }
                _cards.allObjects = false;
                break;
            case Mode::Card:
                break;
            case Mode::Nested:
                _nested.open(kind);
                return true;
        }
        _nestedValue = Json();
        _nested.start(_nestedValue);
        _nested.open(kind);
        _nestedFrom = _mode;
        _mode = Mode::Nested;
        return true;
    }

    bool close() {
        switch (_mode) {
            case Mode::Reply:
                _reply.close();
                if (_reply.depth() == 1) _inData = false;
                return true;
            case Mode::List:
                _mode = Mode::Reply;
                return true;
            case Mode::Card:
                _cards.rows.push_back(std::move(_card));
                _mode = Mode::List;
                return true;
            case Mode::Nested:
                if (_nested.close()) nestedDone();
                return true;
        }
        return true;
    }

    void nestedDone() {
        _mode = _nestedFrom;
        if (_mode == Mode::Card) card_fields::set(_card, _field, _nestedValue);
        _nestedValue = Json();
    }

    CardListCards &_cards;
    Mode _mode = Mode::Reply;
    TreeBuilder _reply;
    std::string _lastKey;
    bool _inData = false;  // the reply's "data" object is the one open
    CardFields _card;
    Field _field = Field::Other;
    TreeBuilder _nested;
    Json _nestedValue;
    Mode _nestedFrom = Mode::Reply;
};

}  // namespace

DecodeError decodeCardListReply(const QByteArray &body, const QByteArray &contentType, Json &out,
                                CardListCards &cards) {
    cards = {};
    const std::optional<QByteArray> utf8 = replyBodyAsUtf8(body, contentType);
    if (!utf8) return DecodeError::NotJson;
    Json parsed;
    CardListReader reader(parsed, cards);
    // The parser rejects ill-formed UTF-8 inside strings, as the tree's does.
    if (!Json::sax_parse(utf8->constBegin(), utf8->constEnd(), &reader)) {
        cards = {};
        return DecodeError::NotJson;
    }
    if (!parsed.is_object()) {
        cards = {};
        return DecodeError::NotObject;
    }
    out = std::move(parsed);
    return DecodeError::None;
}

}  // namespace quillory::api_detail
