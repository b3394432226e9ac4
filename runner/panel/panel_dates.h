#pragma once

#include <unicode/datefmt.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

namespace quillory::runner {

// The panel's date and time texts in its language, with ICU's formatters
// kept per pattern until the language changes.
class PanelDates {
public:
    // Forgets the formatters when the language is another.
    void setLang(const QString &lang);
    // A date as the skeleton ("MMMd", "yMMMd") reads in the language.
    QString format(const QString &skeleton, QDate day);
    // The same in the Gregorian calendar whatever the language's own ("fa" has another).
    QString gregorian(const QString &skeleton, QDate day);
    // The short time of day.
    QString time(const QDateTime &at);
    QString weekdayName(int weekday, bool abbreviated) const;
    // The shortest usual form, for a calendar's column heads ("Mo", "ن").
    QString weekdayShortest(int weekday) const;
    int cached() const { return int(_formatters.size()); }

private:
    icu::DateFormat &templateFormatter(const QString &skeleton, bool gregorian = false);
    icu::DateFormat &timeFormatter();

    QString _lang = QStringLiteral("en");
    QHash<QString, std::shared_ptr<icu::DateFormat>> _formatters;
};

}  // namespace quillory::runner
