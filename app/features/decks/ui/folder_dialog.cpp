/*
 * Builds the sheet that creates a folder or edits one, with a name field, a row of colours and the
 * buttons, and the confirmation shown before a delete. The widget holds the chosen colour and the
 * saving and deleting flags; whatever changes them calls refresh, which restyles the controls from
 * that state. The server work is left to the three operations passed in, awaited by handleSave and
 * handleDelete. A successful save closes the sheet with the folder as a database map, and
 * showFolderDialog turns that map back into a folder for its caller.
 */
#include "features/decks/ui/folder_dialog.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/texts/decks_texts.h"
#include "ui/haptics.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/menu_icons.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// The name is the bare file name: "check" loads ":/images/deck/check.svg". Stroke width stays at
// 2.0 whatever the size.
QIcon tinted(const char *name, const QColor &colour, int size = 18) {
    return QIcon(MenuIcons::tinted(QStringLiteral(":/images/deck/%1.svg").arg(QLatin1String(name)), size, colour, 2.0));
}

}  // namespace

const QList<QRgb> &FolderDialog::palette() {
    static const QList<QRgb> colours = {0xFF6366F1, 0xFF8B5CF6, 0xFFEC4899, 0xFFEF4444, 0xFFF97316,
                                        0xFFEAB308, 0xFF22C55E, 0xFF14B8A6, 0xFF06B6D4, 0xFF3B82F6};
    return colours;
}

FolderDialog::FolderDialog(std::optional<Folder> folder, FolderCreateOperation create, FolderUpdateOperation update,
                           FolderDeleteOperation remove, const DeckLook &look, QWidget *parent)
    : QWidget(parent),
      _folder(std::move(folder)),
      _create(std::move(create)),
      _update(std::move(update)),
      _remove(std::move(remove)),
      _paper(look.paper),
      _language(look.language) {
    setObjectName(QStringLiteral("folderDialog"));
    look.applyDirection(this);
    // A new folder starts on the first palette colour, so one dot is already chosen. An existing
    // folder may carry a colour outside the palette; then no dot is marked, and saving keeps that
    // colour unless another is picked.
    _selectedColor = _folder ? _folder->color() : QColor::fromRgba(0xFF6366F1);
    const DecksTexts &l = deckTexts();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 16);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("folderCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and radius on the card itself; a bare rule would be
    // inherited by the widgets inside it.
    card->setStyleSheet(QStringLiteral("#folderCard{background:%1;border:1px solid %2;border-radius:24px;}")
                            .arg(Theme::css(look.background), Theme::css(look.border)));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 10, 22, 18);
    column->setSpacing(16);

    auto *handle = new QWidget(card);
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;").arg(Theme::css(look.border)));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    _name = new QLineEdit(card);
    _name->setObjectName(QStringLiteral("folderNameField"));
    _name->setAlignment(Qt::AlignCenter);
    _name->setPlaceholderText(l.folderFolderNamePlaceholder());
    _name->setFont(quillory::font(18, QFont::DemiBold, look.fontFamily));
    _name->setMinimumHeight(48);
    _name->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;color:%1;border:none;"
                                        "border-bottom:1.5px solid %2;}")
                             .arg(Theme::css(look.text), Theme::css(look.border)));
    if (_folder) _name->setText(_folder->folderName);
    // Connected after the name is filled in, because refresh uses _save, which is created further
    // down. A change signal from setText would reach it too early.
    connect(_name, &QLineEdit::textChanged, this, &FolderDialog::refresh);
    column->addWidget(_name);

    auto *dots = new QWidget(card);
    dots->setObjectName(QStringLiteral("folderPalette"));
    auto *dotRow = new QHBoxLayout(dots);
    dotRow->setContentsMargins(0, 0, 0, 0);
    dotRow->setSpacing(8);
    dotRow->addStretch(1);
    for (QRgb colour : palette()) {
        auto *dot = new QPushButton(dots);
        dot->setObjectName(QStringLiteral("colorDot"));
        // refresh reads this property back to tell which colour a dot stands for, so the name and
        // the unsigned type must match there.
        dot->setProperty("rgb", QVariant::fromValue(uint(colour)));
        dot->setCursor(Qt::PointingHandCursor);
        connect(dot, &QPushButton::clicked, this, [this, colour] {
            Haptics::lightImpact();
            selectColor(colour);
        });
        dotRow->addWidget(dot, 0, Qt::AlignVCenter);
        _dots << dot;
    }
    dotRow->addStretch(1);
    // A fixed height above the largest dot, 32, keeps the sheet from shifting when the choice
    // moves and dots change size.
    dots->setFixedHeight(40);
    column->addWidget(dots);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = new QPushButton(l.commonCancel(), card);
    cancel->setObjectName(QStringLiteral("folderCancel"));
    cancel->setFont(quillory::font(15, QFont::Normal, look.fontFamily));
    cancel->setMinimumHeight(48);
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;padding:0 12px;}")
                              .arg(Theme::css(look.mutedText)));
    connect(cancel, &QPushButton::clicked, this, [this] { closeModal(this); });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    // The delete button exists in edit mode alone; elsewhere _delete has to be tested before use.
    if (isEditMode()) {
        _delete = new QPushButton(card);
        _delete->setObjectName(QStringLiteral("folderDelete"));
        _delete->setFixedSize(48, 48);
        _delete->setIcon(tinted("delete", QColor(0xEF, 0x44, 0x44), 22));
        _delete->setIconSize(QSize(22, 22));
        _delete->setStyleSheet(
            QStringLiteral("QPushButton{background:rgba(239,68,68,40);border:none;border-radius:24px;}"));
        connect(_delete, &QPushButton::clicked, this,
                [this] { detach(handleDelete(), this, "Folder dialog: delete"); });
        buttons->addWidget(_delete);
    }
    _save = new QPushButton(card);
    _save->setObjectName(QStringLiteral("folderSave"));
    _save->setMinimumHeight(48);
    _save->setMinimumWidth(150);
    _save->setFont(quillory::font(15, QFont::Bold, look.fontFamily));
    connect(_save, &QPushButton::clicked, this, [this] { detach(handleSave(), this, "Folder dialog: save"); });
    buttons->addWidget(_save);
    column->addLayout(buttons);
    // Gives the dots and the save button their first size, style and text, none of which is set
    // above. It has to come after both are created.
    refresh();
    if (!isEditMode()) _name->setFocus(Qt::OtherFocusReason);
}

// A name made up of spaces counts as empty. handleSave trims in the same way, so the button's
// state and the check there agree.
bool FolderDialog::isNameEmpty() const {
    return _name->text().trimmed().isEmpty();
}

void FolderDialog::selectColor(QRgb color) {
    _selectedColor = QColor::fromRgba(color);
    refresh();
}

// Derives the look of the dots, the save button and the delete button from the current state. It
// can be called repeatedly, and has to be called after a change to the colour or to either flag,
// as nothing else updates them.
void FolderDialog::refresh() {
    const DecksTexts &l = deckTexts();
    const QString ring = _paper ? QStringLiteral("#4E342E") : QStringLiteral("white");
    for (QPushButton *dot : std::as_const(_dots)) {
        const QRgb colour = dot->property("rgb").toUInt();
        // Compares alpha as well as red, green and blue, so a stored colour matches a dot when it
        // is fully opaque like the palette.
        const bool chosen = colour == _selectedColor.rgba();
        const int size = chosen ? 32 : 26;
        dot->setFixedSize(size, size);
        dot->setProperty("selected", chosen);
        dot->setIcon(chosen ? tinted("check", Qt::white, 16) : QIcon());
        // Half the size as radius makes the dot round: 16 for a chosen dot of 32, 13 for one of
        // 26. The number needs its own arg call, since the call with several arguments takes
        // strings.
        dot->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:%2;border-radius:%3px;}")
                               .arg(QColor::fromRgba(colour).name(),
                                    chosen ? QStringLiteral("2.5px solid ") + ring : QStringLiteral("none"))
                               .arg(size / 2));
        if (chosen) {
            // The dot owns its effect, and setting another one, or null, deletes the one before.
            // Repeated refreshes therefore do not pile up glows.
            auto *glow = new QGraphicsDropShadowEffect(dot);
            glow->setColor(QColor::fromRgba(colour));
            glow->setBlurRadius(14);
            glow->setOffset(0, 0);
            dot->setGraphicsEffect(glow);
        } else {
            dot->setGraphicsEffect(nullptr);
        }
    }
    // An empty name fades the button; a save in progress disables it but keeps the full colour and
    // shows "…" in place of the text and icon.
    const bool pale = isNameEmpty();
    QColor fill = _selectedColor;
    if (pale) fill.setAlphaF(0.4);
    _save->setEnabled(!pale && !_saving);
    _save->setText(_saving ? QStringLiteral("…") : (isEditMode() ? l.storySave() : l.folderCreateFolder()));
    _save->setIcon(_saving ? QIcon() : tinted(isEditMode() ? "check" : "add", QColor(255, 255, 255, pale ? 128 : 255)));
    _save->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:14px;padding:0 16px;}")
            .arg(Theme::css(fill), pale ? QStringLiteral("rgba(255,255,255,128)") : QStringLiteral("white")));
    if (_delete) {
        _delete->setEnabled(!_deleting);
        _delete->setText(_deleting ? QStringLiteral("…") : QString());
    }
}

// Runs the create or update operation and closes the sheet if it yields a folder. Otherwise the
// sheet stays open with the button usable again, so the user can retry. The _saving flag turns
// away a second call while the first is waiting.
QCoro::Task<void> FolderDialog::handleSave() {
    const QString name = _name->text().trimmed();
    if (name.isEmpty() || _saving) co_return;
    // The sheet may be destroyed while the operation is awaited. After each wait this guard has to
    // be tested before a member is touched.
    QPointer<FolderDialog> self = this;
    _saving = true;
    refresh();
    const QString colour = FolderColors::colorToHex(_selectedColor);
    std::optional<Folder> result;
    try {
        if (!isEditMode()) {
            result = co_await _create(name, colour);
        } else {
            // A copy in the coroutine's own frame, because the line below still needs the folder
            // after the wait, when _folder may be gone with the dialog.
            const Folder edited = *_folder;
            if (co_await _update(edited.folderUgid, name, colour)) result = edited.copyWith(colour, name);
        }
    } catch (...) {
        if (self) {
            _saving = false;
            refresh();
        }
        // The flag is reset first so the button works again; the error then goes on to whoever
        // started the task.
        throw;
    }
    if (!self) co_return;
    _saving = false;
    refresh();
    if (result) closeModal(this, QVariant::fromValue(result->toDb()));
}

// Returns true for Delete, false for Cancel, and no value when the dialog ends without an answer.
// The dialog is created without a parent and handed to showModalDialog.
QCoro::Task<std::optional<bool>> FolderDialog::confirmDelete(QWidget *context, const DeckLook &look) {
    const DecksTexts &l = deckTexts();
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("folderDeleteConfirm"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setMinimumWidth(360);
    dialog->setMaximumWidth(420);
    look.applyDirection(dialog);
    dialog->setStyleSheet(QStringLiteral("#folderDeleteConfirm{background:%1;border-radius:18px;}QLabel{color:%2;}")
                              .arg(Theme::css(look.background), Theme::css(look.text)));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(22, 20, 22, 14);
    auto *title = new QLabel(l.folderDeleteFolder(), dialog);
    title->setFont(quillory::font(18, QFont::Bold, look.fontFamily));
    auto *text = new QLabel(l.folderDeleteConfirmMessage(), dialog);
    text->setWordWrap(true);
    text->setFont(quillory::font(14, QFont::Normal, look.fontFamily));
    column->addWidget(title);
    column->addWidget(text);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(l.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto *remove = new QPushButton(l.commonDelete(), dialog);
    remove->setObjectName(QStringLiteral("confirmDelete"));
    for (QPushButton *b : {cancel, remove}) {
        b->setFont(quillory::font(14, QFont::DemiBold, look.fontFamily));
        b->setMinimumHeight(40);
    }
    cancel->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;padding:0 12px;}")
                              .arg(Theme::css(look.text)));
    remove->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:#EF4444;border:none;padding:0 12px;}"));
    row->addWidget(cancel);
    row->addWidget(remove);
    column->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, false); });
    QObject::connect(remove, &QPushButton::clicked, dialog, [dialog] { closeModal(dialog, true); });
    const QVariant answer = co_await showModalDialog(context, dialog);
    // Tested before toBool, which would turn an invalid answer into false and lose the difference
    // from Cancel.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toBool();
}

// Asks first, then runs the remove operation. Cancel and a dialog ended without an answer both
// stop here, before the flag is set, so nothing needs undoing.
QCoro::Task<void> FolderDialog::handleDelete() {
    if (!isEditMode() || _deleting) co_return;
    QPointer<FolderDialog> self = this;
    // The look is not kept by the dialog, so it is rebuilt from the two values that are. As a
    // local it outlives the awaited confirmDelete, which takes it by reference.
    const DeckLook look = DeckLook::make(_paper, _language);
    const std::optional<bool> confirmed = co_await confirmDelete(this, look);
    if (!self || !confirmed.value_or(false)) co_return;
    // Raised after the confirmation, so the button shows "…" during the removal itself and not
    // while the question is open.
    _deleting = true;
    refresh();
    bool removed = false;
    try {
        removed = co_await _remove(_folder->folderUgid);
    } catch (...) {
        if (self) {
            _deleting = false;
            refresh();
        }
        throw;
    }
    if (!self) co_return;
    _deleting = false;
    refresh();
    // Closes with no value, just as Cancel does. The caller of showFolderDialog gets an empty
    // result in both cases and has to learn of a delete through the remove operation it passed in.
    if (removed) closeModal(this);
}

// Without a folder the sheet creates one; with a folder it edits it. The operations come here as
// create, remove, update, while the constructor takes create, update, remove, so keep the order in
// mind when changing either.
QCoro::Task<std::optional<Folder>> showFolderDialog(QWidget *context, DeckLook look, FolderCreateOperation create,
                                                    FolderDeleteOperation remove, FolderUpdateOperation update,
                                                    std::optional<Folder> folder) {
    auto *dialog = new FolderDialog(std::move(folder), std::move(create), std::move(update), std::move(remove), look);
    const QVariant result = co_await showModalSheet(context, dialog);
    // An invalid value means the sheet closed without a save; a valid one is the map that
    // handleSave made with toDb.
    if (!result.isValid()) co_return std::nullopt;
    co_return Folder::fromDb(result.toMap());
}

}  // namespace quillory
