/*
 * Moves the panel's state from a start to saved cards. begin() wipes the last result and enters
 * loading, apply() turns the reply into a card, drafts, a text or a failure, save() hands the
 * trimmed cards to onSave, and applySave() ends in saved, a failure or an error shown beside the
 * cards. Writes go through set(), or emit changed() themselves, only on a real difference, so a
 * view can redraw on that signal; the panel height has its own.
 */
#include "text_actions/text_actions_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSettings>

#include "menu_bar_controller.h"
#include "text_actions/text_actions_settings.h"
#include "utils/clock.h"

namespace quillory::runner {

namespace {

// The stored type must match exactly, with no conversion: a number under a text key reads as
// absent, and callers use their default.
template <QMetaType::Type type>
std::optional<QVariant> typed(const QVariantMap &map, const char *key) {
    const auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd() || it->typeId() != type) return std::nullopt;
    return *it;
}

std::optional<QString> textOf(const QVariantMap &map, const char *key) {
    if (const auto v = typed<QMetaType::QString>(map, key)) return v->toString();
    return std::nullopt;
}

bool isTrue(const QVariantMap &map, const char *key) {
    const auto v = typed<QMetaType::Bool>(map, key);
    return v && v->toBool();
}

}  // namespace

TextActionsModel::TextActionsModel(TextActionsSettings &settings, Clock &clock, QSettings &store, QObject *parent)
    : QObject(parent),
      _settings(settings),
      _clock(clock),
      _store(store),
      _labels(MenuBarController::defaultLabels()),
      _pinned(store.value(kPinnedKey, false).toBool()) {}

TextActionsModel::~TextActionsModel() {
    if (_copiedWork) _clock.cancel(_copiedWork);
}

// Both arguments must deduce the same T, which is why callers spell out empty optionals instead of
// passing nullopt. Each changed field emits on its own, so a method that sets several lets
// listeners see the states in between.
template <typename T>
void TextActionsModel::set(T &field, T value) {
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

QString TextActionsModel::phaseName(Phase phase) {
    switch (phase) {
        case Phase::idle:
            return QStringLiteral("idle");
        case Phase::loading:
            return QStringLiteral("loading");
        case Phase::card:
            return QStringLiteral("card");
        case Phase::cards:
            return QStringLiteral("cards");
        case Phase::text:
            return QStringLiteral("text");
        case Phase::failed:
            return QStringLiteral("failed");
        case Phase::saved:
            return QStringLiteral("saved");
    }
    return {};
}

void TextActionsModel::setPhase(Phase phase) {
    set(_phase, phase);
}

void TextActionsModel::clearResult() {
    set(_front, QString());
    set(_back, QString());
    set(_resultText, QString());
    set(_example, QString());
    set(_drafts, QList<Draft>());
    set(_editingId, std::optional<int>());
    if (_copiedWork) _clock.cancel(std::exchange(_copiedWork, 0));
    setCopied(false);
    set(_failureCode, QString());
    set(_failureMessage, QString());
    set(_failureTitle, std::optional<QString>());
    set(_saving, false);
    set(_saveError, std::optional<QString>());
    set(_savedMessage, QString());
}

// Old results go before the phase turns to loading, so listeners told of the new phase find them
// empty. The pin, the labels and the heights outlive a new start.
void TextActionsModel::begin(const QString &action, const QString &text) {
    set(_action, action);
    _sourceText = text;
    _holdForApp = false;
    clearResult();
    set(_showSettings, false);
    setPhase(Phase::loading);
    if (action == QLatin1String("makeCard") || action == QLatin1String("makeCards")) _settings.load();
}

void TextActionsModel::reset() {
    _sourceText.clear();
    _holdForApp = false;
    clearResult();
    set(_showSettings, false);
    setPhase(Phase::idle);
}

// The phase comes last: a listener that reacts to failed already finds the code, message and
// title. Leaving out the title clears an earlier one.
void TextActionsModel::fail(const QString &code, const QString &message, const std::optional<QString> &title) {
    set(_failureCode, code);
    set(_failureMessage, message);
    set(_failureTitle, title);
    setPhase(Phase::failed);
}

// The kind in the reply picks the phase; the action that was begun plays no part. No reply, an
// unknown kind and an empty list of cards all end in the generic failure with the fallback text.
void TextActionsModel::apply(const Reply &reply, const QString &fallback) {
    if (!reply) {
        fail(QStringLiteral("failed"), fallback);
        return;
    }
    const QVariantMap &r = *reply;
    if (isTrue(r, "ok")) {
        const std::optional<QString> kind = textOf(r, "kind");
        if (kind == QStringLiteral("card")) {
            set(_front, textOf(r, "front").value_or(QString()));
            set(_back, textOf(r, "back").value_or(QString()));
            setPhase(Phase::card);
        } else if (kind == QStringLiteral("cards")) {
            QList<Draft> drafts;
            if (const auto list = typed<QMetaType::QVariantList>(r, "cards")) {
                for (const QVariant &entry : list->toList()) {
                    // An entry that is no map still becomes a draft with both sides blank, so ids
                    // run from 0 without gaps: a map, a number and a map give drafts 0, 1 and 2.
                    // While selected, the blank one holds canSave() at false.
                    const QVariantMap card = entry.typeId() == QMetaType::QVariantMap ? entry.toMap() : QVariantMap();
                    drafts << Draft{int(drafts.size()), textOf(card, "front").value_or(QString()),
                                    textOf(card, "back").value_or(QString()), true};
                }
            }
            set(_drafts, drafts);
            if (_drafts.isEmpty())
                fail(QStringLiteral("failed"), fallback);
            else
                setPhase(Phase::cards);
        } else if (kind == QStringLiteral("text")) {
            set(_resultText, textOf(r, "text").value_or(QString()));
            set(_example, textOf(r, "example").value_or(QString()));
            setPhase(Phase::text);
        } else {
            fail(QStringLiteral("failed"), fallback);
        }
        return;
    }
    const QString code = textOf(r, "code").value_or(QStringLiteral("failed"));
    // A stale answer leaves everything as it stands, the phase included.
    if (code == QLatin1String("stale")) return;
    fail(code, textOf(r, "message").value_or(fallback), textOf(r, "title"));
}

// Ordinary failures keep the phase, so the cards and their edits stay and can be saved again. A
// signed-out reply switches to the failure phase, where cardsToSave() returns nothing. No reply is
// read as an empty map and becomes a save error with the fallback text.
void TextActionsModel::applySave(const Reply &reply, const QString &fallback) {
    set(_saving, false);
    const QVariantMap r = reply.value_or(QVariantMap());
    if (reply && isTrue(r, "ok")) {
        set(_savedMessage, textOf(r, "message").value_or(QString()));
        setPhase(Phase::saved);
        return;
    }
    if (textOf(r, "code") == QStringLiteral("signedOut")) {
        fail(QStringLiteral("signedOut"), textOf(r, "message").value_or(fallback));
        return;
    }
    set(_saveError, std::optional<QString>(textOf(r, "message").value_or(fallback)));
}

void TextActionsModel::setLabels(const Labels &labels, bool rtl, const QString &lang) {
    set(_labels, labels);
    set(_rtl, rtl);
    set(_lang, lang);
}

// Looks in the labels set last, then in the defaults, and in the end returns the key itself, so a
// missing label is never blank for want of an entry.
QString TextActionsModel::label(const QString &key) const {
    if (const auto it = _labels.constFind(key); it != _labels.constEnd()) return *it;
    const Labels &defaults = MenuBarController::defaultLabels();
    if (const auto it = defaults.constFind(key); it != defaults.constEnd()) return *it;
    return key;
}

QString TextActionsModel::title() const {
    if (_showSettings) return label(QStringLiteral("taSettings"));
    if (_action == QLatin1String("makeCards")) return label(QStringLiteral("taMakeCards"));
    if (_action == QLatin1String("explain")) return label(QStringLiteral("taExplain"));
    if (_action == QLatin1String("translate")) return label(QStringLiteral("taTranslate"));
    return label(QStringLiteral("taMakeCard"));
}

bool TextActionsModel::hasCards() const {
    return _phase == Phase::card || _phase == Phase::cards;
}

// Asked when the panel loses focus: unpinned and not held for the app, it may close on a text, a
// failure, a saved notice or idle, but not while work runs or cards are on show.
bool TextActionsModel::keepsOpen() const {
    return _pinned || _phase == Phase::loading || _saving || hasCards() || _holdForApp;
}

// Sides are trimmed only in this copy, so the fields keep their spaces as typed. Outside the two
// card phases the list is empty, which makes canSave() refuse.
QVariantList TextActionsModel::cardsToSave() const {
    QVariantList out;
    const auto card = [](const QString &front, const QString &back) {
        return QVariantMap{{QStringLiteral("front"), front.trimmed()}, {QStringLiteral("back"), back.trimmed()}};
    };
    if (_phase == Phase::cards) {
        for (const Draft &d : _drafts)
            if (d.selected) out << card(d.front, d.back);
    } else if (_phase == Phase::card) {
        out << card(_front, _back);
    }
    return out;
}

// One bad card blocks the whole save: if one of three selected drafts has a back of two spaces,
// trimming leaves it empty and the answer is false. Unselecting that draft lets the other two
// through, provided a box is set.
bool TextActionsModel::canSave() const {
    if (_saving || _settings.boxUgid().isEmpty()) return false;
    const QVariantList cards = cardsToSave();
    if (cards.isEmpty()) return false;
    for (const QVariant &c : cards) {
        const QVariantMap card = c.toMap();
        if (card.value(QStringLiteral("front")).toString().isEmpty() ||
            card.value(QStringLiteral("back")).toString().isEmpty())
            return false;
    }
    return true;
}

// _saving is set before the callback: a second call then fails canSave(), and an answer that
// arrives inside onSave can still clear it.
void TextActionsModel::save() {
    if (!canSave()) return;
    set(_editingId, std::optional<int>());
    set(_saving, true);
    set(_saveError, std::optional<QString>());
    onSave(_settings.boxUgid(), cardsToSave());
}

void TextActionsModel::setSaving(bool saving) {
    set(_saving, saving);
}

void TextActionsModel::setSaveError(const std::optional<QString> &error) {
    set(_saveError, error);
}

bool TextActionsModel::handleEscape() {
    if (_editingId) {
        set(_editingId, std::optional<int>());
        return true;
    }
    if (_showSettings) {
        set(_showSettings, false);
        return true;
    }
    return false;
}

void TextActionsModel::toggleSettings() {
    set(_showSettings, !_showSettings);
    if (_showSettings) _settings.load();
}

void TextActionsModel::setCopied(bool copied) {
    set(_copied, copied);
}

void TextActionsModel::copyResult() {
    const QString text = _example.isEmpty() ? _resultText : _resultText + QStringLiteral("\n\n") + _example;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    setCopied(true);
    // A second copy restarts the time: copied at 0 and again at 1000 ms, the mark ends at 2500 ms,
    // not at 1500.
    if (_copiedWork) _clock.cancel(_copiedWork);
    QPointer<TextActionsModel> self = this;
    _copiedWork = _clock.callLater(kCopiedMs, [self] {
        if (!self) return;
        self->_copiedWork = 0;
        self->setCopied(false);
    });
}

bool TextActionsModel::allSelected() const {
    if (_drafts.isEmpty()) return false;
    for (const Draft &d : _drafts)
        if (!d.selected) return false;
    return true;
}

int TextActionsModel::selectedCount() const {
    int n = 0;
    for (const Draft &d : _drafts) n += d.selected;
    return n;
}

// Changes the draft in place, past set(), and so has to emit changed() itself. An id that matches
// no draft changes and emits nothing.
void TextActionsModel::toggle(int id) {
    for (Draft &d : _drafts)
        if (d.id == id) {
            d.selected = !d.selected;
            Q_EMIT changed();
            return;
        }
}

// Works on a copy so that set() can compare the lists: one signal for the whole batch, none if the
// selection was already so.
void TextActionsModel::setAllSelected(bool selected) {
    QList<Draft> drafts = _drafts;
    for (Draft &d : drafts) d.selected = selected;
    set(_drafts, drafts);
}

QString TextActionsModel::draftField(int id, bool front) const {
    for (const Draft &d : _drafts)
        if (d.id == id) return front ? d.front : d.back;
    return {};
}

void TextActionsModel::setDraftField(int id, bool front, const QString &value) {
    for (Draft &d : _drafts)
        if (d.id == id) {
            QString &field = front ? d.front : d.back;
            if (field == value) return;
            field = value;
            Q_EMIT changed();
            return;
        }
}

void TextActionsModel::setEditingId(std::optional<int> id) {
    set(_editingId, id);
}

void TextActionsModel::setFront(const QString &value) {
    set(_front, value);
}

void TextActionsModel::setBack(const QString &value) {
    set(_back, value);
}

// Storing, syncing and the callback happen on every call, even when the value was the same and
// changed() stayed silent.
void TextActionsModel::setPinned(bool pinned) {
    set(_pinned, pinned);
    _store.setValue(kPinnedKey, pinned);
    _store.sync();
    onPinnedChanged(pinned);
}

void TextActionsModel::setPanelHeight(double height) {
    if (_panelHeight == height) return;
    _panelHeight = height;
    Q_EMIT panelHeightChanged(height);
}

void TextActionsModel::setBodyHeight(double height) {
    set(_bodyHeight, height);
}

}  // namespace quillory::runner
