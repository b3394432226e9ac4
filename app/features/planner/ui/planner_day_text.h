#pragma once

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QString>
#include <functional>
#include <optional>

namespace quillory {

// A one-line text that may need an asynchronous lookup: drawn from the cache
// at once when it can be, else "" until the loader answers. A late answer for
// an older key is dropped.
class DayText : public QLabel {
public:
    using Lookup = std::function<std::optional<QString>()>;
    using Loader = std::function<QCoro::Task<QString>()>;

    DayText(QString cacheKey, Lookup lookup, Loader loader, QWidget *parent = nullptr);

    // A new key names the text again; the same key changes nothing.
    void setSource(QString cacheKey, Lookup lookup, Loader loader);
    const QString &cacheKey() const { return _key; }
    // Null while the text is not known.
    const std::optional<QString> &shown() const { return _shown; }

private:
    void _name();
    QCoro::Task<void> _load(QString key, Loader loader);

    QString _key;
    Lookup _lookup;
    Loader _loader;
    std::optional<QString> _shown;
};

}  // namespace quillory
