#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace quillory {

// The small insights button of a subject, shown only when that subject's
// learning analytics hold data. No analytics are kept yet, so it shows
// nothing and asks nothing.
class AnalyticsIconButton : public QWidget {
public:
    AnalyticsIconButton(QString subjectId, QString languageCode, bool fullWidth, int iconSize,
                        std::optional<QColor> color, bool papercraft, QWidget *parent = nullptr);

    const QString &subjectId() const { return _subjectId; }
    bool hasData() const { return false; }

private:
    QString _subjectId;
};

}  // namespace quillory
