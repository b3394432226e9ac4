/*
 * Turns program arguments into a CommandLine, fetches the text for an action from an input or the
 * clipboard, and packs and unpacks the JSON message that carries the action. parse() and
 * readTextActionMessage() both check names against textActionNames(), so the two accept the same
 * actions. The two readers return text as it came; trimming and cutting is left to textToSend().
 */
#include "command_line.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIODevice>
#include <QJsonArray>

namespace quillory::runner {

const QStringList &CommandLine::textActionNames() {
    static const QStringList names{QStringLiteral("makeCard"), QStringLiteral("makeCards"), QStringLiteral("explain"),
                                   QStringLiteral("translate"), QStringLiteral("settings")};
    return names;
}

// The first problem ends the parse. What was read before it stays in the result, so look at
// `error` before using the other members.
CommandLine CommandLine::parse(const QStringList &arguments) {
    CommandLine out;
    const auto fail = [&out](const QString &why) {
        out.error = why;
        return out;
    };
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (options && a == QLatin1String("--")) {
            // From here on everything is a file, even a second "--" or a name such as "--notes".
            options = false;
        } else if (options && (a == QLatin1String("--text-action") || a.startsWith(QLatin1String("--text-action=")))) {
            if (out.textAction) return fail(QStringLiteral("--text-action is given twice"));
            QString name;
            if (a.contains(QLatin1Char('='))) {
                // Keeps all that follows the first "=": "--text-action=a=b" gives "a=b". An empty
                // name fails the check below.
                name = a.section(QLatin1Char('='), 1);
            } else {
                if (i + 1 >= arguments.size()) return fail(QStringLiteral("--text-action needs an action name"));
                // Takes the next argument whatever it looks like, so in "--text-action --stdin"
                // the name is "--stdin" and is refused.
                name = arguments[++i];
            }
            if (!textActionNames().contains(name))
                return fail(QStringLiteral("unknown text action \"%1\"; use one of: %2")
                                .arg(name, textActionNames().join(QStringLiteral(", "))));
            out.textAction = name;
        } else if (options && a == QLatin1String("--stdin")) {
            out.fromStdin = true;
        } else if (options && a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option %1").arg(a));
        } else {
            out.files << a;
        }
    }
    // Checked after the loop because the two options may come in either order.
    if (out.fromStdin && !out.textAction) return fail(QStringLiteral("--stdin needs --text-action"));
    return out;
}

QString textToSend(const QString &text) {
    QString out = text.trimmed();
    if (out.size() <= kSentTextUnits) return out;
    // A longer text ends up with 30001 units, or 30002 when the cut would fall inside a pair.
    // Reading at(cut) is in range because the size is above the limit here.
    int cut = kSentTextUnits;
    // Keep the pair whole: the text stays longer than the limit.
    if (out.at(cut - 1).isHighSurrogate() && out.at(cut).isLowSurrogate()) ++cut;
    out.truncate(cut);
    return out;
}

QString readTextFrom(QIODevice &input) {
    // Four bytes a unit at most, and leading white space is trimmed later.
    constexpr qint64 kEnough = 4 * qint64(kSentTextUnits) + 64 * 1024;
    QByteArray bytes;
    while (bytes.size() < kEnough) {
        // Blocks until there is more or the input ends.
        const QByteArray chunk = input.read(kEnough - bytes.size());
        // A read error also gives an empty chunk; what arrived before it is kept.
        if (chunk.isEmpty()) break;
        bytes += chunk;
    }
    // Decoded in one go, so a character split between two chunks is still read whole.
    return QString::fromUtf8(bytes);
}

QString readSelection() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    if (clipboard->supportsSelection()) {
        const QString selected = clipboard->text(QClipboard::Selection);
        // A selection of nothing but white space counts as none.
        if (!selected.trimmed().isEmpty()) return selected;
    }
    return clipboard->text(QClipboard::Clipboard);
}

QJsonObject textActionMessage(const QString &action, const QString &text, const std::optional<QPoint> &at) {
    QJsonObject message{{QStringLiteral("command"), QStringLiteral("textAction")},
                        {QStringLiteral("action"), action},
                        {QStringLiteral("text"), text}};
    if (at) message.insert(QStringLiteral("at"), QJsonArray{at->x(), at->y()});
    return message;
}

std::optional<TextActionMessage> readTextActionMessage(const QJsonObject &message, QString *error) {
    const auto fail = [error](const QString &why) -> std::optional<TextActionMessage> {
        if (error) *error = why;
        return std::nullopt;
    };
    const QJsonValue action = message.value(QStringLiteral("action"));
    if (!action.isString() || !CommandLine::textActionNames().contains(action.toString()))
        return fail(QStringLiteral("unknown text action"));
    const QJsonValue text = message.value(QStringLiteral("text"));
    // A missing text is allowed and becomes an empty one.
    if (!text.isUndefined() && !text.isString()) return fail(QStringLiteral("the text is not a text"));
    TextActionMessage out{action.toString(), text.toString(), std::nullopt};
    const QJsonValue at = message.value(QStringLiteral("at"));
    if (!at.isUndefined()) {
        const QJsonArray point = at.toArray();
        if (!at.isArray() || point.size() != 2 || !point[0].isDouble() || !point[1].isDouble())
            return fail(QStringLiteral("\"at\" is not a point"));
        out.at = QPoint(point[0].toInt(), point[1].toInt());
    }
    return out;
}

}  // namespace quillory::runner
