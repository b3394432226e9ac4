/*
 * Shows a text from the cache, or loads it when the cache has none. The constructor and each
 * change of key run `_name`, which starts `_load` if needed.
 */
#include "features/planner/ui/planner_day_text.h"

#include <QPointer>

#include "utils/async.h"

namespace quillory {

DayText::DayText(QString cacheKey, Lookup lookup, Loader loader, QWidget *parent)
    : QLabel(parent), _key(std::move(cacheKey)), _lookup(std::move(lookup)), _loader(std::move(loader)) {
    // Day names can come from outside calendars' locales; never rich text.
    setTextFormat(Qt::PlainText);
    _name();
}

void DayText::setSource(QString cacheKey, Lookup lookup, Loader loader) {
    _lookup = std::move(lookup);
    _loader = std::move(loader);
    // The new functions are kept even for the same key, but they run only at the next key change.
    if (cacheKey == _key) return;
    _key = std::move(cacheKey);
    _name();
}

void DayText::_name() {
    _shown = _lookup ? _lookup() : std::nullopt;
    setText(_shown.value_or(QString()));
    if (!_shown && _loader) detach(_load(_key, _loader), this, "[Planner] day text");
}

// Key and loader are taken by value: setSource may replace the members while the loader's task is
// still running.
QCoro::Task<void> DayText::_load(QString key, Loader loader) {
    QPointer<DayText> self(this);
    const QString text = co_await loader();
    if (!self || self->_key != key) co_return;
    _shown = text;
    setText(text);
}

}  // namespace quillory
