/*
 * Builds the top row of a page from a back button and a title that takes the remaining width.
 */
#include "features/todo/ui/todo_page_header.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/shared_texts.h"

namespace quillory {

// The row belongs to the parent given; the caller still has to put it in a layout.
QWidget *productivityPageHeader(const TodoPalette &palette, const QString &title, std::function<void()> onBack,
                                QWidget *parent) {
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    auto *back = new TodoTextButton(TodoIcon::chevronBack, SharedTexts::texts().commonBack(), palette.brand(),
                                    palette.font(14, QFont::DemiBold), header);
    back->setObjectName(QStringLiteral("pageBack"));
    // The callback is moved into the connection and lives as long as the header and button do. An
    // empty one makes the button do nothing.
    QObject::connect(back, &QAbstractButton::clicked, header, [onBack = std::move(onBack)] {
        if (onBack) onBack();
    });
    row->addWidget(back);
    row->addWidget(todoPlainLabel(title, palette.font(18, QFont::Bold), palette.text(), header), 1);
    return header;
}

}  // namespace quillory
