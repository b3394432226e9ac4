/*
 * Keeps a local copy of the settings in step with the other side of send, which takes a map of
 * arguments and may answer with a map. A setter stores and signals its choice at once, then sends
 * it; a reply goes through apply, which checks value types before storing. _revision links the two
 * directions: a change or a reset raises it, and a reply is dropped if it has moved since the
 * request was made.
 */
#include "text_actions/text_actions_settings.h"

#include <QPointer>

namespace quillory::runner {

namespace {

// A missing key and a value of another type both give nullopt, so the number 5 does not become
// "5". An empty string counts as a value and is returned.
std::optional<QString> textOf(const QVariantMap &map, const QString &key) {
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

}  // namespace

TextActionsSettings::TextActionsSettings(QObject *parent)
    : QObject(parent), send([](const QString &, const QVariantMap &, Completion completion) {
          if (completion) completion(std::nullopt);
      }) {}

// The revision is caught before sending and compared on reply. A load sent at 0 and answered after
// a change has made it 1 is dropped, while the change's own reply, sent at 1, is applied. Loads do
// not raise it, so replies to two loads in a row both count. The QPointer covers a reply that
// arrives after this object is gone.
void TextActionsSettings::request(const QString &method, const QVariantMap &arguments) {
    const qint64 asked = _revision;
    QPointer<TextActionsSettings> self = this;
    if (!send) return;
    send(method, arguments, [self, asked](Reply reply) {
        if (self && self->_revision == asked) self->apply(reply);
    });
}

void TextActionsSettings::load() {
    request(QStringLiteral("getSettings"), {});
}

void TextActionsSettings::change(const QString &key, const QString &value) {
    // Raised before the request, so that the request carries the new number; raised after it, the
    // change's own later reply would be dropped.
    ++_revision;
    request(QStringLiteral("setSettings"), {{key, value}});
}

void TextActionsSettings::setTargetLang(const QString &code) {
    setText(_targetLang, code, &TextActionsSettings::targetLangChanged);
    change(QStringLiteral("targetLang"), code);
}

void TextActionsSettings::setExplainLang(const QString &code) {
    setText(_explainLang, code, &TextActionsSettings::explainLangChanged);
    change(QStringLiteral("explainLang"), code);
}

void TextActionsSettings::setExplainLength(const QString &value) {
    setText(_explainLength, value, &TextActionsSettings::explainLengthChanged);
    change(QStringLiteral("explainLength"), value);
}

void TextActionsSettings::setBox(const QString &id) {
    setText(_boxUgid, id, &TextActionsSettings::boxUgidChanged);
    change(QStringLiteral("boxUgid"), id);
}

// The language list and the two chosen languages stay, and nothing is sent.
void TextActionsSettings::reset() {
    ++_revision;
    setLoaded(false);
    setSignedIn(false);
    setText(_boxUgid, {}, &TextActionsSettings::boxUgidChanged);
    setOptions(_boxes, {}, &TextActionsSettings::boxesChanged);
    setText(_explainLength, QStringLiteral("short"), &TextActionsSettings::explainLengthChanged);
}

QList<TextActionsSettings::Option> TextActionsSettings::options(const QVariant &value, const QString &idKey,
                                                                const QString &titleKey) {
    // The order of the list is kept and so are duplicates. {id "a", title "A"}, {id "b"}, {title
    // "C"} gives a/"A" and b/"b"; the third has no id and is skipped.
    QList<Option> out;
    if (value.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap map = entry.toMap();
        const std::optional<QString> id = textOf(map, idKey);
        if (!id) continue;
        out << Option{*id, textOf(map, titleKey).value_or(*id)};
    }
    return out;
}

// An empty reply changes nothing, not even the loaded state. In a real one, a missing language
// keeps the current choice, but a missing sign-in flag, deck or list is cleared, and a length
// other than "long" becomes "short".
void TextActionsSettings::apply(const Reply &reply) {
    if (!reply) return;
    const QVariantMap &r = *reply;
    const QVariant signedIn = r.value(QStringLiteral("signedIn"));
    setSignedIn(signedIn.typeId() == QMetaType::Bool && signedIn.toBool());
    if (const auto v = textOf(r, QStringLiteral("targetLang")))
        setText(_targetLang, *v, &TextActionsSettings::targetLangChanged);
    if (const auto v = textOf(r, QStringLiteral("explainLang")))
        setText(_explainLang, *v, &TextActionsSettings::explainLangChanged);
    const bool isLong = textOf(r, QStringLiteral("explainLength")) == QStringLiteral("long");
    setText(_explainLength, isLong ? QStringLiteral("long") : QStringLiteral("short"),
            &TextActionsSettings::explainLengthChanged);
    setText(_boxUgid, textOf(r, QStringLiteral("boxUgid")).value_or(QString()), &TextActionsSettings::boxUgidChanged);
    setOptions(_boxes, options(r.value(QStringLiteral("boxes")), QStringLiteral("id"), QStringLiteral("title")),
               &TextActionsSettings::boxesChanged);
    setOptions(_languages,
               options(r.value(QStringLiteral("languages")), QStringLiteral("code"), QStringLiteral("name")),
               &TextActionsSettings::languagesChanged);
    // Last, so that listeners told of the first load find the other fields already filled.
    setLoaded(true);
}

void TextActionsSettings::setLoaded(bool value) {
    if (_loaded == value) return;
    _loaded = value;
    Q_EMIT loadedChanged();
}

void TextActionsSettings::setSignedIn(bool value) {
    if (_signedIn == value) return;
    _signedIn = value;
    Q_EMIT signedInChanged();
}

// The field is written before the signal, because slots read it back through the getters; an equal
// value emits nothing.
void TextActionsSettings::setText(QString &field, const QString &value, void (TextActionsSettings::*signal)()) {
    if (field == value) return;
    field = value;
    Q_EMIT(this->*signal)();
}

void TextActionsSettings::setOptions(QList<Option> &field, QList<Option> value, void (TextActionsSettings::*signal)()) {
    if (field == value) return;
    field = std::move(value);
    Q_EMIT(this->*signal)();
}

}  // namespace quillory::runner
