#pragma once

#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;

namespace quillory::runner {

// What the program was started with: a text action from the desktop entry
// (`--text-action NAME`, with `--stdin` for text from standard input) and
// the files to open. One parser for every start.
struct CommandLine {
    // "makeCard", "makeCards", "explain", "translate" or "settings".
    std::optional<QString> textAction;
    bool fromStdin = false;
    QStringList files;
    // Why the arguments cannot be used; the start then ends with status 1.
    QString error;

    // `arguments` without the program's name.
    static CommandLine parse(const QStringList &arguments);
    static const QStringList &textActionNames();
};

// The text an action is sent with: trimmed, and cut to one unit over the
// longest allowed so that the panel still says it is too long. A cut never
// splits a surrogate pair.
QString textToSend(const QString &text);
constexpr int kSentTextUnits = 30001;

// Standard input as UTF-8, read up to a little over what is sent.
QString readTextFrom(QIODevice &input);
// The primary selection, else the clipboard.
QString readSelection();

// The socket message of a text action: {"command": "textAction", "action",
// "text", "at": [x, y]} ("at" only with a pointer position).
QJsonObject textActionMessage(const QString &action, const QString &text, const std::optional<QPoint> &at);

struct TextActionMessage {
    QString action;
    QString text;
    std::optional<QPoint> at;
};
// Reads one; empty with `error` set when the action is not one of the five
// or a member has the wrong type.
std::optional<TextActionMessage> readTextActionMessage(const QJsonObject &message, QString *error);

}  // namespace quillory::runner
