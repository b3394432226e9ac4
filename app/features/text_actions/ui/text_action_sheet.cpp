/*
 * Shows one text action in a sheet, from the request to the result or the saved cards. The current
 * phase decides what the body and footer hold, and setPhase rebuilds both from stored fields, so
 * the widgets are throwaway views while drafts, deck id and messages live in the sheet. The work
 * goes through replaceable functions that answer with maps. The sheet can be gone by the time an
 * answer comes, so the coroutines check a guarded pointer before they touch members again. For
 * card actions the decks load beside the run, and either may finish first.
 */
#include "features/text_actions/ui/text_action_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/settings_kit.h"
#include "features/text_actions/text_actions.service.h"
#include "features/text_actions/text_actions_module.h"
#include "features/text_actions/ui/layout_clear.h"
#include "features/text_actions/ui/text_action_icons.h"
#include "features/text_actions/ui/text_selection_actions.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/text.service.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"
#include "widgets/common/loading_ring.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/pill_button.h"

namespace quillory {

namespace {

// Strict on purpose of type: a number, a map or a missing key gives an empty string and is not
// converted, so 5 does not become "5".
QString textOf(const QVariant &value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// A painted icon as a label.
QLabel *iconLabel(TextActionIcon icon, int size, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(textActionQIcon(icon, size, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The format is fixed to plain text because a label otherwise guesses: a result holding "<b>"
// would be read as markup and not shown as written.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setText(text);
    return label;
}

}  // namespace

// Each function keeps a guarded pointer to the service and not a reference, so a sheet that
// outlives the service gets a fixed answer.
TextActionSheet::Seams TextActionSheet::Seams::of(TextActionsService &service) {
    QPointer<TextActionsService> target(&service);
    Seams seams;
    seams.runAction = [target](QString action, QString text) -> QCoro::Task<QVariantMap> {
        // The stale code makes runAgain close the sheet.
        if (!target)
            co_return QVariantMap{{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("stale")}};
        co_return co_await target->run(std::move(action), std::move(text));
    };
    seams.saveCards = [target](std::optional<QString> box, QVariant cards) -> QCoro::Task<QVariantMap> {
        // Here the code is "failed", which save() handles by keeping the sheet and its drafts.
        if (!target)
            co_return QVariantMap{{QStringLiteral("ok"), false}, {QStringLiteral("code"), QStringLiteral("failed")}};
        co_return co_await target->save(std::move(box), std::move(cards));
    };
    seams.settings = [target]() -> QCoro::Task<QVariantMap> {
        // loadDecks reads an empty map as no decks and no chosen deck, which keeps saving
        // disabled.
        if (!target) co_return QVariantMap{};
        co_return co_await target->settings();
    };
    seams.updateSettings = [target](QVariantMap changes) -> QCoro::Task<QVariantMap> {
        if (!target) co_return QVariantMap{};
        co_return co_await target->updateSettings(std::move(changes));
    };
    return seams;
}

TextActionSheet::TextActionSheet(TextActionsModule &context, QString action, QString text, Seams seams, QWidget *parent)
    : QWidget(parent), _context(context), _action(std::move(action)), _text(std::move(text)), _seams(std::move(seams)) {
    setObjectName(QStringLiteral("textActionSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    _icon = new QLabel(this);
    _icon->setFixedSize(24, 24);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("textActionSheetTitle"));
    _title->setTextFormat(Qt::PlainText);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("textActionSheetClose"));
    _close->setAutoRaise(true);
    _close->setFocusPolicy(Qt::NoFocus);
    connect(_close, &QToolButton::clicked, this, [this] { closeModal(this); });
    header->addWidget(_icon);
    header->addWidget(_title, 1);
    header->addWidget(_close);
    column->addLayout(header);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("textActionSheetScroll"));
    // The body follows the width of the viewport, so long labels wrap; there is no horizontal
    // scroll bar to reach a wider one.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet paints its own background, which has to show through here.
    _scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);

    _footer = new QWidget(this);
    _footerLayout = new QVBoxLayout(_footer);
    _footerLayout->setContentsMargins(0, 0, 0, 0);
    _footerLayout->setSpacing(8);
    _footerLayout->addStretch(1);
    // Room for an error line and the button in every phase: the sheet keeps
    // the height it was opened with.
    _footer->setFixedHeight(72);
    column->addWidget(_footer);

    // Each copy restarts this timer, so a second press prolongs the "copied" label instead of
    // letting the first press end it early.
    _copyTimer.setSingleShot(true);
    connect(&_copyTimer, &QTimer::timeout, this, [this] {
        _copied = false;
        rebuildFooter();
    });
    connect(&context.core().localeProvider(), &LocaleProvider::changed, this, [this] { restyle(); });
    connect(&context.core().themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    // Needs every widget above, as it also builds the first body and footer.
    restyle();

    // Once the sheet is up, so that a stale answer finds it to close.
    QTimer::singleShot(0, this, [this] { detach(runAgain(), this, "[TextActions] sheet run"); });
    // Only card actions need a deck. Loading starts without waiting for the run, so the picker is
    // often filled when the cards arrive.
    if (_action == QLatin1String("makeCard") || _action == QLatin1String("makeCards"))
        detach(loadDecks(std::nullopt), this, "[TextActions] sheet decks");
}

TextActionSheet::~TextActionSheet() {
    _copyTimer.stop();
}

// The height is passed on before the sheet is shown, because until then the sheet has no window of
// its own to measure. Without a source widget the fixed fallback in rebuildBody applies. The
// coroutine ends when showModalSheet does.
QCoro::Task<void> TextActionSheet::show(QWidget *from, TextActionsModule &context, QString action, QString text) {
    auto *sheet = new TextActionSheet(context, std::move(action), std::move(text), Seams::of(context.textActions()));
    if (from && from->window()) sheet->fitTo(from->window()->height());
    ModalSheetOptions options;
    options.maxWidth = kMaxWidth;
    options.maxHeightFactor = kMaxHeightFactor;
    co_await showModalSheet(from, sheet, options);
}

// Looked up anew at each call, so a theme change needs no more than a restyle; do not keep the
// reference across one.
const ThemeRoles &TextActionSheet::roles() const {
    return settings_look::roles(settings_look::isPaper(_context.core().themeProvider().themeName()));
}

QString TextActionSheet::family() const {
    return settings_look::fontFamily(_context.core().localeProvider().languageCode(),
                                     settings_look::isPaper(_context.core().themeProvider().themeName()));
}

// Zero or less counts as unknown. Only the body depends on the window height, as the footer has a
// fixed one.
void TextActionSheet::fitTo(int windowHeight) {
    _windowHeight = windowHeight;
    rebuildBody();
}

// Runs at construction and at each change of language or theme. The body and footer are rebuilt
// since their texts, fonts and colours are set when they are made. Typed text survives this
// because the fields write each edit into the drafts.
void TextActionSheet::restyle() {
    const ThemeRoles &r = roles();
    setLayoutDirection(_context.core().localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const SettingsTexts &l = settingsTexts();
    _icon->setPixmap(textActionQIcon(textActionIconOf(_action), 24, r.sheetAccent).pixmap(24, 24));
    _title->setFont(quillory::font(17, QFont::DemiBold, family()));
    QPalette pal = _title->palette();
    pal.setColor(QPalette::WindowText, r.sheetInk);
    _title->setPalette(pal);
    _title->setText(TextSelectionActions::label(l, _action));
    _close->setIcon(textActionQIcon(TextActionIcon::close, 22, r.sheetMuted));
    _close->setIconSize(QSize(22, 22));
    _close->setToolTip(l.commonClose());
    _close->setAccessibleName(l.commonClose());
    rebuildBody();
    rebuildFooter();
    update();
}

void TextActionSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeRoles &r = roles();
    QPainterPath path;
    // The outline runs 20 pixels past the lower edge, as far as the corner radius, so only the top
    // corners look round. In a sheet 500 high it ends at 520 and the lower curves begin at 500,
    // out of sight. The half pixel centres the one pixel border on the pixel grid.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, 20), 20, 20);
    p.fillPath(path, r.sheet);
    p.setPen(QPen(r.sheetBorder, 1));
    p.drawPath(path);
}

// Starts the action, at first and for each retry, and turns its reply into a phase. Every run
// takes a number, and only the latest may change the sheet: if run 2 starts while run 1 waits, the
// answer to run 1 finds _runs at 2 and is dropped.
QCoro::Task<void> TextActionSheet::runAgain() {
    QPointer<TextActionSheet> self(this);
    const int run = ++_runs;
    setPhase(Phase::loading);
    // Copied into the coroutine's frame, because a lambda coroutine reads its captures from the
    // function object it was called on, and _seams goes away with the sheet.
    const auto runAction = _seams.runAction;
    const QString action = _action, text = _text;
    if (!runAction) co_return;
    const QVariantMap reply = co_await runAction(action, text);
    // The pointer is tested first, as _runs is itself a member of the sheet.
    if (!self || run != _runs) co_return;
    if (reply.value(QStringLiteral("ok")).toBool()) {
        const QString kind = textOf(reply.value(QStringLiteral("kind")));
        if (kind == QLatin1String("card")) {
            // Drafts are set before the phase, since setPhase builds the fields from them at once.
            setDrafts({{textOf(reply.value(QStringLiteral("front"))), textOf(reply.value(QStringLiteral("back")))}});
            setPhase(Phase::card);
        } else if (kind == QLatin1String("cards")) {
            QList<std::pair<QString, QString>> pairs;
            for (const QVariant &entry : reply.value(QStringLiteral("cards")).toList()) {
                // Entries that are not maps are skipped; a map without a front or back still makes
                // a draft, with that side empty.
                if (entry.typeId() != QMetaType::QVariantMap) continue;
                const QVariantMap m = entry.toMap();
                pairs << std::pair{textOf(m.value(QStringLiteral("front"))), textOf(m.value(QStringLiteral("back")))};
            }
            setDrafts(pairs);
            setPhase(Phase::cards);
        } else {
            // Any other kind, or none, is shown as plain text.
            _resultText = textOf(reply.value(QStringLiteral("text")));
            _example = textOf(reply.value(QStringLiteral("example")));
            setPhase(Phase::text);
        }
        co_return;
    }
    if (reply.value(QStringLiteral("code")) == QLatin1String("stale")) {
        // A newer run took this one's place.
        closeModal(this);
        co_return;
    }
    fail(reply);
}

// Stores the failure for rebuildBody and rebuildFooter, then changes the phase, which draws it. A
// title that is not a string counts as absent and gets no line, while an empty message is replaced
// by a general one when the body is built.
void TextActionSheet::fail(const QVariantMap &reply) {
    _failureCode = textOf(reply.value(QStringLiteral("code")));
    const QVariant title = reply.value(QStringLiteral("title"));
    _failureTitle = title.typeId() == QMetaType::QString ? std::optional<QString>(title.toString()) : std::nullopt;
    _failureMessage = textOf(reply.value(QStringLiteral("message")));
    setPhase(Phase::failed);
}

// Fills the deck list and the chosen deck, either from settings the caller already has, as
// pickDeck does after an update, or by asking for them.
QCoro::Task<void> TextActionSheet::loadDecks(std::optional<QVariantMap> given) {
    QPointer<TextActionSheet> self(this);
    QVariantMap settings;
    if (given) {
        settings = *given;
    } else {
        const auto load = _seams.settings;
        if (!load) co_return;
        settings = co_await load();
        if (!self) co_return;
    }
    _decks.clear();
    for (const QVariant &entry : settings.value(QStringLiteral("boxes")).toList()) {
        const QVariantMap m = entry.toMap();
        _decks << std::pair{m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("title")).toString()};
    }
    // The stored id is taken even when no listed deck has it; the picker then shows no title. An
    // empty id blocks saving.
    _deckId = textOf(settings.value(QStringLiteral("boxUgid")));
    // Tells an empty list that was loaded from one still on its way; deckRow shows the "no decks"
    // text only for the first.
    _decksLoaded = true;
    // In the loading phase nothing is redrawn: the decks wait in the fields until the run ends and
    // setPhase builds the row.
    if (_phase == Phase::card || _phase == Phase::cards) rebuildBody();
    updateFooter();
}

// Every new draft starts ticked.
void TextActionSheet::setDrafts(const QList<std::pair<QString, QString>> &pairs) {
    _drafts.clear();
    for (const auto &[front, back] : pairs) _drafts.push_back(Draft{front, back, true});
}

// Ticks count only in the list of several cards. With three drafts and one unticked, the result is
// 2 there; a single card has no tick box and counts regardless.
int TextActionSheet::toSaveCount() const {
    int n = 0;
    for (const Draft &d : _drafts)
        if (_phase != Phase::cards || d.include) ++n;
    return n;
}

// A chosen deck, at least one draft to save and no save in progress are required. An incomplete
// draft blocks saving only if it would be sent, so unticking it is enough to save the others. This
// also serves as the guard against a second press in save().
bool TextActionSheet::canSave() const {
    if (_saving || _deckId.isEmpty() || toSaveCount() == 0) return false;
    for (const Draft &d : _drafts)
        if ((_phase != Phase::cards || d.include) && !d.complete()) return false;
    return true;
}

// Calls from the tick boxes arrive one turn late, when the drafts may have been replaced, so the
// index is checked again. An unchanged value returns early and spares a rebuild.
void TextActionSheet::setIncluded(int draft, bool included) {
    if (draft < 0 || draft >= int(_drafts.size()) || _drafts[size_t(draft)].include == included) return;
    _drafts[size_t(draft)].include = included;
    rebuildBody();
    updateFooter();
}

// Unticks all only if all are ticked; otherwise it ticks the rest. With two of three ticked, a
// press gives three, and the next press gives none.
void TextActionSheet::toggleAll() {
    const bool all = std::all_of(_drafts.begin(), _drafts.end(), [](const Draft &d) { return d.include; });
    for (Draft &d : _drafts) d.include = !all;
    rebuildBody();
    updateFooter();
}

// Changes a draft from code. The fields show the text they were built with, so the body is
// rebuilt, unlike when the user types. An index out of range is ignored.
void TextActionSheet::setDraft(int draft, const QString &front, const QString &back) {
    if (draft < 0 || draft >= int(_drafts.size())) return;
    _drafts[size_t(draft)].front = front;
    _drafts[size_t(draft)].back = back;
    rebuildBody();
    updateFooter();
}

void TextActionSheet::copy() {
    QString text = _resultText;
    // The example follows after a blank line; without one the result is copied alone.
    if (!_example.isEmpty()) text += QStringLiteral("\n\n") + _example;
    QApplication::clipboard()->setText(text);
    _copied = true;
    _copyTimer.start(kCopiedMs);
    rebuildFooter();
}

// Sends the chosen drafts to the deck. Success leads to the saved phase and a lost sign-in to the
// failed phase, while other errors leave the drafts in place for another try.
QCoro::Task<void> TextActionSheet::save() {
    if (!canSave()) co_return;
    QPointer<TextActionSheet> self(this);
    // Only a focus inside this sheet is dropped.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    _saving = true;
    _saveError.clear();
    // The body is not rebuilt at this point, so the picker has to be disabled directly. A body
    // built while saving reads _saving instead.
    if (_deckBox) _deckBox->setEnabled(false);
    updateFooter();
    QVariantList cards;
    // The same choice as in toSaveCount, so the number on the button matches what is sent. Outer
    // spaces go only from the sent copy: " cat " is sent as "cat" and the draft stays as typed.
    for (const Draft &d : _drafts)
        if (_phase != Phase::cards || d.include)
            cards << QVariantMap{{QStringLiteral("front"), d.front.trimmed()},
                                 {QStringLiteral("back"), d.back.trimmed()}};
    const auto saveCards = _seams.saveCards;
    const QString deck = _deckId;
    const QVariantMap reply = co_await saveCards(deck, QVariant(cards));
    if (!self) co_return;
    // Reset before anything below redraws, because the fields, picker and button take their
    // enabled state from it.
    _saving = false;
    if (_deckBox) _deckBox->setEnabled(true);
    if (reply.value(QStringLiteral("ok")).toBool()) {
        Haptics::lightImpact();
        _savedMessage = textOf(reply.value(QStringLiteral("message")));
        setPhase(Phase::saved);
        co_return;
    }
    const QString code = textOf(reply.value(QStringLiteral("code")));
    if (code == QLatin1String("signedOut")) {
        fail(reply);
        co_return;
    }
    // The error line appears above the button, which becomes usable again.
    _saveError = textOf(reply.value(QStringLiteral("message")));
    updateFooter();
    // The deck was removed or is not this account's.
    if (code == QLatin1String("box")) co_await loadDecks(std::nullopt);
}

// Takes the new deck at once, so that a save started now goes there, and then stores the choice.
// The settings that come back have the last word: loadDecks takes both the list and the chosen id
// from them, and redraws the picker.
QCoro::Task<void> TextActionSheet::pickDeck(QString id) {
    if (id == _deckId) co_return;
    QPointer<TextActionSheet> self(this);
    _deckId = id;
    updateFooter();
    const auto update = _seams.updateSettings;
    if (!update) co_return;
    const QVariantMap changes{{QStringLiteral("boxUgid"), id}};
    const QVariantMap settings = co_await update(changes);
    if (!self) co_return;
    co_await loadDecks(settings);
}

// Whatever the new phase shows must be stored before this call, as both parts are built right
// here.
void TextActionSheet::setPhase(Phase phase) {
    _phase = phase;
    rebuildBody();
    rebuildFooter();
}

QWidget *TextActionSheet::sourceText() {
    const ThemeRoles &r = roles();
    auto *label = new ElidedLabel;
    label->setObjectName(QStringLiteral("textActionSource"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(quillory::font(13, QFont::Normal, family()));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, r.sheetMuted);
    label->setPalette(pal);
    // Line breaks become spaces, so the limit of three lines applies to wrapped text and a source
    // of many short lines is not cut after the third. A "\r\n" leaves two spaces.
    QString flat = _text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The direction comes from the text and not from the app's language, so Arabic reads from the
    // right in an English interface. The leading alignment follows it.
    label->setLayoutDirection(TextService::getTextDirection(flat));
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label->setMaxLines(3);
    label->setFullText(flat);
    return label;
}

// Builds the front and back fields of one draft. They write straight into _drafts at this index,
// so the draft list is the only place that holds the text.
QWidget *TextActionSheet::draftFields(int index) {
    const ThemeRoles &r = roles();
    const SettingsTexts &l = settingsTexts();
    auto *box = new QWidget;
    auto *fields = new QVBoxLayout(box);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(6);
    for (bool front : {true, false}) {
        auto *caption = plainLabel(front ? l.textActionFront() : l.textActionBack(),
                                   quillory::font(12, QFont::Medium, family()), r.sheetMuted, box);
        auto *edit = new QPlainTextEdit(box);
        edit->setObjectName(QStringLiteral("textActionDraft%1-%2").arg(index).arg(front ? "front" : "back"));
        edit->setFont(quillory::font(14, QFont::Normal, family()));
        // Filled before the signal is connected, so that building a field does not count as an
        // edit.
        edit->setPlainText(front ? _drafts[size_t(index)].front : _drafts[size_t(index)].back);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setEnabled(!_saving);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, r.well);
        pal.setColor(QPalette::Text, r.sheetInk);
        pal.setColor(QPalette::Highlight, r.sheetAccent);
        edit->setPalette(pal);
        const int line = edit->fontMetrics().lineSpacing();
        edit->setMinimumHeight(line + 14);
        edit->setMaximumHeight(line * 5 + 14);
        // Tab moves on to the next field instead of typing a tab.
        edit->setTabChangesFocus(true);
        // The document of a plain text edit gives its height in lines, not pixels. With a line
        // spacing of 17, three lines make 3 * 17 + 14 = 65 pixels; from five lines on the field
        // stays at 99 and scrolls.
        const auto fit = [edit, line] {
            const int lines = qBound(1, int(edit->document()->size().height()), 5);
            edit->setFixedHeight(lines * line + 14);
        };
        // Updates only the footer: a rebuild of the body would replace the field being typed in.
        // The index is checked because an old field can outlive its draft until the event loop
        // deletes it.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, index, front, fit] {
            if (index >= int(_drafts.size())) return;
            (front ? _drafts[size_t(index)].front : _drafts[size_t(index)].back) = edit->toPlainText();
            fit();
            updateFooter();
        });
        fit();
        fields->addWidget(caption);
        fields->addWidget(edit);
    }
    return box;
}

QWidget *TextActionSheet::deckRow() {
    const ThemeRoles &r = roles();
    const SettingsTexts &l = settingsTexts();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("textActionDeckRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 0);
    line->setSpacing(8);
    // Until the decks are loaded the picker is built without titles, so the "no decks" text does
    // not flash up.
    if (_decksLoaded && _decks.isEmpty()) {
        auto *none = plainLabel(l.textActionNoBoxes(), quillory::font(13, QFont::Normal, family()), r.sheetMuted, row);
        none->setObjectName(QStringLiteral("textActionNoDecks"));
        line->addWidget(none, 1);
        return row;
    }
    line->addWidget(iconLabel(TextActionIcon::box, 20, r.sheetMuted, row));
    line->addWidget(plainLabel(l.textActionSaveTo(), quillory::font(13, QFont::Medium, family()), r.sheetInk, row));
    // A drop-down of the deck titles; nothing is shown as chosen when the
    // chosen deck is not among them.
    auto *pick = new PillButton(row);
    pick->setObjectName(QStringLiteral("textActionDeck"));
    pick->setFont(quillory::font(13, QFont::Normal, family()));
    pick->setFocusPolicy(Qt::NoFocus);
    pick->setFill(r.well);
    pick->setInk(r.sheetInk);
    pick->setRadius(8);
    pick->setMinimumHeight(34);
    QString chosen;
    for (const auto &[id, title] : _decks)
        if (id == _deckId) chosen = title;
    pick->setText(chosen);
    pick->setEnabled(!_saving);
    auto *menu = new QMenu(pick);
    QPalette menuPalette = menu->palette();
    menuPalette.setColor(QPalette::Window, r.dialog);
    menuPalette.setColor(QPalette::WindowText, r.sheetInk);
    menuPalette.setColor(QPalette::Text, r.sheetInk);
    menuPalette.setColor(QPalette::Highlight, r.sheetAccent);
    menu->setPalette(menuPalette);
    for (const auto &[id, title] : _decks) {
        QAction *item = menu->addAction(title);
        item->setCheckable(true);
        item->setChecked(id == _deckId);
        // The item keeps its own copy of the id, since the entry in _decks goes away when
        // loadDecks clears the list.
        const QString deck = id;
        connect(item, &QAction::triggered, this, [this, deck] { detach(pickDeck(deck), this, "[TextActions] deck"); });
    }
    pick->setMenu(menu);
    // Remembered so that save() can disable the picker without a rebuild.
    _deckBox = pick;
    line->addWidget(pick, 1);
    return row;
}

// Builds a complete new body for the current phase and puts it in place of the old one. Nothing is
// carried over from the old widgets, so all that must last has to be in the fields of the sheet
// first.
void TextActionSheet::rebuildBody() {
    const ThemeRoles &r = roles();
    const SettingsTexts &l = settingsTexts();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("textActionBody"));
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString fam = family();
    switch (_phase) {
        case Phase::loading: {
            column->addWidget(sourceText());
            auto *working = new QWidget(body);
            auto *line = new QHBoxLayout(working);
            line->setContentsMargins(0, 8, 0, 0);
            auto *spot = new QWidget(working);
            spot->setFixedSize(40, 40);
            new LoadingRing(spot, working, r.sheetAccent);
            line->addWidget(spot);
            auto *label =
                plainLabel(l.textActionWorking(), quillory::font(13, QFont::Normal, fam), r.sheetMuted, working);
            label->setObjectName(QStringLiteral("textActionWorking"));
            line->addWidget(label, 1);
            column->addWidget(working);
            break;
        }
        case Phase::text: {
            column->addWidget(sourceText());
            auto *result = plainLabel(_resultText, quillory::font(15, QFont::Normal, fam), r.sheetInk, body);
            result->setObjectName(QStringLiteral("textActionResult"));
            result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            result->setLayoutDirection(TextService::getTextDirection(_resultText));
            result->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            // Its own menu is the standard one (copy, select all), without text actions.
            column->addWidget(result);
            if (!_example.isEmpty()) {
                column->addWidget(
                    plainLabel(l.textActionExample(), quillory::font(13, QFont::DemiBold, fam), r.sheetInk, body));
                auto *example = plainLabel(_example, quillory::font(14, QFont::Normal, fam), r.sheetMuted, body);
                example->setObjectName(QStringLiteral("textActionExample"));
                example->setTextInteractionFlags(Qt::TextSelectableByMouse);
                example->setLayoutDirection(TextService::getTextDirection(_example));
                example->setAlignment(Qt::AlignLeading | Qt::AlignTop);
                column->addWidget(example);
            }
            break;
        }
        case Phase::card:
            // A card phase without a draft still gets its deck row; toSaveCount is then 0 and
            // saving stays disabled.
            if (!_drafts.empty()) column->addWidget(draftFields(0));
            column->addWidget(deckRow());
            break;
        case Phase::cards: {
            const bool all = std::all_of(_drafts.begin(), _drafts.end(), [](const Draft &d) { return d.include; });
            auto *selectAll = new QCheckBox(l.textActionSelectAll(), body);
            selectAll->setObjectName(QStringLiteral("textActionSelectAll"));
            selectAll->setFont(quillory::font(13, QFont::Medium, fam));
            selectAll->setChecked(all);
            selectAll->setEnabled(!_saving);
            QPalette pal = selectAll->palette();
            pal.setColor(QPalette::WindowText, r.sheetInk);
            pal.setColor(QPalette::Highlight, r.sheetAccent);
            selectAll->setPalette(pal);
            // Pressing decides from the drafts, not from the box's own state.
            connect(selectAll, &QCheckBox::clicked, this,
                    [this] { QTimer::singleShot(0, this, [this] { toggleAll(); }); });
            column->addWidget(selectAll);
            for (int i = 0; i < int(_drafts.size()); ++i) {
                auto *row = new QWidget(body);
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(8);
                auto *include = new QCheckBox(row);
                include->setObjectName(QStringLiteral("textActionInclude%1").arg(i));
                // Set before the connection below, so building the box does not report a change.
                include->setChecked(_drafts[size_t(i)].include);
                include->setEnabled(!_saving);
                include->setPalette(pal);
                include->setAccessibleName(l.textActionFront());
                // Put off by one turn because setIncluded replaces the body, and with it this box,
                // which is still sending its signal.
                connect(include, &QCheckBox::toggled, this,
                        [this, i](bool on) { QTimer::singleShot(0, this, [this, i, on] { setIncluded(i, on); }); });
                line->addWidget(include, 0, Qt::AlignTop);
                line->addWidget(draftFields(i), 1);
                column->addWidget(row);
            }
            column->addWidget(deckRow());
            break;
        }
        case Phase::failed: {
            // Codes without a picture of their own get the general error mark.
            const TextActionIcon icon = _failureCode == QLatin1String("signedOut") ? TextActionIcon::person
                                        : _failureCode == QLatin1String("quota")   ? TextActionIcon::hourglass
                                        : _failureCode == QLatin1String("noBoxes") ? TextActionIcon::box
                                        : _failureCode == QLatin1String("offline") ? TextActionIcon::offline
                                                                                   : TextActionIcon::error;
            auto *mark = iconLabel(icon, 40, r.error, body);
            mark->setObjectName(QStringLiteral("textActionFailureIcon"));
            mark->setProperty("icon", int(icon));
            column->addSpacing(8);
            column->addWidget(mark, 0, Qt::AlignHCenter);
            if (_failureTitle) {
                auto *title = plainLabel(*_failureTitle, quillory::font(16, QFont::DemiBold, fam), r.sheetInk, body);
                title->setObjectName(QStringLiteral("textActionFailureTitle"));
                title->setAlignment(Qt::AlignHCenter);
                column->addWidget(title);
            }
            auto *message = plainLabel(_failureMessage.isEmpty() ? l.errorOccurred() : _failureMessage,
                                       quillory::font(14, QFont::Normal, fam), r.sheetMuted, body);
            message->setObjectName(QStringLiteral("textActionFailureMessage"));
            message->setAlignment(Qt::AlignHCenter);
            column->addWidget(message);
            break;
        }
        case Phase::saved: {
            column->addSpacing(8);
            column->addWidget(iconLabel(TextActionIcon::check, 44, r.goalReached, body), 0, Qt::AlignHCenter);
            auto *message = plainLabel(_savedMessage, quillory::font(15, QFont::Medium, fam), r.sheetInk, body);
            message->setObjectName(QStringLiteral("textActionSavedMessage"));
            message->setAlignment(Qt::AlignHCenter);
            column->addWidget(message);
            break;
        }
    }
    column->addStretch(1);
    QPalette pal = body->palette();
    pal.setColor(QPalette::Window, r.sheet);
    body->setPalette(pal);
    // The old body goes with the scroll area's take; its edits are not in use.
    if (QWidget *old = _scroll->takeWidget()) {
        // After takeWidget the scroll area no longer owns the old body, so it would leak if not
        // deleted here. Deletion waits for the event loop, as the call may come from a signal of
        // one of its children.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    _body = body;
    _scroll->setWidget(body);
    // One height for every phase, so the sheet does not jump as the answer
    // comes: 85 % of the window less the header and footer.
    const int windowHeight = _windowHeight > 0 ? _windowHeight : (window() != this ? window()->height() : 0);
    // At a factor of 0.85, a window 800 high gives 680 - 190 = 490. One of 300 would give 65 and
    // is raised to 120. With no known height it is 420.
    _scroll->setMinimumHeight(std::max(120, windowHeight > 0 ? int(windowHeight * kMaxHeightFactor) - 190 : 420));
}

// Makes the footer anew when the phase or the look changes; smaller changes go through
// updateFooter, which keeps the widgets.
void TextActionSheet::rebuildFooter() {
    // May run inside the button's own click, as copy() does, so the button must not be deleted on
    // the spot; clearLayoutNow puts that off. The pointers are cleared next so that updateFooter
    // cannot reach the removed widgets. The stretch was taken out too and is added again.
    clearLayoutNow(_footerLayout);
    _error = nullptr;
    _button = nullptr;
    const ThemeRoles &r = roles();
    const SettingsTexts &l = settingsTexts();
    _footerLayout->addStretch(1);
    _error = plainLabel(QString(), quillory::font(13, QFont::Normal, family()), r.error, _footer);
    _error->setObjectName(QStringLiteral("textActionSaveError"));
    _footerLayout->addWidget(_error);
    QString label;
    TextActionIcon icon = TextActionIcon::check;
    // Stays empty if the phase has no button, as while loading.
    std::function<void()> press;
    switch (_phase) {
        case Phase::text:
            label = _copied ? l.textActionCopied() : l.commonCopy();
            icon = _copied ? TextActionIcon::check : TextActionIcon::copy;
            press = [this] { copy(); };
            break;
        case Phase::card:
        case Phase::cards:
            label = _phase == Phase::cards ? l.textActionSaveCount(QString::number(toSaveCount())) : l.commonSave();
            icon = TextActionIcon::check;
            press = [this] { detach(save(), this, "[TextActions] save"); };
            break;
        case Phase::failed:
            // Only these two codes offer another try. The rest, such as "quota" or "signedOut",
            // show their message without a button.
            if (_failureCode == QLatin1String("failed") || _failureCode == QLatin1String("offline")) {
                label = l.commonRetry();
                press = [this] { detach(runAgain(), this, "[TextActions] retry"); };
            }
            break;
        case Phase::saved:
            label = l.commonDone();
            press = [this] { closeModal(this); };
            break;
        case Phase::loading:
            break;
    }
    if (press) {
        _button = new PillButton(_footer);
        _button->setObjectName(QStringLiteral("textActionButton"));
        _button->setFont(quillory::font(15, QFont::DemiBold, family()));
        _button->setFill(r.sheetAccent);
        _button->setInk(r.onPrimary);
        _button->setMinimumHeight(46);
        _button->setFocusPolicy(Qt::NoFocus);
        _button->setText(label);
        if (_phase != Phase::failed) {
            _button->setIcon(textActionQIcon(icon, 18, r.onPrimary));
            _button->setIconSize(QSize(18, 18));
        }
        connect(_button, &QPushButton::clicked, this, press);
        _footerLayout->addWidget(_button);
    }
    updateFooter();
}

// Brings the error line and save button up to date in place, cheaply enough to run at each
// keystroke. In phases without a button it stops after the error line.
void TextActionSheet::updateFooter() {
    if (_error) {
        _error->setText(_saveError);
        _error->setVisible(!_saveError.isEmpty());
    }
    if (!_button) return;
    // In other phases the label and icon hold until the next rebuild.
    if (_phase == Phase::card || _phase == Phase::cards) {
        const SettingsTexts &l = settingsTexts();
        _button->setText(_phase == Phase::cards ? l.textActionSaveCount(QString::number(toSaveCount()))
                                                : l.commonSave());
        _button->setEnabled(canSave());
        const ThemeRoles &r = roles();
        // The fill is set by hand to show the disabled state: the accent at 35 % opacity while
        // saving is not possible.
        _button->setFill(canSave() ? QBrush(r.sheetAccent) : QBrush(Theme::alpha(r.sheetAccent, 0.35)));
        // The spinner takes the icon's place while saving.
        _button->setIcon(_saving ? QIcon() : textActionQIcon(TextActionIcon::check, 18, r.onPrimary));
    }
}

}  // namespace quillory
