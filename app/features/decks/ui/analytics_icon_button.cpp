/*
 * Sets up a square of iconSize that hides itself, as hasData() answers false; being hidden
 * explicitly, it stays so when its parent is shown. Only the subject id is kept.
 */
#include "features/decks/ui/analytics_icon_button.h"

namespace quillory {

AnalyticsIconButton::AnalyticsIconButton(QString subjectId, QString languageCode, bool fullWidth, int iconSize,
                                         std::optional<QColor> color, bool papercraft, QWidget *parent)
    : QWidget(parent), _subjectId(std::move(subjectId)) {
    Q_UNUSED(languageCode);
    Q_UNUSED(fullWidth);
    Q_UNUSED(color);
    Q_UNUSED(papercraft);
    setObjectName(QStringLiteral("analyticsIconButton"));
    setFixedSize(iconSize, iconSize);
    setVisible(hasData());
}

}  // namespace quillory
