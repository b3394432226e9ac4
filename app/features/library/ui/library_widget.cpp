/*
 * Puts either the wide or the phone layout in the tab and carries out the two actions they share:
 * opening a deck's details and adding a deck. Show, resize, theme and locale events lead to
 * chooseLayout, which replaces the view only if the layout kind has changed or a rebuild was
 * forced. Taps come in through openDetails and startAdd, which start coroutines without waiting
 * for them. Such a coroutine puts up a progress modal, awaits the API, closes the modal and then
 * reports the outcome through a signal. The open details view is remembered in _details, so that a
 * successful add can close it.
 */
#include "features/library/ui/library_widget.h"

#include <QDebug>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QUuid>
#include <QVBoxLayout>
#include <optional>

#include "config/app_themes.h"
#include "core/core.h"
#include "features/library/library_catalogue.h"
#include "features/library/library_module.h"
#include "features/library/library_speech.h"
#include "features/library/library_texts.h"
#include "features/library/ui/library_details_view.h"
#include "features/library/ui/library_phone.h"
#include "features/library/ui/library_wide.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "utils/device_helper.h"
#include "widgets/common/loading_ring.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {

namespace t = library_texts;

// _catalogue and _speech are built from *_state, so _state has to stay ahead of them in the class:
// members are initialised in declaration order, whatever the order here.
LibraryWidget::LibraryWidget(LibraryModule &module, std::function<void()> onDeckAdded, QWidget *parent)
    : QWidget(parent),
      _module(module),
      _onDeckAdded(std::move(onDeckAdded)),
      _state(new LibraryState(this)),
      _catalogue(new LibraryCatalogue(*_state, LibraryBackend::of(module.core(), this), this)),
      _speech(new LibrarySpeech(*_state, module.speechEngines(), this)) {
    setObjectName(QStringLiteral("libraryTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    detach(_speech->init(), this, "[Library] speech");
    // Clearing _built defeats the early return in chooseLayout, so the view is rebuilt with new
    // colours and texts even though the window's shape is the same.
    auto relook = [this] {
        _built = false;
        chooseLayout();
        update();
    };
    connect(&module.core().themeProvider(), &ThemeProvider::changed, this, relook);
    connect(&module.core().localeProvider(), &LocaleProvider::changed, this, relook);
}

LibraryWidget::~LibraryWidget() = default;

LibraryLook LibraryWidget::look() const {
    return LibraryLook::of(_module.core());
}

void LibraryWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    chooseLayout();
}

void LibraryWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    chooseLayout();
}

// Orientation counts in the wide layout alone. Turning a tablet window from 1024x768 to 768x1024
// makes landscape false and rebuilds; a phone turned from 800x390 to 390x800 keeps its view, and
// with it what the user had open there. A square window counts as portrait.
void LibraryWidget::chooseLayout() {
    const bool wide = DeviceHelper::isTablet(this);
    const QSize win = window()->size();
    const bool landscape = win.width() > win.height();
    if (_built && wide == _wide && (!wide || landscape == _landscape)) return;
    _built = true;
    _wide = wide;
    _landscape = landscape;
    if (_view) {
        // deleteLater lets a handler of the old view that is still running finish first. The view
        // therefore lives on for a moment, so it is hidden at once to keep it from showing beside
        // the new one.
        _view->hide();
        _view->deleteLater();
    }
    if (wide)
        _view = new LibraryWide(*this, landscape, this);
    else
        _view = new LibraryPhone(*this, this);
    layout()->addWidget(_view);
    _view->show();
}

void LibraryWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const LibraryLook l = look();
    const QString theme = _module.core().themeProvider().themeName();
    QLinearGradient g(0, 0, 0, height());
    if (!l.paper && (theme == QLatin1String("fantasy") || theme == QLatin1String("anime")))
        return;  // the theme's own background shows through
    g.setColorAt(0, l.roles.pageTop);
    // A theme without a middle colour gets a plain two-stop gradient from top to bottom.
    if (l.roles.pageMiddle.isValid()) g.setColorAt(0.5, l.roles.pageMiddle);
    g.setColorAt(1, l.roles.pageBottom);
    p.fillRect(rect(), g);
}

void LibraryWidget::openDetails(const Json &deck) {
    detach(showBoxDetails(deck), this, "[Library] details");
}

void LibraryWidget::startAdd(const Json &deck, const Json &info) {
    detach(addBoxToHome(deck, info), this, "[Library] add");
}

void LibraryWidget::speakFront(const LibrarySampleCard &card, const QString &subjectKey) {
    detach(_speech->speak(card.rawTop, card.frontSpeechKey(), subjectKey), this, "[Library] speak");
}

// The deck is taken by value because the coroutine outlives the tap: a reference could dangle
// after the first co_await. The self pointer tells after a co_await whether the tab still exists,
// and must be checked before any member is used.
QCoro::Task<void> LibraryWidget::showBoxDetails(Json deck) {
    QPointer<LibraryWidget> self(this);
    // Read once, before the request, so that the loading view and the details view are of the same
    // kind even if the window is resized in between.
    const bool wide = DeviceHelper::isTablet(this);
    const LibraryLook l = look();
    QPointer<QWidget> loading =
        wide ? library_views::loadingDialog(l) : library_views::loadingSheet(l, window()->height());
    if (wide) {
        ModalDialogOptions options;
        options.dismissible = false;
        detach(showModalDialog(this, loading, options), this, "[Library] loading");
    } else {
        ModalSheetOptions options;
        options.maxHeightFactor = 1.0;
        options.maxWidth = 100000;
        detach(showModalSheet(this, loading, options), this, "[Library] loading");
    }
    // value() throws on anything but an object, hence the is_object test first. A missing key
    // yields null, and null or a number such as 17 fails is_string, so the id becomes an empty
    // string.
    const QString ugid = deck.is_object() && deck.value("box_ugid", nlohmann::ordered_json()).is_string()
                             ? QString::fromStdString(deck["box_ugid"].get<std::string>())
                             : QString();
    Json reply;
    try {
        ApiRequestOptions options;
        options.owner = this;
        reply = co_await _module.core().api().get(LibraryCatalogue::detailsPath(ugid), options);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Library] details failed:" << e.what();
        // The loading view is closed before self is tested, so it goes away even when the tab is
        // already gone.
        if (loading) closeModal(loading);
        if (self) Q_EMIT self->detailsFailed();
        co_return;
    }
    if (!self) co_return;
    if (loading) closeModal(loading);
    // find() gives end() for a reply that is not an object, so an array, a missing "data" and a
    // "data" of another type all end in detailsFailed.
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) {
        Q_EMIT detailsFailed();
        co_return;
    }
    const LibraryDeckDetails details =
        LibraryDeckDetails::from(*data, deck, wide ? t::boxUntitledBox() : QStringLiteral("Untitled"));
    QWidget *view =
        wide ? library_views::detailsDialog(*this, deck, details) : library_views::detailsSheet(*this, deck, details);
    // Set before the signal, so a listener already finds the view through detailsView(). The
    // signal in turn comes before the await, so listeners need not wait for the modal's task to
    // end.
    _details = view;
    Q_EMIT detailsShown(view);
    if (wide) {
        co_await showModalDialog(this, view);
    } else {
        ModalSheetOptions options;
        options.maxHeightFactor = 0.9;
        options.maxWidth = 100000;
        co_await showModalSheet(this, view, options);
    }
}

QCoro::Task<void> LibraryWidget::addBoxToHome(Json deck, Json info) {
    QPointer<LibraryWidget> self(this);
    auto *progress = new QWidget;
    progress->setObjectName(QStringLiteral("libraryAddProgress"));
    progress->setFixedSize(120, 120);
    new LoadingRing(progress, progress, librarySharedRoles().onAction);
    // The ring may be destroyed while the request runs; the guard then turns null and closeModal
    // is skipped.
    QPointer<QWidget> progressGuard(progress);
    ModalDialogOptions options;
    options.dismissible = false;
    detach(showModalDialog(this, progress, options), this, "[Library] adding");
    const QString title = deck.is_object() && deck.value("box_title", nlohmann::ordered_json()).is_string()
                              ? QString::fromStdString(deck["box_title"].get<std::string>())
                              : QString();
    Json reply;
    // The error is carried out of the try block because C++ forbids co_await inside a catch
    // handler, and the quota dialog below is awaited. Other exceptions are wrapped as ApiException
    // so that one branch handles both kinds.
    std::optional<ApiException> failure;
    try {
        ApiRequestOptions request;
        request.method = QStringLiteral("POST");
        request.body = library_details::downloadBody(deck, info);
        request.owner = this;
        // One key per tap: a resend of this request copies nothing twice.
        request.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        reply = co_await _module.core().api().get(QStringLiteral("/v1/box/shared/library/download"), request);
    } catch (const ApiException &e) {
        failure = e;
    } catch (const std::exception &e) {
        failure = ApiException(QString::fromUtf8(e.what()));
    }
    if (failure) {
        if (progressGuard) closeModal(progressGuard);
        if (!self) co_return;
        // 429 is HTTP's "Too Many Requests": the user sees the limit dialog instead of a general
        // error.
        if (failure->status() == 429)
            co_await QuotaExhaustedDialog::showForLimit(this, failure->data());
        else
            ToastService::showError(this, t::libraryErrorAdding());
        // Tested again, since the tab can disappear while the dialog is awaited.
        if (self) Q_EMIT self->addEnded(false);
        co_return;
    }
    if (progressGuard) closeModal(progressGuard);
    if (!self) co_return;
    // A request that went through can still carry a refusal in its body. A missing or null status
    // passes, as does 200 or 200.0; 201 or the text "200" counts as a failure.
    const auto status = reply.find("status");
    if (status != reply.end() && !status->is_null() && !(status->is_number() && status->get<double>() == 200)) {
        ToastService::showError(this, t::libraryFailedToAdd());
        Q_EMIT addEnded(false);
        co_return;
    }
    if (_details) closeModal(_details);
    ToastService::showSuccess(this, t::librarySuccessfullyAdded(title));
    Q_EMIT addEnded(true);
    if (_onDeckAdded) _onDeckAdded();
}

}  // namespace quillory
