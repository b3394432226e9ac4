#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "utils/clock_fwd.h"

namespace quillory {

class OverlayHost;

struct OverlayModalOptions {
    bool dismissible = true;  // backdrop click and Escape close it
    QColor barrierColor = QColor(0, 0, 0, 138);
};

// One thing shown over the screens. Closing it removes its widgets and
// completes it with a result (null when dismissed by the backdrop).
class OverlayEntry : public QObject {
    Q_OBJECT
public:
    enum class Kind { Floating, Banner, BottomSheet, Dialog };

    Kind kind() const { return _kind; }
    QWidget *content() const { return _content; }
    // The backdrop of a sheet or dialog (null for banners and floating widgets).
    QWidget *barrier() const { return _barrier; }
    bool isDismissible() const { return _dismissible; }
    bool isOpen() const { return _open; }
    // Closed and still playing its way out.
    bool isLeaving() const { return _leaving; }

    void close(const QVariant &result = {});
    // The way out, played on close before the widgets go: given a function
    // to call once done. Meanwhile clicks pass through to what lies below
    // and the entry no longer counts as open. None: they go at once.
    void setExit(std::function<void(std::function<void()> done)> exit) { _exit = std::move(exit); }
    // The backdrop's shade at `opacity` (0..1) of its colour.
    void setBarrierOpacity(qreal opacity);

Q_SIGNALS:
    void closed(const QVariant &result);

private:
    friend class OverlayHost;

    struct OverlayModalOptions {
        bool dismissible = true;  // backdrop click and Escape close it
        QColor barrierColor = QColor(0, 0, 0, 138);
    };
    OverlayEntry(OverlayHost *host, Kind kind, int layer, QWidget *content);
    void _finish();
    // The content went away by itself.
    void _contentGone();

    OverlayHost *_host;
    Kind _kind;
    int _layer;
    QPointer<QWidget> _content;
    QPointer<QWidget> _barrier;
    bool _dismissible = true;
    bool _open = true;
    bool _leaving = false;
    bool _released = false;
    std::function<void(std::function<void()>)> _exit;
};

// The layer over the screens of one host widget (the root view): banners,
// bottom sheets and dialogs with backdrops, the mini players and the toast
// slot. Every entry covers or follows the host's whole area and is stacked
// by its layer, above the host's own children.
class OverlayHost : public QObject {
    Q_OBJECT
public:
    // Stacking order, bottom to top.
    enum Layer { PlayerLayer = 10, BannerLayer = 20, ModalLayer = 30, ToastLayer = 40 };

    using ModalOptions = OverlayModalOptions;

    // What it shows for a time (its toasts) is timed on `clock`.
    explicit OverlayHost(QWidget *host, Clock &clock = systemClock());
    ~OverlayHost() override;

    QWidget *host() const { return _host; }
    // The clock its timed layers run on (the system's once that one is gone).
    Clock &clock() const;

    // A non-modal strip at the top (or bottom) edge; input elsewhere passes.
    OverlayEntry *showBanner(QWidget *content, Qt::Edge edge = Qt::TopEdge);
    // A sheet at the bottom edge over a backdrop, at most `maxWidth` wide.
    OverlayEntry *showBottomSheet(QWidget *content, const ModalOptions &options = {}, int maxWidth = 640);
    // A dialog centred over a backdrop.
    OverlayEntry *showDialog(QWidget *content, const ModalOptions &options = {});
    // A widget the caller places itself (the toast slot, the mini players);
    // it is kept above lower layers and told about host resizes.
    OverlayEntry *insertFloating(QWidget *widget, int layer);

    const QList<OverlayEntry *> &entries() const { return _entries; }
    OverlayEntry *topModal() const;
    // The widget is in the host's window under the top modal.
    bool isBelowModal(const QWidget *widget) const;

    // The overlay of the window holding `widget` (the root view's), or null.
    static OverlayHost *of(const QWidget *widget);

Q_SIGNALS:
    void hostResized(const QSize &size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class OverlayEntry;
    OverlayEntry *addModal(OverlayEntry::Kind kind, QWidget *content, const ModalOptions &options, int maxWidth);
    void remove(OverlayEntry *entry);
    // Hands focus to the next modal (or ends the guard) as `entry` closes.
    void release(OverlayEntry *entry);
    // Gives the keyboard to `entry`: to the field it last had it in, else
    // its barrier; focus already inside it stays.
    void focusModal(OverlayEntry *entry);
    void layout(OverlayEntry *entry);
    void restack();

    QPointer<QWidget> _host;
    QPointer<Clock> _clock;
    QList<OverlayEntry *> _entries;
    bool _restacking = false;
    bool _guarding = false;
};

// The app-wide overlay of the root view (null before it exists).
OverlayHost *rootOverlay();
void setRootOverlay(OverlayHost *overlay);

}  // namespace quillory
