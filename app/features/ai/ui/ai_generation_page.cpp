/*
 * Puts a generation run's dialogs, toasts and quota notices over the window of the page that hosts
 * it. The opening methods store the dialog they show, and pop takes down one layer per call:
 * success, else generating, else the page itself. Opening calls and notices do nothing once the
 * page has gone, since it is held in a guarded pointer.
 */
#include "features/ai/ui/ai_generation_page.h"

#include <QCoreApplication>
#include <QEvent>

#include "core/core.h"
#include "features/ai/ui/generating_cards_dialog.h"
#include "features/ai/ui/success_dialog.h"
#include "l10n/app_localizations.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {

namespace {

// A dialog's room in the overlay: the window less its margins.
QSize fullScreen(QSize window) {
    // A 1000 by 700 window gives 920 by 620; one 60 wide would give -20, which the lower bound
    // lifts to 1.
    return (window - QSize(80, 80)).expandedTo(QSize(1, 1));
}

}  // namespace

AiGenerationPage::AiGenerationPage(Core &core, QWidget *page, std::function<void()> closePage)
    : AiGenerationScreen(page), _core(core), _page(page), _closePage(std::move(closePage)) {}

AiGenerationPage::~AiGenerationPage() {
    // Dialogs over a page that went stay no longer than the page.
    if (_generating) closeModal(_generating);
    if (_success) closeModal(_success);
}

void AiGenerationPage::openGenerating(AiJobProgressNotifier *progress) {
    if (!_page) return;
    auto *dialog = new GeneratingCardsDialog(_core, progress);
    QWidget *window = _page->window();
    dialog->setFixedSize(fullScreen(window->size()));
    // The filter keeps the dialog's fixed size in step with the window. Qt holds one entry per
    // filter object, so opening a second run on the same window does not make it fire twice.
    window->installEventFilter(this);
    _generating = dialog;
    ModalDialogOptions options;
    options.dismissible = false;
    options.barrierColor = dialog->pageColour();
    detach(showModalDialog(_page, dialog, options), this, "generating dialog");
    dialog->setFocus();
}

bool AiGenerationPage::eventFilter(QObject *watched, QEvent *event) {
    // The generating view covers the whole window as it changes size.
    if (event->type() == QEvent::Resize && _generating && _page && watched == _page->window())
        _generating->setFixedSize(fullScreen(_page->window()->size()));
    return AiGenerationScreen::eventFilter(watched, event);
}

void AiGenerationPage::pop() {
    // The success dialog goes first and its pointer is cleared by hand, so the next pop moves on
    // to the layer below even if the closed dialog has not been deleted yet.
    if (_success) {
        closeModal(_success);
        _success = nullptr;
    } else if (_generating) {
        closeModal(_generating);
        _generating = nullptr;
    } else if (_closePage) {
        // On the next turn of the loop: closing the page deletes this screen,
        // which must not happen inside its own call.
        QMetaObject::invokeMethod(qApp, _closePage, Qt::QueuedConnection);
    }
}

void AiGenerationPage::openSuccess(std::function<void()> completion) {
    if (!_page) return;
    auto *dialog = new SuccessDialog(_core, std::move(completion));
    _success = dialog;
    ModalDialogOptions options;
    options.dismissible = false;
    detach(showModalDialog(_page, dialog, options), this, "success dialog");
}

void AiGenerationPage::toast(const QString &text, bool success) {
    if (_page) ToastService::show(_page, text, success ? ToastIcon::Success : ToastIcon::Error);
}

void AiGenerationPage::showLongFile(int needed, int remaining) {
    if (!_page) return;
    const AppLocalizations &l = *AppLocalizations::current();
    QuotaExhaustedDialog::open(_page, l.generateFromFile(), l.fileAiLongFile(needed, remaining),
                               QuotaExhaustedDialog::Icon::Hourglass);
}

void AiGenerationPage::showLimit(std::optional<Json> details) {
    if (_page) detach(QuotaExhaustedDialog::showForLimit(_page, std::move(details), true), this, "quota dialog");
}

}  // namespace quillory
