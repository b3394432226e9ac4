/*
 * Shows one note and its files, driven by the provider's changed signal instead of by return
 * values. The page starts on a spinner, asks the provider to select its note on the next turn of
 * the event loop, and from then on picks one of four stacked pages whenever the provider reports a
 * change. A finished guide is parsed into sections, and each section gets a card whose edits go
 * back through the saver and whose tutor request goes to the module's hook. The files drawer is a
 * separate widget that listens to the same provider and rebuilds its rows.
 */
#include "features/notebooks/ui/note_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note_content_blocks.h"
#include "features/notebooks/note_guide_saver.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/note_widgets.h"
#include "features/notebooks/ui/section_card.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace note_detail {

// Equal stretches above and below hold the group at mid-height. `inner` keeps its own width and is
// centred, while `below` is added without an alignment, so it spans the column and its wrapped
// text has room. The page comes back without a parent; the caller has to place it.
QWidget *centred(QWidget *inner, QWidget *below = nullptr, int gap = 0) {
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 0, 32, 0);
    column->addStretch(1);
    inner->setParent(page);
    column->addWidget(inner, 0, Qt::AlignHCenter);
    if (below) {
        column->addSpacing(gap);
        column->addWidget(below);
    }
    column->addStretch(1);
    return page;
}

// Matches are exact and case-sensitive: "pdf" gives the Pdf glyph, while "PDF", an empty string or
// an unlisted kind falls through to the plain file glyph.
NoteGlyph glyphOfType(const QString &fileType) {
    if (fileType == QLatin1String("pdf")) return NoteGlyph::Pdf;
    if (fileType == QLatin1String("audio")) return NoteGlyph::Audio;
    if (fileType == QLatin1String("video")) return NoteGlyph::Video;
    if (fileType == QLatin1String("image")) return NoteGlyph::Image;
    if (fileType == QLatin1String("youtube")) return NoteGlyph::Play;
    return NoteGlyph::File;
}

// The drawer's rows follow the provider's files of the selected note.
class Drawer : public NotePanel {
public:
    Drawer(NotebooksModule &notebooks, const NotebookLook &look)
        : NotePanel(look.roles().noteSheet, look.roles().noteSheetBorder, look.paper ? 2 : 1, 20),
          _provider(notebooks.noteProvider()),
          _look(look) {
        setObjectName(QStringLiteral("noteFilesDrawer"));
        look.wrap(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 12);
        column->setSpacing(10);
        auto *handle = new NotePanel(look.dim(30), Qt::transparent, 0, 2, this);
        handle->setFixedSize(40, 4);
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addWidget(
            notebookLabel(TodoTexts::texts().noteViewFiles(), look.font(17, QFont::DemiBold), look.title(), this));
        auto *list = new QWidget;
        _rows = new QVBoxLayout(list);
        _rows->setContentsMargins(0, 0, 0, 0);
        _rows->setSpacing(6);
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(list);
        list->setAutoFillBackground(false);
        _scroll = scroll;
        column->addWidget(scroll, 1);
        styleNoteScrollBars(this, look.roles());
        connect(&_provider, &NoteProvider::changed, this, [this] { fill(); });
        fill();
    }

private:
    void fill() {
        // takeAt(0) returns null once the layout is empty, which ends the loop. It hands over
        // ownership of the layout item but not of the widget, so the two are freed apart; the
        // closing stretch is an item with no widget.
        while (QLayoutItem *item = _rows->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                // A change can arrive while a row's own delete button is still handling its click,
                // so the row is hidden now and destroyed later from the event loop.
                w->deleteLater();
            }
            delete item;
        }
        const QList<NoteFile> &files = _provider.selectedNoteFiles();
        if (files.isEmpty()) {
            QLabel *none = notebookLabel(TodoTexts::texts().noteCloudEmpty(), _look.font(14), _look.dim(60), nullptr);
            none->setObjectName(QStringLiteral("noteFilesEmpty"));
            none->setAlignment(Qt::AlignCenter);
            _rows->addWidget(none);
        }
        const ThemeRoles &r = _look.roles();
        for (const NoteFile &f : files) {
            auto *row = new NotePanel(r.noteField, Qt::transparent, 0, 12);
            row->setObjectName(QStringLiteral("noteFileRow_") + f.fileUgid);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(12, 8, 8, 8);
            line->setSpacing(10);
            line->addWidget(new NoteGlyphView(glyphOfType(f.fileType), 24, _look.dim(70), row));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *name = new ElidedLabel(row);
            name->setFullText(f.originalFilename);
            name->setFont(_look.font(14));
            setInk(name, _look.text());
            texts->addWidget(name);
            texts->addWidget(notebookLabel(f.fileSizeFormatted(), _look.font(11), _look.dim(55), row));
            line->addLayout(texts, 1);
            auto *remove = new NoteTile(row);
            remove->setObjectName(QStringLiteral("noteFileDelete"));
            remove->setToolTip(TodoTexts::texts().noteDelete());
            remove->setAccessibleName(TodoTexts::texts().noteDelete());
            remove->setFixedSize(36, 36);
            remove->setRadius(18);
            auto *in = new QVBoxLayout(remove);
            in->setContentsMargins(8, 8, 8, 8);
            in->addWidget(new NoteGlyphView(NoteGlyph::Trash, 20, Theme::alpha(r.noteDanger, 0.7), remove));
            // The ids are copied because `f` refers into the provider's list, which may have
            // changed by the time of a click; the QPointer covers the provider itself going away.
            const QString note = f.noteUgid, file = f.fileUgid;
            QPointer<NoteProvider> provider(&_provider);
            connect(remove, &QAbstractButton::clicked, this, [provider, note, file] {
                if (provider) detach(provider->deleteFile(note, file), provider, "note file delete");
            });
            line->addWidget(remove);
            _rows->addWidget(row);
        }
        _rows->addStretch(1);
        // Counts 62 pixels a row plus 8, with an empty list counted as one row for its message.
        // Three files want 194; ten want 628, and in a window 700 high they are cut to 700 / 2 -
        // 80 = 270, after which the list scrolls. The floor of 70 is the height wanted for one
        // row, kept even when the window is very low.
        const int wanted = std::max<int>(1, int(files.size())) * 62 + 8;
        const int half = window() ? window()->height() / 2 - 80 : 320;
        _scroll->setFixedHeight(std::max(70, std::min(wanted, half)));
    }

    NoteProvider &_provider;
    NotebookLook _look;
    QVBoxLayout *_rows = nullptr;
    QScrollArea *_scroll = nullptr;
};

}  // namespace note_detail

QWidget *noteFilesDrawer(NotebooksModule &notebooks, const NotebookLook &look) {
    return new note_detail::Drawer(notebooks, look);
}

NoteDetail::NoteDetail(NotebooksModule &notebooks, QString noteUgid, QWidget *parent)
    : QWidget(parent),
      _notebooks(notebooks),
      _provider(notebooks.noteProvider()),
      _noteUgid(std::move(noteUgid)),
      _look(NotebookLook::of(notebooks.core())) {
    setObjectName(QStringLiteral("noteDetail"));
    _look.wrap(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, _look.paper ? _look.sheet() : _look.roles().noteSheet);
    setPalette(pal);
    // Must exist before the first refresh, since a note that is already selected with a guide
    // reaches showGuide, which calls the saver.
    _saver = new NoteGuideSaver(_provider, _noteUgid, this);
    const ThemeRoles &r = _look.roles();
    const TodoTexts &l = TodoTexts::texts();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new QWidget(this);
    auto *bar = new QHBoxLayout(_header);
    bar->setContentsMargins(8, 8, 12, 8);
    bar->setSpacing(8);
    auto *backButton = new NoteTile(_header);
    backButton->setObjectName(QStringLiteral("noteDetailBack"));
    backButton->setToolTip(SharedTexts::texts().commonBack());
    backButton->setAccessibleName(SharedTexts::texts().commonBack());
    backButton->setFixedSize(40, 40);
    backButton->setRadius(20);
    auto *in = new QVBoxLayout(backButton);
    in->setContentsMargins(9, 9, 9, 9);
    in->addWidget(new NoteGlyphView(NoteGlyph::Back, 22, _look.text(), backButton));
    connect(backButton, &QAbstractButton::clicked, this, [this] { back(); });
    bar->addWidget(backButton);
    auto *title = new ElidedLabel(_header);
    title->setObjectName(QStringLiteral("noteDetailTitle"));
    title->setFont(_look.font(16, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    setInk(title, _look.text());
    _title = title;
    bar->addWidget(title, 1);
    auto *files = new NoteTile(_header);
    files->setObjectName(QStringLiteral("noteViewFiles"));
    files->setAccessibleName(l.noteViewFiles());
    files->setRadius(8);
    auto *fl = new QHBoxLayout(files);
    fl->setContentsMargins(8, 6, 8, 6);
    fl->addWidget(notebookLabel(l.noteViewFiles(), _look.font(13, QFont::Medium), r.noteHeading, files));
    connect(files, &QAbstractButton::clicked, this, [this] { openFiles(); });
    bar->addWidget(files);
    column->addWidget(_header);
    auto *rule = new NotePanel(_look.dim(10), Qt::transparent, 0, 0, this);
    rule->setFixedHeight(1);
    column->addWidget(rule);

    _body = new QStackedWidget(this);
    const AnimationClock &clock = notebooks.core().animationClock();
    _loadingPage = note_detail::centred(new NoteSpinner(clock, 32, 3, _look.paper ? r.noteTitle : QColor(Qt::white)));
    _loadingPage->setObjectName(QStringLiteral("noteDetailLoading"));
    QLabel *processing = notebookLabel(l.noteProcessingMessage(), _look.font(15), _look.text(), nullptr);
    processing->setAlignment(Qt::AlignCenter);
    processing->setWordWrap(true);
    _processingPage = note_detail::centred(new NoteSpinner(clock, 48, 3, r.noteHeading), processing, 24);
    _processingPage->setObjectName(QStringLiteral("noteDetailProcessing"));
    QLabel *error = notebookLabel(l.noteErrorMessage(), _look.font(15), Theme::alpha(r.noteDanger, 0.7), nullptr);
    error->setAlignment(Qt::AlignCenter);
    error->setWordWrap(true);
    _errorPage =
        note_detail::centred(new NoteGlyphView(NoteGlyph::Error, 56, Theme::alpha(r.noteDanger, 0.6)), error, 16);
    _errorPage->setObjectName(QStringLiteral("noteDetailError"));
    auto *cards = new QWidget;
    cards->setAutoFillBackground(false);
    _cardColumn = new QVBoxLayout(cards);
    _cardColumn->setContentsMargins(16, 12, 16, 32);
    _cardColumn->setSpacing(12);
    // This stretch stays last: cards are inserted by index in front of it, so a short guide sits
    // at the top.
    _cardColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("noteDetailGuide"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(cards);
    cards->setAutoFillBackground(false);
    _guidePage = scroll;
    for (QWidget *page : {_loadingPage, _processingPage, _errorPage, _guidePage}) _body->addWidget(page);
    column->addWidget(_body, 1);

    installEscapeBack(this, [this] { back(); });
    styleNoteScrollBars(this, r);
    connect(&_provider, &NoteProvider::changed, this, [this] { refresh(); });
    refresh();
    // The note and its files are loaded once the page is drawn.
    QPointer<NoteDetail> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_provider.selectNote(self->_noteUgid), self, "note select");
    });
}

NoteDetail::~NoteDetail() = default;

// Derives header, state and page from the provider alone, in a fixed order: not this note,
// processing, failed, no guide yet, guide. Repeated calls with the same data end in the same
// state.
void NoteDetail::refresh() {
    const std::optional<Note> &note = _provider.selectedNote();
    // The provider has one selection, so another note, or none, may be selected; the page then
    // shows its spinner and hides the header instead of displaying another note's content.
    const bool mine = note && note->noteUgid == _noteUgid;
    _header->setVisible(mine);
    if (!mine) {
        _state = State::Loading;
        _body->setCurrentWidget(_loadingPage);
        return;
    }
    _title->setFullText(note->title);
    if (note->isProcessing()) {
        _state = State::Processing;
        _body->setCurrentWidget(_processingPage);
    } else if (note->isError()) {
        _state = State::Error;
        _body->setCurrentWidget(_errorPage);
    } else if (!note->studyGuide || note->studyGuide->isEmpty()) {
        _state = State::Loading;
        _body->setCurrentWidget(_loadingPage);
    } else {
        _state = State::Guide;
        showGuide(*note->studyGuide);
        _body->setCurrentWidget(_guidePage);
    }
}

// Turns guide text into cards, reusing those that exist. With 5 cards and 3 sections, cards 4 and
// 3 go and 0 to 2 are given new sections; with 3 cards and 5 sections, 0 to 2 are updated and 3
// and 4 are made.
void NoteDetail::showGuide(const QString &json) {
    // Parsed once per distinct text.
    if (_parsedText && *_parsedText == json) return;
    _parsedText = json;
    _guide = StudyGuide::fromJsonString(json);
    ++_parses;
    _saver->setShown(_guide);
    const auto &sections = _guide.sections;
    // A card keeps its place and flags; it shows the section now there.
    while (_cards.size() > sections.size()) {
        // Cards leave only from the end, which keeps the index captured by each remaining card's
        // callbacks equal to its place.
        SectionCard *gone = _cards.takeLast();
        _cardColumn->removeWidget(gone);
        // Leaves destruction to the event loop, as the change that led here may come from inside
        // this card's own save.
        gone->deleteLater();
    }
    for (int i = 0; i < sections.size(); ++i) {
        if (i < _cards.size()) {
            _cards[i]->setSection(sections[i]);
            continue;
        }
        QPointer<NoteDetail> self(this);
        auto *card = new SectionCard(
            sections[i], i, _look, _notebooks.core().animationClock(),
            [self, i](QString content) -> QCoro::Task<void> {
                // The captures live in the lambda object, not in the coroutine's frame, and are
                // read only before the first suspension. `content` is a by-value parameter, so the
                // frame owns it.
                if (!self) co_return;
                co_await self->saveSection(i, std::move(content));
            },
            [self, i] {
                if (self) self->askTutor(i);
            });
        _cardColumn->insertWidget(i, card);
        _cards.append(card);
    }
}

QCoro::Task<void> NoteDetail::saveSection(int index, QString content) {
    co_await _saver->save(index, std::move(content));
}

// An index outside the guide yields an empty section, and a missing note yields no theme, so the
// call gives a result in either case; index 3 in a guide of 3 sections is already outside.
NoteTutorInputs NoteDetail::tutorInputs(int index) const {
    const std::optional<Note> &note = _provider.selectedNote();
    const GuideSection section = index >= 0 && index < _guide.sections.size() ? _guide.sections[index] : GuideSection{};
    return noteTutorInputs(section, note ? note->noteTheme : std::nullopt,
                           _notebooks.core().localeProvider().languageCode());
}

void NoteDetail::askTutor(int index) {
    const NoteTutorInputs inputs = tutorInputs(index);
    if (_notebooks.openTutor) {
        _notebooks.openTutor(this, inputs);
        return;
    }
    // The tutor's chat arrives with the AI subsystem; say so honestly.
    ToastService::show(this, QStringLiteral("The AI tutor is not available yet"), ToastIcon::Info);
}

void NoteDetail::openFiles() {
    ModalSheetOptions options;
    options.margin = 16;
    options.barrierColor = Qt::transparent;
    options.maxHeightFactor = 0.5;
    // The lambda captures nothing and takes all it needs as parameters, because the temporary
    // lambda is gone after this statement while the coroutine may still be waiting; the parameters
    // are kept in its frame.
    detach(
        [](QPointer<NoteDetail> self, QWidget *drawer, ModalSheetOptions options) -> QCoro::Task<void> {
            co_await showModalSheet(self, drawer, options);
        }(this, noteFilesDrawer(_notebooks, _look), options),
        this, "note files drawer");
}

void NoteDetail::back() {
    // The selection is dropped first, even if no route is found, so the provider is not left with
    // a note whose page is closing.
    _provider.clearSelection();
    Route *route = Navigator::routeOf(this);
    if (route && route->navigator()) {
        // pop() takes the topmost route, which is this page only if it is current. With something
        // open above it, the page's own route is removed directly instead.
        if (route->isCurrent())
            route->navigator()->pop();
        else
            route->navigator()->removeRoute(route);
    }
}

}  // namespace quillory
