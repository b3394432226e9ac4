/*
 * Shows the notebooks page: a header that starts a new note and opens the filter rows, the list of
 * notes, and the sheets and dialogs that rename, move and delete notes or edit folders. The note
 * provider holds the notes, the folders and the chosen filters; taps call it, and its `changed`
 * signal leads to rebuild(), which draws the filters and the list again from the provider's state.
 * Colours, font and direction come from `_look`, a snapshot taken anew when the theme or language
 * changes. Longer work runs as detached coroutines, which take what they need as parameters
 * because widgets may be gone by the time they resume.
 */
#include "features/notebooks/ui/notebooks_main.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/add_note_wizard.h"
#include "features/notebooks/ui/note_detail.h"
#include "features/notebooks/ui/note_folder_dialog.h"
#include "features/notebooks/ui/note_item.h"
#include "features/notebooks/ui/note_type_sheet.h"
#include "features/notebooks/ui/note_widgets.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace notebooks_main {

const TodoTexts &texts() {
    return TodoTexts::texts();
}

// A clickable box with a rounded fill and outline.
class Box : public QWidget {
public:
    Box(QColor fill, QColor line, int radius, std::function<void()> tap, QWidget *parent)
        : QWidget(parent), _fill(fill), _line(line), _radius(radius), _tap(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
    }
    void setColors(QColor fill, QColor line) {
        _fill = fill;
        _line = line;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A fully transparent line means no outline at all, so callers pass Qt::transparent to
        // leave it out.
        p.setPen(_line.alpha() ? QPen(_line, 1) : Qt::NoPen);
        p.setBrush(_fill);
        // A 1 px pen is centred on its path, so the half pixel inset puts the stroke on whole
        // pixels inside the widget: a box 100 wide is outlined from 0.5 to 99.5. Without it the
        // outer half of the stroke would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        // The tap runs on release, and a press dragged off the box before letting go does nothing.
        // The last test is needed because calling an empty std::function throws.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _tap) _tap();
    }

private:
    QColor _fill, _line;
    int _radius;
    std::function<void()> _tap;
};

QColor alpha(QColor c, double a) {
    // Replaces the alpha of the colour rather than multiplying it, on a copy: a colour already at
    // 0.5 passed with 0.3 comes back at 0.3.
    c.setAlphaF(a);
    return c;
}

// A sheet's card: handle on top, rows below, in the look's colours.
class SheetCard : public QWidget {
public:
    // Keeps its own copy of the look, so an open sheet stays in the colours it was made with even
    // if the page's `_look` changes meanwhile. It is made without a parent and handed to
    // showModalSheet() or showModalDialog().
    SheetCard(const NotebookLook &look, const QString &name) : _look(look) {
        setObjectName(name);
        look.wrap(this);
        column = new QVBoxLayout(this);
        // No side margins: the option rows reach both edges, so their hover fill does too, and
        // they bring their own 20 px of padding.
        column->setContentsMargins(0, 10, 0, 12);
        column->setSpacing(0);
        auto *handle = new NotePanel(look.dim(30), Qt::transparent, 0, 2, this);
        handle->setFixedSize(40, 4);
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addSpacing(8);
    }
    // Adds one row to the card and returns it unconnected; the caller decides what a click does
    // and may restyle it, as the folder rows of the move sheet do.
    QPushButton *option(const QString &name, const QString &icon, const QString &label, const QColor &color) {
        auto *b = new QPushButton(icon + QStringLiteral("   ") + label, this);
        b->setObjectName(name);
        b->setFont(_look.font(15));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(48);
        // The alignment is chosen by hand from the look, since a push button centres its text by
        // default.
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;text-align:%2;"
                                        "padding:0 20px;}QPushButton:hover{background:%3;}")
                             .arg(cssColor(color), _look.rtl ? QStringLiteral("right") : QStringLiteral("left"),
                                  cssColor(_look.dim(8))));
        column->addWidget(b);
        return b;
    }
    QVBoxLayout *column;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The paper look has a 2 px outline and the dark look a 1 px one; the 1 px inset of the
        // rectangle below leaves room for the outer half of the wider pen.
        p.setPen(_look.paper ? QPen(alpha(_look.accent(), 0.6), 2)
                             : QPen(alpha(_look.roles().noteSheetBorder, 0.5), 1));
        p.setBrush(_look.sheet());
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
    }

private:
    NotebookLook _look;
};

// Shared by the actions sheet and the move sheet, which follow one another and so keep the same
// limits.
ModalSheetOptions sheetOptions() {
    ModalSheetOptions o;
    o.margin = 16;
    o.maxWidth = 560;
    o.maxHeightFactor = 0.5;
    return o;
}

}  // namespace notebooks_main

using notebooks_main::alpha;
using notebooks_main::Box;

// Builds the widgets that live as long as the page, then connects the signals, then fills
// everything through rebuild(). That order matters: rebuild() uses the filter column, the refresh
// label and the list without testing them, so they must exist before the first call or signal.
NotebooksMain::NotebooksMain(NotebooksModule &notebooks, QWidget *parent)
    : QWidget(parent), _notebooks(notebooks), _provider(notebooks.noteProvider()) {
    setObjectName(QStringLiteral("notebooksMain"));
    _look = NotebookLook::of(notebooks.core());
    // Default actions for creating and opening a note. The click handlers look these members up at
    // the moment of the click, so a replacement takes effect without a rebuild, and an empty one
    // turns the click off.
    onCreateNote = [this] { showNoteTypeSheet(this, _look, [this](const QString &type) { openWizard(type); }); };
    onOpenNote = [this](const QString &noteUgid) { openDetail(noteUgid); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);

    // The header: the title box, and the filter button at the right end in
    // every language.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("notebooksHeader"));
    // A direction set on the widget itself is not overridden by the one rebuild() gives the page.
    // The children inherit left to right from here, which is why rebuild() has to turn the title
    // row by hand.
    header->setLayoutDirection(Qt::LeftToRight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    // The empty colours are placeholders: rebuild() at the end of this constructor sets the real
    // ones before the box is first painted.
    auto *titleBox = new Box(
        {}, {}, 16,
        [this] {
            if (onCreateNote) onCreateNote();
        },
        header);
    titleBox->setObjectName(QStringLiteral("notebooksTitleBox"));
    titleBox->setFixedHeight(56);
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(18, 0, 18, 0);
    auto *plus = new QLabel(QStringLiteral("+"), titleBox);
    plus->setObjectName(QStringLiteral("notebooksPlus"));
    auto *title = new QLabel(titleBox);
    title->setObjectName(QStringLiteral("notebooksTitle"));
    titleRow->addWidget(plus);
    titleRow->addSpacing(8);
    titleRow->addWidget(title, 1);
    _filterButton = new QToolButton(header);
    _filterButton->setObjectName(QStringLiteral("notebooksFilterButton"));
    _filterButton->setFixedSize(56, 56);
    _filterButton->setCursor(Qt::PointingHandCursor);
    connect(_filterButton, &QToolButton::clicked, this, [this] { toggleFilterMenu(); });
    headerRow->addWidget(titleBox, 1);
    headerRow->addWidget(_filterButton);
    column->addWidget(header);

    _filters = new QWidget(this);
    _filters->setObjectName(QStringLiteral("notebooksFilters"));
    _filterColumn = new QVBoxLayout(_filters);
    _filterColumn->setContentsMargins(0, 0, 0, 0);
    _filterColumn->setSpacing(4);
    // The rows are closed by height, not hidden: they are built even while the menu is shut, and
    // placeFilterRows() opens them by raising this limit.
    _filters->setMaximumHeight(0);
    column->addWidget(_filters);

    _refreshing = ListPull::indicator(28, this);
    column->addWidget(_refreshing);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("notebooksList"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // A scroll area receives its mouse, wheel and touch events on the viewport, so the filter that
    // detects the pull has to sit there.
    _scroll->viewport()->installEventFilter(this);
    _listContent = new QWidget;
    _listContent->setAutoFillBackground(false);
    _list = new QVBoxLayout(_listContent);
    // The 90 px at the bottom let the last note scroll well clear of the lower edge.
    _list->setContentsMargins(0, 4, 0, 90);
    _list->setSpacing(8);
    _scroll->setWidget(_listContent);
    column->addWidget(_scroll, 1);

    // The chips merely set a filter on the provider and redraw nothing themselves; the new state
    // reaches the screen through this signal.
    connect(&_provider, &NoteProvider::changed, this, [this] { rebuild(); });
    const auto relook = [this] {
        // The look must be read again before the rebuild, which otherwise would draw with the old
        // theme's colours and the old language's direction.
        _look = NotebookLook::of(_notebooks.core());
        rebuild();
    };
    connect(&notebooks.core().themeProvider(), &ThemeProvider::changed, this, relook);
    connect(&notebooks.core().localeProvider(), &LocaleProvider::changed, this, relook);
    rebuild();
    detach(_provider.initialize(), this, "notebooks initialize");
}

AddNoteWizard *NotebooksMain::openWizard(const QString &noteType) {
    auto *wizard = new AddNoteWizard(_notebooks, noteType);
    wizard->pickCloud = _notebooks.pickCloud;
    // The wizard's callback holds a guarded pointer instead of `this`, so a note created after
    // this page was deleted opens nothing rather than touching a dead widget.
    QPointer<NotebooksMain> self(this);
    // The new note opens in its page, which follows it until it is ready.
    wizard->onCreated = [self](const QString &noteUgid) {
        if (self) self->openDetail(noteUgid);
    };
    return pushPage(this, wizard, QStringLiteral("addNoteWizard")) ? wizard : nullptr;
}

NoteDetail *NotebooksMain::openDetail(const QString &noteUgid) {
    auto *detail = new NoteDetail(_notebooks, noteUgid);
    return pushPage(this, detail, QStringLiteral("noteDetail")) ? detail : nullptr;
}

// Returns a copy, so the caller can go on using the note when the provider's list changes. An id
// that is no longer in the list gives nullopt, on which the rename and move sheets do not open.
std::optional<Note> NotebooksMain::noteOf(const QString &noteUgid) const {
    for (const Note &n : _provider.notes())
        if (n.noteUgid == noteUgid) return n;
    return std::nullopt;
}

// Gives the ids in list order, and none while the provider loads, because rebuildList() then shows
// the progress ring in place of the notes.
QStringList NotebooksMain::shownNotes() const {
    QStringList ids;
    for (const Note &n : _provider.filteredNotes()) ids << n.noteUgid;
    return _provider.isLoading() ? QStringList() : ids;
}

void NotebooksMain::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
}

// Restyles the header in place, and throws away and recreates the filter rows and the notes. The
// texts are fetched on each run, so a language change needs no other path.
void NotebooksMain::rebuild() {
    const TodoTexts &l = notebooks_main::texts();
    _look.wrap(this);
    // Box declares no Q_OBJECT, so this lookup tells it from other widgets by the object name
    // alone. The name must stay reserved for a Box, since setColors() is called on whatever is
    // found.
    if (auto *titleBox = findChild<Box *>(QStringLiteral("notebooksTitleBox"))) {
        const QColor fill = _look.paper ? alpha(_look.sand(), 0.24) : _look.dim(5);
        const QColor line = _look.paper ? QColor(Qt::transparent) : alpha(_look.accent(), 0.25);
        titleBox->setColors(fill, line);
        // The title box inherits left to right from the header, so the row's order and the title's
        // alignment are both switched here; in a right-to-left language the plus then stands at
        // the right of the title.
        static_cast<QBoxLayout *>(titleBox->layout())
            ->setDirection(_look.rtl ? QBoxLayout::RightToLeft : QBoxLayout::LeftToRight);
        auto *title = findChild<QLabel *>(QStringLiteral("notebooksTitle"));
        title->setText(l.notePageTitle());
        title->setFont(_look.font(16, QFont::DemiBold));
        title->setAlignment(Qt::AlignVCenter | (_look.rtl ? Qt::AlignRight : Qt::AlignLeft));
        setInk(title, _look.title());
        auto *plus = findChild<QLabel *>(QStringLiteral("notebooksPlus"));
        plus->setFont(_look.font(22, QFont::DemiBold));
        setInk(plus, _look.accent());
        // A rebuild can come while the menu is open, so the arrow is taken from the flag and not
        // reset to closed.
        _filterButton->setText(_filterMenuOpen ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
        _filterButton->setFont(_look.font(20));
        _filterButton->setStyleSheet(
            QStringLiteral("QToolButton{color:%1;background:%2;border:%3;border-radius:16px;}")
                .arg(cssColor(_look.title()), cssColor(fill),
                     _look.paper ? QStringLiteral("none") : QStringLiteral("1px solid ") + cssColor(line)));
    }
    setInk(_refreshing, _look.text());
    _refreshing->setText(QStringLiteral("\u27F3"));
    rebuildFilters();
    rebuildList();
}

// Builds one empty row that scrolls sideways. The row widget is returned for the filter column,
// and `line` receives the layout into which the caller puts the chips.
QWidget *NotebooksMain::chipRow(const QString &name, QHBoxLayout **line) {
    auto *scroll = new QScrollArea(_filters);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    // placeFilterRows() counts on this height: 40 px and the column's spacing of 4 make its 44 px
    // per row. Change them together, or the open menu will cut off its last row or leave a gap.
    scroll->setFixedHeight(40);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    // A rule without a selector also reaches the widgets inside, so a child that wants a
    // background must set its own, as the pencil and the new folder button do.
    content->setStyleSheet(QStringLiteral("background:transparent;"));
    *line = new QHBoxLayout(content);
    (*line)->setContentsMargins(0, 4, 0, 4);
    (*line)->setSpacing(8);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The chip is made without a parent and gets one when the caller adds it to a row. Selection is
// shown by a sand fill in the paper look and by an accent outline in the dark look, with stronger
// text in both.
QWidget *NotebooksMain::filterChip(const QString &label, bool selected, std::optional<QColor> dot,
                                   std::function<void()> tap) {
    auto *chip =
        new Box(selected && _look.paper ? alpha(_look.sand(), 0.3) : QColor(Qt::transparent),
                selected && !_look.paper ? _look.accent() : QColor(Qt::transparent), 16, std::move(tap), nullptr);
    chip->setObjectName(selected ? QStringLiteral("notebooksChipSelected") : QStringLiteral("notebooksChip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(6);
    if (dot) {
        auto *d = new NotePanel(*dot, Qt::transparent, 0, 4, chip);
        d->setFixedSize(8, 8);
        row->addWidget(d);
    }
    row->addWidget(notebookLabel(label, _look.font(13, selected ? QFont::Medium : QFont::Normal),
                                 selected ? _look.text() : _look.dim(70), chip));
    return chip;
}

// `isAllButton` leaves out the coloured dot. An empty `edit` leaves out the pencil and the context
// menu, which is how the two fixed chips, ungrouped and show all, avoid being editable.
QWidget *NotebooksMain::folderChip(const QString &label, const QColor &color, bool selected, bool isAllButton,
                                   std::function<void()> tap, std::function<void()> edit) {
    const QColor unselectedLine = _look.paper ? alpha(_look.sand(), 0.4) : _look.dim(15);
    auto *chip = new Box(selected ? alpha(color, 0.15) : QColor(Qt::transparent),
                         selected ? alpha(color, 0.6) : unselectedLine, 16, std::move(tap), nullptr);
    chip->setObjectName(QStringLiteral("notebooksFolderChip"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 2, edit ? 4 : 12, 2);
    row->setSpacing(6);
    if (!isAllButton) {
        auto *d = new NotePanel(color, Qt::transparent, 0, 4, chip);
        d->setFixedSize(8, 8);
        row->addWidget(d);
    }
    row->addWidget(notebookLabel(label, _look.font(12, selected ? QFont::DemiBold : QFont::Normal),
                                 selected ? color : _look.dim(_look.paper ? 80 : 70), chip));
    if (edit) {
        auto *pencil = new QToolButton(chip);
        pencil->setObjectName(QStringLiteral("notebooksFolderEdit"));
        pencil->setText(QStringLiteral("\u270E"));
        pencil->setFixedSize(22, 22);
        pencil->setStyleSheet(QStringLiteral("QToolButton{background:%1;color:%2;border:none;border-radius:11px;}")
                                  .arg(cssColor(alpha(QColor(0xFFBF00), 0.15)), cssColor(QColor(0xFFBF00))));
        // The button takes its own mouse events, so pressing the pencil does not also run the
        // chip's tap and change the filter.
        connect(pencil, &QToolButton::clicked, chip, [edit] { edit(); });
        // A right click on the chip opens the same editor. It cannot set the filter as well,
        // because Box reacts to the left button alone.
        chip->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chip, &QWidget::customContextMenuRequested, chip, [edit] { edit(); });
        row->addWidget(pencil);
    }
    return chip;
}

// Recreates the rows from the provider's state: themes if there are any, then types, then folders.
// `line` is pointed at the newest row by each chipRow() call, so a row's chips must be added
// before the next row is made.
void NotebooksMain::rebuildFilters() {
    const TodoTexts &l = notebooks_main::texts();
    while (QLayoutItem *item = _filterColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QHBoxLayout *line = nullptr;
    // Subjects, only when some note has one.
    const QStringList themes = _provider.availableThemes();
    if (!themes.isEmpty()) {
        _filterColumn->addWidget(chipRow(QStringLiteral("notebooksThemeFilters"), &line));
        line->addWidget(filterChip(l.noteCategoryAll() + QStringLiteral(" (%1)").arg(_provider.totalNotesCount()),
                                   _provider.themeFilter() == NoteProvider::kAll, std::nullopt,
                                   [this] { _provider.setThemeFilter(NoteProvider::kAll); }));
        for (const QString &theme : themes) {
            int count = 0;
            // Counts over all notes, not the filtered ones, so the number stays the same whichever
            // filters are on: with 3 of 10 notes on a theme, its chip says (3) beside an "all"
            // chip saying (10).
            for (const Note &n : _provider.notes())
                if (n.noteTheme.value_or(QString()) == theme) ++count;
            line->addWidget(filterChip(theme + QStringLiteral(" (%1)").arg(count), _provider.themeFilter() == theme,
                                       std::nullopt, [this, theme] { _provider.setThemeFilter(theme); }));
        }
        line->addStretch(1);
    }
    _filterColumn->addWidget(chipRow(QStringLiteral("notebooksTypeFilters"), &line));
    line->addWidget(filterChip(l.noteCategoryAll(), _provider.typeFilter() == NoteProvider::kAll, std::nullopt,
                               [this] { _provider.setTypeFilter(NoteProvider::kAll); }));
    // These values must match the ones typeLabel() and typeColor() compare with; another value
    // would produce a chip with an empty label.
    for (const char *type : {"full_review", "treemap", "example_learning"}) {
        const QString value = QString::fromLatin1(type);
        line->addWidget(filterChip(NotebookLook::typeLabel(value), _provider.typeFilter() == value,
                                   NotebookLook::typeColor(value), [this, value] { _provider.setTypeFilter(value); }));
    }
    line->addStretch(1);

    _filterColumn->addWidget(chipRow(QStringLiteral("notebooksFolderFilters"), &line));
    const bool noFolders = _provider.folders().isEmpty();
    auto *add = new QPushButton(noFolders ? QStringLiteral("+  ") + l.noteFolderNew() : QStringLiteral("+"));
    add->setObjectName(QStringLiteral("notebooksNewFolder"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedHeight(32);
    // With folders present the button is a bare plus, 32 by 32 px, which the 16 px corner radius
    // turns into a circle. Without folders it keeps its natural width for the text and gets 12 px
    // of padding.
    if (!noFolders) add->setFixedWidth(32);
    add->setFont(_look.font(13, QFont::Medium));
    add->setStyleSheet(
        QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:16px;"
                       "padding:0 %4px;}")
            .arg(cssColor(_look.accent()), cssColor(alpha(_look.accent(), 0.1)), cssColor(alpha(_look.accent(), 0.3)))
            .arg(noFolders ? 12 : 0));
    connect(add, &QPushButton::clicked, this, [this] { showFolderDialog(); });
    line->addWidget(add);
    if (!noFolders) {
        for (const NoteFolder &f : _provider.folders()) {
            // The handlers run long after this loop, when `f` no longer exists, so they capture a
            // copy of the id.
            const QString id = f.folderUgid;
            line->addWidget(folderChip(
                f.folderName, f.color(), _provider.folderFilter() == id, false,
                [this, id] { _provider.setFolderFilter(id); }, [this, id] { showFolderDialog(id); }));
        }
        // Ungrouped is a filter value of its own, kUngrouped, and differs from having no folder
        // filter.
        line->addWidget(folderChip(l.noteFolderUngrouped(), QColor(0x9CA3AF),
                                   _provider.folderFilter() == NoteProvider::kUngrouped, false,
                                   [this] { _provider.setFolderFilter(NoteProvider::kUngrouped); }, {}));
        // Showing all folders is the absence of a value, unlike the theme and type filters, which
        // use kAll for that. This chip is therefore selected when the optional is empty, and
        // clears it when tapped.
        line->addWidget(folderChip(l.noteFolderShowAll(), QColor(0x22C55E), !_provider.folderFilter().has_value(), true,
                                   [this] { _provider.setFolderFilter(std::nullopt); }, {}));
    }
    line->addStretch(1);
    // The number of rows may have changed with the themes, so an open menu needs its height worked
    // out again.
    placeFilterRows();
}

void NotebooksMain::placeFilterRows() {
    // 44 is a row's 40 px plus 4 px of spacing. Three rows give 132, just above the 128 they need
    // (3 x 40 + 2 x 4), and two rows without themes give 88.
    const int open = _filterColumn->count() * 44;
    const int target = _filterMenuOpen ? open : 0;
    // Sets the height at once when motion is reduced or the page is not on screen. The first
    // rebuild, run by the constructor, takes this path.
    if (MotionPrefs::reduceMotion() || !isVisible()) {
        _filters->setMaximumHeight(target);
        return;
    }
    // No start value is set, so the animation begins at the present height: a tap halfway through
    // opening closes the rows from where they are. It is deleted when it stops, or with `_filters`
    // if that goes first.
    auto *animation = new QPropertyAnimation(_filters, "maximumHeight", _filters);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Flips the flag, then moves the height alone; the chips are already up to date and are not
// rebuilt.
void NotebooksMain::toggleFilterMenu() {
    _filterMenuOpen = !_filterMenuOpen;
    _filterButton->setText(_filterMenuOpen ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
    placeFilterRows();
}

// Fills the list with one of three things: the ring while loading, a message when no note passes
// the filters, or the notes. The first two return early.
void NotebooksMain::rebuildList() {
    const TodoTexts &l = notebooks_main::texts();
    while (QLayoutItem *item = _list->takeAt(0)) {
        // Deletion waits for the event loop because a click inside one of these items may have led
        // here. Until then the old item is out of the layout but still a child of `_listContent`.
        // Deleting the layout item does not delete its widget, so both steps are needed.
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    if (_provider.isLoading()) {
        auto *spinner = new NoteProgressRing(_notebooks.core().animationClock(), _listContent);
        spinner->setObjectName(QStringLiteral("notebooksLoading"));
        _list->addStretch(1);
        _list->addWidget(spinner, 0, Qt::AlignCenter);
        _list->addStretch(1);
        return;
    }
    const QList<Note> notes = _provider.filteredNotes();
    if (notes.isEmpty()) {
        auto *empty = new QWidget(_listContent);
        empty->setObjectName(QStringLiteral("notebooksEmpty"));
        auto *c = new QVBoxLayout(empty);
        c->setSpacing(8);
        auto *icon = notebookLabel(QStringLiteral("\U0001F4D6"), _look.font(44), _look.dim(50), empty);
        icon->setAlignment(Qt::AlignCenter);
        auto *title = notebookLabel(l.noteNoNotes(), _look.font(16, QFont::Medium), _look.text(), empty);
        title->setAlignment(Qt::AlignCenter);
        auto *hint = notebookLabel(l.noteCreateFirst(), _look.font(14), _look.dim(60), empty);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        c->addWidget(icon);
        c->addWidget(title);
        c->addWidget(hint);
        // The stretches of 1 above and 2 below place the message in the upper part: of 300 spare
        // pixels, 100 go above it and 200 below.
        _list->addStretch(1);
        _list->addWidget(empty);
        _list->addStretch(2);
        return;
    }
    for (const Note &n : notes) {
        // Stays empty for a note without a folder, with an empty folder id, or with an id that the
        // provider's folders do not contain; the item is still made.
        std::optional<NoteFolder> folder;
        if (!n.folderUgid.value_or(QString()).isEmpty())
            for (const NoteFolder &f : _provider.folders())
                if (f.folderUgid == n.folderUgid) {
                    folder = f;
                    break;
                }
        const QString id = n.noteUgid;
        auto *item = new NoteItem(
            n, folder, _look, &_notebooks.core().imageLoader(), _notebooks.core().animationClock(),
            [this, id] {
                if (onOpenNote) onOpenNote(id);
            },
            [this, id] { showNoteActions(id); }, _listContent);
        item->setProperty("noteUgid", id);
        _list->addWidget(item);
    }
    // Takes up the spare height, so a few notes stay together at the top instead of spreading over
    // the page.
    _list->addStretch(1);
}

bool NotebooksMain::eventFilter(QObject *watched, QEvent *event) {
    // The viewport test comes first so that `_pull` sees no events of other objects. The event is
    // passed on afterwards in either case, so the scroll area still handles the gesture.
    if (watched == _scroll->viewport() && _pull.pulled(event, *_scroll)) {
        _refreshing->show();
        QPointer<QLabel> indicator(_refreshing);
        // The lambda captures nothing and takes parameters on purpose. Captures would live in the
        // temporary lambda, which is gone once this statement ends, while parameters are kept in
        // the coroutine until it finishes.
        detach(
            [](NoteProvider &provider, QPointer<QLabel> indicator) -> QCoro::Task<void> {
                co_await provider.refreshAll();
                // The refresh may outlast the page, and with it the label, hence the guarded
                // pointer.
                if (indicator) indicator->hide();
            }(_provider, indicator),
            this, "notebooks refresh");
    }
    return QWidget::eventFilter(watched, event);
}

void NotebooksMain::showNoteActions(const QString &noteUgid) {
    const TodoTexts &l = notebooks_main::texts();
    auto *card = new notebooks_main::SheetCard(_look, QStringLiteral("noteActions"));
    const QColor ink = _look.text();
    QPointer<NotebooksMain> self(this);
    // Closing the sheet may delete the button whose click runs this: what
    // comes after reads nothing of the lambda.
    const auto then = [card, self, noteUgid](void (NotebooksMain::*next)(const QString &)) {
        return [card, self, noteUgid, next] {
            const QPointer<NotebooksMain> screen = self;
            const QString id = noteUgid;
            const auto open = next;
            closeModal(card);
            if (screen) (screen.data()->*open)(id);
        };
    };
    connect(card->option(QStringLiteral("noteActionRename"), QStringLiteral("\u270E"), l.noteRename(), ink),
            &QPushButton::clicked, card, then(&NotebooksMain::showRenameDialog));
    connect(card->option(QStringLiteral("noteActionMove"), QStringLiteral("\U0001F4C1"), l.noteFolderMove(), ink),
            &QPushButton::clicked, card, then(&NotebooksMain::showMoveFolderSheet));
    connect(card->option(QStringLiteral("noteActionDelete"), QStringLiteral("\U0001F5D1"), l.noteDelete(),
                         NotebookLook::red()),
            &QPushButton::clicked, card, then(&NotebooksMain::showDeleteConfirmation));
    detach(showModalSheet(this, card, notebooks_main::sheetOptions()), this, "note actions");
}

// Opens a dialog with the present title in a field. Saving goes through the provider, and the list
// is redrawn by its signal, not from here.
void NotebooksMain::showRenameDialog(const QString &noteUgid) {
    const auto note = noteOf(noteUgid);
    if (!note) return;
    const TodoTexts &l = notebooks_main::texts();
    auto *box = new notebooks_main::SheetCard(_look, QStringLiteral("noteRenameDialog"));
    box->setMinimumWidth(360);
    box->column->setContentsMargins(22, 10, 22, 14);
    box->column->addWidget(notebookLabel(l.noteRename(), _look.font(18, QFont::DemiBold), _look.title(), box));
    box->column->addSpacing(12);
    auto *field = new QLineEdit(note->title, box);
    field->setObjectName(QStringLiteral("noteRenameField"));
    field->setPlaceholderText(l.noteTitlePlaceholder());
    field->setMinimumHeight(44);
    field->setFont(_look.font(15));
    field->setStyleSheet(
        QStringLiteral("QLineEdit{color:%1;background:%2;border:none;border-radius:12px;padding:0 12px;}")
            .arg(cssColor(_look.text()), cssColor(_look.dim(8))));
    box->column->addWidget(field);
    box->column->addSpacing(12);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(l.noteCancel(), box);
    cancel->setObjectName(QStringLiteral("noteRenameCancel"));
    auto *save = new QPushButton(l.noteSave(), box);
    save->setObjectName(QStringLiteral("noteRenameSave"));
    for (auto *b : {cancel, save}) {
        b->setMinimumHeight(36);
        b->setFont(_look.font(14, QFont::Medium));
        b->setCursor(Qt::PointingHandCursor);
    }
    cancel->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:0 12px;}")
                              .arg(cssColor(_look.dim(70))));
    save->setStyleSheet(
        QStringLiteral("QPushButton{color:#818CF8;background:transparent;border:none;padding:0 12px;}"));
    row->addWidget(cancel);
    row->addWidget(save);
    box->column->addLayout(row);
    connect(cancel, &QPushButton::clicked, box, [box] { closeModal(box); });
    const QString current = note->title;
    NoteProvider *provider = &_provider;
    connect(save, &QPushButton::clicked, box, [box, field, current, noteUgid, provider] {
        const QString title = field->text().trimmed();
        // Compares after trimming, so a title left as "Cells", or typed as "Cells  ", closes the
        // dialog without a request. A blank title counts as giving up, not as a new name.
        if (title.isEmpty() || title == current) {
            closeModal(box);
            return;
        }
        // The dialog can be cancelled while the rename is under way. The coroutine then finds this
        // pointer null and does not close it a second time.
        QPointer<QWidget> watch(box);
        detach(
            [](NoteProvider *provider, QString id, QString title, QPointer<QWidget> box) -> QCoro::Task<void> {
                try {
                    co_await provider->renameNote(id, title);
                } catch (const std::exception &) {
                    // The toast said why; the dialog keeps the typed title.
                    co_return;
                }
                if (box) closeModal(box);
            }(provider, noteUgid, title, watch),
            box, "note rename");
    });
    // Enter presses the save button instead of calling the provider, so it passes the same checks.
    connect(field, &QLineEdit::returnPressed, save, &QPushButton::click);
    field->setFocus();
    // With the whole title selected, typing replaces it straight away.
    field->selectAll();
    detach(showModalDialog(this, box), this, "note rename dialog");
}

// Lists the folders the note can go to. For a note in folder A, with folders A and B, the rows
// are: take out, A with a tick, and B.
void NotebooksMain::showMoveFolderSheet(const QString &noteUgid) {
    const auto note = noteOf(noteUgid);
    if (!note) return;
    const TodoTexts &l = notebooks_main::texts();
    auto *card = new notebooks_main::SheetCard(_look, QStringLiteral("noteMoveSheet"));
    auto *title = notebookLabel(l.noteFolderMove(), _look.font(16, QFont::DemiBold), _look.title(), card);
    title->setContentsMargins(20, 0, 20, 8);
    card->column->addWidget(title);
    NoteProvider *provider = &_provider;
    const QString current = note->folderUgid.value_or(QString());
    // Builds the click handler for one destination, where nullopt means out of its folder.
    const auto move = [card, provider, noteUgid](std::optional<QString> folder) {
        return [card, provider, noteUgid, folder] {
            // These copies come before closeModal() because closing may destroy the button and,
            // with it, this handler's captures.
            NoteProvider *const target = provider;
            const QString id = noteUgid;
            const std::optional<QString> into = folder;
            closeModal(card);
            // The context is the provider and not the card, which has just been closed.
            detach(target->moveNoteToFolder(id, into), target, "note move");
        };
    };
    // Taking the note out is offered when it is in a folder, as there is otherwise nothing to
    // leave.
    if (!current.isEmpty())
        connect(card->option(QStringLiteral("noteMoveOut"), QStringLiteral("\u2298"), l.noteFolderRemove(),
                             QColor(0xF97316)),
                &QPushButton::clicked, card, move(std::nullopt));
    for (const NoteFolder &f : _provider.folders()) {
        const bool here = f.folderUgid == current;
        auto *b = card->option(QStringLiteral("noteMoveTo"), QStringLiteral("\u25CF"),
                               f.folderName + (here ? QStringLiteral("   \u2713") : QString()), _look.text());
        b->setProperty("folderUgid", f.folderUgid);
        // The dot takes the folder's colour.
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton{color:%1;}").arg(cssColor(_look.text())));
        // The button's own text is cleared because the row is laid out from child widgets, which
        // allow a coloured dot beside the name. The dot and the labels do not handle mouse
        // presses, so these reach the button beneath.
        b->setText(QString());
        auto *line = new QHBoxLayout(b);
        line->setContentsMargins(20, 0, 20, 0);
        auto *dot = new NotePanel(f.color(), Qt::transparent, 0, 5, b);
        dot->setFixedSize(10, 10);
        line->addWidget(dot);
        line->addSpacing(12);
        line->addWidget(notebookLabel(f.folderName, _look.font(15), _look.text(), b), 1);
        if (here) line->addWidget(notebookLabel(QStringLiteral("\u2713"), _look.font(16), NotebookLook::violet(), b));
        // The row of the current folder is left unconnected: a tap on it neither moves the note
        // nor closes the sheet.
        if (!here) connect(b, &QPushButton::clicked, card, move(f.folderUgid));
    }
    detach(showModalSheet(this, card, notebooks_main::sheetOptions()), this, "note move sheet");
}

void NotebooksMain::showDeleteConfirmation(const QString &noteUgid) {
    const TodoTexts &l = notebooks_main::texts();
    NoteProvider *provider = &_provider;
    // The look, the id and the texts are passed by value so that they last while the question is
    // open. Once it is answered the coroutine uses nothing but the provider and its own id, and
    // deletes only on a yes.
    detach(
        [](QWidget *context, NotebookLook look, NoteProvider *provider, QString id, QString title, QString text,
           QString confirm) -> QCoro::Task<void> {
            if (co_await askNotebookQuestion(context, look, title, text, confirm)) co_await provider->deleteNote(id);
        }(this, _look, provider, noteUgid, l.noteDeleteTitle(), l.noteDeleteMessage(), l.noteDeleteConfirm()),
        this, "note delete");
}

void NotebooksMain::showFolderDialog(const QString &folderUgid) {
    // Holds a copy of the folder, so the dialog does not depend on the provider's list staying as
    // it is. It stays empty when no folder has the id, as for the new folder button, which passes
    // none.
    std::optional<NoteFolder> folder;
    for (const NoteFolder &f : _provider.folders())
        if (f.folderUgid == folderUgid) folder = f;
    NoteProvider *provider = &_provider;
    NoteFolderCallbacks callbacks;
    // The callbacks hand back what the provider's calls return, which lets the dialog follow the
    // outcome. They hold the provider and not this page.
    callbacks.onCreate = [provider](QString name, QString color) { return provider->createFolder(name, color); };
    callbacks.onUpdate = [provider](QString id, QString name, QString color) {
        return provider->updateFolder(id, name, color);
    };
    callbacks.onDelete = [provider](QString id) { return provider->deleteFolder(id); };
    detach(showNoteFolderDialog(this, _look, std::move(callbacks), folder), this, "note folder dialog");
}

}  // namespace quillory
