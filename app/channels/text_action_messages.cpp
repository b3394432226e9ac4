/*
 * Maps the text action records to and from variant maps. Reading reports no failure: a payload
 * that is no map acts as an empty one, and unusable fields become false or empty text.
 */
#include "channels/text_action_messages.h"

namespace quillory {

namespace {

// Checks the type because toString() would also turn the number 5 into "5".
QString requestText(const QVariantMap &m, const char *key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

}  // namespace

QVariantMap TextActionCapabilities::toMap() const {
    return {{QStringLiteral("entryPoints"), entryPoints}};
}

TextActionCapabilities TextActionCapabilities::fromMap(const QVariant &value) {
    const QVariant v = value.toMap().value(QStringLiteral("entryPoints"));
    return {v.typeId() == QMetaType::Bool && v.toBool()};
}

QVariantMap TextActionRequest::toMap() const {
    return {{QStringLiteral("action"), action}, {QStringLiteral("text"), text}};
}

TextActionRequest TextActionRequest::fromMap(const QVariant &value) {
    const QVariantMap m = value.toMap();
    return {requestText(m, "action"), requestText(m, "text")};
}

}  // namespace quillory
