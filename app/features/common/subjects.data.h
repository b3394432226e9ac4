#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quillory {

class SharedTexts;

struct Subject {
    QString id;        // lower case, also the picture's name
    QString category;  // a key of SubjectsData::categoryKeys() but "All"
    QString (SharedTexts::*title)() const;
};

// The 44 deck subjects in their fixed order and the editor's categories.
class SubjectsData {
public:
    static const QList<Subject> &all();
    // "All" first, then the five categories in the editor's order.
    static const QStringList &categoryKeys();
    // The position in all(), or -1.
    static int indexOf(const QString &id);
    // The subject's title in the current language; any other text, as given.
    static QString getLocalizedTitle(const QString &id);
    // The subjects of a category in list order; "All" gives all of them.
    static QList<Subject> inCategory(const QString &category);
    // The editor's pill label: a category key's text, anything else as given.
    static QString categoryLabel(const QString &category);
    // The deck lists' chip label: "Archive", "All" or a subject's title.
    static QString deckCategoryLabel(const QString &category);
};

}  // namespace quillory
