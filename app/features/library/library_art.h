#pragma once

#include <QColor>
#include <QString>

namespace quillory {

// Which picture a library subject shows, and its tile colour.
namespace library_art {

// The tile picture's name ("math", "gre" …) or empty when the tile shows a
// book icon.
QString subjectImage(const QString &subject);
// The banner picture's name; never empty.
QString bannerImage(const QString &subject);
// The banner background's name: "lang" for any subject of a language
// category, else by the subject.
QString mobileBannerImage(const QString &subject, const QString &category);
// One of six accent colours, the same for the same name in every run.
QColor accentColor(const QString &subject);
// A stable 32-bit hash of the name's UTF-16 units (FNV-1a).
quint32 stableHash(const QString &text);

}  // namespace library_art
}  // namespace quillory
