#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "features/decks/sync_banner.h"

namespace quillory {

class AnimationController;
class OverlayEntry;
class OverlayHost;

// The sync banner over every screen: a gradient pill in the upper part of
// the window with a turning sync icon (or a still check mark) beside a short
// text. One per root overlay, so one for the whole app: a later show()
// replaces whatever is shown, and any hide() removes it.
class DeckSyncBanner : public QObject, public SyncBanner {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 2000;

    explicit DeckSyncBanner(OverlayHost *overlay);
    ~DeckSyncBanner() override;

    // The banner of the overlay over `context`'s window (the root view's),
    // made on first use; null when the window has no overlay.
    static DeckSyncBanner *of(const QWidget *context);

    void show(const QString &text) override;
    void update(const QString &text, std::optional<Icon> icon = std::nullopt) override;
    void hide() override;

    bool isShown() const;
    QString text() const { return _text; }
    Icon icon() const { return _icon; }
    bool isTurning() const;
    // While shown first the icon turns forth and back; after an update with
    // the sync icon, forward only.
    bool turnsBack() const { return _turnsBack; }
    QWidget *bannerWidget() const;

private:
    void place();

    QPointer<OverlayHost> _overlay;
    OverlayEntry *_entry = nullptr;
    QString _text;
    Icon _icon = Icon::Sync;
    AnimationController *_turn = nullptr;
    bool _turnsBack = false;
};

// The pill itself; its size follows the overlay's width and the text.
class SyncBannerView : public QWidget {
public:
    SyncBannerView(QWidget *parent, const DeckSyncBanner &service, const AnimationController *turn);
    // Height for the given width, text wrapped.
    int heightFor(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    const DeckSyncBanner &_service;
    QPointer<const AnimationController> _turn;
};

}  // namespace quillory
