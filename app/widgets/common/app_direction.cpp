/*
 * Sets the widget's layout direction at construction, then compares the locale's flag with the
 * stored one on every change signal and touches the widget when they differ.
 */
#include "widgets/common/app_direction.h"

#include <QWidget>

#include "providers/locale.provider.h"

namespace quillory {

AppDirection *AppDirection::apply(QWidget *widget, LocaleProvider &locale) {
    // The widget becomes the QObject parent and deletes this object.
    return new AppDirection(widget, locale);
}

AppDirection::AppDirection(QWidget *widget, LocaleProvider &locale)
    : QObject(widget), _widget(widget), _locale(&locale), _rtl(locale.isRTL()) {
    widget->setLayoutDirection(_rtl ? Qt::RightToLeft : Qt::LeftToRight);
    connect(&locale, &LocaleProvider::changed, this, &AppDirection::update);
}

void AppDirection::update() {
    if (!_widget || !_locale || _locale->isRTL() == _rtl) return;
    _rtl = _locale->isRTL();
    _widget->setLayoutDirection(_rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace quillory
