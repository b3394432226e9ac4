/*
 * Keeps a vertical column of widgets matched to a list of keys and can scroll one into view.
 * sync() first retires the entries whose ids are gone, then updates or makes one per key, and last
 * puts the layout in the order of the keys. Entries are found by id in a hash, while _order
 * remembers the sequence last laid out.
 */
#include "panel/kit/keyed_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/layout_retire.h"
#include "utils/clock.h"

namespace quillory::runner {

KeyedColumn::KeyedColumn(int spacing, QWidget *parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(spacing);
}

void KeyedColumn::sync(const QList<Key> &keys, const Make &make, const Update &update) {
    QSet<QString> wanted;
    for (const Key &key : keys) wanted.insert(key.id);
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (!wanted.contains(it.key())) {
            // A push can come from inside an entry's own signal (Return in its field).
            retireWidget(it->widget.data());
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    QList<QString> order;
    for (const Key &key : keys) {
        order << key.id;
        auto it = _entries.find(key.id);
        // The widget pointer empties itself if the widget was destroyed elsewhere; such an entry
        // is made anew.
        if (it != _entries.end() && it->kind == key.kind && it->widget) {
            update(it->widget, key);
            continue;
        }
        // A new entry, or one that turns into another card in its place.
        QWidget *old = it != _entries.end() ? it->widget.data() : nullptr;
        QWidget *widget = make(key);
        ++_made;
        widget->setParent(this);
        if (old) {
            // The position is read before the old widget is retired. When only the kind changes,
            // the ids keep their order and the pass below does not run, so the new widget must go
            // in the right place here.
            const int at = _layout->indexOf(old);
            retireWidget(old);
            _layout->insertWidget(std::max(0, at), widget);
        } else {
            _layout->addWidget(widget);
        }
        widget->show();
        _entries.insert(key.id, {key.kind, widget});
        // A new widget is updated as well, after it is registered, so make() need not fill it and
        // entry() already finds it.
        update(widget, key);
    }
    if (order != _order) {
        // Reordered without remaking: the widgets move, their state stays.
        for (int i = 0; i < order.size(); ++i) {
            QWidget *w = _entries.value(order[i]).widget;
            // Going from a, b, c to c, a, b moves only c; the other two have then shifted into
            // place.
            if (_layout->indexOf(w) != i) {
                _layout->removeWidget(w);
                _layout->insertWidget(i, w);
            }
        }
        _order = order;
    }
}

QWidget *KeyedColumn::entry(const QString &id) const {
    return _entries.value(id).widget;
}

QString KeyedColumn::kindOf(const QString &id) const {
    return _entries.value(id).kind;
}

QList<QWidget *> KeyedColumn::entries() const {
    QList<QWidget *> out;
    for (const QString &id : _order)
        if (QWidget *w = entry(id)) out << w;
    return out;
}

void KeyedColumn::scrollToLater(const QString &id, Clock &clock, qint64 delayMs) {
    QPointer<KeyedColumn> self = this;
    // The column may be destroyed during the delay, so the callback holds a guarded pointer and
    // its own copy of the id.
    clock.callLater(delayMs, [self, id] {
        if (self) self->scrollTo(id);
    });
}

void KeyedColumn::scrollTo(const QString &id) {
    QWidget *target = entry(id);
    // An id without an entry is tried as an object name among the parent's descendants.
    if (!target) target = parentWidget() ? parentWidget()->findChild<QWidget *>(id) : nullptr;
    if (!target) return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            // Pending layout work is done first, so a newly added entry has its real position when
            // the scroll area measures it.
            if (QWidget *content = scroll->widget()) content->layout() ? content->layout()->activate() : false;
            scroll->ensureWidgetVisible(target, 0, 0);
            return;
        }
    }
}

}  // namespace quillory::runner
