/*
 * Builders are stored per page and run on each sections() call; value() gives an unknown page an
 * empty list without adding an entry.
 */
#include "features/settings/ui/settings_pages.h"

#include <QWidget>

namespace quillory {

void SettingsPages::add(const QString &page, Section section) {
    _sections[page].append(std::move(section));
}

QList<QWidget *> SettingsPages::sections(const QString &page, Core &context, const QVariant &args) const {
    QList<QWidget *> made;
    for (const Section &section : _sections.value(page))
        if (QWidget *w = section(context, args)) made.append(w);
    return made;
}

}  // namespace quillory
