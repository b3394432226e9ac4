#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace quillory {

// The records of the "quillory/text_actions" channel.

// The runner's "capabilities" reply: whether it offers entry points to the
// text actions outside the app.
struct TextActionCapabilities {
    bool entryPoints = false;

    QVariantMap toMap() const;
    // Anything but a true bool "entryPoints" reads as none.
    static TextActionCapabilities fromMap(const QVariant &value);
    bool operator==(const TextActionCapabilities &) const = default;
};

// One action on one text: the App's "start" to the runner and the runner's
// "run" to the App.
struct TextActionRequest {
    QString action;
    QString text;

    QVariantMap toMap() const;
    // A missing or odd text is empty; the receiver trims and checks.
    static TextActionRequest fromMap(const QVariant &value);
    bool operator==(const TextActionRequest &) const = default;
};

}  // namespace quillory
