#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

#include "features/library/library_details.h"
#include "features/library/library_state.h"
#include "features/library/ui/library_look.h"

namespace quillory {

class LibraryCatalogue;
class LibraryModule;
class LibrarySpeech;

// The library tab: one state for both layouts, the wide one whenever the
// window's shorter side is 600 or more, the phone one otherwise.
class LibraryWidget : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    LibraryWidget(LibraryModule &module, std::function<void()> onDeckAdded, QWidget *parent = nullptr);
    ~LibraryWidget() override;

    LibraryModule &module() { return _module; }
    LibraryState &state() { return *_state; }
    LibraryCatalogue &catalogue() { return *_catalogue; }
    LibrarySpeech &speech() { return *_speech; }
    LibraryLook look() const;
    bool isWide() const { return _wide; }
    // The layout on screen (wide or phone).
    QWidget *layoutView() const { return _view; }
    // The details view open now, or null.
    QWidget *detailsView() const { return _details; }

    // Opens a listed deck's details (a loading view first); not awaited by taps.
    QCoro::Task<void> showBoxDetails(Json deck);
    void openDetails(const Json &deck);
    // Copies the deck into the user's decks.
    QCoro::Task<void> addBoxToHome(Json deck, Json info);
    void startAdd(const Json &deck, const Json &info);
    void speakFront(const LibrarySampleCard &card, const QString &subjectKey);

Q_SIGNALS:
    // A details request ended: with its view, or with none.
    void detailsShown(QWidget *view);
    void detailsFailed();
    // An add ended, with whether the deck was added.
    void addEnded(bool added);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void chooseLayout();

    LibraryModule &_module;
    std::function<void()> _onDeckAdded;
    LibraryState *_state;
    LibraryCatalogue *_catalogue;
    LibrarySpeech *_speech;
    QWidget *_view = nullptr;
    QPointer<QWidget> _details;
    bool _wide = false;
    bool _built = false;
    bool _landscape = false;
};

}  // namespace quillory
