/*
 * Draws one guide section as a card that is rebuilt from its state: changes to the section or to
 * the answer, editing and saving flags end in rebuild(), which empties the header and body and
 * fills them again. The editor, its buttons and the spinner are made once in the constructor and
 * survive each rebuild, so typed text is not lost. Saving runs as a coroutine that sets the saving
 * flag, awaits the given action and leaves editing when that succeeds. While the flag is set,
 * toggling the editor, cancelling and a second save are ignored.
 */
#include "features/notebooks/ui/section_card.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/notebooks/ui/note_content_renderer.h"
#include "l10n/texts/shared_texts.h"
#include "l10n/texts/todo_texts.h"
#include "utils/async.h"
#include "widgets/common/pill_button.h"

namespace quillory {

namespace section_card {

// A small rounded chip with an optional glyph.
NoteTile *chip(const NotebookLook &look, const QString &name, std::optional<NoteGlyph> glyph, const QString &text,
               const QColor &ink, const QColor &fill, int px = 11) {
    // Made without a parent: the layout that a caller adds the chip to gives it one.
    auto *t = new NoteTile;
    t->setObjectName(name);
    t->setAccessibleName(text);
    t->setRadius(11);
    t->setColors(fill, Qt::transparent);
    auto *row = new QHBoxLayout(t);
    // A glyph alone gets 7 px at each side in place of 10, so an icon chip stays narrow.
    row->setContentsMargins(glyph && text.isEmpty() ? 7 : 10, 5, glyph && text.isEmpty() ? 7 : 10, 5);
    row->setSpacing(4);
    if (glyph) row->addWidget(new NoteGlyphView(*glyph, 14, ink, t));
    if (!text.isEmpty()) row->addWidget(notebookLabel(text, look.font(px, QFont::DemiBold), ink, t));
    return t;
}

}  // namespace section_card

// The bounds are inclusive: 6 is still noteTree, 7 and 8 are noteExample, 9 and above noteDanger.
// The roles do not come from a card's look, so a difficulty has the same colour in every card.
QColor SectionCard::bandColor(int difficulty) {
    const ThemeRoles &r = Theme::paperOrDark(false);
    if (difficulty <= 6) return r.noteTree;
    if (difficulty <= 8) return r.noteExample;
    return r.noteDanger;
}

// Makes the lasting parts and ends with rebuild(), which needs the editor box, save button and
// ring to exist already. The clock is kept by reference, so it must outlive the card.
SectionCard::SectionCard(const GuideSection &section, int index, const NotebookLook &look, const AnimationClock &clock,
                         SaveAction saveAction, std::function<void()> askTutor, QWidget *parent)
    : NotePanel(look.roles().noteCard, look.roles().noteCardBorder, 1, 16, parent),
      _section(section),
      _index(index),
      _look(look),
      _clock(clock),
      _saveAction(std::move(saveAction)),
      _askTutor(std::move(askTutor)) {
    setObjectName(QStringLiteral("sectionCard"));
    setLayoutDirection(look.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    _header = new QHBoxLayout;
    _header->setSpacing(8);
    column->addLayout(_header);
    _body = new QVBoxLayout;
    _body->setSpacing(12);
    column->addLayout(_body);

    // The editor lives as long as the card, holding what was typed.
    _editorBox = new QWidget(this);
    auto *editColumn = new QVBoxLayout(_editorBox);
    editColumn->setContentsMargins(0, 0, 0, 0);
    editColumn->setSpacing(10);
    auto *field = new NotePanel(look.roles().noteField, Qt::transparent, 0, 12, _editorBox);
    auto *fieldLayout = new QVBoxLayout(field);
    fieldLayout->setContentsMargins(14, 14, 14, 14);
    _editor = new QPlainTextEdit(field);
    _editor->setObjectName(QStringLiteral("sectionEditor"));
    _editor->setFrameShape(QFrame::NoFrame);
    // Set before the height handler is connected, which is why grow() is called once by hand
    // below.
    _editor->setPlainText(section.content);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(14);
    _editor->setFont(mono);
    // The markdown is edited left to right even when the card itself runs right to left.
    _editor->setLayoutDirection(Qt::LeftToRight);
    QPalette pal = _editor->palette();
    // The base is transparent and the viewport unfilled so that the field panel's colour shows
    // through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, look.text());
    _editor->setPalette(pal);
    _editor->viewport()->setAutoFillBackground(false);
    _editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto grow = [this] {
        // A plain text document gives its height in lines, not pixels. With a line spacing of 17,
        // two lines count as four and give 4 * 17 + 12 = 80 px; ten lines give 182. The scroll bar
        // can stay off because the height follows the text.
        const int lines = std::max(4, int(_editor->document()->size().height()));
        _editor->setFixedHeight(int(lines * _editor->fontMetrics().lineSpacing() * 1.0) + 12);
    };
    connect(_editor->document(), &QTextDocument::contentsChanged, this, grow);
    grow();
    fieldLayout->addWidget(_editor);
    editColumn->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = section_card::chip(look, QStringLiteral("sectionEditCancel"), std::nullopt,
                                      TodoTexts::texts().noteCancel(), look.dim(70), Qt::transparent, 13);
    connect(cancel, &QAbstractButton::clicked, this, [this] { cancelEditing(); });
    buttons->addWidget(cancel);
    _saveButton = new PillButton(_editorBox);
    _saveButton->setObjectName(QStringLiteral("sectionEditSave"));
    _saveButton->setFill(look.roles().noteHeading);
    _saveButton->setInk(Qt::white);
    _saveButton->setRadius(12);
    _saveButton->setFont(look.font(13, QFont::DemiBold));
    _saveButton->setFixedSize(88, 36);
    connect(_saveButton, &QPushButton::clicked, this, [this] { save(); });
    _saveRing = new NoteSpinner(_clock, 16, 2, Qt::white, _saveButton);
    // No layout places the ring, so it is centred by hand from the button's fixed size: x is (88 -
    // 16) / 2 = 36 and y is (36 - 16) / 2 = 10. A change of either size must be made here too.
    _saveRing->move((88 - 16) / 2, (36 - 16) / 2);
    buttons->addWidget(_saveButton);
    editColumn->addLayout(buttons);
    _editorBox->hide();
    rebuild();
}

// Leaves the editor's text alone: an edit in progress goes on with what was typed, and the new
// content reaches the editor the next time it is opened.
void SectionCard::setSection(const GuideSection &section) {
    _section = section;
    rebuild();
}

// Changes the view of a question section; for other sections build() does not read the flag.
void SectionCard::toggleAnswer() {
    _answerShown = !_answerShown;
    rebuild();
}

void SectionCard::toggleEditing() {
    if (_saving) return;
    _editing = !_editing;
    // Editing starts from the stored text, never an abandoned one.
    if (_editing) _editor->setPlainText(_section.content);
    rebuild();
    // Comes after rebuild(), since the editor's box is hidden until build() shows it.
    if (_editing) _editor->setFocus(Qt::OtherFocusReason);
}

// The typed text stays in the hidden editor, but toggleEditing() overwrites it when editing starts
// again.
void SectionCard::cancelEditing() {
    if (_saving) return;
    _editing = false;
    rebuild();
}

void SectionCard::save() {
    // runSave() sets _saving before it first suspends, so a second click is already stopped here.
    if (_saving || !_editing) return;
    detach(runSave(), this, "section save");
}

// The typed text is not copied into _section: new content reaches the card through setSection().
QCoro::Task<void> SectionCard::runSave() {
    QPointer<SectionCard> self(this);
    _saving = true;
    rebuild();
    bool saved = false;
    try {
        co_await _saveAction(_editor->toPlainText());
        saved = true;
    } catch (const std::exception &) {
        // The service's toast said why; the typed text stays for another try.
    }
    // The card may have been destroyed during the await, so no member is touched before this
    // check.
    if (!self) co_return;
    _saving = false;
    if (saved) _editing = false;
    // Needed after a failure too, to bring back the save button's label and enable it.
    rebuild();
}

void SectionCard::rebuild() {
    // The control that had the keyboard keeps it across the rebuild.
    const QWidget *had = QApplication::focusWidget();
    // The name is remembered, not the widget, because build() replaces the chips with new ones of
    // the same name. The editor is left out, as it survives the build.
    const QString focused = had && had != _editor && isAncestorOf(had) ? had->objectName() : QString();
    build();
    if (focused.isEmpty()) return;
    // Hidden widgets and those that take no focus are passed over; the first one left gets the
    // keyboard.
    for (QWidget *w : findChildren<QWidget *>(focused))
        if (!w->isHidden() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
}

void SectionCard::build() {
    const ThemeRoles &r = _look.roles();
    clearNoteLayout(_header);
    // Must come before the body is cleared, or the lasting editor would be cleared with the
    // passing widgets.
    _body->removeWidget(_editorBox);
    clearNoteLayout(_body);
    const Qt::Alignment top = Qt::AlignTop;
    if (isQuestion()) {
        auto *badge = new NotePanel(Theme::alpha(r.noteBrand, 0.15), Qt::transparent, 0, 8);
        badge->setObjectName(QStringLiteral("sectionNumber"));
        badge->setFixedSize(28, 28);
        auto *in = new QVBoxLayout(badge);
        in->setContentsMargins(0, 0, 0, 0);
        // The index counts from zero, so the first section's badge shows 1.
        QLabel *n = notebookLabel(QString::number(_index + 1), _look.font(13, QFont::Bold), r.noteBrand, badge);
        n->setAlignment(Qt::AlignCenter);
        in->addWidget(n);
        _header->addWidget(badge, 0, top);
        _header->addSpacing(2);
    }
    QLabel *title = notebookLabel(_section.title, _look.font(15, QFont::DemiBold), r.noteHeading, nullptr);
    title->setObjectName(QStringLiteral("sectionTitle"));
    title->setWordWrap(true);
    // Left means the leading side here: Qt mirrors it for a label laid out right to left.
    title->setAlignment(Qt::AlignLeft);
    _header->addWidget(title, 1, top);
    // A missing difficulty, or one of zero or less, gets no pill.
    if (_section.difficulty && *_section.difficulty > 0) {
        const QColor band = bandColor(*_section.difficulty);
        NoteTile *pill = section_card::chip(_look, QStringLiteral("sectionDifficulty"), std::nullopt,
                                            QString::number(*_section.difficulty), band, Theme::alpha(band, 0.15));
        pill->setFocusPolicy(Qt::NoFocus);
        pill->setTappable(false);
        _header->addWidget(pill, 0, top);
    }
    NoteTile *tutor =
        section_card::chip(_look, QStringLiteral("sectionTutor"), NoteGlyph::Sparkle,
                           SharedTexts::texts().pdfTutorTitle(), r.noteTutor, Theme::alpha(r.noteTutor, 0.15));
    connect(tutor, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (_askTutor) _askTutor();
    });
    _header->addWidget(tutor, 0, top);
    NoteTile *edit =
        section_card::chip(_look, QStringLiteral("sectionEditToggle"), _editing ? NoteGlyph::Close : NoteGlyph::Pencil,
                           {}, _look.dim(60), Qt::transparent);
    edit->setToolTip(_editing ? TodoTexts::texts().noteCancel() : TodoTexts::texts().noteRename());
    connect(edit, &QAbstractButton::clicked, this, [this] { toggleEditing(); });
    _header->addWidget(edit, 0, top);

    // Editing takes the whole body, so the question and answer are not built. During a save the
    // label is emptied to make room for the ring.
    if (_editing) {
        _editorBox->show();
        _body->addWidget(_editorBox);
        _saveButton->setText(_saving ? QString() : TodoTexts::texts().noteSave());
        _saveRing->setVisible(_saving);
        _saveButton->setEnabled(!_saving);
        return;
    }
    // Out of the layout the box is still the card's child, and unless hidden it would lie over the
    // content.
    _editorBox->hide();
    if (!isQuestion()) {
        _body->addWidget(new NoteContentRenderer(_section.content, _look.rtl, _look.paper, _look.family));
        return;
    }
    // isQuestion() has made sure that the question is set. For such a section the content is the
    // answer.
    QLabel *question = notebookLabel(*_section.question, _look.font(14), _look.text(), nullptr);
    question->setObjectName(QStringLiteral("sectionQuestion"));
    question->setWordWrap(true);
    question->setAlignment(Qt::AlignLeft);
    _body->addWidget(question);
    const TodoTexts &l = TodoTexts::texts();
    NoteTile *reveal = section_card::chip(_look, QStringLiteral("sectionAnswerToggle"), std::nullopt,
                                          _answerShown ? l.noteHideAnswer() : l.noteShowAnswer(), r.noteHeading,
                                          Theme::alpha(r.noteHeading, 0.12), 13);
    reveal->setRadius(20);
    connect(reveal, &QAbstractButton::clicked, this, [this] { toggleAnswer(); });
    _body->addWidget(reveal, 0, Qt::AlignLeft);
    // The answer's renderer is made only when the answer is shown, not built and then hidden.
    if (_answerShown) {
        auto *rule = new NotePanel(_look.dim(12), Qt::transparent, 0, 0);
        rule->setFixedHeight(1);
        _body->addWidget(rule);
        auto *answer = new NoteContentRenderer(_section.content, _look.rtl, _look.paper, _look.family);
        answer->setObjectName(QStringLiteral("sectionAnswer"));
        _body->addWidget(answer);
    }
}

}  // namespace quillory
