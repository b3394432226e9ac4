/*
 * Runs the three-step page that creates a note: title and source, then output language, then
 * subject. The choices live in plain members; a setter changes one and calls refresh, which
 * restyles the widgets from those members and decides whether the footer button is enabled. The
 * three pages are built once in the constructor, and only the rows of picked sources and the two
 * selection pills are made anew. The footer moves on a step or, on the last one, gathers a draft
 * and starts the creation as a coroutine that may outlive the page.
 */
#include "features/notebooks/ui/add_note_wizard.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/common/subjects.data.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note_subjects.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/cloud_files_sheet.h"
#include "features/notebooks/ui/note_widgets.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/todo_texts.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/pill_button.h"

namespace quillory {

namespace add_note_wizard {

const TodoTexts &texts() {
    return TodoTexts::texts();
}

QString lastSegment(const QString &path) {
    // Splits at the last slash: "/home/a/talk.mp3" gives "talk.mp3", and a path without a slash
    // comes back whole.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

NoteGlyph fileGlyph(const QString &name) {
    // The part after the last dot decides, so "talk.final.MP3" counts as audio. A name without a
    // dot is looked up whole and usually ends as the plain file glyph.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString category = note_subjects::getFileTypeCategory(dot < 0 ? name : name.mid(dot + 1));
    if (category == QLatin1String("pdf")) return NoteGlyph::Pdf;
    if (category == QLatin1String("audio")) return NoteGlyph::Audio;
    if (category == QLatin1String("video")) return NoteGlyph::Video;
    if (category == QLatin1String("image")) return NoteGlyph::Image;
    return NoteGlyph::File;
}

// A one-line input on a rounded field; `box` carries the red outline of a
// refused link.
QLineEdit *field(const NotebookLook &look, const QString &name, const QString &hint, NotePanel **box,
                 std::optional<NoteGlyph> lead = std::nullopt) {
    auto *panel = new NotePanel(look.roles().noteField, Qt::transparent, 1, 12);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(10);
    if (lead) row->addWidget(new NoteGlyphView(*lead, 20, look.dim(55), panel));
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(name);
    // The edit draws neither frame nor background, so the panel behind it supplies the rounded
    // fill, and the caller can redden the outline through `box` without touching the edit.
    edit->setFrame(false);
    edit->setPlaceholderText(hint);
    edit->setFont(look.font(15));
    edit->setMinimumHeight(40);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, look.text());
    pal.setColor(QPalette::PlaceholderText, look.dim(40));
    edit->setPalette(pal);
    row->addWidget(edit, 1);
    *box = panel;
    return edit;
}

// Paints the three steps: done ones filled with a check, the current one
// ringed, later ones dim.
class StepIndicator : public QWidget {
public:
    StepIndicator(const NotebookLook &look, QWidget *parent) : QWidget(parent), _look(look) {
        setObjectName(QStringLiteral("noteStepIndicator"));
        // Three circles of 28 and two gaps of 32 make 148 pixels, so slots start at 0, 60 and 120.
        // The 60s in paintEvent depend on these sizes.
        setFixedSize(3 * 28 + 2 * 32, 28);
    }
    void setStep(int step) {
        _step = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = _look.roles().noteBrand;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < 3; ++i) {
            // `i` is the step and `slot` its place from the left; in a right-to-left layout step 0
            // sits in slot 2.
            const int slot = rtl ? 2 - i : i;
            const QRectF circle(slot * 60 + 1, 1, 26, 26);
            if (i > 0) {
                // The line joins step i to the one before it, 24 long with 4 free at both ends of
                // the gap. For i = 1 it starts at 32 from left to right, and at 92 from right to
                // left, where step 0 is the right-hand neighbour.
                const int from = rtl ? slot * 60 + 28 + 4 : (slot - 1) * 60 + 28 + 4;
                // The line leading into the current step is already lit; the ones after it stay
                // dim.
                p.setPen(QPen(i <= _step ? accent : _look.dim(20), 2));
                p.drawLine(QPointF(from, 14), QPointF(from + 24, 14));
            }
            if (i < _step) {
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawEllipse(circle);
                paintNoteGlyph(p, NoteGlyph::Check, circle.adjusted(6, 6, -6, -6), Qt::white, 2);
            } else {
                const bool current = i == _step;
                p.setPen(QPen(current ? accent : _look.dim(30), current ? 2 : 1));
                p.setBrush(current ? Theme::alpha(accent, 0.12) : QColor(Qt::transparent));
                p.drawEllipse(circle);
                p.setPen(current ? accent : _look.dim(40));
                p.setFont(_look.font(12, QFont::Bold));
                p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
            }
        }
    }

private:
    NotebookLook _look;
    int _step = 0;
};

// The look of a mode or category tab, selected in its own colour.
void styleTab(NoteTile *tab, const NotebookLook &look, const QColor &color, bool on) {
    // Safe to call again and again: it sets the full look for both states and leaves nothing over
    // from the last one. Labels and glyphs are found by type, so a child added to a tab is
    // recoloured as well.
    tab->setColors(on ? Theme::alpha(color, 0.15) : look.roles().noteField, on ? color : look.dim(12), on ? 1.5 : 1);
    for (QLabel *label : tab->findChildren<QLabel *>()) {
        label->setFont(look.font(13, on ? QFont::DemiBold : QFont::Normal));
        setInk(label, on ? color : look.dim(70));
    }
    for (NoteGlyphView *g : tab->findChildren<NoteGlyphView *>()) g->setColor(on ? color : look.dim(60));
}

NoteTile *tab(const NotebookLook &look, const QString &name, NoteGlyph glyph, const QString &text) {
    // Made without a parent; the layout the caller adds it to gives it one.
    auto *t = new NoteTile;
    t->setObjectName(name);
    t->setAccessibleName(text);
    t->setRadius(12);
    auto *row = new QHBoxLayout(t);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(new NoteGlyphView(glyph, 18, look.dim(60), t));
    row->addWidget(notebookLabel(text, look.font(13), look.dim(70), t));
    return t;
}

// A tile of the language and subject grids.
NoteTile *pickerTile(const NotebookLook &look, const QString &name, QWidget *picture, const QString &title,
                     const QString &subtitle) {
    auto *t = new NoteTile;
    t->setObjectName(name);
    t->setAccessibleName(title);
    t->setRadius(14);
    t->setFixedSize(110, 116);
    auto *column = new QVBoxLayout(t);
    column->setContentsMargins(8, 12, 8, 10);
    column->setSpacing(6);
    // The picture is created by the caller without a parent, so the tile takes it over here.
    picture->setParent(t);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    QLabel *top = notebookLabel(title, look.font(12, QFont::Medium), look.text(), t);
    top->setAlignment(Qt::AlignCenter);
    top->setObjectName(QStringLiteral("tileTitle"));
    column->addWidget(top);
    if (!subtitle.isEmpty()) {
        QLabel *sub = notebookLabel(subtitle, look.font(10), look.dim(50), t);
        sub->setAlignment(Qt::AlignCenter);
        column->addWidget(sub);
    }
    column->addStretch(1);
    auto *badge = new NotePanel(look.roles().noteBrand, Qt::transparent, 0, 9, t);
    // styleTile finds the badge by this name; the two must change together.
    badge->setObjectName(QStringLiteral("tileMark"));
    badge->setFixedSize(18, 18);
    auto *mark = new QVBoxLayout(badge);
    mark->setContentsMargins(3, 3, 3, 3);
    mark->addWidget(new NoteGlyphView(NoteGlyph::Check, 12, Qt::white, badge));
    // The badge floats outside the layout in the upper corner at the reading end: at x = 110 - 24
    // = 86 it leaves 6 pixels to the right edge, and in right-to-left it sits 6 from the left.
    badge->move(look.rtl ? 6 : t->width() - 24, 6);
    // Hidden until styleTile marks the tile as chosen.
    badge->hide();
    return t;
}

void styleTile(NoteTile *t, const NotebookLook &look, bool on) {
    const QColor accent = look.roles().noteBrand;
    t->setColors(on ? Theme::alpha(accent, 0.14) : look.roles().noteField, on ? accent : look.dim(12), on ? 1.5 : 1);
    t->setGlow(on ? Theme::alpha(accent, 0.35) : QColor(Qt::transparent));
    t->setChecked(on);
    if (auto *badge = t->findChild<QWidget *>(QStringLiteral("tileMark"))) {
        // Raised as well as shown, so that the tile's other children can't cover it.
        badge->setVisible(on);
        badge->raise();
    }
}

QScrollArea *scroller(QWidget *content, Qt::Orientation orientation) {
    auto *scroll = new QScrollArea;
    // Tab goes from control to control, not to the areas that hold them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content. The background is switched off after this
    // call because setWidget turns auto-fill on for the widget it is given.
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    if (orientation == Qt::Horizontal) {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return scroll;
}

// A tab of the subject step. Its title comes from one of two text tables, so exactly one of the
// two title pointers is set; the colour is a pointer to a theme role, looked up when the tab is
// styled.
struct Category {
    QString key;
    QString (TodoTexts::*todoTitle)() const;
    QString (SharedTexts::*sharedTitle)() const;
    NoteGlyph glyph;
    QColor ThemeRoles::*color;
};

const QList<Category> &categories() {
    // The order here is the order of the tabs, and refreshSubjects pairs tabs with entries by
    // position. Except for "all", a key must be one that subjectsByCategory knows, or its tab
    // would show every subject.
    static const QList<Category> list = {
        {QStringLiteral("all"), &TodoTexts::noteCategoryAll, nullptr, NoteGlyph::Apps, &ThemeRoles::noteBrand},
        {QStringLiteral("science"), &TodoTexts::noteCategoryScience, nullptr, NoteGlyph::Science,
         &ThemeRoles::noteScience},
        {QStringLiteral("languages"), nullptr, &SharedTexts::categoryLanguages, NoteGlyph::Translate,
         &ThemeRoles::noteLanguages},
        {QStringLiteral("socialScience"), &TodoTexts::noteCategorySocial, nullptr, NoteGlyph::Groups,
         &ThemeRoles::noteSocial},
        {QStringLiteral("arts"), nullptr, &SharedTexts::categoryArts, NoteGlyph::Palette, &ThemeRoles::noteArts},
    };
    return list;
}

QString titleOf(const Category &c) {
    return c.todoTitle ? (TodoTexts::texts().*c.todoTitle)() : (SharedTexts::texts().*c.sharedTitle)();
}

}  // namespace add_note_wizard

// ---- the language bubble ----------------------------------------------------

NoteLanguageBubble::NoteLanguageBubble(const QString &code, int size, QWidget *parent) : QWidget(parent), _code(code) {
    setFixedSize(size, size);
    // Clicks pass through the bubble to the tile it lies on, which would otherwise not react over
    // its own picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPainterPath NoteLanguageBubble::bubblePath(const QSizeF &size) {
    const qreal w = size.width(), h = size.height();
    QPainterPath path;
    // The rounded body takes the upper 84 percent and the tail the rest. At 36 by 36 the body is
    // 30.24 high, and the tail runs from (7.92, 28.8) down to (5.04, 36) and back to (15.84,
    // 30.24).
    path.addRoundedRect(QRectF(0, 0, w, 0.84 * h), 0.28 * h, 0.28 * h);
    QPainterPath tail;
    // The tail begins at 0.80 of the height, inside the body, so that uniting the two gives one
    // outline with no line across the joint.
    tail.moveTo(0.22 * w, 0.80 * h);
    tail.lineTo(0.14 * w, h);
    tail.lineTo(0.44 * w, 0.84 * h);
    tail.closeSubpath();
    return path.united(tail);
}

void NoteLanguageBubble::paintEvent(QPaintEvent *) {
    const note_subjects::NoteLanguage &language = note_subjects::noteLanguage(_code);
    const QColor color = QColor::fromRgba(language.color);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tail stays at the lower left in both directions.
    const QPainterPath path = bubblePath(QSizeF(size()));
    p.fillPath(path, Theme::alpha(color, 0.16));
    p.setPen(QPen(Theme::alpha(color, 0.55), 1.4));
    p.drawPath(path);
    const qreal s = width();
    QFont f = font();
    // Two letters such as "IJ" get a smaller size to fit the width: at 36 pixels they are 13 high,
    // a single glyph 18. The lower bound of 1 is there because setPixelSize rejects zero.
    f.setPixelSize(std::max(1, int(language.glyph.size() > 1 ? 0.38 * s : 0.5 * s)));
    f.setWeight(QFont::ExtraBold);
    p.setFont(f);
    p.setPen(color);
    // The text box is 0.84 of the size high, the same as the body, so the glyph is centred in the
    // body and not over the tail.
    p.drawText(QRectF(0, 0, s, s - 0.16 * s), Qt::AlignCenter, language.glyph);
}

// ---- the page -----------------------------------------------------------------

AddNoteWizard::AddNoteWizard(NotebooksModule &notebooks, QString noteType, QWidget *parent)
    : QWidget(parent),
      _notebooks(notebooks),
      _noteType(std::move(noteType)),
      _look(NotebookLook::of(notebooks.core())) {
    setObjectName(QStringLiteral("addNoteWizard"));
    _look.wrap(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, _look.sheet());
    setPalette(pal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    _pages = new QStackedWidget(this);
    // Pages are added in step order, since goToStep uses the step as the stack's index.
    _pages->addWidget(buildStep1());
    _pages->addWidget(buildStep2());
    _pages->addWidget(buildStep3());
    column->addWidget(_pages, 1);
    column->addWidget(buildFooter());
    installEscapeBack(this, [this] { close(false); });
    styleNoteScrollBars(this, _look.roles());
    // Must come last: refresh reaches into the indicator, the three pages and the footer, which
    // the build calls above create.
    refresh();
}

AddNoteWizard::~AddNoteWizard() = default;

void AddNoteWizard::keyPressEvent(QKeyEvent *event) {
    // Escape leaves as the close button does, wherever the keyboard is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddNoteWizard::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first showing moves the focus to the title; a later one leaves the keyboard where
    // it was.
    if (_focused) return;
    _focused = true;
    _title->setFocus(Qt::OtherFocusReason);
    // Again once the closing type sheet has handed its focus back.
    QMetaObject::invokeMethod(
        this,
        [title = QPointer<QLineEdit>(_title)] {
            // By the time this queued call runs the page may have been closed or hidden, hence the
            // guarded pointer and the visibility check.
            if (title && title->isVisible()) title->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

QWidget *AddNoteWizard::buildHeader() {
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    auto *closeButton = new NoteTile(bar);
    closeButton->setObjectName(QStringLiteral("noteWizardClose"));
    closeButton->setToolTip(SharedTexts::texts().commonClose());
    closeButton->setAccessibleName(SharedTexts::texts().commonClose());
    closeButton->setFixedSize(40, 40);
    closeButton->setRadius(20);
    auto *inner = new QVBoxLayout(closeButton);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->addWidget(new NoteGlyphView(NoteGlyph::Close, 20, _look.text(), closeButton));
    connect(closeButton, &QAbstractButton::clicked, this, [this] { close(false); });
    row->addWidget(closeButton);
    row->addStretch(1);
    auto *indicator = new add_note_wizard::StepIndicator(_look, bar);
    _indicator = indicator;
    row->addWidget(indicator);
    row->addStretch(1);
    // As wide as the close button on the other side, so the indicator stands in the middle of the
    // bar.
    row->addSpacing(40);
    return bar;
}

QWidget *AddNoteWizard::buildStep1() {
    const TodoTexts &l = add_note_wizard::texts();
    const ThemeRoles &r = _look.roles();
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(10);
    column->addWidget(notebookLabel(l.noteTitleLabel(), _look.font(14, QFont::DemiBold), _look.text(), page));
    NotePanel *titleBox = nullptr;
    _title = add_note_wizard::field(_look, QStringLiteral("noteWizardTitle"), l.noteTitlePlaceholder(), &titleBox);
    connect(_title, &QLineEdit::textChanged, this, [this] { refresh(); });
    column->addWidget(titleBox);
    column->addSpacing(6);

    auto *tabs = new QWidget;
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(8);
    // refreshSources pairs these tabs with colours and sources by position; a change of order here
    // needs the same change there.
    const QList<std::tuple<NoteDraft::Source, QString, NoteGlyph, QString>> modes = {
        {NoteDraft::Source::Files, QStringLiteral("noteModeFiles"), NoteGlyph::Upload, l.noteUploadFiles()},
        {NoteDraft::Source::Link, QStringLiteral("noteModeLink"), NoteGlyph::Video, l.noteYoutubeLink()},
        {NoteDraft::Source::Cloud, QStringLiteral("noteModeCloud"), NoteGlyph::Cloud, l.noteFromCloud()}};
    for (const auto &[source, name, glyph, text] : modes) {
        NoteTile *t = add_note_wizard::tab(_look, name, glyph, text);
        // The source is copied into the lambda, because the binding refers to an entry of a list
        // that ends with this method.
        connect(t, &QAbstractButton::clicked, this, [this, s = source] { setSource(s); });
        tabRow->addWidget(t);
        _modeTabs.append(t);
    }
    tabRow->addStretch(1);
    QScrollArea *tabScroll = add_note_wizard::scroller(tabs, Qt::Horizontal);
    tabScroll->setFixedHeight(50);
    column->addWidget(tabScroll);

    // Files.
    _filesArea = new QWidget;
    auto *files = new QVBoxLayout(_filesArea);
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(10);
    _fileTarget = new NoteTile(_filesArea);
    _fileTarget->setObjectName(QStringLiteral("noteFileTarget"));
    _fileTarget->setAccessibleName(l.noteDropFiles());
    _fileTarget->setRadius(16);
    _fileTarget->setColors(Theme::alpha(r.noteFiles, 0.06), Theme::alpha(r.noteFiles, 0.4), 1.5);
    auto *target = new QVBoxLayout(_fileTarget);
    target->setContentsMargins(16, 22, 16, 22);
    target->setSpacing(6);
    target->addWidget(new NoteGlyphView(NoteGlyph::Upload, 34, r.noteFiles, _fileTarget), 0, Qt::AlignHCenter);
    QLabel *drop = notebookLabel(l.noteDropFiles(), _look.font(15, QFont::DemiBold), _look.text(), _fileTarget);
    drop->setAlignment(Qt::AlignCenter);
    target->addWidget(drop);
    QLabel *max = notebookLabel(l.noteMaxFiles(), _look.font(12), _look.dim(50), _fileTarget);
    max->setAlignment(Qt::AlignCenter);
    target->addWidget(max);
    connect(_fileTarget, &QAbstractButton::clicked, this, [this] {
        // A full list ignores the click, matching the tile's tappable state that refreshSources
        // sets.
        if (_files.size() < kMaxFiles) openPicker();
    });
    files->addWidget(_fileTarget);
    auto *chips = new QWidget(_filesArea);
    chips->setObjectName(QStringLiteral("noteFormatChips"));
    auto *chipFlow = new FlowLayout(chips, 6, 6);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    for (const char *chip :
         {"PDF · 40 MB", "Audio · 50 MB", "Video · 50 MB", "Image · 10 MB", "DOCX/TXT/PPTX · 5 MB"}) {
        auto *pill = new NotePanel(r.noteField, _look.dim(12), 1, 10, chips);
        auto *in = new QHBoxLayout(pill);
        in->setContentsMargins(10, 4, 10, 4);
        in->addWidget(notebookLabel(QString::fromUtf8(chip), _look.font(11), _look.dim(65), pill));
        chipFlow->addWidget(pill);
    }
    files->addWidget(chips);
    // Holds the heading and rows of the picked files; refreshSources empties and refills it on
    // every refresh.
    _fileRows = new QVBoxLayout;
    _fileRows->setSpacing(6);
    files->addLayout(_fileRows);
    column->addWidget(_filesArea);

    // The video link.
    _linkArea = new QWidget;
    auto *link = new QVBoxLayout(_linkArea);
    link->setContentsMargins(0, 0, 0, 0);
    link->setSpacing(6);
    NotePanel *linkBox = nullptr;
    _link = add_note_wizard::field(_look, QStringLiteral("noteWizardLink"), l.noteYoutubePlaceholder(), &linkBox,
                                   NoteGlyph::Play);
    linkBox->setObjectName(QStringLiteral("noteLinkBox"));
    connect(_link, &QLineEdit::textChanged, this, [this, linkBox](const QString &text) {
        // Checked first, because both the outline below and the footer's state in refresh read
        // _linkError.
        validateLink(text);
        linkBox->setColors(_look.roles().noteField, _linkError ? _look.roles().noteDanger : QColor(Qt::transparent));
        refresh();
    });
    link->addWidget(linkBox);
    _linkMessage = notebookLabel(l.noteYoutubeInvalid(), _look.font(12), r.noteDanger, _linkArea);
    _linkMessage->setObjectName(QStringLiteral("noteLinkError"));
    link->addWidget(_linkMessage);
    column->addWidget(_linkArea);

    // The cloud.
    _cloudArea = new QWidget;
    auto *cloud = new QVBoxLayout(_cloudArea);
    cloud->setContentsMargins(0, 0, 0, 0);
    cloud->setSpacing(10);
    auto *cloudTarget = new NoteTile(_cloudArea);
    cloudTarget->setObjectName(QStringLiteral("noteCloudTarget"));
    cloudTarget->setAccessibleName(l.noteFromCloud());
    cloudTarget->setRadius(16);
    cloudTarget->setColors(Theme::alpha(r.noteCloud, 0.06), Theme::alpha(r.noteCloud, 0.4), 1.5);
    auto *ct = new QVBoxLayout(cloudTarget);
    ct->setContentsMargins(16, 22, 16, 22);
    ct->addWidget(new NoteGlyphView(NoteGlyph::Cloud, 34, r.noteCloud, cloudTarget), 0, Qt::AlignHCenter);
    QLabel *fromCloud = notebookLabel(l.noteFromCloud(), _look.font(15, QFont::DemiBold), r.noteCloud, cloudTarget);
    fromCloud->setAlignment(Qt::AlignCenter);
    ct->addWidget(fromCloud);
    connect(cloudTarget, &QAbstractButton::clicked, this, [this] { openCloud(); });
    cloud->addWidget(cloudTarget);
    _cloudRows = new QVBoxLayout;
    _cloudRows->setSpacing(6);
    cloud->addLayout(_cloudRows);
    column->addWidget(_cloudArea);
    column->addStretch(1);
    return add_note_wizard::scroller(page, Qt::Vertical);
}

QWidget *AddNoteWizard::buildStep2() {
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(12);
    // An empty slot that refreshLanguages fills with the pill of the current language.
    _languagePill = new QVBoxLayout;
    column->addLayout(_languagePill);
    column->addWidget(notebookLabel(add_note_wizard::texts().noteSelectLanguage(), _look.font(14, QFont::DemiBold),
                                    _look.text(), page));
    _languageGrid = new QWidget(page);
    auto *grid = new FlowLayout(_languageGrid, 8, 8);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const note_subjects::NoteLanguage &language : note_subjects::noteLanguages()) {
        // refreshLanguages recognises the chosen tile by this name, the prefix followed by the
        // language code.
        NoteTile *t = add_note_wizard::pickerTile(_look, QStringLiteral("noteLanguage_") + language.code,
                                                  new NoteLanguageBubble(language.code, 36), language.nativeName,
                                                  language.englishName);
        connect(t, &QAbstractButton::clicked, this, [this, code = language.code] { selectLanguage(code); });
        grid->addWidget(t);
    }
    column->addWidget(_languageGrid);
    column->addStretch(1);
    return add_note_wizard::scroller(page, Qt::Vertical);
}

QWidget *AddNoteWizard::buildStep3() {
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(12);
    _subjectPill = new QVBoxLayout;
    column->addLayout(_subjectPill);
    auto *cats = new QWidget;
    _categoryRow = new QHBoxLayout(cats);
    _categoryRow->setContentsMargins(0, 0, 0, 0);
    _categoryRow->setSpacing(8);
    for (const add_note_wizard::Category &c : add_note_wizard::categories()) {
        NoteTile *t =
            add_note_wizard::tab(_look, QStringLiteral("noteCategory_") + c.key, c.glyph, add_note_wizard::titleOf(c));
        connect(t, &QAbstractButton::clicked, this, [this, key = c.key] { setCategory(key); });
        // The tabs go in before the stretch, so tab number n is also item number n of the row,
        // which refreshSubjects relies on.
        _categoryRow->addWidget(t);
    }
    _categoryRow->addStretch(1);
    QScrollArea *catScroll = add_note_wizard::scroller(cats, Qt::Horizontal);
    catScroll->setFixedHeight(48);
    column->addWidget(catScroll);
    column->addWidget(notebookLabel(add_note_wizard::texts().noteSelectSubject(), _look.font(14, QFont::DemiBold),
                                    _look.text(), page));
    _subjectGrid = new QWidget;
    auto *grid = new FlowLayout(_subjectGrid, 8, 8);
    grid->setContentsMargins(0, 0, 0, 0);
    // A tile is made once for each subject. Changing the category later hides, shows and reorders
    // these tiles and does not build new ones.
    for (const QString &key : note_subjects::allSubjects()) {
        NoteTile *t = add_note_wizard::pickerTile(_look, QStringLiteral("noteSubject_") + key,
                                                  new NoteSvgIcon(note_subjects::subjectIconAsset(key), 34),
                                                  SubjectsData::getLocalizedTitle(key), {});
        connect(t, &QAbstractButton::clicked, this, [this, key] { chooseSubject(key); });
        grid->addWidget(t);
    }
    // Only the grid scrolls here, unlike in the other two steps, so the chosen subject and the
    // category tabs stay in view above the long list.
    column->addWidget(add_note_wizard::scroller(_subjectGrid, Qt::Vertical), 1);
    return page;
}

QWidget *AddNoteWizard::buildFooter() {
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 20, 18);
    _footer = new PillButton(bar);
    _footer->setObjectName(QStringLiteral("noteWizardFooter"));
    _footer->setFixedHeight(52);
    _footer->setRadius(14);
    _footer->setFont(_look.font(16, QFont::DemiBold));
    connect(_footer, &QPushButton::clicked, this, [this] { pressFooter(); });
    row->addWidget(_footer);
    // The ring is a child of the button but in no layout; refresh centres it by hand and shows it
    // while a creation runs.
    auto *ring = new NoteSpinner(_notebooks.core().animationClock(), 22, 2.5, Qt::white, _footer);
    _footerRing = ring;
    ring->hide();
    return bar;
}

// ---- state ----------------------------------------------------------------------

bool AddNoteWizard::isStep1Valid() const {
    // A title of spaces alone counts as missing, whatever the source holds.
    if (_title->text().trimmed().isEmpty()) return false;
    // Only the chosen source is looked at. Files picked earlier don't make the step valid once the
    // link tab is selected, though they are kept.
    switch (_source) {
        case NoteDraft::Source::Cloud:
            return !_cloud.isEmpty();
        case NoteDraft::Source::Files:
            return !_files.isEmpty();
        case NoteDraft::Source::Link:
            return !_link->text().trimmed().isEmpty() && !_linkError;
    }
    return false;
}

bool AddNoteWizard::footerEnabled() const {
    if (_step == 0) return isStep1Valid();
    // The language step always lets the user on, as _language is used as it stands and needs no
    // choice.
    if (_step == 1) return true;
    // False during a creation, which blocks a second press until the first has ended.
    return _subject.has_value() && !_creating;
}

void AddNoteWizard::setSource(NoteDraft::Source source) {
    // The other sources keep what was entered, so going back to a tab finds its files or link
    // again.
    _source = source;
    refresh();
}

void AddNoteWizard::addFiles(const QStringList &paths) {
    QStringList picked;
    for (const QString &p : paths)
        if (!p.isEmpty()) picked.append(p);
    if (picked.isEmpty()) return;
    // Adds to the files already there, in order, and cuts at the limit, so the earlier picks win
    // and the surplus is dropped without a message. A path picked twice is listed twice.
    _files = (_files + picked).mid(0, kMaxFiles);
    refresh();
}

void AddNoteWizard::removeFile(int index) {
    // The index comes from a queued click and may be out of date by now, for instance after a
    // quick second click on the same row.
    if (index < 0 || index >= _files.size()) return;
    _files.removeAt(index);
    refresh();
}

void AddNoteWizard::setCloudFiles(const QList<CloudFile> &files) {
    // Replaces the earlier choice, where addFiles adds to it.
    _cloud = files.mid(0, kMaxFiles);
    refresh();
}

void AddNoteWizard::selectLanguage(const QString &code) {
    // Stores the code found in the table, so an unknown code becomes "en" and never reaches the
    // draft.
    _language = note_subjects::noteLanguage(code).code;
    refresh();
}

void AddNoteWizard::setCategory(const QString &category) {
    // The chosen subject stays, even when the new category doesn't list it; its pill still shows
    // it.
    _category = category;
    refresh();
}

void AddNoteWizard::chooseSubject(const QString &subject) {
    _subject = subject;
    refresh();
}

void AddNoteWizard::validateLink(const QString &text) {
    // An empty field is no error, so a fresh page shows no red, but isStep1Valid still refuses it.
    // The text is checked untrimmed: a leading space marks the link as invalid.
    if (text.isEmpty() || note_subjects::isVideoLink(text))
        _linkError.reset();
    else
        _linkError = QStringLiteral("invalid");
}

NoteDraft AddNoteWizard::draft() const {
    // A copy of the choices, so later changes on the page don't reach a creation already under
    // way. Files, cloud ids and link are all filled in, and `source` tells which of them was
    // chosen.
    NoteDraft d;
    d.title = _title->text().trimmed();
    d.outputLanguage = _language;
    d.guideLength = _noteType;
    d.noteTheme = _subject.value_or(QString());
    d.source = _source;
    d.filePaths = _files;
    for (const CloudFile &f : _cloud) d.cloudFileUgids.append(f.fileUgid);
    d.link = _link->text().trimmed();
    return d;
}

void AddNoteWizard::goToStep(int step) {
    _step = step;
    _pages->setCurrentIndex(step);
    refresh();
    // The step's first control takes the keyboard.
    if (QWidget *page = _pages->currentWidget()) page->setFocus(Qt::OtherFocusReason);
}

void AddNoteWizard::pressFooter() {
    // Checked here too and not just through the button's state, so a direct call can't skip an
    // incomplete step.
    if (!footerEnabled()) return;
    if (_step < 2)
        goToStep(_step + 1);
    else
        handleCreate();
}

void AddNoteWizard::openPicker() {
    // The picker may answer after the page is gone; the guarded pointer then turns the answer into
    // nothing.
    QPointer<AddNoteWizard> self(this);
    const auto done = [self](const QStringList &paths) {
        if (self) self->addFiles(paths);
    };
    // When set, this callback replaces the file dialog and must hand its paths to `done`.
    if (pickFiles) {
        pickFiles(this, done);
        return;
    }
    auto *dialog = new QFileDialog(window(), add_note_wizard::texts().noteUploadFiles(), QDir::homePath(),
                                   note_subjects::pickerNameFilter(add_note_wizard::texts().noteUploadFiles()));
    dialog->setObjectName(QStringLiteral("noteFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::filesSelected, this, done);
    // Opens without blocking: the paths arrive later through filesSelected, a cancelled dialog
    // sends nothing, and the dialog deletes itself on closing.
    dialog->open();
}

void AddNoteWizard::openCloud() {
    QPointer<AddNoteWizard> self(this);
    auto chosen = [self](const QList<CloudFile> &files) {
        if (self) self->setCloudFiles(files);
    };
    // A set pickCloud takes precedence over the module's own sheet; both receive the same
    // callback, which does nothing once the page is gone.
    if (pickCloud)
        pickCloud(this, _look.paper, chosen);
    else
        CloudFilesSheet::show(this, _look.paper, chosen);
}

void AddNoteWizard::handleCreate() {
    if (_creating) return;
    _creating = true;
    // Shows the ring and disables the footer before the work starts.
    refresh();
    // The lambda captures nothing and gets its data as parameters, because a coroutine keeps its
    // parameters in its own frame while captures would die with the lambda when handleCreate
    // returns.
    auto run = [](QPointer<AddNoteWizard> self, NoteProvider *provider, NoteDraft draft) -> QCoro::Task<void> {
        const NoteCreationResult result = co_await createNoteWithSources(*provider, draft);
        // Closed meanwhile: the creation ran on, nothing is shown.
        if (!self) co_return;
        // Cleared before the outcome is examined, so after a failure the refresh below gives the
        // button back with the entries intact.
        self->_creating = false;
        if (result.created && result.noteUgid) {
            // Callback and id are copied out first, since closing may destroy the page; nothing
            // after close touches `self`.
            const auto created = self->onCreated;
            const QString id = *result.noteUgid;
            self->close(true);
            if (created) created(id);
            co_return;
        }
        // A failure without a message shows no bar and just makes the button usable again.
        if (result.message) showFailure(self, *result.message);
        self->refresh();
    };
    detach(run(this, &_notebooks.noteProvider(), draft()), this, "note creation");
}

void AddNoteWizard::close(bool created) {
    Route *route = Navigator::routeOf(this);
    // Without a route, as when the page is embedded on its own, hiding is all there is to do.
    if (!route || !route->navigator()) {
        hide();
        return;
    }
    // True tells the opener that a note was made; an invalid QVariant stands for leaving without
    // one.
    const QVariant result = created ? QVariant(true) : QVariant();
    // pop takes off the top route, so it fits only while this page is on top. With something
    // opened above it, as can happen when a creation ends late, this page's own route is removed
    // instead.
    if (route->isCurrent())
        route->navigator()->pop(result);
    else
        route->navigator()->removeRoute(route, result);
}

// ---- what shows --------------------------------------------------------------------

void AddNoteWizard::refresh() {
    // The indicator is held as a plain widget, and buildHeader stores nothing but a StepIndicator
    // in it, so the cast holds.
    static_cast<add_note_wizard::StepIndicator *>(_indicator)->setStep(_step);
    refreshSources();
    refreshLanguages();
    refreshSubjects();
    const bool on = footerEnabled();
    _footer->setText(_creating   ? QString()
                     : _step < 2 ? add_note_wizard::texts().noteContinue()
                                 : add_note_wizard::texts().noteGenerate());
    const QColor accent = _look.roles().noteBrand;
    // While creating, the button is disabled but keeps its full colour, so that it reads as
    // working and the white ring stands out; otherwise a disabled button is pale.
    _footer->setFill(on || _creating ? accent : Theme::alpha(accent, 0.35));
    _footer->setInk(on ? QColor(Qt::white) : Theme::alpha(Qt::white, 0.6));
    _footer->setEnabled(on);
    _footer->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _footerRing->setVisible(_creating);
    // Centres the ring of 22 in the button: 15 from the top at the height of 52. The width is read
    // anew at each refresh because it follows the window.
    _footerRing->move((_footer->width() - 22) / 2, (52 - 22) / 2);
}

void AddNoteWizard::refreshSources() {
    const ThemeRoles &r = _look.roles();
    // Colours, sources and _modeTabs share one order: files, link, cloud.
    const QList<QColor> colors = {r.noteFiles, r.noteLink, r.noteCloud};
    const QList<NoteDraft::Source> order = {NoteDraft::Source::Files, NoteDraft::Source::Link,
                                            NoteDraft::Source::Cloud};
    for (int i = 0; i < _modeTabs.size(); ++i)
        add_note_wizard::styleTab(_modeTabs[i], _look, colors[i], order[i] == _source);
    _filesArea->setVisible(_source == NoteDraft::Source::Files);
    _linkArea->setVisible(_source == NoteDraft::Source::Link);
    _cloudArea->setVisible(_source == NoteDraft::Source::Cloud);
    _linkMessage->setVisible(_linkError.has_value());
    _fileTarget->setTappable(_files.size() < kMaxFiles);

    // Rebuilds one list of sources from scratch, with a heading that counts the names and a row
    // for each; an empty list leaves nothing, not even the heading. `byName` picks the glyph from
    // the file's ending, otherwise `fixed` is used.
    const auto rows = [&](QVBoxLayout *layout, const QStringList &names, NoteGlyph fixed, bool byName,
                          const QString &prefix, std::function<void(int)> remove) {
        clearNoteLayout(layout);
        if (names.isEmpty()) return;
        layout->addWidget(notebookLabel(add_note_wizard::texts().noteFilesSelected(int(names.size())),
                                        _look.font(13, QFont::DemiBold), _look.dim(70), nullptr));
        for (int i = 0; i < names.size(); ++i) {
            auto *row = new NotePanel(r.noteField, Qt::transparent, 1, 12);
            row->setObjectName(prefix + QString::number(i));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(12, 6, 6, 6);
            line->setSpacing(10);
            line->addWidget(
                new NoteGlyphView(byName ? add_note_wizard::fileGlyph(names[i]) : fixed, 20, _look.dim(70), row));
            QLabel *name = notebookLabel(names[i], _look.font(13), _look.text(), row);
            // Ignoring the label's own width keeps a long file name from widening the page; it
            // gets the space that is left.
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(name, 1);
            auto *x = new NoteTile(row);
            x->setObjectName(QStringLiteral("noteRemoveSource"));
            x->setToolTip(add_note_wizard::texts().noteDelete());
            x->setAccessibleName(add_note_wizard::texts().noteDelete());
            x->setFixedSize(32, 32);
            x->setRadius(16);
            auto *xl = new QVBoxLayout(x);
            xl->setContentsMargins(8, 8, 8, 8);
            xl->addWidget(new NoteGlyphView(NoteGlyph::Close, 16, _look.dim(60), x));
            // The row's index is fixed when the row is built, which holds because any change to
            // the list goes through refresh and builds the rows again.
            QObject::connect(x, &QAbstractButton::clicked, this, [remove, i] { remove(i); });
            line->addWidget(x);
            layout->addWidget(row);
        }
    };
    QStringList fileNames;
    for (const QString &p : _files) fileNames.append(add_note_wizard::lastSegment(p));
    rows(_fileRows, fileNames, NoteGlyph::File, true, QStringLiteral("noteFileRow"), [this](int i) {
        // Queued, because removing clears these rows, the pressed tile among them, while its click
        // is still being delivered.
        QMetaObject::invokeMethod(
            this, [this, i] { removeFile(i); }, Qt::QueuedConnection);
    });
    QStringList cloudNames;
    for (const CloudFile &f : _cloud) cloudNames.append(f.originalFilename);
    rows(_cloudRows, cloudNames, NoteGlyph::CloudDone, false, QStringLiteral("noteCloudRow"), [this](int i) {
        QMetaObject::invokeMethod(
            this,
            [this, i] {
                // The list may have become shorter between the click and this call.
                if (i < _cloud.size()) _cloud.removeAt(i);
                refresh();
            },
            Qt::QueuedConnection);
    });
}

void AddNoteWizard::refreshLanguages() {
    clearNoteLayout(_languagePill);
    const note_subjects::NoteLanguage &language = note_subjects::noteLanguage(_language);
    auto *pill =
        new NotePanel(Theme::alpha(_look.roles().noteBrand, 0.10), Theme::alpha(_look.roles().noteBrand, 0.3), 1, 22);
    pill->setObjectName(QStringLiteral("noteLanguagePill"));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(12, 6, 16, 6);
    row->setSpacing(10);
    row->addWidget(new NoteLanguageBubble(language.code, 30, pill));
    row->addWidget(notebookLabel(language.nativeName, _look.font(15, QFont::DemiBold), _look.text(), pill));
    row->addWidget(notebookLabel(language.code.toUpper(), _look.font(12, QFont::Bold), _look.roles().noteBrand, pill));
    _languagePill->addWidget(pill, 0, Qt::AlignHCenter);
    // The chosen tile is found by comparing names, so exactly the tile whose code equals _language
    // is marked.
    for (NoteTile *t : _languageGrid->findChildren<NoteTile *>())
        add_note_wizard::styleTile(t, _look, t->objectName() == QStringLiteral("noteLanguage_") + _language);
}

void AddNoteWizard::refreshSubjects() {
    // Cleared even with no subject chosen, in which case the slot stays empty.
    clearNoteLayout(_subjectPill);
    if (_subject) {
        auto *pill = new NotePanel(Theme::alpha(_look.roles().noteBrand, 0.10),
                                   Theme::alpha(_look.roles().noteBrand, 0.3), 1, 22);
        pill->setObjectName(QStringLiteral("noteSubjectPill"));
        auto *row = new QHBoxLayout(pill);
        row->setContentsMargins(12, 6, 14, 6);
        row->setSpacing(10);
        row->addWidget(new NoteSvgIcon(note_subjects::subjectIconAsset(*_subject), 26, pill));
        row->addWidget(notebookLabel(SubjectsData::getLocalizedTitle(*_subject), _look.font(14, QFont::DemiBold),
                                     _look.text(), pill));
        row->addWidget(new NoteGlyphView(NoteGlyph::Check, 18, _look.roles().noteBrand, pill));
        _subjectPill->addWidget(pill, 0, Qt::AlignHCenter);
    }
    int i = 0;
    for (const add_note_wizard::Category &c : add_note_wizard::categories()) {
        // Walks the row in step with categories(); the items reached are the tabs, as the stretch
        // comes after them.
        auto *t = static_cast<NoteTile *>(_categoryRow->itemAt(i++)->widget());
        add_note_wizard::styleTab(t, _look, _look.roles().*c.color, c.key == _category);
    }
    const QStringList shown =
        _category == QLatin1String("all") ? note_subjects::allSubjects() : note_subjects::subjectsOf(_category);
    // In the category's order: the tiles are laid out again.
    auto *grid = static_cast<FlowLayout *>(_subjectGrid->layout());
    QHash<QString, NoteTile *> tiles;
    // Indexes the tiles by subject, cutting the prefix off: "noteSubject_math" gives "math". Tiles
    // hidden by an earlier category are found too, as they remain children of the grid.
    for (NoteTile *t : _subjectGrid->findChildren<NoteTile *>(Qt::FindDirectChildrenOnly))
        tiles.insert(t->objectName().mid(QStringLiteral("noteSubject_").size()), t);
    while (grid->count()) delete grid->takeAt(0);
    // The loop above deleted the layout's items but not the tiles, which belong to the grid
    // widget, so they can be added again in the new order.
    for (const QString &key : shown)
        if (NoteTile *t = tiles.value(key)) grid->addWidget(t);
    for (auto it = tiles.cbegin(); it != tiles.cend(); ++it) {
        // A tile outside the category is in no layout now and would stay at its old place if it
        // were not hidden.
        it.value()->setVisible(shown.contains(it.key()));
        // An unset _subject equals no key, so nothing is marked before the first choice.
        add_note_wizard::styleTile(it.value(), _look, _subject == it.key());
    }
}

// ---- the failure's bar -----------------------------------------------------------

void AddNoteWizard::showFailure(QWidget *context, const QString &message, int ms) {
    // With no overlay host around the context there is nowhere to show the bar, and the message is
    // dropped.
    OverlayHost *host = OverlayHost::of(context);
    if (!host) return;
    const ThemeRoles &roles = Theme::paperOrDark(false);
    auto *bar = new NotePanel(roles.noteDanger, Qt::transparent, 0, 10);
    bar->setObjectName(QStringLiteral("noteSnackBar"));
    // The bar takes no clicks, so what lies under it stays usable.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setLayoutDirection(context->layoutDirection());
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    QLabel *text = notebookLabel(message, quillory::font(14, QFont::Medium, context->font().family()), Qt::white, bar);
    text->setObjectName(QStringLiteral("noteSnackText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    QPointer<NotePanel> keep(bar);
    // Computes the bar's place from the host's current size; it runs once now and again on each
    // resize.
    const auto place = [keep, host] {
        if (!keep || !host->host()) return;
        const QSize area = host->host()->size();
        // Leaves 16 at either side and stops at 560: a host 360 wide gives 328 at x = 16, one 1000
        // wide gives 560 at x = 220.
        const int width = std::min(area.width() - 32, 560);
        // The message wraps, so its height depends on the width; a layout without such a
        // dependence reports no positive value and the size hint is used.
        const int height = keep->layout()->heightForWidth(width) > 0 ? keep->layout()->heightForWidth(width)
                                                                     : keep->sizeHint().height();
        // Above the wizard's footer.
        keep->setGeometry((area.width() - width) / 2, area.height() - height - 92, width, height);
    };
    OverlayEntry *entry = host->insertFloating(bar, OverlayHost::ToastLayer);
    // With the bar as context the connection ends when the bar is destroyed.
    QObject::connect(host, &OverlayHost::hostResized, bar, place);
    place();
    QPointer<OverlayEntry> gone(entry);
    // The entry may have been closed before the time is up, so the guarded pointer is tested
    // first.
    host->clock().callLater(ms, [gone] {
        if (gone) gone->close();
    });
}

}  // namespace quillory
