/*
 * Loads the library's category tree and deck lists into a shared state object and carries out the
 * tab's selection steps. Both loaders take the same path: clear the state, show the local copy if
 * there is one, ask the server, store the answer, then show it. Each start raises a generation
 * counter, and a load overtaken by a newer one no longer writes to the state. LibraryBackend holds
 * the request and storage calls as functions, so the loaders name no concrete client. A pick has
 * to be in the state before its load starts, as the loader reads it there.
 */
#include "features/library/library_catalogue.h"

#include <QDebug>
#include <QUrl>

#include "core/core.h"
#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/stores/cache.store.h"
#include "services/stores/deck.store.h"
#include "utils/async.h"

namespace quillory {

// An unknown category or a value that is not a list gives no subjects. Entries that are not texts
// are skipped here because a cached tree reaches the state without the check freshTree() makes.
QStringList LibraryState::subjectsOf(const QString &category) const {
    QStringList out;
    const auto it = categories.find(category.toStdString());
    if (it == categories.end() || !it->is_array()) return out;
    for (const auto &subject : *it)
        if (subject.is_string()) out << QString::fromStdString(subject.get<std::string>());
    return out;
}

QStringList LibraryState::categoryNames() const {
    QStringList out;
    for (auto it = categories.begin(); it != categories.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

// The store calls share ownership of the database, so it lives at least as long as a copy of the
// backend does. The client is held as a plain pointer and has to outlive the requests.
LibraryBackend LibraryBackend::of(Core &core, const QObject *owner) {
    LibraryBackend b;
    ApiClient *api = &core.api();
    QPointer<const QObject> guard(owner);
    b.request = [api, guard](QString path) -> QCoro::Task<Json> {
        ApiRequestOptions options;
        options.owner = guard.data();
        co_return co_await api->get(std::move(path), std::move(options));
    };
    std::shared_ptr<DatabaseService> db = core.sharedDatabase();
    b.ensureTables = [db]() -> QCoro::Task<void> { co_await db->ensureCategoriesTableExists(); };
    b.cachedTree = [db](QString code) -> QCoro::Task<Json> {
        co_return co_await CacheStore(*db).getLibraryCategories(std::move(code));
    };
    b.saveTree = [db](QString code, Json tree) -> QCoro::Task<void> {
        co_await CacheStore(*db).saveLibraryCategories(std::move(code), std::move(tree));
    };
    b.cachedDecks = [db](QString code, QString category, QString subject) -> QCoro::Task<std::optional<Json>> {
        co_return co_await DeckStore(*db).getSharedBoxes(std::move(code), std::move(category), std::move(subject));
    };
    b.saveDecks = [db](QString code, QString category, QString subject, Json decks) -> QCoro::Task<void> {
        co_await DeckStore(*db).saveSharedBoxes(std::move(code), std::move(category), std::move(subject),
                                                std::move(decks));
    };
    return b;
}

LibraryCatalogue::LibraryCatalogue(LibraryState &state, LibraryBackend backend, QObject *parent)
    : QObject(parent), _state(&state), _backend(std::move(backend)) {}

QList<LibraryLanguage> LibraryCatalogue::languages(const QString &uiLanguageCode) {
    QList<LibraryLanguage> out = {{QStringLiteral("English"), QStringLiteral("en"), true},
                                  {QStringLiteral("French"), QStringLiteral("fr"), true}};
    if (uiLanguageCode == QLatin1String("fa")) out.append({QStringLiteral("Persian"), QStringLiteral("fa"), true});
    out.append({QStringLiteral("Spanish"), QStringLiteral("es"), true});
    out.append({QStringLiteral("German"), QStringLiteral("de"), false});
    return out;
}

QString LibraryCatalogue::languageCode(const QString &nameKey) {
    static const QList<std::pair<QString, QString>> codes = {
        {"English", "en"}, {"German", "de"}, {"French", "fr"}, {"Persian", "fa"}, {"Spanish", "es"}};
    for (const auto &[name, code] : codes)
        if (name == nameKey) return code;
    return QStringLiteral("en");
}

QString LibraryCatalogue::localizedLanguageName(const QString &nameKey) {
    if (nameKey == QLatin1String("English")) return currentText(&SharedTexts::libraryLangEnglish, "English");
    if (nameKey == QLatin1String("German")) return currentText(&SharedTexts::libraryLangGerman, "German");
    if (nameKey == QLatin1String("French")) return currentText(&SharedTexts::libraryLangFrench, "French");
    if (nameKey == QLatin1String("Persian")) return currentText(&SharedTexts::libraryLangPersian, "Persian");
    if (nameKey == QLatin1String("Spanish")) return currentText(&SharedTexts::libraryLangSpanish, "Spanish");
    return nameKey;
}

namespace {

QString segment(const QString &text) {
    // Percent-encoding covers the slash as well: "A/B" becomes "A%2FB" and stays one segment. The
    // result is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

QString LibraryCatalogue::decksPath(const QString &code, const QString &category, const QString &subject) {
    return QStringLiteral("/v1/box/shared/list/") + segment(code) + QLatin1Char('/') + segment(category) +
           QLatin1Char('/') + segment(subject) + QStringLiteral("/200");
}

QString LibraryCatalogue::detailsPath(const QString &boxUgid) {
    return QStringLiteral("/v1/box/shared/library/item/info/") + segment(boxUgid);
}

void LibraryCatalogue::pickLanguage(const QString &nameKey) {
    bool enabled = false;
    // Asked with "fa" to get the full list, Persian included, whatever the interface language is.
    // German is listed as disabled, so picking it changes nothing.
    for (const LibraryLanguage &language : languages(QStringLiteral("fa")))
        if (language.nameKey == nameKey) enabled = language.enabled;
    if (!enabled || !_state) return;
    // The loader reads this as it starts, so the pick has to be stored before the load is made.
    _state->selectedLanguage = nameKey;
    _state->languageChosen = true;
    _state->notify();
    detach(loadCategories(), this, "[Library] categories");
}

void LibraryCatalogue::pickCategory(const QString &category) {
    if (!_state) return;
    _state->selectedCategory = category;
    // The old subject belongs to the category just left. No deck list is loaded until a subject is
    // picked.
    _state->selectedSubject.clear();
    _state->notify();
}

void LibraryCatalogue::pickSubject(const QString &subject) {
    if (!_state) return;
    _state->selectedSubject = subject;
    _state->notify();
    detach(loadSharedBoxes(subject), this, "[Library] decks");
}

void LibraryCatalogue::closeBoxList() {
    if (!_state) return;
    ++_boxGeneration;  // a list still loading is no longer wanted
    _state->showBoxList = false;
    _state->sharedBoxes = Json::array();
    _state->selectedSubject.clear();
    // The overtaken load no longer touches the state, so the loading flag has to be cleared here.
    _state->isLoadingBoxes = false;
    _state->notify();
}

namespace {

// The reply's tree: entries whose value is not a list are left out; a list
// holding anything but texts fails the load.
std::optional<nlohmann::ordered_json> freshTree(const nlohmann::ordered_json &reply) {
    // find() on a reply that is not an object gives end(), so such a reply and one without "data"
    // both yield nullopt. An empty "data" object is different: it yields an empty tree, which is
    // stored and shown.
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return std::nullopt;
    nlohmann::ordered_json tree = nlohmann::ordered_json::object();
    for (auto it = data->begin(); it != data->end(); ++it) {
        if (!it.value().is_array()) continue;
        // The exception goes to the outer handler of loadCategories() before anything is stored,
        // so a cached tree already shown stays.
        for (const auto &subject : it.value())
            if (!subject.is_string()) throw std::invalid_argument("a subject name is not a text");
        tree[it.key()] = it.value();
    }
    return tree;
}

}  // namespace

QCoro::Task<void> LibraryCatalogue::loadCategories() {
    QPointer<LibraryCatalogue> self(this);
    const int generation = ++_categoryGeneration;
    // True while the catalogue and its state exist and no newer load has begun; tested after a
    // wait before the state is touched. Picking French and then Spanish as the first two loads
    // gives generations 1 and 2; a French reply that comes last is stored under "fr" but not
    // shown.
    auto latest = [self, generation] { return self && self->_state && self->_categoryGeneration == generation; };
    // Counts the load on every way out, early returns and failures included, as its destructor
    // runs when the coroutine's locals go.
    struct Ended {
        QPointer<LibraryCatalogue> self;
        ~Ended() {
            if (self) ++self->_categoryLoadsEnded;
        }
    } ended{self};
    // Used only up to the first wait: the state may be gone after it, so later steps go through
    // `self` again. The state must exist when the load is called.
    LibraryState &s = *_state;
    s.isLoadingCategories = true;
    s.categories = Json::object();
    s.selectedCategory.clear();
    s.selectedSubject.clear();
    s.notify();
    // Kept from the start: the save goes under the language this load is for.
    const QString code = languageCode(s.selectedLanguage);
    // A copy in the coroutine's own frame: the catalogue may be destroyed during a wait, and the
    // backend's coroutine lambdas read their captures from these function objects until they end.
    LibraryBackend backend = _backend;
    bool cacheShown = false;
    try {
        // Outside the inner handler: if this fails, the load ends without asking the server.
        co_await backend.ensureTables();
        Json cached = Json::object();
        try {
            cached = co_await backend.cachedTree(code);
        } catch (const std::exception &e) {
            // A copy that cannot be read is no copy; the server's tree replaces it.
            qDebug().noquote() << "[Library] cached categories of" << code << "unreadable:" << e.what();
        }
        if (!latest()) co_return;
        if (!cached.empty()) {
            LibraryState &st = *self->_state;
            st.categories = cached;
            st.selectedCategory = QString::fromStdString(cached.begin().key());
            st.selectedSubject.clear();
            // The cached tree can be used at once, so the loading state ends while the request
            // goes on.
            st.isLoadingCategories = false;
            cacheShown = true;
            st.notify();
        }
        const Json reply = co_await backend.request(QStringLiteral("/v1/box/shared/library/category/list/") + code);
        const std::optional<Json> tree = freshTree(reply);
        if (!tree) {
            if (!latest()) co_return;
            self->_state->isLoadingCategories = false;
            self->_state->notify();
            co_return;
        }
        // Stored before the latest() test, so a fetched tree is kept for next time even if another
        // language was picked meanwhile. A failed save does not stop the display.
        try {
            co_await backend.saveTree(code, *tree);
        } catch (const std::exception &e) {
            qDebug().noquote() << "[Library] categories of" << code << "not stored:" << e.what();
        }
        if (!latest()) co_return;
        LibraryState &st = *self->_state;
        st.categories = *tree;
        // With a cached tree shown, the user may have picked from it already, so the selection is
        // left alone. Otherwise the first key in the reply's order is selected.
        if (!cacheShown && !tree->empty()) {
            st.selectedCategory = QString::fromStdString(tree->begin().key());
            st.selectedSubject.clear();
        }
        st.isLoadingCategories = false;
        st.notify();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Library] categories of" << code << "failed:" << e.what();
        if (!latest()) co_return;
        LibraryState &st = *self->_state;
        if (st.isLoadingCategories) {
            st.isLoadingCategories = false;
            st.notify();
        }
    }
}

// Follows loadCategories() with its own generation counter, which closeBoxList() raises too.
// `subject` is taken by value, as the coroutine can outlive the caller's string.
QCoro::Task<void> LibraryCatalogue::loadSharedBoxes(QString subject) {
    QPointer<LibraryCatalogue> self(this);
    const int generation = ++_boxGeneration;
    auto latest = [self, generation] { return self && self->_state && self->_boxGeneration == generation; };
    struct Ended {
        QPointer<LibraryCatalogue> self;
        ~Ended() {
            if (self) ++self->_boxLoadsEnded;
        }
    } ended{self};
    LibraryState &s = *_state;
    s.isLoadingBoxes = true;
    s.sharedBoxes = Json::array();
    s.showBoxList = true;
    s.notify();
    // Kept from the start: the list is stored under the picks it was asked for.
    const QString code = languageCode(s.selectedLanguage);
    const QString category = s.selectedCategory;
    LibraryBackend backend = _backend;
    try {
        std::optional<Json> cached;
        try {
            cached = co_await backend.cachedDecks(code, category, subject);
        } catch (const std::exception &e) {
            qDebug().noquote() << "[Library] cached decks of" << subject << "unreadable:" << e.what();
        }
        if (!latest()) co_return;
        // An empty cached list is not shown and loading goes on; an empty list from the server
        // further down is shown as the answer.
        if (cached && cached->is_array() && !cached->empty()) {
            LibraryState &st = *self->_state;
            st.sharedBoxes = *cached;
            st.isLoadingBoxes = false;
            st.notify();
        }
        const Json reply = co_await backend.request(decksPath(code, category, subject));
        const auto data = reply.find("data");
        // A reply without a list leaves the stored and shown decks as they are and just ends
        // loading.
        if (data == reply.end() || !data->is_array()) {
            if (!latest()) co_return;
            self->_state->isLoadingBoxes = false;
            self->_state->notify();
            co_return;
        }
        const Json decks = *data;
        try {
            co_await backend.saveDecks(code, category, subject, decks);
        } catch (const std::exception &e) {
            qDebug().noquote() << "[Library] decks of" << subject << "not stored:" << e.what();
        }
        if (!latest()) co_return;
        LibraryState &st = *self->_state;
        st.sharedBoxes = decks;
        st.isLoadingBoxes = false;
        st.notify();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Library] decks of" << subject << "failed:" << e.what();
        if (!latest()) co_return;
        LibraryState &st = *self->_state;
        // Already false when a cached list was shown; that list stays on screen and no redraw is
        // needed.
        if (st.isLoadingBoxes) {
            st.isLoadingBoxes = false;
            st.notify();
        }
    }
}

}  // namespace quillory
