/*
 * Gives a content widget the focus look and shows it, as a modal dialog on tablets and as a modal
 * sheet elsewhere. The look is written into the content before it is shown, and the coroutine then
 * completes with the result of the chosen presenter.
 */
#include "features/productivity/focus/ui/focus_sheet.h"

#include "utils/device_helper.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

FocusSheetTitle::FocusSheetTitle(const QString &title, const FocusPalette &palette, QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("focusSheetTitle"));
    // Plain text, so markup characters in a title are shown as typed.
    setTextFormat(Qt::PlainText);
    setText(title);
    QFont f = font();
    f.setFamilies({palette.font});
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setStyleSheet(QStringLiteral("color:%1;padding:4px 4px 8px 4px;").arg(focusCss(palette.text())));
}

QCoro::Task<QVariant> showFocusSheet(QWidget *context, QWidget *content, const FocusPalette &palette) {
    palette.wrap(content);
    // The style rule below selects by object name, so a nameless content gets one first.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("focusSheet") : content->objectName());
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(
        content->styleSheet() +
        QStringLiteral("#%1{background:%2;border:1px solid %3;border-radius:18px;}")
            .arg(content->objectName(), focusCss(palette.dialogBackground()), focusCss(palette.sheetBorder())));
    if (DeviceHelper::isTablet(context)) co_return co_await showModalDialog(context, content);
    co_return co_await showModalSheet(context, content);
}

}  // namespace quillory
