/*
 * Runs the study settings sheet: four switches kept as deck lists in the local preferences and,
 * for a deck with reserve cards, a slider whose value is kept on the server. User input lands in
 * toggleSwitch or chooseBalance, which note the touched name in _changedSettings, change the
 * member and let refreshControls push the state back into the widgets. Loading starts from the
 * event loop and skips the touched names. Saving writes the switches first and sends the balance
 * only after that worked. Both coroutines test a QPointer and _closed after their wait, since the
 * sheet can go away in between.
 */
#include "features/decks/ui/balance_cards_setting_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/core.h"
#include "features/decks/ui/time_till_test.h"
#include "features/settings/test.settings.h"
#include "l10n/texts/decks_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/api_paths.h"
#include "services/preferences.h"
#include "ui/animation_controller.h"
#include "ui/haptics.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory {

// A rounded track of 48 × 28 with a white knob of 22 that slides to the
// right end when on, in either text direction.
class DeckSwitch : public QWidget {
    Q_OBJECT
public:
    DeckSwitch(const DeckSheetPalette &palette, QWidget *parent) : QWidget(parent), _palette(palette) {
        setFixedSize(48, 28);
        setCursor(Qt::PointingHandCursor);
        // The animation value is the only source of the knob's place and the track's colour, so
        // each change of it has to trigger a repaint.
        _slide = new AnimationController(200, this);
        connect(_slide, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    }
    bool isOn() const { return _on; }
    // An unchanged state returns early, because refreshControls calls this for all the switches on
    // each refresh and a slide still under way must not start again.
    void setOn(bool on) {
        if (_on == on) return;
        _on = on;
        _slide->animateTo(on ? 1 : 0, 200, Curves::easeInOut());
    }

Q_SIGNALS:
    void tapped();

protected:
    // A tap only reports itself; _on changes when the owner answers with setOn. Letting go outside
    // the rectangle emits nothing, so dragging off the switch cancels the tap.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (rect().contains(event->position().toPoint())) Q_EMIT tapped();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal t = _slide->value();
        QColor off = _palette.papercraft ? QColor::fromRgba(0xFFD7CCC8) : QColor::fromRgba(0x40FFFFFF);
        // Each channel is mixed by t from the off colour to the accent, while alpha goes to full
        // opacity whatever the accent's own alpha is. With the translucent white (alpha 0x40,
        // about 0.25) and t = 0.5, alpha is 0.25 + 0.75 * 0.5, about 0.63.
        QColor track = QColor::fromRgbF(off.redF() + (_palette.accent.redF() - off.redF()) * t,
                                        off.greenF() + (_palette.accent.greenF() - off.greenF()) * t,
                                        off.blueF() + (_palette.accent.blueF() - off.blueF()) * t,
                                        off.alphaF() + (1 - off.alphaF()) * t);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(0, 0, 48, 28), 14, 14);
        p.setBrush(Qt::white);
        // The knob spans 3 to 25 at t = 0 and 23 to 45 at t = 1, which leaves the same margin of 3
        // at both ends of the 48 wide track.
        p.drawEllipse(QRectF(3 + t * 20, 3, 22, 22));
    }

private:
    DeckSheetPalette _palette;
    AnimationController *_slide;
    bool _on = false;
};

// The slider over the ten options and, below it, the option values; the
// chosen value is larger and bolder.
class BalanceSlider : public QWidget {
    Q_OBJECT
public:
    BalanceSlider(const DeckSheetPalette &palette, bool persianDigits, QWidget *parent)
        : QWidget(parent), _palette(palette), _persian(persianDigits) {
        setMinimumHeight(72);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {320, 72}; }
    int position() const { return _position; }
    // Repaints without emitting a signal, so refreshControls may call it from within a moved or
    // picked handler without starting a loop.
    void setPosition(int position) {
        _position = position;
        update();
    }
    // The option at the rounded position of `x`, and where an option sits.
    int positionAt(qreal x) const {
        // At a width of 320 the track runs from 16 to 304. A press at x = 100 gives f = 84 / 288,
        // about 0.29, times 9 is 2.6, so index 3, or 6 when mirrored. Positions beyond the ends
        // are clamped to the first or last option.
        const qreal f = (x - trackLeft()) / (trackRight() - trackLeft());
        int index = qRound(qBound<qreal>(0, f, 1) * 9);
        if (layoutDirection() == Qt::RightToLeft) index = 9 - index;
        return index;
    }
    // The inverse of positionAt, mirrored in the same way; the two must change together or the
    // knob would not land under the pointer. At a width of 320, index 3 sits at 16 + 288 * 3 / 9 =
    // 112, and at 208 from right to left.
    qreal xOf(int index) const {
        const int i = layoutDirection() == Qt::RightToLeft ? 9 - index : index;
        return trackLeft() + (trackRight() - trackLeft()) * i / 9.0;
    }
    QRectF valueRect(int index) const {
        const qreal slot = (trackRight() - trackLeft()) / 9.0;
        return {xOf(index) - slot / 2, 36, slot, 32};
    }

Q_SIGNALS:
    void moved(int index);
    void picked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override {
        const QPointF at = event->position();
        // The press decides the mode for the whole gesture: above 34 it drags the knob and jumps
        // to the pressed option at once, below that it waits for the release to pick a value.
        _dragging = at.y() < 34;
        if (_dragging) Q_EMIT moved(positionAt(at.x()));
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (_dragging) Q_EMIT moved(positionAt(event->position().x()));
    }
    // Only a gesture that began below the track can pick, and the value under the release point
    // counts, not the one under the press. A drag that ends over the numbers therefore changes
    // nothing more.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (!_dragging) {
            for (int i = 0; i < 10; ++i)
                if (valueRect(i).contains(event->position())) Q_EMIT picked(i);
        }
        _dragging = false;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal y = 16;
        QColor rail = _palette.optionBorder;
        p.setPen(QPen(rail, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(trackLeft(), y), QPointF(trackRight(), y));
        p.setPen(QPen(_palette.accent, 4, Qt::SolidLine, Qt::RoundCap));
        // Drawn from the first option rather than from the left edge, so the filled part grows
        // from the right in a right-to-left layout.
        p.drawLine(QPointF(xOf(0), y), QPointF(xOf(_position), y));
        p.setPen(Qt::NoPen);
        p.setBrush(_palette.accent);
        for (int i = 0; i < 10; ++i) p.drawEllipse(QPointF(xOf(i), y), 2, 2);
        p.setBrush(Qt::white);
        p.setPen(QPen(_palette.accent, 3));
        p.drawEllipse(QPointF(xOf(_position), y), 10, 10);
        for (int i = 0; i < 10; ++i) {
            const bool chosen = i == _position;
            p.setFont(quillory::font(chosen ? 16 : 12, chosen ? QFont::Bold : QFont::Normal, _palette.fontFamily));
            p.setPen(chosen ? _palette.text : _palette.muted);
            // The literal nines and tens in this class stand for the ten entries of
            // kBalanceOptions; a change in the number of options has to reach all of them.
            const int v = BalanceCardsSettingDialog::kBalanceOptions[size_t(i)];
            p.drawText(valueRect(i), Qt::AlignCenter,
                       _persian ? BalanceCardsSettingDialog::persianNumber(v) : QString::number(v));
        }
    }

private:
    qreal trackLeft() const { return 16; }
    qreal trackRight() const { return width() - 16; }

    DeckSheetPalette _palette;
    bool _persian;
    // Index 1 is the option 15, the same value the dialog starts with in _balanceCards.
    int _position = 1;
    bool _dragging = false;
};

namespace {

// The position in this array is the switch index used everywhere: kSwitchKeys, flag, _switches and
// the order of the _buildToggleOption calls must agree with it. The names serve both as object
// names and as entries of _changedSettings.
const char *const kSwitchNames[4] = {"shuffleStudy", "shuffleTest", "flipStudy", "flipTest"};
const char *const kSwitchKeys[4] = {TestSettingsKeys::kShuffleStudy, TestSettingsKeys::kShuffleTest,
                                    TestSettingsKeys::kFlipStudy, TestSettingsKeys::kFlipTest};

// A count that is not an option falls back to index 1, so 22 would show as 15. Server values go
// through nearestOption first and do not meet this fallback.
int optionIndex(int cards) {
    for (size_t i = 0; i < BalanceCardsSettingDialog::kBalanceOptions.size(); ++i)
        if (BalanceCardsSettingDialog::kBalanceOptions[i] == cards) return int(i);
    return 1;
}

}  // namespace

BalanceCardsSettingDialog::BalanceCardsSettingDialog(Core &context, QString boxUgid, QString themeName,
                                                     bool hasReserveCards, std::function<void()> onSaved,
                                                     QWidget *parent)
    : QWidget(parent),
      _context(context),
      _boxUgid(std::move(boxUgid)),
      _themeName(std::move(themeName)),
      _hasReserveCards(hasReserveCards),
      _onSaved(std::move(onSaved)),
      _languageCode(context.localeProvider().languageCode()) {
    // Set in the body because _palette is declared before _languageCode; in the initializer list
    // it would read the language code before that member exists.
    _palette = DeckSheetPalette::of(_themeName, _languageCode);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(context.localeProvider().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    const DecksTexts &l = deckTexts();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 30, 24, 24);
    column->setSpacing(10);
    column->addWidget(deckSheetLabel(l.balanceSettingsTitle(), quillory::font(20, QFont::Bold, _palette.fontFamily),
                                     _palette.text, Qt::AlignCenter, this));
    column->addSpacing(6);
    column->addWidget(_buildToggleOption(l.shuffleStudyMode(), l.shuffleStudyModeDesc(), 0));
    column->addWidget(_buildToggleOption(l.shuffleTestMode(), l.shuffleTestModeDesc(), 1));
    column->addWidget(_buildToggleOption(l.flipStudyMode(), l.flipStudyModeDesc(), 2));
    column->addWidget(_buildToggleOption(l.flipTestMode(), l.flipTestModeDesc(), 3));
    // Without reserve cards _slider stays null, which hasBalanceBlock reports and refreshControls
    // checks for.
    if (_hasReserveCards) {
        column->addSpacing(6);
        column->addWidget(_buildBalanceSlider());
    }
    std::tie(_cancel, _save) = addDeckSheetActions(column, l.commonCancel(), l.testSaveSettings(), _palette, this);
    connect(_cancel, &QAbstractButton::clicked, this, [this] { closeSheet(); });
    connect(_save, &QAbstractButton::clicked, this, [this] { detach(_saveSettings(), this, "study settings save"); });
    // Has to follow addDeckSheetActions, since refreshControls uses _save without a null check.
    refreshControls();

    // The stored values arrive after the sheet is up; what the user touched
    // meanwhile wins.
    QTimer::singleShot(0, this, [this] { detach(_loadSettings(), this, "study settings load"); });
}

void BalanceCardsSettingDialog::setEntry(OverlayEntry *entry) {
    _entry = entry;
    // The entry can also be closed from outside this dialog, and this flag is how a load or save
    // still waiting for its reply learns of it.
    if (entry) connect(entry, &OverlayEntry::closed, this, [this] { _closed = true; });
}

// The strict comparison keeps the earlier, smaller option on a tie: 35 is 5 away from both 30 and
// 40 and gives 30. Values outside the range end at 10 or 80.
int BalanceCardsSettingDialog::nearestOption(qint64 value) {
    int best = kBalanceOptions[0];
    for (const int option : kBalanceOptions)
        if (std::llabs(option - value) < std::llabs(best - value)) best = option;
    return best;
}

QString BalanceCardsSettingDialog::persianNumber(int value) {
    return _toPersianNumbers(QString::number(value));
}

QWidget *BalanceCardsSettingDialog::_buildToggleOption(const QString &title, const QString &description, int index) {
    auto *row = new QWidget(this);
    row->setObjectName(QString::fromLatin1(kSwitchNames[index]));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 12, 10);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    texts->addWidget(
        deckSheetLabel(title, quillory::font(15, QFont::Medium, _palette.fontFamily), _palette.text, start, row));
    texts->addWidget(deckSheetLabel(description, quillory::font(12, QFont::Normal, _palette.fontFamily), _palette.muted,
                                    start, row));
    line->addLayout(texts, 1);
    // The switch must stay a direct child of the row, and the row a direct child of the dialog:
    // paintEvent finds each tile through the switch's parent and uses its geometry in dialog
    // coordinates.
    auto *toggle = new DeckSwitch(_palette, row);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    _switches[size_t(index)] = toggle;
    connect(toggle, &DeckSwitch::tapped, this, [this, index] { toggleSwitch(index); });
    row->setAttribute(Qt::WA_StyledBackground, false);
    return row;
}

QWidget *BalanceCardsSettingDialog::_buildBalanceSlider() {
    const DecksTexts &l = deckTexts();
    auto *block = new QWidget(this);
    block->setObjectName(QStringLiteral("balanceBlock"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(16, 6, 16, 0);
    column->setSpacing(4);
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;
    column->addWidget(deckSheetLabel(l.balanceCardsTitle(), quillory::font(15, QFont::Medium, _palette.fontFamily),
                                     _palette.text, start, block));
    column->addWidget(deckSheetLabel(l.balanceCardsDesc(), quillory::font(12, QFont::Normal, _palette.fontFamily),
                                     _palette.muted, start, block));
    // Both languages get the digits of persianNumber below the slider; the others get
    // QString::number.
    const bool persian = _languageCode == QLatin1String("fa") || _languageCode == QLatin1String("ar");
    _slider = new BalanceSlider(_palette, persian, block);
    _slider->setObjectName(QStringLiteral("balanceSlider"));
    column->addWidget(_slider);
    // Dragging reports each mouse move, so a repeat of the current option is dropped here;
    // otherwise the haptic click would fire all along the drag.
    connect(_slider, &BalanceSlider::moved, this, [this](int index) {
        if (kBalanceOptions[size_t(index)] == _balanceCards) return;
        Haptics::selectionClick();
        chooseBalance(kBalanceOptions[size_t(index)]);
    });
    // Picking the value already chosen still counts as a touch. Tapping 15 before the server
    // answers 40 therefore keeps 15, as chooseBalance marks the balance as changed.
    connect(_slider, &BalanceSlider::picked, this, [this](int index) {
        Haptics::selectionClick();
        chooseBalance(kBalanceOptions[size_t(index)]);
    });
    return block;
}

// Returns a reference so that loading, toggling and saving share one mapping from index to member.
// Indexes other than 0 to 2 reach _flipTest, so callers must stay within 0 to 3.
bool &BalanceCardsSettingDialog::flag(int index) {
    switch (index) {
        case 0:
            return _shuffleStudy;
        case 1:
            return _shuffleTest;
        case 2:
            return _flipStudy;
        default:
            return _flipTest;
    }
}

// The name stays in the set even when a second tap restores the old value, so a later load leaves
// the switch alone.
void BalanceCardsSettingDialog::toggleSwitch(int index) {
    Haptics::lightImpact();
    _changedSettings.insert(QString::fromLatin1(kSwitchNames[index]));
    flag(index) = !flag(index);
    refreshControls();
}

void BalanceCardsSettingDialog::chooseBalance(int cards) {
    _changedSettings.insert(QStringLiteral("balance"));
    _balanceCards = cards;
    refreshControls();
}

QWidget *BalanceCardsSettingDialog::switchWidget(int index) const {
    return _switches[size_t(index)];
}

QWidget *BalanceCardsSettingDialog::sliderWidget() const {
    return _slider;
}

void BalanceCardsSettingDialog::refreshControls() {
    for (int i = 0; i < 4; ++i)
        if (_switches[size_t(i)]) _switches[size_t(i)]->setOn(flag(i));
    if (_slider) _slider->setPosition(optionIndex(_balanceCards));
    _save->setBusy(_isSaving);
}

void BalanceCardsSettingDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The panel reaches 24 below the widget, so what is drawn along its lower edge is clipped
    // away.
    paintDeckSheetPanel(p, QRectF(rect()).adjusted(0, 0, 0, 24), _palette);
    // The switch rows sit on tiles of their own.
    p.setRenderHint(QPainter::Antialiasing);
    for (DeckSwitch *s : _switches) {
        if (!s) continue;
        const QRect row = s->parentWidget()->geometry();
        p.setPen(QPen(_palette.optionBorder, 1));
        p.setBrush(_palette.optionFill);
        // The inset of half a pixel keeps the 1 wide outline inside the row.
        p.drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
}

// The switches come from the preferences without a wait and are shown before the request starts. A
// switch is on when its list contains this deck's id.
QCoro::Task<void> BalanceCardsSettingDialog::_loadSettings() {
    QPointer<BalanceCardsSettingDialog> self(this);
    const Preferences &prefs = _context.preferences();
    for (int i = 0; i < 4; ++i) {
        if (_changedSettings.contains(QString::fromLatin1(kSwitchNames[i]))) continue;
        flag(i) = prefs.getStringList(QLatin1String(kSwitchKeys[i])).contains(_boxUgid);
    }
    refreshControls();
    if (!_hasReserveCards) co_return;

    ApiRequestOptions options;
    options.owner = this;
    Json reply;
    try {
        reply = co_await ApiService::get(api_paths::withId("/v1/box/balance/", _boxUgid), options);
    } catch (const ApiException &) {
        co_return;  // the client has said what went wrong; the slider stays
    }
    if (!self || self->_closed) co_return;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) co_return;
    const auto value = data->find("balance_cards");
    // A missing or null value counts as 15. Any other value that is not a number ends the load and
    // leaves _loadedBalance empty.
    qint64 cards = 15;
    if (value != data->end() && !value->is_null()) {
        if (!value->is_number()) co_return;
        // Fractions are rounded before the nearest option is sought: 22.5 becomes 23 and gives 25,
        // whereas a cut to 22 would give 20.
        cards = value->is_number_integer() ? value->get<qint64>() : qint64(std::llround(value->get<double>()));
    }
    // Recorded even when the user has already chosen a balance, because _saveSettings compares the
    // choice with it.
    self->_loadedBalance = nearestOption(cards);
    if (!self->_changedSettings.contains(QStringLiteral("balance"))) self->_balanceCards = *self->_loadedBalance;
    self->refreshControls();
}

void BalanceCardsSettingDialog::_saveShuffleSettings() {
    Preferences &prefs = _context.preferences();
    bool written = true;
    for (int i = 0; i < 4; ++i) {
        const QString key = QLatin1String(kSwitchKeys[i]);
        // The write stands left of && so that it runs even after an earlier one failed. Lists
        // already written are not rolled back when the function throws.
        written = prefs.setStringList(key, withDeckSwitched(prefs.getStringList(key), _boxUgid, flag(i))) && written;
    }
    if (!written) throw std::runtime_error("the study settings could not be written");
}

QCoro::Task<void> BalanceCardsSettingDialog::_saveSettings() {
    // The flag is set before the first wait, so a second click during a save returns here without
    // sending anything.
    if (_isSaving) co_return;
    _isSaving = true;
    refreshControls();
    Haptics::lightImpact();
    QPointer<BalanceCardsSettingDialog> self(this);
    bool failed = false;
    try {
        _saveShuffleSettings();
    } catch (const std::exception &) {
        failed = true;
    }
    // An empty _loadedBalance equals no number, so after a failed load a touched balance is sent.
    // With 30 loaded, going to 40 and back to 30 sends nothing.
    const bool sendBalance = !failed && _hasReserveCards && _changedSettings.contains(QStringLiteral("balance")) &&
                             _loadedBalance != std::optional<int>(_balanceCards);
    if (sendBalance) {
        ApiRequestOptions options;
        options.method = QStringLiteral("PUT");
        options.body = Json{{"boxUgid", _boxUgid.toStdString()}, {"balanceCards", _balanceCards}};
        options.owner = this;
        try {
            co_await ApiService::get(QStringLiteral("/v1/box/balance"), options);
        } catch (const ApiException &) {
            failed = true;
        }
    }
    // Past this wait the members are reached through self only. A sheet closed meanwhile gets no
    // callback and no toast, though the request has already gone out.
    if (!self || self->_closed) co_return;
    if (!failed) {
        if (self->_onSaved) self->_onSaved();
        ToastService::showSuccess(self, deckTexts().balanceCardsSaved());
        self->closeSheet();
    } else {
        ToastService::showError(self, deckTexts().balanceCardsError());
    }
    // After a failure the sheet stays open with the choices and _changedSettings intact, and
    // clearing the flag lets Save be pressed again.
    self->_isSaving = false;
    self->refreshControls();
}

void BalanceCardsSettingDialog::closeSheet() {
    closeDeckSheet(this, _closed, _entry);
}

}  // namespace quillory

#include "balance_cards_setting_dialog.moc"
