#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "features/library/library_state.h"

namespace quillory {

class Core;

// One content language of the library.
struct LibraryLanguage {
    QString nameKey;
    QString code;
    bool enabled = true;
};

// What the loaders ask of the REST service and the local copy.
struct LibraryBackend {
    using Json = nlohmann::ordered_json;
    // A GET of the path (not silent); throws as the REST client does.
    std::function<QCoro::Task<Json>(QString path)> request;
    std::function<QCoro::Task<void>()> ensureTables;
    std::function<QCoro::Task<Json>(QString code)> cachedTree;
    std::function<QCoro::Task<void>(QString code, Json tree)> saveTree;
    std::function<QCoro::Task<std::optional<Json>>(QString code, QString category, QString subject)> cachedDecks;
    std::function<QCoro::Task<void>(QString code, QString category, QString subject, Json decks)> saveDecks;

    // The app's REST client and store; requests end with `owner`.
    static LibraryBackend of(Core &core, const QObject *owner);
};

// The library's loaders and selection steps over one state object. A load
// that ends after the catalogue went changes nothing.
class LibraryCatalogue : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    LibraryCatalogue(LibraryState &state, LibraryBackend backend, QObject *parent = nullptr);

    // The content languages for an interface language: Persian only for
    // a Persian interface, German listed but not pickable.
    static QList<LibraryLanguage> languages(const QString &uiLanguageCode);
    // "en" for any name key not listed, the empty one too.
    static QString languageCode(const QString &nameKey);
    static QString localizedLanguageName(const QString &nameKey);
    // The path of a subject's decks: each name one percent-encoded segment.
    static QString decksPath(const QString &code, const QString &category, const QString &subject);
    // The path of a library deck's details; the id is one segment.
    static QString detailsPath(const QString &boxUgid);

    // Selection steps; each redraws the tab. A pick that is not an enabled
    // language is ignored.
    void pickLanguage(const QString &nameKey);
    void pickCategory(const QString &category);
    void pickSubject(const QString &subject);
    void closeBoxList();

    // The loads, started without waiting; only the latest of each kind is
    // shown, and each stores under the picks it started with.
    QCoro::Task<void> loadCategories();
    QCoro::Task<void> loadSharedBoxes(QString subject);

    // The loads that have ended, of each kind (tests wait for them).
    int categoryLoadsEnded() const { return _categoryLoadsEnded; }
    int boxLoadsEnded() const { return _boxLoadsEnded; }

private:
    QPointer<LibraryState> _state;
    LibraryBackend _backend;
    int _categoryGeneration = 0;
    int _boxGeneration = 0;
    int _categoryLoadsEnded = 0;
    int _boxLoadsEnded = 0;
};

}  // namespace quillory
