/*
 * Creates, edits and deletes a folder in a modal sheet, and asks yes-or-no questions in a small
 * dialog. With a folder given, the sheet edits it and offers deletion; without one it creates.
 * Input only changes the sheet's own state, and one refresh redraws swatches and buttons from it.
 * Saving and deleting run as coroutines over the caller's callbacks, and success closes the sheet
 * with a value: a map after a save, a plain string after a deletion. The awaiting dialog function
 * turns a map back into a folder and anything else into no result.
 */
#include "features/notebooks/ui/note_folder_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/notebooks/ui/note_widgets.h"
#include "l10n/texts/todo_texts.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace note_folder_dialog {

// Each channel becomes two padded hex digits, so QColor(0x06B6D4) gives "#06b6d4" and not
// "#6b6d4". Alpha is dropped.
QString hexOf(const QColor &c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toLower();
}

QString buttonStyle(const QColor &fill, const QColor &text, int radius) {
    return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;padding:0 16px;}")
        .arg(cssColor(fill), cssColor(text))
        .arg(radius);
}

// A sheet's rounded panel in the look's colour.
class Panel : public QWidget {
public:
    Panel(const NotebookLook &look, QWidget *parent = nullptr) : QWidget(parent), _look(look) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_look.sheet());
        p.drawRoundedRect(QRectF(rect()), 20, 20);
    }

private:
    NotebookLook _look;
};

}  // namespace note_folder_dialog

// Built once and shared. The order carries meaning: the first colour is the default for a new
// folder, and a swatch finds its colour by index. Inside the class this name hides
// QWidget::palette().
const QList<QColor> &NoteFolderSheet::palette() {
    static const QList<QColor> colors = {QColor(0x6366F1), QColor(0x8B5CF6), QColor(0xEC4899), QColor(0xEF4444),
                                         QColor(0xF97316), QColor(0xEAB308), QColor(0x22C55E), QColor(0x14B8A6),
                                         QColor(0x06B6D4), QColor(0x3B82F6)};
    return colors;
}

NoteFolderSheet::NoteFolderSheet(const NotebookLook &look, NoteFolderCallbacks callbacks,
                                 std::optional<NoteFolder> folder, QWidget *parent)
    : QWidget(parent), _look(look), _callbacks(std::move(callbacks)), _folder(std::move(folder)) {
    setObjectName(QStringLiteral("noteFolderSheet"));
    look.wrap(this);
    const TodoTexts &l = TodoTexts::texts();
    // An existing folder's colour need not be in the palette. No swatch is then marked, yet the
    // colour is still kept and written back on save unless another is chosen.
    _selected = _folder ? _folder->color() : palette().first();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new note_folder_dialog::Panel(look, this);
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(18);

    auto *handle = new NotePanel(look.dim(30), Qt::transparent, 0, 2, panel);
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);

    _name = new QLineEdit(panel);
    _name->setObjectName(QStringLiteral("noteFolderName"));
    _name->setAlignment(Qt::AlignCenter);
    _name->setPlaceholderText(l.noteFolderName());
    _name->setFont(look.font(18, QFont::DemiBold));
    _name->setMinimumHeight(48);
    _name->setStyleSheet(
        QStringLiteral("QLineEdit{color:%1;background:%2;border:none;border-radius:12px;}")
            .arg(cssColor(look.text()), cssColor(look.paper ? QColor(190, 181, 160, 60) : QColor(255, 255, 255, 18))));
    if (_folder) _name->setText(_folder->folderName);
    // Connected after the text is set: refresh uses the main button, which is made near the end of
    // this constructor, so an earlier signal would call into a button that does not exist yet.
    connect(_name, &QLineEdit::textChanged, this, [this] { refresh(); });
    column->addWidget(_name);
    if (!_folder) _name->setFocus();

    auto *swatchRow = new QWidget(panel);
    swatchRow->setObjectName(QStringLiteral("noteFolderPalette"));
    auto *swatches = new QHBoxLayout(swatchRow);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(10);
    swatches->addStretch(1);
    for (const QColor &c : palette()) {
        auto *b = new QPushButton(swatchRow);
        b->setObjectName(QStringLiteral("noteFolderColor") + note_folder_dialog::hexOf(c).mid(1));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, c] { selectColor(c); });
        _swatches.append(b);
        swatches->addWidget(b);
    }
    swatches->addStretch(1);
    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(48);
    scroll->setStyleSheet(QStringLiteral("background:transparent;"));
    scroll->setWidget(swatchRow);
    column->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = new QPushButton(l.noteCancel(), panel);
    cancel->setObjectName(QStringLiteral("noteFolderCancel"));
    cancel->setFont(look.font(15));
    cancel->setMinimumHeight(44);
    cancel->setStyleSheet(note_folder_dialog::buttonStyle(
        look.paper ? QColor(190, 181, 160, 70) : QColor(255, 255, 255, 20), look.text(), 12));
    connect(cancel, &QPushButton::clicked, this, [this] { closeModal(this); });
    buttons->addWidget(cancel, 1);
    if (_folder) {
        _delete = new QPushButton(QStringLiteral("\U0001F5D1"), panel);
        _delete->setObjectName(QStringLiteral("noteFolderDelete"));
        _delete->setFixedSize(44, 44);
        QColor red = NotebookLook::red();
        red.setAlphaF(0.15);
        // The appended rule comes later with equal weight and so overrides the shared side
        // padding; 16 pixels on both sides would leave just 12 of the 44 for the glyph.
        _delete->setStyleSheet(note_folder_dialog::buttonStyle(red, NotebookLook::red(), 22) +
                               QStringLiteral("QPushButton{padding:0;}"));
        connect(_delete, &QPushButton::clicked, this, [this] { detach(remove(), this, "note folder delete"); });
        buttons->addWidget(_delete);
    }
    _main = new QPushButton(panel);
    _main->setObjectName(QStringLiteral("noteFolderSave"));
    _main->setFont(look.font(15, QFont::DemiBold));
    _main->setMinimumHeight(44);
    connect(_main, &QPushButton::clicked, this, [this] { detach(save(), this, "note folder save"); });
    buttons->addWidget(_main, 2);
    column->addLayout(buttons);
    refresh();
}

bool NoteFolderSheet::isNameEmpty() const {
    return _name->text().trimmed().isEmpty();
}

void NoteFolderSheet::selectColor(const QColor &color) {
    _selected = color;
    refresh();
}

// Redraws everything that depends on the name, the chosen colour and the two busy flags. Code that
// changes one of them calls this afterwards.
void NoteFolderSheet::refresh() {
    const TodoTexts &l = TodoTexts::texts();
    for (int i = 0; i < _swatches.size(); ++i) {
        const QColor c = palette()[i];
        // rgb() reports an opaque value, so alpha and the way a colour was specified play no part,
        // as they would with ==.
        const bool on = c.rgb() == _selected.rgb();
        // The radius is half the size, so both forms are circles: 36 with radius 18 when chosen,
        // 28 with radius 14 otherwise.
        const int size = on ? 36 : 28;
        _swatches[i]->setFixedSize(size, size);
        _swatches[i]->setText(on ? QStringLiteral("\u2713") : QString());
        _swatches[i]->setStyleSheet(
            QStringLiteral("QPushButton{background:%1;color:white;border-radius:%2px;border:%3;"
                           "font-weight:bold;}")
                .arg(cssColor(c))
                .arg(size / 2)
                .arg(on ? QStringLiteral("3px solid ") + cssColor(_look.text()) : QStringLiteral("none")));
    }
    const bool empty = isNameEmpty();
    QColor fill = _selected;
    QColor text = Qt::white;
    if (empty) {
        fill.setAlphaF(0.35);
        text.setAlphaF(0.5);
    }
    const QString label =
        _saving ? QStringLiteral("\u2026")
                : (_folder ? QStringLiteral("\u2713  ") + l.noteSave() : QStringLiteral("+  ") + l.noteFolderNew());
    _main->setText(label);
    _main->setStyleSheet(note_folder_dialog::buttonStyle(fill, text, 12));
    _main->setEnabled(!empty && !_saving);
    if (_delete) _delete->setText(_deleting ? QStringLiteral("\u2026") : QStringLiteral("\U0001F5D1"));
}

// Sends the trimmed name and the colour to the create or the update callback. Success closes the
// sheet; a false or empty result, or an exception, leaves it open with its input and unlocks the
// button for another try.
QCoro::Task<void> NoteFolderSheet::save() {
    const QString name = _name->text().trimmed();
    if (name.isEmpty() || _saving) co_return;
    // The sheet may be destroyed while a callback is awaited, so `self` is tested after each
    // resumption before a member is touched.
    QPointer<NoteFolderSheet> self(this);
    _saving = true;
    refresh();
    // Taken before the wait, like the name, so edits made during the request do not mix into what
    // is reported back.
    const QString color = note_folder_dialog::hexOf(_selected);
    try {
        if (!_folder) {
            const std::optional<NoteFolder> made = co_await _callbacks.onCreate(name, color);
            if (made && self) {
                // A new folder reports the values returned by the callback, as its id is known
                // only from there; an update reports what was sent.
                closeModal(this, QVariantMap{{QStringLiteral("id"), made->folderUgid},
                                             {QStringLiteral("name"), made->folderName},
                                             {QStringLiteral("color"), made->folderColor}});
                // `_saving` stays set on success, which keeps the button locked while the sheet
                // closes.
                co_return;
            }
        } else {
            const NoteFolder folder = *_folder;
            const bool ok = co_await _callbacks.onUpdate(folder.folderUgid, name, color);
            if (ok && self) {
                closeModal(this, QVariantMap{{QStringLiteral("id"), folder.folderUgid},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("color"), color}});
                co_return;
            }
        }
    } catch (const std::exception &) {
        // The client's toast said why; the sheet keeps the user's input.
    }
    if (!self) co_return;
    _saving = false;
    refresh();
}

// Asks first, then calls the delete callback. The busy flag goes up only after a yes, so a refusal
// leaves the sheet as it was.
QCoro::Task<void> NoteFolderSheet::remove() {
    if (!_folder || _deleting) co_return;
    QPointer<NoteFolderSheet> self(this);
    const TodoTexts &l = TodoTexts::texts();
    const bool yes = co_await askNotebookQuestion(this, _look, l.noteDeleteTitle(), l.noteFolderDeleteMessage(),
                                                  l.noteDeleteConfirm());
    // The sheet can vanish while the question is open, so a yes alone is not enough.
    if (!yes || !self) co_return;
    _deleting = true;
    refresh();
    try {
        const bool ok = co_await _callbacks.onDelete(_folder->folderUgid);
        if (ok && self) {
            // A string and not a map: the dialog function converts it to an empty map and returns
            // no folder, just as it does for a sheet closed without a value.
            closeModal(this, QStringLiteral("deleted"));
            co_return;
        }
    } catch (const std::exception &) {
    }
    if (!self) co_return;
    _deleting = false;
    refresh();
}

QCoro::Task<std::optional<NoteFolder>> showNoteFolderDialog(QWidget *context, const NotebookLook &look,
                                                            NoteFolderCallbacks callbacks,
                                                            std::optional<NoteFolder> folder) {
    // `folder` is copied, not moved, because its other fields are needed below for the result.
    auto *sheet = new NoteFolderSheet(look, std::move(callbacks), folder);
    ModalSheetOptions options;
    options.maxWidth = 520;
    options.margin = 12;
    const QVariant result = co_await showModalSheet(context, sheet, options);
    const QVariantMap saved = result.toMap();
    if (saved.isEmpty()) co_return std::nullopt;
    // Starts from the given folder so that fields the sheet does not edit carry over; a new folder
    // starts from the defaults. The id comes from the map, then copyWith takes the name and
    // colour.
    NoteFolder out = folder.value_or(NoteFolder{});
    out.folderUgid = saved.value(QStringLiteral("id")).toString();
    co_return out.copyWith(saved.value(QStringLiteral("name")).toString(),
                           saved.value(QStringLiteral("color")).toString());
}

QCoro::Task<bool> askNotebookQuestion(QWidget *context, const NotebookLook &look, const QString &title,
                                      const QString &text, const QString &confirm) {
    auto *box = new note_folder_dialog::Panel(look);
    box->setObjectName(QStringLiteral("notebookQuestion"));
    look.wrap(box);
    box->setMinimumWidth(340);
    box->setMaximumWidth(420);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(12);
    column->addWidget(notebookLabel(title, look.font(18, QFont::DemiBold), look.title(), box));
    auto *message = notebookLabel(text, look.font(14), look.dim(75), box);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *no = new QPushButton(TodoTexts::texts().noteCancel(), box);
    no->setObjectName(QStringLiteral("notebookQuestionCancel"));
    no->setStyleSheet(note_folder_dialog::buttonStyle(Qt::transparent, look.dim(75), 8));
    no->setMinimumHeight(36);
    auto *yes = new QPushButton(confirm, box);
    yes->setObjectName(QStringLiteral("notebookQuestionConfirm"));
    yes->setStyleSheet(note_folder_dialog::buttonStyle(Qt::transparent, NotebookLook::red(), 8));
    yes->setMinimumHeight(36);
    QObject::connect(no, &QPushButton::clicked, box, [box] { closeModal(box, false); });
    QObject::connect(yes, &QPushButton::clicked, box, [box] { closeModal(box, true); });
    row->addWidget(no);
    row->addWidget(yes);
    column->addLayout(row);
    // The strings and the look come in by reference and are read only before this wait, so this
    // function does not need them afterwards.
    const QVariant answer = co_await showModalDialog(context, box);
    // An invalid variant, meaning no answer was given, counts as no.
    co_return answer.isValid() && answer.toBool();
}

}  // namespace quillory
