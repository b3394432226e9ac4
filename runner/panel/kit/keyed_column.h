#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "utils/clock_fwd.h"

class QVBoxLayout;

namespace quillory::runner {

// A column of entries keyed by record id. A push keeps the widgets of the
// ids that stay and updates them in place; only ids that come or go add or
// remove an entry, and an entry whose kind changes (row, editor, picker,
// confirmation) is replaced in its place. Nothing is rebuilt per push or
// tick, so a field keeps its caret and focus.
class KeyedColumn : public QWidget {
    Q_OBJECT
public:
    struct Key {
        QString id;
        QString kind;
    };
    using Make = std::function<QWidget *(const Key &key)>;
    using Update = std::function<void(QWidget *widget, const Key &key)>;

    KeyedColumn(int spacing, QWidget *parent = nullptr);

    void sync(const QList<Key> &keys, const Make &make, const Update &update);
    QWidget *entry(const QString &id) const;
    QString kindOf(const QString &id) const;
    QList<QWidget *> entries() const;
    // Entries made since the column was built (for tests and benches).
    int made() const { return _made; }

    // Brings the entry into view in the enclosing scroll area, `delayMs`
    // later on `clock`; nothing moves when no entry has that id by then.
    void scrollToLater(const QString &id, Clock &clock, qint64 delayMs = 50);
    void scrollTo(const QString &id);

private:
    struct Entry {
        QString kind;
        QPointer<QWidget> widget;
    };
    QVBoxLayout *_layout;
    QList<QString> _order;
    QHash<QString, Entry> _entries;
    int _made = 0;
};

}  // namespace quillory::runner
