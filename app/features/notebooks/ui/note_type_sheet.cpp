/*
 * Builds a sheet with one card for each listed note type and runs it as a modal whose result is
 * the chosen type. A tap goes from the card to the content's callback, which closes the modal with
 * the type; the waiting coroutine then resumes and passes it to the caller. The content builder
 * knows only its callback and nothing of the modal, so it can also be shown alone.
 */
#include "features/notebooks/ui/note_type_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/notebooks/note_subjects.h"
#include "features/notebooks/ui/note_widgets.h"
#include "features/notebooks/ui/notebook_look.h"
#include "l10n/texts/todo_texts.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace note_type_sheet {

// Four bars that show how long a type's guide is.
class DepthBars : public QWidget {
public:
    DepthBars(int lit, QColor on, QColor off, QWidget *parent) : QWidget(parent), _lit(lit), _on(on), _off(off) {
        // Four bars of 20 with three gaps of 4 make 92 pixels, the width the right-to-left
        // positions below count back from.
        setFixedSize(4 * 20 + 3 * 4, 4);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < 4; ++i) {
            // Left to right the bars start at 0, 24, 48 and 72; right to left at 72, 48, 24 and 0.
            // Bar 0 is thus on the side where reading starts, and the lit bars grow from there.
            const int x = rtl ? width() - (i + 1) * 20 - i * 4 : i * 24;
            p.setBrush(i < _lit ? _on : _off);
            p.drawRoundedRect(QRectF(x, 0, 20, 4), 2, 2);
        }
    }

private:
    int _lit;
    QColor _on, _off;
};

struct TypeFace {
    QString title, description;
    NoteGlyph glyph;
    QColor color;
};

// Any type other than the two tested gets the full review title, text and glyph, so a new type
// needs its own branch here. The colour is still looked up from the type as given.
TypeFace faceOf(const QString &type) {
    const TodoTexts &l = TodoTexts::texts();
    const QColor color = NotebookLook::typeColor(type);
    if (type == QLatin1String("treemap")) return {l.noteTreemap(), l.noteTreemapDesc(), NoteGlyph::Tree, color};
    if (type == QLatin1String("example_learning"))
        return {l.noteExampleLearning(), l.noteExampleLearningDesc(), NoteGlyph::Bulb, color};
    return {l.noteFullReview(), l.noteFullReviewDesc(), NoteGlyph::Book, color};
}

// The callback is called without a test, so it must not be empty. The card has no parent until the
// caller adds it to a layout.
QWidget *typeCard(const NotebookLook &look, const QString &type, std::function<void(const QString &)> onTap) {
    const TypeFace face = faceOf(type);
    const ThemeRoles &r = look.roles();
    auto *card = new NoteTile;
    card->setObjectName(QStringLiteral("noteType_") + type);
    card->setAccessibleName(face.title);
    card->setRadius(16);
    if (look.paper)
        card->setColors(r.noteCard, r.noteSheetBorder, 1);
    else
        card->setColors(Theme::alpha(face.color, 0.06), Theme::alpha(face.color, 0.15), 1);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto *badge = new NotePanel(Theme::alpha(face.color, 0.15), Qt::transparent, 0, 12, card);
    badge->setFixedSize(48, 48);
    auto *badgeLayout = new QVBoxLayout(badge);
    // Margins of 12 inside the 48 pixel badge leave exactly the 24 pixels that the glyph needs.
    badgeLayout->setContentsMargins(12, 12, 12, 12);
    badgeLayout->addWidget(new NoteGlyphView(face.glyph, 24, face.color, badge));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(notebookLabel(face.title, look.font(15, QFont::DemiBold), look.text(), card));
    QLabel *desc = notebookLabel(face.description, look.font(12), look.dim(60), card);
    desc->setWordWrap(true);
    column->addWidget(desc);
    column->addSpacing(4);
    column->addWidget(new DepthBars(note_subjects::depthOf(type), face.color, look.dim(15), card), 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    row->addWidget(new NoteGlyphView(NoteGlyph::Forward, 20, look.dim(50), card), 0, Qt::AlignVCenter);
    // The lambda holds its own copies of the callback and type, since the arguments are gone by
    // the time of a click.
    QObject::connect(card, &QAbstractButton::clicked, card, [onTap, type] {
        Haptics::lightImpact();
        onTap(type);
    });
    return card;
}

}  // namespace note_type_sheet

// The panel is returned without a parent, and the caller must place it or delete it.
QWidget *noteTypeSheetContent(const NotebookLook &look, std::function<void(const QString &)> onTap) {
    const ThemeRoles &r = look.roles();
    auto *panel = new NotePanel(r.noteSheet, r.noteSheetBorder, look.paper ? 2 : 1, 20);
    panel->setObjectName(QStringLiteral("noteTypeSheet"));
    look.wrap(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 10, 16, 12);
    column->setSpacing(12);
    auto *handle = new NotePanel(look.dim(30), Qt::transparent, 0, 2, panel);
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    QLabel *title =
        notebookLabel(TodoTexts::texts().noteTypeSheetTitle(), look.font(18, QFont::DemiBold), look.title(), panel);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    for (const QString &type : note_subjects::noteTypes())
        column->addWidget(note_type_sheet::typeCard(look, type, onTap));
    column->addSpacing(12);
    return panel;
}

// Returns while the sheet is still open; the choice arrives later through the callback, which must
// not be empty.
void showNoteTypeSheet(QWidget *context, const NotebookLook &look, std::function<void(const QString &)> onSelect) {
    QPointer<QWidget> ctx(context);
    // The look and callback are taken by value, so the coroutine's frame owns them and does not
    // depend on the caller's references after it suspends.
    auto run = [](QPointer<QWidget> ctx, NotebookLook look,
                  std::function<void(const QString &)> onSelect) -> QCoro::Task<void> {
        QWidget *content = nullptr;
        // The tap callback needs the content widget, which exists only once the builder has
        // returned. It therefore captures this pointer by reference, and the pointer is filled
        // just after. It lives in the coroutine's frame, which stays suspended while the sheet is
        // open.
        QPointer<QWidget> holder;
        content = noteTypeSheetContent(look, [&holder](const QString &type) {
            if (holder) closeModal(holder, type);
        });
        holder = content;
        ModalSheetOptions options;
        options.margin = 16;
        options.barrierColor = Qt::transparent;
        const QVariant chosen = co_await showModalSheet(ctx, content, options);
        // A dismissed sheet gives no value, so the callback is not called at all.
        if (!chosen.isValid() || chosen.isNull()) co_return;
        // The sheet is closed by now; only then does the choice go on.
        onSelect(chosen.toString());
    };
    detach(run(ctx, look, std::move(onSelect)), context, "note type sheet");
}

}  // namespace quillory
