/*
 * Supplies the look, the painted controls and the step pages that the wizard layouts share.
 * buildStep makes a fresh page from _choices; its handlers write the user's choice back there and
 * call refresh, with true where the step must be rebuilt and false where the control in use has to
 * survive. Picking, recording and removing files go through _actions, whose hooks call back into
 * the wizard. Slow work runs in detached coroutines that hold the wizard by a guarded pointer and
 * check it after waiting. generate packs the choices and passes them to the setup's callback.
 */
#include "features/ai/ui/ai_wizard_parts.h"

#include <QDebug>
#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "config/app_themes.h"
#include "config/look.h"
#include "core/core.h"
#include "core/media.h"
#include "features/ai/ui/ai_share.h"
#include "features/ai/wizard_rules/wizard_rules.h"
#include "l10n/texts/cards_texts.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "widgets/common/deck_look.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

const SettingsTexts &aiTexts() {
    return SettingsTexts::texts();
}

// Sets three roles, because labels, text fields and buttons each take their text colour from a
// different one. The rest of the widget's palette is kept.
void setWizardInk(QWidget *widget, const QColor &colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    widget->setPalette(pal);
}

QString contentTypeIcon(const QString &type) {
    if (type == QLatin1String("pdf")) return QStringLiteral(":/images/deck/file.svg");
    if (type == QLatin1String("audio")) return QStringLiteral(":/images/ai/mic.svg");
    if (type == QLatin1String("image")) return QStringLiteral(":/images/ai/camera.svg");
    return QStringLiteral(":/images/deck/note_pencil.svg");
}

// The desktop's file dialog, window-modal over the wizard's window, so the
// desktop's own dialog (its portal, where Qt talks to one) is used.
QCoro::Task<QStringList> desktopPick(QWidget *context, AiInputHooks::Pick pick, bool several) {
    QPointer<QWidget> owner = context;
    auto *dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (pick == AiInputHooks::Pick::Images)
        dialog->setMimeTypeFilters({QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                    QStringLiteral("image/webp"), QStringLiteral("image/heic"),
                                    QStringLiteral("image/gif"), QStringLiteral("image/bmp")});
    // Taken as it is accepted: the dialog deletes itself as it closes.
    auto chosen = std::make_shared<QStringList>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [chosen, dialog] { *chosen = dialog->selectedFiles(); });
    dialog->open();
    const auto result = co_await waitForSignal(dialog, &QDialog::finished, owner, std::chrono::milliseconds(-1));
    // Cancelling, and a wait that ended without a result, both give an empty list, so a caller
    // cannot tell them apart.
    if (!result || *result != QDialog::Accepted) co_return {};
    co_return *chosen;
}

}  // namespace

WizardLook WizardLook::of(Core &core) {
    WizardLook look;
    look.paper = core.themeProvider().themeName() == AppThemes::kPapercraft;
    const DeckLook deck = DeckLook::of(core);
    const ThemeRoles &roles = Theme::paperOrDark(look.paper);
    look.rtl = deck.rtl;
    look.family = look.paper ? QStringLiteral("LucidaGrande") : deck.fontFamily;
    look.ink = roles.sheetInk;
    look.inkMuted = roles.sheetMuted;
    look.accent = roles.wizardAccent;
    look.accentEnd = roles.wizardAccentEnd;
    look.panel = look.paper ? roles.sheet : Theme::alpha(roles.sheet, 0.82);
    look.tile = roles.option;
    look.tileBorder = roles.optionBorder;
    look.danger = roles.danger;
    return look;
}

QFont WizardLook::font(qreal px, QFont::Weight weight) const {
    return quillory::font(px, weight, family);
}

// Plain text is forced because some labels show file names, and QLabel would otherwise guess at
// rich text and swallow anything that looks like a tag. An invalid colour stands for the look's
// normal ink.
QLabel *wizardLabel(const QString &text, const WizardLook &look, qreal px, QFont::Weight weight, QWidget *parent,
                    const QColor &colour) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(look.font(px, weight));
    setWizardInk(label, colour.isValid() ? colour : look.ink);
    return label;
}

// Checkable lets assistive tools read the chosen state. Painting goes by _chosen instead, so a
// click by itself leaves the fill as it was: the handler has to record the choice and have
// setChosen called, which the steps do by rebuilding their tiles.
ChoiceTile::ChoiceTile(const WizardLook &look, QString label, QWidget *parent)
    : QAbstractButton(parent), _look(look), _label(std::move(label)) {
    setCursor(Qt::PointingHandCursor);
    setText(_label);
    setAccessibleName(_label);
    setCheckable(true);
}

void ChoiceTile::setChosen(bool chosen) {
    _chosen = chosen;
    setChecked(chosen);
    update();
}

QSize ChoiceTile::sizeHint() const {
    if (_round) return {44, 44};
    // A label alone needs 56; a badge or an icon adds the 44 circle and its gaps, which brings the
    // tile to 112.
    return {160, _badge.isEmpty() && _icon.isEmpty() ? 56 : 112};
}

void ChoiceTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pulled in by 1.5 so the 2-wide border of a chosen tile, which is drawn half outside its
    // rectangle, stays within the widget.
    const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = _round ? area.height() / 2 : 16;
    const QColor start = _start.isValid() ? _start : _look.accent;
    const QColor end = _end.isValid() ? _end : _look.accentEnd;
    const QColor onFill = Theme::paperOrDark(false).sheetInk;
    if (_chosen) {
        QLinearGradient fill(area.topLeft(), area.bottomRight());
        fill.setColorAt(0, start);
        fill.setColorAt(1, end);
        p.setBrush(fill);
        p.setPen(QPen(start.darker(110), 2));
    } else {
        p.setBrush(_look.tile);
        p.setPen(QPen(underMouse() ? start : _look.tileBorder, 1));
    }
    p.drawRoundedRect(area, radius, radius);
    const QColor ink = _chosen ? onFill : _look.ink;
    // Round tiles end here with a centred label. An icon set on one is not painted, which is why
    // the record button lays a label with the picture over itself.
    if (_round) {
        p.setPen(ink);
        p.setFont(_look.font(15, _chosen ? QFont::Bold : QFont::Medium));
        p.drawText(area, Qt::AlignCenter, _label);
        return;
    }
    qreal top = area.top() + 14;
    if (!_icon.isEmpty() || !_badge.isEmpty()) {
        const qreal badge = 44;
        const QRectF circle(area.center().x() - badge / 2, top, badge, badge);
        p.setPen(Qt::NoPen);
        p.setBrush(_chosen ? Theme::alpha(onFill, 0.25) : Theme::alpha(start, 0.18));
        if (_badge.isEmpty()) {
            p.drawEllipse(circle);
            if (_fullColour)
                QIcon(_icon).paint(&p, QRectF(circle.center() - QPointF(14, 14), QSizeF(28, 28)).toRect());
            else
                MenuIcons::draw(p, _icon, circle.center(), 24, _chosen ? onFill : start);
        } else {
            // The 44 square becomes a plate 52 wide and 32 high, giving a language code more width
            // than the circle would.
            p.drawRoundedRect(circle.adjusted(-4, 6, 4, -6), 8, 8);
            p.setPen(_chosen ? onFill : start);
            p.setFont(_look.font(13, QFont::Bold));
            p.drawText(circle, Qt::AlignCenter, _badge);
        }
        top = circle.bottom() + 8;
    }
    p.setPen(ink);
    p.setFont(_look.font(14, _chosen ? QFont::DemiBold : QFont::Medium));
    // In a tile of 160 by 112 the area is 157 by 109, the circle ends at 59.5 and the text starts
    // at 67.5, which leaves it 141 wide and 37 high.
    const QRectF text(area.left() + 8, top, area.width() - 16, area.bottom() - top - 6);
    // Two lines at most, the rest cut.
    const QFontMetricsF metrics(p.font());
    QString shown = _label;
    // The factor 2.2 lets two lines pass despite rounding while three do not. The cut text is
    // measured at 1.8 widths, not 2, because breaking at words leaves part of the first line
    // empty: at 141 wide it may run to about 254.
    if (metrics.boundingRect(text, Qt::TextWordWrap, shown).height() > metrics.lineSpacing() * 2.2)
        shown = metrics.elidedText(_label, Qt::ElideRight, text.width() * 1.8);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
}

WizardButton::WizardButton(const WizardLook &look, Kind kind, QString text, QString icon, QWidget *parent)
    : QAbstractButton(parent), _look(look), _kind(kind), _icon(std::move(icon)) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Set on the widget, since sizeHint and paintEvent both measure with font(); a different font
    // in one of them would put the text out of line with the button's width.
    setFont(look.font(15, QFont::DemiBold));
}

QSize WizardButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // 48 is side room for the text; 76 adds the 20 icon and the 8 gap that paintEvent uses, so
    // these numbers have to change together.
    return {metrics.horizontalAdvance(text()) + (_icon.isEmpty() ? 48 : 76), 48};
}

void WizardButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor onFill = Theme::paperOrDark(false).sheetInk;
    QColor ink = _look.ink;
    if (_kind == Kind::Filled) {
        // Filled is the one kind that changes when disabled: it loses the gradient for the flat
        // tile colour and halves the ink.
        if (isEnabled()) {
            QLinearGradient fill(area.topLeft(), area.topRight());
            fill.setColorAt(0, _look.accent);
            fill.setColorAt(1, _look.accentEnd);
            p.setBrush(fill);
            ink = onFill;
        } else {
            p.setBrush(_look.tile);
            ink = Theme::alpha(_look.paper ? _look.ink : onFill, 0.5);
        }
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(area, 14, 14);
    } else if (_kind == Kind::Outlined) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(_look.accent, 1.5));
        p.drawRoundedRect(area, 14, 14);
    } else if (underMouse()) {
        p.setBrush(_look.tile);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(area, 14, 14);
    }
    p.setFont(font());
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal iconSize = _icon.isEmpty() ? 0 : 20;
    const qreal whole = textWidth + (iconSize > 0 ? iconSize + 8 : 0);
    // Text, gap and icon are centred as one block: text 100 wide with an icon makes 128, so x
    // starts 64 left of the middle.
    qreal x = area.center().x() - whole / 2;
    const bool iconFirst = _kind != Kind::Filled;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icon after the text in the filled button, before it otherwise,
    // both along the reading direction.
    const bool iconLeft = iconFirst != rtl;
    // A filled button in a right-to-left layout has iconFirst false and rtl true, so its icon
    // lands on the left and the text starts 28 further on. In left-to-right the same button draws
    // it after the text, in the branch below.
    if (iconSize > 0 && iconLeft) {
        MenuIcons::draw(p, _icon, QPointF(x + iconSize / 2, area.center().y()), iconSize, ink);
        x += iconSize + 8;
    }
    p.setPen(ink);
    p.drawText(QRectF(x, area.top(), textWidth + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (iconSize > 0 && !iconLeft)
        MenuIcons::draw(p, _icon, QPointF(x + textWidth + 8 + iconSize / 2, area.center().y()), iconSize, ink);
}

// Ten round chips that report a tap through onChanged and do not move the mark themselves: the
// caller stores the level and rebuilds the picker. onChanged must hold a callable, as an empty
// std::function throws when called.
AiLevelPicker::AiLevelPicker(const WizardLook &look, int level, bool showWordsHint, std::function<void(int)> onChanged,
                             QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aiLevelPicker"));
    const SettingsTexts &l = aiTexts();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    column->addWidget(wizardLabel(l.aiLevelTitle(), look, 17, QFont::DemiBold, this));
    column->addWidget(wizardLabel(l.aiLevelQuestion(), look, 13, QFont::Normal, this, look.inkMuted));
    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 4, 0, 4);
    for (int n = 1; n <= 10; ++n) {
        auto *chip = new ChoiceTile(look, QString::number(n), chips);
        chip->setObjectName(QStringLiteral("ai-level-%1").arg(n));
        chip->setRound(true);
        chip->setFixedSize(44, 44);
        chip->setAccessibleName(l.aiLevelChip(n));
        chip->setChosen(n == level);
        // Both are captured by value, since the parameter and the loop variable are gone when a
        // chip is clicked.
        connect(chip, &QAbstractButton::clicked, this, [onChanged, n] { onChanged(n); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    auto *ends = new QHBoxLayout;
    ends->addWidget(
        wizardLabel(QStringLiteral("1 · ") + l.aiLevelEasiest(), look, 12, QFont::Normal, this, look.inkMuted));
    ends->addStretch(1);
    QLabel *hardest =
        wizardLabel(QStringLiteral("10 · ") + l.aiLevelHardest(), look, 12, QFont::Normal, this, look.inkMuted);
    // wizardLabel turns wrapping on; next to the stretch a wrapping label could be squeezed into
    // several lines, so it is turned off for the far end.
    hardest->setWordWrap(false);
    ends->addWidget(hardest);
    column->addLayout(ends);
    column->addWidget(wizardLabel(l.aiLevelHint(), look, 12, QFont::Normal, this, look.inkMuted));
    if (showWordsHint) {
        QLabel *words = wizardLabel(l.aiLevelHintWords(), look, 12, QFont::Normal, this, look.inkMuted);
        words->setObjectName(QStringLiteral("aiLevelHintWords"));
        column->addWidget(words);
    }
}

// Reads the size first and asks the decoder for a reduced picture, so a large photo need not be
// held at full size. With width 168, a 4000 by 3000 photo has a scale of 0.056 and comes out at
// 224 by 168. One no wider than the requested width is read as it is, and a file that cannot be
// read gives a null image.
QImage AiPhotosGrid::decodeForTile(const QString &path, int width) {
    QImageReader reader(path);
    // Applies the rotation stored in the photo. The size read below is the one before rotation,
    // which makes no difference to the scale, as that goes by the shorter side, the same either
    // way round.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > width && full.height() > 0) {
        // Covering a square: the shorter side at the tile's width.
        const qreal scale = qreal(width) / std::min(full.width(), full.height());
        reader.setScaledSize(QSize(std::max(1, int(std::lround(full.width() * scale))),
                                   std::max(1, int(std::lround(full.height() * scale)))));
    }
    return reader.read();
}

namespace {

class PhotoTile : public QWidget {
public:
    PhotoTile(const WizardLook &look, const QString &path, QWidget *parent) : QWidget(parent), _look(look) {
        setFixedSize(84, 84);
        const qreal dpr = parent ? parent->devicePixelRatioF() : 1.0;
        // Twice the tile's 84 side, times the parent's pixel ratio, so 336 at a ratio of 2.
        _picture = AiPhotosGrid::decodeForTile(path, int(std::lround(168 * dpr)));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        p.setClipPath(clip);
        if (_picture.isNull()) {
            p.fillRect(rect(), _look.tile);
            MenuIcons::draw(p, QStringLiteral(":/images/ai/image.svg"), QRectF(rect()).center(), 32, _look.inkMuted);
            return;
        }
        // Fills the square and lets the longer side run over: a 224 by 168 picture becomes 112 by
        // 84, placed at x -14, and the clip cuts 14 from each end.
        const QSizeF size = QSizeF(_picture.size()).scaled(QSizeF(size84()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        p.drawImage(target, _picture);
    }

private:
    static QSize size84() { return {84, 84}; }
    WizardLook _look;
    QImage _picture;
};

}  // namespace

// Callbacks carry positions in the list given here, so the grid has to be rebuilt after a photo is
// added or removed; an old grid would report positions that no longer fit.
AiPhotosGrid::AiPhotosGrid(const WizardLook &look, const QStringList &photos, std::function<void()> onAdd,
                           std::function<void(int)> onRemove, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aiPhotosGrid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *tiles = new QWidget(this);
    auto *flow = new FlowLayout(tiles, 10, 10);
    for (int i = 0; i < photos.size(); ++i) {
        auto *tile = new PhotoTile(look, photos[i], tiles);
        tile->setObjectName(QStringLiteral("ai-photo-%1").arg(i));
        auto *remove = new WizardButton(look, WizardButton::Kind::Text, QString(),
                                        QStringLiteral(":/images/deck/close.svg"), tile);
        remove->setObjectName(QStringLiteral("ai-photo-remove-%1").arg(i));
        remove->setFixedSize(26, 26);
        // The top end corner: right in left-to-right layouts.
        remove->move(look.rtl ? 2 : 84 - 28, 2);
        connect(remove, &QAbstractButton::clicked, this, [onRemove, i] { onRemove(i); });
        flow->addWidget(tile);
    }
    column->addWidget(tiles);
    if (photos.size() < kAiMaxPhotos) {
        auto *add = new WizardButton(look, WizardButton::Kind::Outlined, aiTexts().aiAddAnotherPhoto(),
                                     QStringLiteral(":/images/ai/add_photo.svg"), this);
        add->setObjectName(QStringLiteral("ai-add-another-photo"));
        connect(add, &QAbstractButton::clicked, this, [onAdd] { onAdd(); });
        column->addWidget(add, 0, Qt::AlignHCenter);
    }
    QLabel *hint = wizardLabel(aiTexts().aiPhotosLimit(kAiMaxPhotos), look, 12, QFont::Normal, this, look.inkMuted);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
}

// Wires the input actions to this widget. Hooks hold a guarded pointer, because an action still
// waiting on a dialog can call one after the wizard has gone. refresh is virtual, so nothing here
// may trigger a redraw: during construction the call would not reach the subclass's version.
AiWizardState::AiWizardState(Core &core, AiWizardSetup setup, QWidget *parent)
    : QWidget(parent), _look(WizardLook::of(core)), _core(core), _setup(std::move(setup)) {
    if (_look.rtl) setLayoutDirection(Qt::RightToLeft);
    AiInputHooks hooks;
    QPointer<AiWizardState> self = this;
    auto pick = _setup.pickFiles ? _setup.pickFiles : desktopPick;
    // Returns the picker's task directly and is not a coroutine itself, so its captures need not
    // outlive the call.
    hooks.pickFiles = [self, pick](AiInputHooks::Pick kind, bool several) -> QCoro::Task<QStringList> {
        return pick(self, kind, several);
    };
    hooks.shown = [self] { return self && self->isVisible(); };
    hooks.redraw = [self] {
        if (self) self->refresh(true);
    };
    hooks.toast = [self](const QString &text, ToastIcon icon, std::chrono::milliseconds duration) {
        if (self) ToastService::show(self, text, icon, duration);
    };
    // Without a recorder from the setup or from the registered media factories this gives null, so
    // whoever uses the hook has to expect that.
    hooks.makeRecorder = _setup.makeRecorder ? _setup.makeRecorder : [](QObject *parent) -> AudioRecorder * {
        const MediaFactories *media = Media::factories();
        return media && media->audioRecorder ? media->audioRecorder(parent) : nullptr;
    };
    hooks.pauseAudio = _setup.pauseAudio;
    hooks.temporaryFolder = app_dirs::temp();
    _actions = new AiInputActions(core.clock(), _choices, std::move(hooks), this);
}

AiWizardState::~AiWizardState() {
    // The destructor's body runs while _choices and _setup still exist; they are destroyed right
    // after it, so the actions are disposed of here.
    _actions->dispose();
}

int AiWizardState::cap() const {
    return AiCardLimits::capFor(_setup.boxTheme);
}

// Out-of-range steps are pulled to the nearest end, so 7 becomes 4 and -1 becomes 0. A refresh is
// asked for even when the step stays the same.
void AiWizardState::goToStep(int step) {
    _choices.currentStep = std::clamp(step, 0, 4);
    refresh(true);
}

// Holds the step while the choices do not allow moving on. On step 4, the last, it starts
// generation instead and leaves currentStep alone. back makes no such check, so a user can leave
// an unfinished step that way.
void AiWizardState::next() {
    if (!_choices.canProceed(_setup.boxTheme)) return;
    if (_choices.currentStep >= 4) {
        generate();
        return;
    }
    goToStep(_choices.currentStep + 1);
}

void AiWizardState::back() {
    if (_choices.currentStep > 0) goToStep(_choices.currentStep - 1);
}

// Without a callback in the setup this does nothing. The box fields come from the setup and the
// rest from the choices; onDone is attached before the input is moved away, since the input must
// not be relied on after that.
void AiWizardState::generate() {
    if (!_setup.generate) return;
    AiGenerationInput input = _choices.input(_setup.boxUgid, _setup.boxTitle, _setup.boxTheme);
    input.onDone = _setup.onDone;
    _setup.generate(std::move(input), this);
}

// The icon sits on a ChoiceTile used purely as a painted plate: chosen for its gradient, disabled
// so that it takes no clicks. The tile's own icon would not fit, as its circle runs from 15.5 to
// 59.5 in a plate 52 high, so a label carries the picture. An empty icon leaves the plate out.
QWidget *AiWizardState::stepHeader(const QString &title, const QString &question, const QString &icon,
                                   QWidget *parent) {
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(14);
    if (!icon.isEmpty()) {
        auto *tile = new ChoiceTile(_look, QString(), header);
        tile->setFixedSize(52, 52);
        tile->setEnabled(false);
        tile->setChosen(true);
        auto *badge = new QLabel(header);
        badge->setFixedSize(52, 52);
        badge->setPixmap(MenuIcons::tinted(icon, 28, Theme::paperOrDark(false).sheetInk, devicePixelRatioF()));
        badge->setAlignment(Qt::AlignCenter);
        badge->setParent(tile);
        row->addWidget(tile, 0, Qt::AlignTop);
    }
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(wizardLabel(title, _look, 24, QFont::Bold, header));
    lines->addWidget(wizardLabel(question, _look, 14, QFont::Normal, header, Theme::alpha(_look.ink, 0.6)));
    row->addLayout(lines, 1);
    return header;
}

// Gives a new page without a parent on each call, so the caller has to place or delete it. A step
// outside 0 to 4 yields an empty widget, never null.
QWidget *AiWizardState::buildStep(int step, bool wide) {
    switch (step) {
        case 0:
            return buildContentTypeStep(wide);
        case 1:
            return buildUploadStep();
        case 2:
            return buildLanguageStep(wide);
        case 3:
            return buildCardCountStep(wide);
        case 4:
            return buildFocusStep(wide);
        default:
            return new QWidget;
    }
}

QWidget *AiWizardState::buildContentTypeStep(bool wide) {
    const SettingsTexts &l = aiTexts();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("aiContentTypeStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    if (wide)
        column->addWidget(stepHeader(l.aiSelectContentType(), l.aiChooseContentMethod(),
                                     QStringLiteral(":/images/deck/grid.svg"), page));
    else
        column->addWidget(wizardLabel(l.aiSelectContentType(), _look, 20, QFont::Bold, page));
    auto *grid = new QGridLayout;
    grid->setSpacing(14);
    int i = 0;
    for (const AiContentType &type : aiContentTypes()) {
        const QString value = QString::fromLatin1(type.value);
        auto *tile = new ChoiceTile(_look, contentTypeLabel(l, value), page);
        tile->setObjectName(QStringLiteral("aiContentType-") + value);
        tile->setIcon(contentTypeIcon(value));
        // In the paper look the tiles keep the theme's own accent colours, as paintEvent falls
        // back to them when none are set.
        if (!_look.paper) tile->setColours(QColor::fromRgba(type.colour), QColor::fromRgba(type.gradientEnd));
        tile->setMinimumHeight(wide ? 140 : 112);
        tile->setChosen(_choices.contentType == value);
        connect(tile, &QAbstractButton::clicked, this, [this, value] {
            // Nothing else changes: a file or text chosen for another type stays.
            _choices.contentType = value;
            refresh(true);
        });
        grid->addWidget(tile, i / 2, i % 2);
        ++i;
    }
    column->addLayout(grid);
    column->addStretch(1);
    return page;
}

// Builds one of several pages by content type, returning from each branch: text field, chosen
// audio or recorder, photo grid, chosen document, or the select tile. A type other than text,
// audio or image is handled as a PDF.
QWidget *AiWizardState::buildUploadStep() {
    const SettingsTexts &l = aiTexts();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("aiUploadStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString type = _choices.contentType;
    const auto titles = [&](const QString &title, const QString &line) {
        column->addWidget(wizardLabel(title, _look, 22, QFont::Bold, page));
        column->addWidget(wizardLabel(line, _look, 14, QFont::Normal, page, _look.inkMuted));
        column->addSpacing(8);
    };
    QPointer<AiWizardState> self = this;
    // The click handlers copy this helper and use it long after the method has returned, so it
    // holds its own guarded pointer by value. The titles helper above captures by reference and
    // must stay within the method.
    const auto run = [self](QCoro::Task<void> task) { detach(std::move(task), self, "wizard input"); };
    if (type == QLatin1String("text")) {
        titles(CardsTexts::texts().stepEnterYourText(), l.aiTypeOrPaste());
        auto *field = new QPlainTextEdit(page);
        field->setObjectName(QStringLiteral("aiTextField"));
        field->setPlaceholderText(l.aiEnterTextHere());
        field->setFont(_look.font(15));
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, _look.tile);
        pal.setColor(QPalette::Text, _look.ink);
        pal.setColor(QPalette::PlaceholderText, _look.inkMuted);
        field->setPalette(pal);
        // Starts empty each time; the typed text stays in the choices until
        // the field changes.
        connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
            _choices.textContent = field->toPlainText();
            // False keeps the step: a rebuild on each keystroke would swap the field being typed
            // in for a new, empty one.
            refresh(false);
        });
        column->addWidget(field, 1);
        return page;
    }
    if (type == QLatin1String("audio")) {
        titles(CardsTexts::texts().stepRecordAudio(), l.aiRecordOrUpload());
        if (_choices.selectedFile) {
            auto *icon = new QLabel(page);
            icon->setPixmap(
                MenuIcons::tinted(QStringLiteral(":/images/ai/music.svg"), 56, _look.accent, devicePixelRatioF()));
            icon->setAlignment(Qt::AlignCenter);
            column->addWidget(icon);
            QLabel *ready = wizardLabel(l.aiAudioFileReady(), _look, 18, QFont::DemiBold, page);
            ready->setAlignment(Qt::AlignCenter);
            column->addWidget(ready);
            QLabel *name = wizardLabel(FileValidationUtils::fileName(*_choices.selectedFile), _look, 13, QFont::Normal,
                                       page, _look.inkMuted);
            name->setObjectName(QStringLiteral("aiFileName"));
            name->setAlignment(Qt::AlignCenter);
            column->addWidget(name);
            auto *row = new QHBoxLayout;
            auto *shareButton = new WizardButton(_look, WizardButton::Kind::Outlined, l.stepShare(), {}, page);
            shareButton->setObjectName(QStringLiteral("aiShare"));
            connect(shareButton, &QAbstractButton::clicked, this, &AiWizardState::share);
            auto *remove =
                new WizardButton(_look, WizardButton::Kind::Outlined, CardsTexts::texts().stepRemove(), {}, page);
            remove->setObjectName(QStringLiteral("aiRemoveFile"));
            connect(remove, &QAbstractButton::clicked, this, [this] { _actions->setSelectedFile(std::nullopt); });
            row->addStretch(1);
            row->addWidget(shareButton);
            row->addWidget(remove);
            row->addStretch(1);
            column->addLayout(row);
            column->addStretch(1);
            return page;
        }
        auto *record = new ChoiceTile(_look, QString(), page);
        record->setObjectName(QStringLiteral("aiRecordButton"));
        record->setRound(true);
        record->setFixedSize(120, 120);
        record->setIcon(_choices.isRecording ? QStringLiteral(":/images/ai/stop.svg")
                                             : QStringLiteral(":/images/ai/mic.svg"));
        record->setChosen(true);
        if (_choices.isRecording) record->setColours(_look.danger, _look.danger.darker(120));
        auto *mark = new QLabel(record);
        mark->setFixedSize(120, 120);
        mark->setAlignment(Qt::AlignCenter);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->setPixmap(MenuIcons::tinted(
            _choices.isRecording ? QStringLiteral(":/images/ai/stop.svg") : QStringLiteral(":/images/ai/mic.svg"), 52,
            Theme::paperOrDark(false).sheetInk, devicePixelRatioF()));
        connect(record, &QAbstractButton::clicked, this, [this, run] {
            // Asked at the moment of the click, so it goes by the current state and not by the one
            // the button was drawn for.
            if (_choices.isRecording) {
                // Takes the pointer as a parameter instead of capturing it. Parameters are copied
                // into the coroutine's own storage, while captures live in the lambda, which is
                // gone once the handler returns, perhaps before the recording has stopped.
                auto stop = [](QPointer<AiWizardState> self) -> QCoro::Task<void> {
                    const std::optional<QString> file = co_await self->_actions->stopRecording();
                    // Checked again after the wait, during which the wizard may have closed. No
                    // file means there is nothing to select, so the selection is left alone.
                    if (self && file) self->_actions->setSelectedFile(file);
                };
                run(stop(this));
            } else {
                run(_actions->startRecording());
            }
        });
        column->addWidget(record, 0, Qt::AlignHCenter);
        if (_choices.isRecording) {
            // The text is fixed when the label is made, so the countdown moves on only when the
            // step is rebuilt.
            auto *chip = new QLabel(TimerUtils::formatCountdownTime(_choices.remainingSeconds), page);
            chip->setObjectName(QStringLiteral("aiCountdown"));
            chip->setFont(_look.font(16, QFont::Bold));
            const ThemeRoles &roles = Theme::paperOrDark(false);
            QColor colour = roles.goalReached;
            if (TimerUtils::urgencyOf(_choices.remainingSeconds) == TimerUtils::Urgency::Soon)
                colour = roles.goalOpen;
            else if (TimerUtils::urgencyOf(_choices.remainingSeconds) == TimerUtils::Urgency::Last)
                colour = _look.danger;
            chip->setProperty("urgency", int(TimerUtils::urgencyOf(_choices.remainingSeconds)));
            setWizardInk(chip, colour);
            chip->setAlignment(Qt::AlignCenter);
            column->addWidget(chip);
        }
        QLabel *hint = wizardLabel(_choices.isRecording ? l.aiTapToStopRecording() : l.aiTapToStartRecording(), _look,
                                   14, QFont::Normal, page, _look.inkMuted);
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
        auto *upload = new WizardButton(_look, WizardButton::Kind::Outlined, CardsTexts::texts().stepUploadAudioFile(),
                                        QStringLiteral(":/images/ai/upload.svg"), page);
        upload->setObjectName(QStringLiteral("aiUploadAudio"));
        connect(upload, &QAbstractButton::clicked, this, [this, run] {
            auto pickAudio = [](QPointer<AiWizardState> self) -> QCoro::Task<void> {
                const std::optional<QString> file = co_await self->_actions->selectAudioFile();
                if (self && file) self->_actions->setSelectedFile(file);
            };
            run(pickAudio(this));
        });
        column->addWidget(upload, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return page;
    }
    const bool image = type == QLatin1String("image");
    titles(image ? CardsTexts::texts().stepUploadImage() : CardsTexts::texts().stepUploadPdf(),
           image ? l.aiSelectImageToExtract() : l.aiSelectPdfDocument());
    // Both the first photo and later ones are picked through selectFile. When the last one is
    // removed the list is empty, and the select tile below returns.
    if (image && !_choices.selectedPhotos.isEmpty()) {
        column->addWidget(new AiPhotosGrid(
                              _look, _choices.selectedPhotos, [this, run] { run(_actions->selectFile()); },
                              [this](int index) { _actions->removePhoto(index); }, page),
                          1);
        return page;
    }
    // Images do not look at selectedFile, so a document chosen before the type was switched stays
    // in the choices without showing here.
    if (!image && _choices.selectedFile) {
        auto *icon = new QLabel(page);
        icon->setPixmap(
            MenuIcons::tinted(QStringLiteral(":/images/deck/file.svg"), 56, _look.accent, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel *name =
            wizardLabel(FileValidationUtils::fileName(*_choices.selectedFile), _look, 15, QFont::DemiBold, page);
        name->setObjectName(QStringLiteral("aiFileName"));
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        auto *remove =
            new WizardButton(_look, WizardButton::Kind::Outlined, CardsTexts::texts().stepRemove(), {}, page);
        remove->setObjectName(QStringLiteral("aiRemoveFile"));
        connect(remove, &QAbstractButton::clicked, this, [this] { _actions->setSelectedFile(std::nullopt); });
        column->addWidget(remove, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return page;
    }
    auto *select = new ChoiceTile(_look, CardsTexts::texts().stepTapToSelectFile(), page);
    select->setObjectName(QStringLiteral("aiSelectTile"));
    select->setIcon(QStringLiteral(":/images/ai/upload.svg"));
    select->setFixedSize(200, 200);
    connect(select, &QAbstractButton::clicked, this, [this, run] { run(_actions->selectFile()); });
    column->addWidget(select, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// The path is copied into the coroutine, so removing or replacing the choice while the desktop
// answers does not change what is shared. A toast appears only on failure, and only if the wizard
// is still there.
void AiWizardState::share() {
    if (!_choices.selectedFile) return;
    QPointer<AiWizardState> self = this;
    auto task = [](QPointer<AiWizardState> self, QString path) -> QCoro::Task<void> {
        const bool shared = co_await shareFileWithDesktop(path);
        if (self && !shared) ToastService::show(self, aiTexts().aiFailedShareAudio(), ToastIcon::Error);
    };
    detach(task(self, *_choices.selectedFile), this, "share recording");
}

QWidget *AiWizardState::buildLanguageStep(bool wide) {
    const SettingsTexts &l = aiTexts();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("aiLanguageStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    if (wide) {
        column->addWidget(
            stepHeader(l.aiSelectLanguage(), l.aiLanguageQuestion(), QStringLiteral(":/images/menu/book.svg"), page));
    } else {
        column->addWidget(wizardLabel(l.aiSelectLanguage(), _look, 20, QFont::Bold, page));
        column->addWidget(wizardLabel(l.aiLanguageQuestion(), _look, 14, QFont::Normal, page, _look.inkMuted));
    }
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    // Counting from 0, tile 5 goes to row 1, column 1 in the wide layout and to row 2, column 1 in
    // the narrow one.
    const int perRow = wide ? 4 : 2;
    int i = 0;
    // The order may differ with the app's language, so positions in the grid are not stable; the
    // value, not the index, is what is stored and compared.
    for (const QVariantMap &entry : AiProcessorConstants::getSortedLanguages(_core.localeProvider().languageCode())) {
        const QString value = entry.value(QStringLiteral("value")).toString();
        auto *tile = new ChoiceTile(_look, entry.value(QStringLiteral("label")).toString(), page);
        tile->setObjectName(QStringLiteral("aiLanguage-") + value);
        tile->setBadge(entry.value(QStringLiteral("code")).toString());
        tile->setMinimumHeight(96);
        tile->setChosen(_choices.cardLanguage == value);
        connect(tile, &QAbstractButton::clicked, this, [this, value] {
            _choices.cardLanguage = value;
            refresh(true);
        });
        grid->addWidget(tile, i / perRow, i % perRow);
        ++i;
    }
    column->addLayout(grid);
    column->addStretch(1);
    return page;
}

// Lays the number, slider and level picker out in a column at most 500 wide, inside a scroll area
// so that the picker can still be reached in a low window. In the wide layout the header stays
// above the scroll area; in the narrow one the titles scroll with the rest.
QWidget *AiWizardState::buildCardCountStep(bool wide) {
    const SettingsTexts &l = aiTexts();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("aiCardCountStep"));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    if (wide)
        outer->addWidget(
            stepHeader(l.aiNumberOfCards(), l.aiCardsQuestion(), QStringLiteral(":/images/deck/cards.svg"), page));
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    if (!wide) {
        column->addWidget(wizardLabel(l.aiNumberOfCards(), _look, 20, QFont::Bold, page));
        column->addWidget(wizardLabel(l.aiCardsQuestion(), _look, 14, QFont::Normal, page, _look.inkMuted));
    }
    const int capped = cap();
    auto *circle = new ChoiceTile(_look, QString(), page);
    circle->setObjectName(QStringLiteral("aiCardCountCircle"));
    circle->setRound(true);
    circle->setEnabled(false);
    circle->setChosen(true);
    const int diameter = wide ? 160 : 120;
    circle->setFixedSize(diameter, diameter);
    circle->setFont(_look.font(40, QFont::Bold));
    auto *digits = new QLabel(QString::number(_choices.cardCount), circle);
    digits->setFixedSize(diameter, diameter);
    digits->setAlignment(Qt::AlignCenter);
    digits->setFont(_look.font(wide ? 48 : 40, QFont::Bold));
    setWizardInk(digits, Theme::paperOrDark(false).sheetInk);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto *slider = new QSlider(Qt::Horizontal, page);
    slider->setObjectName(QStringLiteral("aiCountSlider"));
    slider->setRange(5, capped);
    // The steps of 5 apply to keys and page clicks. Dragging can still stop on any whole number,
    // which the handler below rounds.
    slider->setSingleStep(5);
    slider->setPageStep(5);
    slider->setTickInterval(5);
    slider->setProperty("divisions", AiCardLimits::sliderDivisions(_setup.boxTheme));
    // Set before the signal is connected, so building the page does not write to _choices or ask
    // for a refresh. The clamp needs a cap of at least 5, as std::clamp is undefined with its
    // bounds reversed.
    slider->setValue(std::clamp(_choices.cardCount, 5, capped));
    QPalette pal = slider->palette();
    pal.setColor(QPalette::Highlight, _look.accent);
    pal.setColor(QPalette::Button, _look.accent);
    slider->setPalette(pal);
    connect(slider, &QSlider::valueChanged, this, [this, digits](int value) {
        // In steps of 5, as the slider's divisions.
        const int stepped = int(std::lround(value / 5.0) * 5);
        // At 12 the division gives 2.4, rounded to 2, so 10 cards; at 13 it gives 2.6, so 15. The
        // slider's handle is not moved to the rounded value.
        _choices.cardCount = std::max(5, stepped);
        digits->setText(QString::number(_choices.cardCount));
        refresh(false);
    });
    column->addWidget(slider);
    auto *ends = new QHBoxLayout;
    const QString unit = wide ? QLatin1Char(' ') + l.aiCardsUnit() : QString();
    ends->addWidget(wizardLabel(QStringLiteral("5") + unit, _look, 12, QFont::Normal, page, _look.inkMuted));
    ends->addStretch(1);
    QLabel *far = wizardLabel(QString::number(capped) + unit, _look, 12, QFont::Normal, page, _look.inkMuted);
    far->setObjectName(QStringLiteral("aiCountCap"));
    far->setWordWrap(false);
    ends->addWidget(far);
    column->addLayout(ends);
    QLabel *hint = wizardLabel(l.aiCardCountHint(), _look, 13, QFont::Normal, page, _look.inkMuted);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    QLabel *most = wizardLabel(l.aiCardCountMax(capped), _look, 13, QFont::DemiBold, page);
    most->setObjectName(QStringLiteral("aiCardCountMax"));
    most->setAlignment(Qt::AlignCenter);
    column->addWidget(most);
    // Choosing a level rebuilds the whole step, which is what moves the mark in the picker. The
    // extra hint about words appears for language boxes.
    column->addWidget(new AiLevelPicker(
        _look, _choices.level, AiCardLimits::isLanguage(_setup.boxTheme),
        [this](int level) {
            _choices.level = level;
            refresh(true);
        },
        page));
    auto *holder = new QWidget(page);
    holder->setMaximumWidth(500);
    // The column's widgets were made as children of page; installing the layout makes them
    // children of holder, so they move and scroll with it.
    holder->setLayout(column);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *centred = new QWidget;
    auto *row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // Shares of 1, 10 and 1: at 360 wide the holder gets about 300. At 1200 its maximum of 500
    // applies and the side stretches divide the rest, which centres it.
    row->addWidget(holder, 10);
    row->addStretch(1);
    scroll->setWidget(centred);
    // Has to come after setWidget, which turns the content's background fill on. With the
    // viewport's fill off as well, what is painted behind the scroll area shows through.
    centred->setAutoFillBackground(false);
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    scroll->setPalette(clear);
    scroll->viewport()->setAutoFillBackground(false);
    centred->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    return page;
}

QWidget *AiWizardState::buildFocusStep(bool wide) {
    const SettingsTexts &l = aiTexts();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("aiFocusStep"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    if (wide) {
        column->addWidget(
            stepHeader(l.aiSelectFocusArea(), l.aiFocusQuestion(), QStringLiteral(":/images/ai/sparkle.svg"), page));
    } else {
        column->addWidget(wizardLabel(l.aiSelectFocusArea(), _look, 20, QFont::Bold, page));
        column->addWidget(wizardLabel(l.aiFocusQuestion(), _look, 14, QFont::Normal, page, _look.inkMuted));
    }
    // General coverage is always first and has an empty id, which is how the handler stores no
    // particular focus; the object name and the icon test for it below.
    QList<QPair<QString, QString>> options = {{QString(), l.aiGeneralCoverage()}};
    // The list depends on the box's theme and the chosen card language. A focusId that is not in
    // it leaves no tile marked.
    for (const QVariantMap &o : NavigationUtils::getTopicSpecificOptions(_setup.boxTheme, _choices.cardLanguage))
        options.append({o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("label")).toString()});
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    const int perRow = wide ? 3 : 2;
    for (int i = 0; i < options.size(); ++i) {
        const QString id = options[i].first;
        auto *tile = new ChoiceTile(_look, options[i].second, page);
        tile->setObjectName(QStringLiteral("aiFocus-") + (id.isEmpty() ? QStringLiteral("general") : id));
        tile->setIcon(
            FocusIconUtils::assetFor(id.isEmpty() ? QStringLiteral("dashboard") : FocusIconUtils::getIconForFocus(id)));
        // These pictures are painted in their own colours; without this the tile would draw them
        // in a single ink.
        tile->setFullColourIcon(true);
        tile->setMinimumHeight(124);
        tile->setChosen(_choices.focusId == id);
        connect(tile, &QAbstractButton::clicked, this, [this, id] {
            _choices.focusId = id;
            refresh(true);
        });
        grid->addWidget(tile, i / perRow, i % perRow);
    }
    column->addLayout(grid);
    column->addStretch(1);
    return page;
}

}  // namespace quillory
