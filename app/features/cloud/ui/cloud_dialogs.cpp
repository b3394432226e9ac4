/*
 * Builds the cloud's folder, move and new-text-file dialogs from one set of hand-painted widgets
 * and shows them modally. Each builder returns a panel with no parent yet, which the matching
 * coroutine passes to `showModalDialog` and waits on. The confirm button hands an action, given by
 * the caller, to `runAction`, which blocks a second run, waits, and closes only on success.
 * Choices that outlive the building function, such as the picked colour or folder, sit in shared
 * pointers captured by the click handlers.
 */
#include "features/cloud/ui/cloud_dialogs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/cloud/cloud_files.provider.h"
#include "l10n/texts/todo_texts.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

// The dialogs' colours: the theme's dialog fill, the rest as the cloud's
// dialogs draw them in both themes.
struct Look {
    bool paper = false;
    DeckLook deck;
    QColor background;
    QColor text;
    QColor muted;
    QColor accent = QColor(0x81, 0x8C, 0xF8);
    QColor field;

    static Look make(bool paper, const QString &languageCode) {
        Look l;
        l.paper = paper;
        l.deck = DeckLook::make(paper, languageCode);
        const ThemeRoles &roles = Theme::paperOrDark(paper);
        l.background = roles.dialog;
        // Paper has its own fixed brown, while the dark theme uses its ink at 88 %. This must be
        // set before `muted`, which is derived from it.
        l.text = paper ? QColor(0x5D, 0x4E, 0x37) : Theme::alpha(roles.ink, 0.88);
        l.muted = Theme::alpha(l.text, 0.55);
        l.field = roles.field;
        return l;
    }
    // Needs `deck` filled, since the family comes from there. The namespace is spelled out because
    // this member hides the free function.
    QFont font(int px, QFont::Weight weight = QFont::Normal) const {
        return quillory::font(px, weight, deck.fontFamily);
    }
    // Labels paint with WindowText and the edits with Text, so one call serves both. The
    // transparent Base lets the rounded box behind an edit show through.
    void colourText(QWidget *w, const QColor &c) const {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::PlaceholderText, Theme::alpha(c, 0.45));
        p.setColor(QPalette::Base, Qt::transparent);
        w->setPalette(p);
    }
};

// A rounded fill behind its content: the dialog's panel, a field's box.
class RoundedFill : public QWidget {
public:
    RoundedFill(QColor fill, qreal radius, QWidget *parent = nullptr) : QWidget(parent), _fill(fill), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    QColor _fill;
    qreal _radius;
};

// The dialog's panel, in the language's direction.
class Panel : public RoundedFill {
public:
    Panel(const Look &look, const char *name) : RoundedFill(look.background, 20) {
        setObjectName(QLatin1String(name));
        setMinimumWidth(360);
        setMaximumWidth(440);
        look.deck.applyDirection(this);
    }
};

// A text or filled button; a busy one shows a small white ring and takes no
// taps, a dimmed one is drawn at 40 %.
class DialogButton : public QAbstractButton {
public:
    DialogButton(const QString &text, QColor fill, QColor ink, const QFont &font, const char *name, QWidget *parent)
        : QAbstractButton(parent), _fill(fill), _ink(ink) {
        setObjectName(QLatin1String(name));
        setText(text);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(40);
    }
    // Changes only the look and the flag; the button can still emit clicks. `runAction` reads the
    // flag to refuse a second run, and the text dialog also disables the button.
    void setBusy(bool busy) {
        _busy = busy;
        update();
    }
    bool busy() const { return _busy; }
    void setDimmed(bool dimmed) {
        _dimmed = dimmed;
        update();
    }
    // Leaves 32 pixels of room beside the text, with a floor: a 40-pixel label gives 88 and a
    // 100-pixel one gives 132.
    QSize sizeHint() const override { return {std::max(88, fontMetrics().horizontalAdvance(text()) + 32), 40}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_dimmed || !isEnabled()) p.setOpacity(0.4);
        if (_fill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(_fill);
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        if (_busy) {
            const QRectF ring(width() / 2.0 - 8, height() / 2.0 - 8, 16, 16);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree: from the top, 270 degrees clockwise, which
            // leaves a quarter open. The label is left out while the ring shows.
            p.drawArc(ring, 90 * 16, -270 * 16);
            return;
        }
        p.setPen(_ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor _fill;
    QColor _ink;
    bool _busy = false;
    bool _dimmed = false;
};

// A 32 × 32 colour swatch; the chosen one has a white ring and a tick.
class Swatch : public QAbstractButton {
public:
    Swatch(QColor colour, QWidget *parent) : QAbstractButton(parent), _colour(colour) {
        setObjectName(QStringLiteral("folderSwatch") + FileFolderColors::colorToHex(colour).mid(1));
        setFixedSize(32, 32);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
    }
    QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_colour);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        if (!isChecked()) return;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 2.5));
        // Half the pen's width is taken off each side, so the 2.5-pixel ring lies wholly inside
        // the swatch; the radius shrinks with it.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 7, 7);
        QPainterPath tick;
        tick.moveTo(10, 16.5);
        tick.lineTo(14.5, 21);
        tick.lineTo(22.5, 12);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }

private:
    QColor _colour;
};

// A row of the move dialog: a home or folder sign, the name cut with an
// ellipsis; the chosen row is tinted, semibold and ticked at its end.
class FolderRow : public QAbstractButton {
public:
    FolderRow(const Look &look, const QString &name, QColor iconColour, bool home, QWidget *parent)
        : QAbstractButton(parent), _look(look), _iconColour(iconColour), _home(home) {
        setText(name);
        setCheckable(true);
        // Qt unchecks the sibling rows under the same parent, so at most one row is ticked, and a
        // click on the ticked one leaves it ticked.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        if (chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::alpha(_look.accent, 0.12));
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - 38 : 14, height() / 2.0 - 12, 24, 24);
        drawIcon(p, icon);
        const QRectF tick(rtl ? 14 : width() - 34, height() / 2.0 - 10, 20, 20);
        // The text starts 12 pixels from the icon and stops 8 before the tick, which makes up the
        // 20: at a width of 400 it runs from 50 to 358, or from 42 to 350 when mirrored. Room for
        // the tick is kept in unticked rows too, so choosing a row does not shift its text.
        QRectF textBox(icon.right() + 12, 0, tick.left() - icon.right() - 20, height());
        if (rtl) textBox = QRectF(tick.right() + 8, 0, icon.left() - tick.right() - 20, height());
        const QFont f = _look.font(15, chosen ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(_look.text);
        // Measured with the font just chosen: semibold text is usually wider, so a name may fit
        // while unchosen and be cut once ticked.
        const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textBox.width()));
        p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
        if (chosen) {
            QPainterPath mark;
            mark.moveTo(tick.left() + 4, tick.center().y());
            mark.lineTo(tick.left() + 8.5, tick.center().y() + 4.5);
            mark.lineTo(tick.right() - 3, tick.center().y() - 5);
            p.setPen(QPen(_look.accent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(mark);
        }
    }

private:
    void drawIcon(QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(_iconColour);
        if (_home) {
            QPainterPath roof;
            roof.moveTo(r.center().x(), r.top() + 2);
            roof.lineTo(r.right() - 1, r.top() + 11);
            roof.lineTo(r.left() + 1, r.top() + 11);
            roof.closeSubpath();
            p.drawPath(roof);
            p.drawRect(QRectF(r.left() + 5, r.top() + 11, r.width() - 10, r.height() - 13));
            return;
        }
        // The tab's lower two pixels overlap the body; with one fill colour the two read as a
        // single folder.
        p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 4, 10, 4), 1.5, 1.5);
        p.drawRoundedRect(QRectF(r.left() + 1, r.top() + 6, r.width() - 2, r.height() - 9), 3, 3);
    }

    // Held by value, because the dialog's `Frame` is gone by the time the rows paint.
    Look _look;
    QColor _iconColour;
    bool _home;
};

QLabel *titleLabel(const Look &look, const QString &text, QWidget *parent) {
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(look.font(18, QFont::DemiBold));
    look.colourText(title, look.text);
    return title;
}

// A dialog's panel with its title on top, in a column of the dialog's
// spacing.
struct Frame {
    Look look;
    QWidget *dialog;
    QVBoxLayout *column;
};
// Builds the panel without a parent, so whoever shows it must take it over. The layout and the
// title belong to the panel from here on. `side` sets the left and right margins, while the top
// and bottom ones are fixed.
Frame frameOf(bool papercraft, const QString &languageCode, const char *name, const QString &title, int side,
              int spacing) {
    Frame f{Look::make(papercraft, languageCode), nullptr, nullptr};
    f.dialog = new Panel(f.look, name);
    f.column = new QVBoxLayout(f.dialog);
    f.column->setContentsMargins(side, 22, side, 18);
    f.column->setSpacing(spacing);
    f.column->addWidget(titleLabel(f.look, title, f.dialog));
    return f;
}

// Draws no frame or background of its own; the caller puts it in a `RoundedFill` of the field
// colour. The 12-pixel text margins keep the text off that box's rounded edge.
QLineEdit *lineField(const Look &look, const QString &hint, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(hint);
    field->setFont(look.font(15));
    field->setMinimumHeight(44);
    field->setTextMargins(12, 0, 12, 0);
    look.colourText(field, look.text);
    field->setAutoFillBackground(false);
    return field;
}

struct Buttons {
    // Both buttons belong to the dialog through the `parent` given to `buttonRow`; these pointers
    // must not be used after it is gone.
    DialogButton *cancel;
    DialogButton *confirm;
};

Buttons buttonRow(const Look &look, QVBoxLayout *column, QWidget *parent, const QString &confirmText,
                  const char *confirmName) {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto *cancel = new DialogButton(TodoTexts::texts().noteCancel(), Qt::transparent, look.muted,
                                    look.font(15, QFont::Medium), "dialogCancel", parent);
    auto *confirm =
        new DialogButton(confirmText, look.accent, Qt::white, look.font(15, QFont::DemiBold), confirmName, parent);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addSpacing(4);
    column->addLayout(row);
    return {cancel, confirm};
}

// Runs the dialog's action once at a time; closes on success, and leaves the
// dialog open with its button active again when the action fails.
void runAction(QWidget *dialog, DialogButton *button, std::function<QCoro::Task<void>()> action,
               std::function<void()> done, std::function<void(bool)> busyChanged = {}) {
    // A click while an action runs is dropped here. The flag is set before the coroutine starts,
    // so no second click can slip in between.
    if (button->busy()) return;
    button->setBusy(true);
    if (busyChanged) busyChanged(true);
    // The lambda captures nothing and takes its state as parameters, because those are kept in the
    // coroutine's frame, while captures would die with this local closure. The dialog and the
    // button are held as QPointers, since either may be deleted during the wait.
    auto run = [](QPointer<QWidget> dialog, QPointer<DialogButton> button, std::function<QCoro::Task<void>()> action,
                  std::function<void()> done, std::function<void(bool)> busyChanged) -> QCoro::Task<void> {
        // The error is stored so that the button is released on both paths before it is thrown on
        // to `detach`. Throwing also skips `done`, which keeps the dialog open.
        std::exception_ptr error;
        try {
            // `action` stays in this frame until the wait ends, which also keeps alive whatever
            // its coroutine reads from its captures.
            co_await action();
        } catch (...) {
            error = std::current_exception();
        }
        // Cleared before `busyChanged` runs, as the text dialog's callback reads `busy()` to
        // decide whether to enable the button.
        if (button) button->setBusy(false);
        if (dialog && busyChanged) busyChanged(false);
        if (error) std::rethrow_exception(error);
        if (dialog && done) done();
    };
    detach(run(dialog, button, std::move(action), std::move(done), std::move(busyChanged)), dialog,
           "Cloud dialog action");
}

// The weak pointer turns a late call into a no-op once the dialog is gone.
std::function<void()> closer(QWidget *dialog) {
    return [d = QPointer<QWidget>(dialog)] {
        if (d) closeModal(d);
    };
}

}  // namespace

// Trims first, then drops slashes, backslashes and control characters up to 0x1F, and adds `.txt`
// unless the name already ends with it in any case: `a/b` becomes `ab.txt`, while `Notes.TXT`
// stays as it is.
QString CloudDialogs::sanitizedFilename(const QString &typed) {
    QString name;
    for (const QChar c : typed.trimmed())
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.unicode() > 0x1F) name += c;
    if (name.toLower().endsWith(QLatin1String(".txt"))) return name;
    return name + QStringLiteral(".txt");
}

// A missing `folder` means a new one: the title, the empty name and the palette's first colour
// follow from that. With an empty `done`, Cancel and a successful save both close the dialog; a
// given one replaces that for both.
QWidget *CloudDialogs::buildFolderDialog(bool papercraft, const QString &languageCode, std::optional<FileFolder> folder,
                                         FolderSave save, std::function<void()> done) {
    const SharedTexts &l = SharedTexts::texts();
    const Frame frame = frameOf(papercraft, languageCode, "cloudFolderDialog",
                                folder ? l.filesEditFolder() : l.filesNewFolder(), 24, 16);
    const Look &look = frame.look;
    QWidget *dialog = frame.dialog;
    QVBoxLayout *column = frame.column;

    auto *box = new RoundedFill(look.field, 12, dialog);
    auto *boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *name = lineField(look, l.filesFolderName(), box);
    name->setObjectName(QStringLiteral("folderName"));
    if (folder) name->setText(folder->folderName);
    boxLayout->addWidget(name);
    column->addWidget(box);

    // The edited folder's colour is chosen even when no swatch has it.
    auto selected = std::make_shared<QColor>(folder ? folder->color() : FileFolderColors::palette().first());
    auto *swatches = new QWidget(dialog);
    swatches->setObjectName(QStringLiteral("folderPalette"));
    auto *flow = new FlowLayout(swatches, 8, 8);
    QList<Swatch *> all;
    for (const QColor &c : FileFolderColors::palette()) {
        auto *s = new Swatch(c, swatches);
        // Compares packed RGBA values, as QColor's own `==` also tells colour models apart.
        s->setChecked(c.rgba() == selected->rgba());
        all.append(s);
        flow->addWidget(s);
    }
    for (Swatch *s : all) {
        QObject::connect(s, &QAbstractButton::clicked, s, [s, all, selected] {
            *selected = s->colour();
            // A click on the ticked swatch has already toggled it off by the time this runs.
            // Setting every swatch again turns it back on, so one stays chosen.
            for (Swatch *other : all) other->setChecked(other == s);
        });
    }
    column->addWidget(swatches);

    const Buttons b = buttonRow(look, column, dialog, l.commonSave(), "folderSave");
    const auto close = done ? done : closer(dialog);
    QObject::connect(b.cancel, &QAbstractButton::clicked, dialog, close);
    QObject::connect(b.confirm, &QAbstractButton::clicked, dialog, [dialog, name, b, save, selected, close] {
        // A blank name makes Save do nothing, though the button is not dimmed. Otherwise the name
        // and colour are copied here, so edits made while the save runs do not reach it.
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) return;
        const QString colour = FileFolderColors::colorToHex(*selected);
        runAction(
            dialog, b.confirm, [save, trimmed, colour] { return save(trimmed, colour); }, close);
    });
    name->setFocus();
    return dialog;
}

QWidget *CloudDialogs::buildMoveFileDialog(bool papercraft, const QString &languageCode, QList<FileFolder> folders,
                                           std::optional<QString> currentFolderUgid, MoveTo move,
                                           std::function<void()> done) {
    const SharedTexts &l = SharedTexts::texts();
    const Frame frame = frameOf(papercraft, languageCode, "cloudMoveDialog", l.filesMoveToFolder(), 20, 12);
    const Look &look = frame.look;
    QWidget *dialog = frame.dialog;
    QVBoxLayout *column = frame.column;

    // An empty optional stands for the cloud root, so a file without a folder starts with the root
    // row ticked. A current folder missing from `folders` ticks no row and stays the target until
    // a row is clicked. The value is shared because the handlers use it after this function has
    // returned.
    auto chosen = std::make_shared<std::optional<QString>>(currentFolderUgid);
    // Made without a parent, as the scroll area takes ownership in `setWidget`.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("moveOptions"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto addRow = [&](const QString &text, QColor icon, bool home, std::optional<QString> id) {
        auto *row = new FolderRow(look, text, icon, home, list);
        row->setObjectName(home ? QStringLiteral("moveRoot") : QStringLiteral("moveFolder_") + id.value_or(QString()));
        row->setChecked(id == *chosen);
        QObject::connect(row, &QAbstractButton::clicked, row, [chosen, id] { *chosen = id; });
        rows->addWidget(row);
    };
    addRow(l.filesCloudRoot(), look.accent, true, std::nullopt);
    for (const FileFolder &f : folders) addRow(f.folderName, f.color(), false, f.folderUgid);
    rows->addStretch(1);
    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // The list scrolls over the dialog's own fill.
    for (QWidget *w : {static_cast<QWidget *>(scroll), scroll->viewport(), static_cast<QWidget *>(list)}) {
        QPalette fill = w->palette();
        fill.setColor(QPalette::Window, look.background);
        w->setPalette(fill);
        w->setAutoFillBackground(true);
    }
    // A row takes 50 pixels, 48 plus 2 of spacing, and the root row adds one: two folders give 3 ×
    // 50 = 150. From five folders on the minimum stays at 300, and a list taller than the 360
    // limit scrolls.
    scroll->setMinimumHeight(std::min(6, int(folders.size()) + 1) * 50);
    scroll->setMaximumHeight(360);
    column->addWidget(scroll);

    const Buttons b = buttonRow(look, column, dialog, l.filesMove(), "moveConfirm");
    const auto close = done ? done : closer(dialog);
    QObject::connect(b.cancel, &QAbstractButton::clicked, dialog, close);
    QObject::connect(b.confirm, &QAbstractButton::clicked, dialog, [dialog, b, move, chosen, close] {
        // Copied at the click, so a row picked while the move runs changes only a later attempt.
        const std::optional<QString> target = *chosen;
        runAction(
            dialog, b.confirm, [move, target] { return move(target); }, close);
    });
    return dialog;
}

QWidget *CloudDialogs::buildCreateTextFileDialog(bool papercraft, const QString &languageCode,
                                                 std::function<QCoro::Task<void>(QString, QString)> create,
                                                 std::function<void()> done) {
    const SharedTexts &l = SharedTexts::texts();
    const Frame frame = frameOf(papercraft, languageCode, "cloudTextFileDialog", l.filesNewTextFile(), 24, 14);
    const Look &look = frame.look;
    QWidget *dialog = frame.dialog;
    QVBoxLayout *column = frame.column;

    auto *nameBox = new RoundedFill(look.field, 12, dialog);
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->setContentsMargins(0, 0, 12, 0);
    QLineEdit *name = lineField(look, l.filesTextFileNameHint(), nameBox);
    name->setObjectName(QStringLiteral("textFileName"));
    // A label only: the extension is added by `sanitizedFilename`, so typing it as well does not
    // double it.
    auto *suffix = new QLabel(QStringLiteral(".txt"), nameBox);
    suffix->setFont(look.font(15));
    look.colourText(suffix, look.muted);
    nameRow->addWidget(name, 1);
    nameRow->addWidget(suffix);
    column->addWidget(nameBox);

    auto *contentBox = new RoundedFill(look.field, 12, dialog);
    auto *contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setContentsMargins(6, 6, 6, 6);
    auto *content = new QPlainTextEdit(contentBox);
    content->setObjectName(QStringLiteral("textFileContent"));
    content->setFrameShape(QFrame::NoFrame);
    content->setPlaceholderText(l.filesTextFileContentHint());
    content->setFont(look.font(14));
    look.colourText(content, look.text);
    // The viewport would otherwise fill its own background over the rounded box.
    content->viewport()->setAutoFillBackground(false);
    // The height follows the font, from 5 to 10 lines plus 12 pixels: a line spacing of 17 gives
    // 97 to 182.
    const int line = QFontMetrics(content->font()).lineSpacing();
    content->setMinimumHeight(5 * line + 12);
    content->setMaximumHeight(10 * line + 12);
    contentLayout->addWidget(content);
    column->addWidget(contentBox);

    const Buttons b = buttonRow(look, column, dialog, l.filesCreate(), "textFileCreate");
    const auto close = done ? done : closer(dialog);
    // Create follows the name: dimmed and off while it is blank or a
    // creation runs; Cancel is off while creating.
    auto follow = [name, b] {
        const bool blank = name->text().trimmed().isEmpty();
        b.confirm->setDimmed(blank);
        // `busy()` is read too, because typing during a creation calls this and would otherwise
        // enable the button again.
        b.confirm->setEnabled(!blank && !b.confirm->busy());
    };
    // Called once by hand, since the empty field sends no change signal at the start.
    follow();
    QObject::connect(name, &QLineEdit::textChanged, dialog, follow);
    QObject::connect(b.cancel, &QAbstractButton::clicked, dialog, close);
    QObject::connect(b.confirm, &QAbstractButton::clicked, dialog, [dialog, name, content, b, create, close, follow] {
        if (name->text().trimmed().isEmpty()) return;
        const QString fileName = sanitizedFilename(name->text());
        const QString text = content->toPlainText();
        runAction(
            dialog, b.confirm, [create, fileName, text] { return create(fileName, text); }, close,
            [b, follow](bool busy) {
                // `runAction` passes false only while the dialog still exists, so the plain button
                // pointers hold.
                b.cancel->setEnabled(!busy);
                follow();
            });
    });
    name->setFocus();
    return dialog;
}

QCoro::Task<void> CloudDialogs::showFolderDialog(QWidget *context, bool papercraft, QString languageCode,
                                                 std::optional<FileFolder> folder, FolderSave save) {
    // The empty `done` selects the default closing. The parameters are taken by value, so the
    // coroutine owns them.
    QWidget *dialog = buildFolderDialog(papercraft, languageCode, std::move(folder), std::move(save), {});
    co_await showModalDialog(context, dialog);
}

QCoro::Task<void> CloudDialogs::showMoveFileDialog(QWidget *context, bool papercraft, QString languageCode,
                                                   QList<FileFolder> folders, std::optional<QString> currentFolderUgid,
                                                   MoveTo move) {
    QWidget *dialog = buildMoveFileDialog(papercraft, languageCode, std::move(folders), std::move(currentFolderUgid),
                                          std::move(move), {});
    co_await showModalDialog(context, dialog);
}

QCoro::Task<void> CloudDialogs::showCreateTextFileDialog(QWidget *context, bool papercraft, QString languageCode,
                                                         CloudFilesProvider &provider) {
    // The dialog may stay open longer than the provider lives, so a creation checks this pointer
    // first; the reference itself is not kept.
    const QPointer<CloudFilesProvider> held(&provider);
    // The coroutine reads `held` from its closure, so the closure must live until the task ends.
    // `runAction` sees to that by keeping the action, and with it a copy of this function, in its
    // frame.
    std::function<QCoro::Task<void>(QString, QString)> create = [held](QString name,
                                                                       QString text) -> QCoro::Task<void> {
        if (!held) co_return;
        co_await held->createTextFile(std::move(name), std::move(text));
    };
    QWidget *dialog = buildCreateTextFileDialog(papercraft, languageCode, create, {});
    co_await showModalDialog(context, dialog);
}

}  // namespace quillory
