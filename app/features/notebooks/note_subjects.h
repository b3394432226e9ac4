#pragma once

#include <QList>
#include <QPair>
#include <QRgb>
#include <QString>
#include <QStringList>

namespace quillory {

// The subjects a note can have, by category, with their icons; the
// classification of a source file by its extension; the output languages.
namespace note_subjects {

// Category keys to their subjects, in order; "health" repeats two science
// subjects.
const QList<QPair<QString, QStringList>> &subjectsByCategory();
// A category's subjects; an unknown category gives every subject.
QStringList subjectsOf(const QString &category);
// Every subject once, by character code.
const QStringList &allSubjects();

// The icon of a subject among the compiled-in pictures; a language subject
// shows its language's icon.
QString subjectIconAsset(const QString &subjectKey);
QString languageIconAsset(const QString &languageCode);

// "pdf", "audio", "video", "image" or "docs", whatever the extension's case.
QString getFileTypeCategory(const QString &extension);
// The extensions the file picker offers, in order.
const QStringList &pickableExtensions();
// The picker's name filter: each extension in lower and upper case, as
// Linux matches names case by case.
QString pickerNameFilter(const QString &label);

// An output language of the guide.
struct NoteLanguage {
    QString code;
    QString nativeName;
    QString englishName;
    bool rtl = false;
    QString glyph;
    QRgb color = 0;
};
const QList<NoteLanguage> &noteLanguages();
// The language of `code`; English for a code not in the table.
const NoteLanguage &noteLanguage(const QString &code);

// The three kinds of guide, in the type sheet's order.
const QStringList &noteTypes();
// How many of the four depth bars a type lights.
int depthOf(const QString &noteType);

// Whether a video link is one the service reads: an optional http(s)
// scheme and "www.", then a watch page, a short link or a shorts page of
// the video site. Checked as typed, from its first character.
bool isVideoLink(const QString &text);

}  // namespace note_subjects

}  // namespace quillory
