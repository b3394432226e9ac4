#pragma once

#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QString>

namespace quillory::test {

// What a test may change for the whole process and the next test must not
// inherit: the catalogue's language, the application's direction, font and
// palette, and the default locale. Taken at a test's start, put back at its
// end (after its fixture went), so that a suite run after another in one
// process starts as it would alone.
class ProcessState {
public:
    static ProcessState take();
    // Puts back everything that differs, and drops the pictures cached for
    // the look the test left: they are keyed by theme and file name, and the
    // next test's theme folder is another one.
    void restore() const;
    // What differs from `other`, for a message; empty when nothing does.
    QString differences(const ProcessState &other) const;

private:
    QString _catalogue;  // empty when none is installed
    Qt::LayoutDirection _direction = Qt::LeftToRight;
    QFont _font;
    QPalette _palette;
    QLocale _locale;
};

}  // namespace quillory::test
