/*
 * Lets the user tick cloud files in a modal sheet and hands the ticked ones to a callback. The
 * entry point starts a detached coroutine that fetches the files, filters them and shows the
 * panel, then waits for the sheet to close. Panel and coroutine share one list: the confirm button
 * fills it before closing with true, and the coroutine reads it only after seeing that true.
 * Closing any other way leaves the callback uncalled.
 */
#include "features/notebooks/ui/cloud_files_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <memory>

#include "config/look.h"
#include "features/notebooks/ui/note_widgets.h"
#include "features/notebooks/ui/notebook_look.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/todo_texts.h"
#include "services/file_folder.service.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/pill_button.h"

namespace quillory {

namespace cloud_files_sheet {

// Marks are kept by file id, apart from the row widgets, and each sheet starts with none, so an
// earlier selection is not shown as ticked.
class Body : public NotePanel {
public:
    Body(const NotebookLook &look, QList<CloudFile> files, std::shared_ptr<QList<CloudFile>> chosen)
        : NotePanel(look.roles().noteSheet, look.roles().noteSheetBorder, look.paper ? 2 : 1, 20),
          _files(std::move(files)) {
        setObjectName(QStringLiteral("cloudFilesSheet"));
        look.wrap(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 16);
        column->setSpacing(10);
        auto *handle = new NotePanel(look.dim(30), Qt::transparent, 0, 2, this);
        handle->setFixedSize(40, 4);
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addWidget(
            notebookLabel(TodoTexts::texts().noteFromCloud(), look.font(17, QFont::DemiBold), look.title(), this));
        // Created without a parent because the scroll area takes ownership in setWidget below.
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        if (_files.isEmpty())
            rows->addWidget(notebookLabel(TodoTexts::texts().noteCloudEmpty(), look.font(14), look.dim(60), list));
        const ThemeRoles &r = look.roles();
        for (const CloudFile &f : std::as_const(_files)) {
            auto *row = new NoteTile(list);
            row->setObjectName(QStringLiteral("cloudFile_") + f.fileUgid);
            row->setCheckable(true);
            row->setRadius(12);
            row->setColors(r.noteField, Qt::transparent);
            row->setAccessibleName(f.originalFilename);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(12, 10, 12, 10);
            line->setSpacing(10);
            line->addWidget(new NoteGlyphView(NoteGlyph::File, 20, look.dim(70), row));
            QLabel *name = notebookLabel(f.originalFilename, look.font(14), look.text(), row);
            line->addWidget(name, 1);
            auto *mark = new NoteGlyphView(NoteGlyph::Check, 18, r.noteBrand, row);
            mark->setVisible(false);
            line->addWidget(mark);
            const QString id = f.fileUgid;
            // The row is the connection's context, so the handler goes away with it. The id is
            // copied because the loop variable does not outlive its iteration.
            QObject::connect(row, &QAbstractButton::toggled, row, [this, row, mark, id, &r](bool on) {
                if (on)
                    _marked.insert(id);
                else
                    _marked.remove(id);
                mark->setVisible(on);
                row->setColors(on ? Theme::alpha(r.noteBrand, 0.15) : r.noteField,
                               on ? r.noteBrand : QColor(Qt::transparent), 1.5);
            });
            rows->addWidget(row);
        }
        // The scroll area stretches the list to its own height; this takes up the spare space so
        // that a few rows stay at the top.
        rows->addStretch(1);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(list);
        // Has to follow setWidget, which turns the widget's background fill on; set earlier, it
        // would be undone and the list would cover the panel's colour.
        list->setAutoFillBackground(false);
        // Grows by 52 per file up to 360, then scrolls: 3 files give 164, while 7 would give 372
        // and are held at 360. An empty list counts as one row, giving 60, which leaves room for
        // its message.
        scroll->setMinimumHeight(std::min(360, 52 * int(std::max<qsizetype>(1, _files.size())) + 8));
        column->addWidget(scroll, 1);
        styleNoteScrollBars(this, look.roles());
        auto *confirm = new PillButton(this);
        confirm->setObjectName(QStringLiteral("cloudFilesConfirm"));
        confirm->setText(SharedTexts::texts().commonDone());
        confirm->setFill(r.noteBrand);
        confirm->setInk(Qt::white);
        confirm->setFixedHeight(46);
        confirm->setFont(look.font(15, QFont::DemiBold));
        // The result is stored before closing, since the waiting coroutine reads it once the sheet
        // reports true.
        QObject::connect(confirm, &QPushButton::clicked, this, [this, chosen] {
            *chosen = marked();
            closeModal(this, QVariant(true));
        });
        column->addWidget(confirm);
    }
    // Walks the files rather than the set, which has no order, so the result follows the fetched
    // order and not the order of tapping.
    QList<CloudFile> marked() const {
        QList<CloudFile> out;
        for (const CloudFile &f : _files)
            if (_marked.contains(f.fileUgid)) out.append(f);
        return out;
    }

private:
    QList<CloudFile> _files;
    QSet<QString> _marked;
};

// Filter and callback are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> run(QPointer<QWidget> context, bool papercraft,
                      std::function<void(const QList<CloudFile> &)> onSelected, QString filter) {
    QList<CloudFile> files = co_await FileFolderService::getFiles();
    // The widget may be destroyed during the fetch; the guarded pointer is then null and the run
    // ends without a callback.
    if (!context) co_return;
    if (!filter.isEmpty()) files.removeIf([&](const CloudFile &f) { return f.fileCategory() != filter; });
    // The caller's direction and font, on paper or dark.
    NotebookLook look;
    look.paper = papercraft;
    look.rtl = context->layoutDirection() == Qt::RightToLeft;
    look.family = context->font().family();
    // Shared, so the selection stays readable here even if the panel is already gone when the wait
    // ends.
    auto chosen = std::make_shared<QList<CloudFile>>();
    auto *body = new Body(look, std::move(files), chosen);
    ModalSheetOptions options;
    options.margin = 16;
    const QVariant confirmed = co_await showModalSheet(context, body, options);
    // A dismissed sheet stops here, whereas confirming with nothing ticked goes on and passes an
    // empty list, which a caller can take as clearing its selection.
    if (!confirmed.toBool()) co_return;
    onSelected(*chosen);
}

}  // namespace cloud_files_sheet

void CloudFilesSheet::show(QWidget *context, bool papercraft, std::function<void(const QList<CloudFile> &)> onSelected,
                           const QString &fileTypeFilter) {
    detach(cloud_files_sheet::run(context, papercraft, std::move(onSelected), fileTypeFilter), context,
           "cloud files sheet");
}

}  // namespace quillory
