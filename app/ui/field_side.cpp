#include "ui/field_side.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

namespace quillory {

namespace {

constexpr char kOwnAlignment[] = "quilloryOwnAlignment";

// Updates its field on a change of text or direction.
class SideFollower : public QObject {
public:
    explicit SideFollower(QWidget *field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::LayoutDirectionChange) update(watched);
        return false;
    }

public:
    static void update(QObject *field) {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            FieldSide::apply(line);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
            FieldSide::apply(plain);
    }
};

}  // namespace

void FieldSide::apply(QLineEdit *edit) {
    if (!edit) return;
    const Qt::Alignment now = edit->alignment();
    const QVariant own = edit->property(kOwnAlignment);
    if (edit->text().isEmpty()) {
        // The owner's alignment is kept for when text is typed.
        if (!own.isValid()) edit->setProperty(kOwnAlignment, int(now));
        const Qt::Alignment ownAlign = own.isValid() ? Qt::Alignment(own.toInt()) : now;
        // A centred or end-aligned field already says where its caret goes.
        const Qt::Alignment horizontal = ownAlign & Qt::AlignHorizontal_Mask;
        if (horizontal != Qt::AlignLeading && horizontal != Qt::AlignLeft && horizontal != 0) return;
        const Qt::Alignment start =
            (edit->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        const Qt::Alignment want = (ownAlign & Qt::AlignVertical_Mask) | start;
        if (now != want) edit->setAlignment(want);
    } else if (own.isValid()) {
        edit->setProperty(kOwnAlignment, QVariant());
        if (now != Qt::Alignment(own.toInt())) edit->setAlignment(Qt::Alignment(own.toInt()));
    }
}

void FieldSide::apply(QPlainTextEdit *edit) {
    if (!edit) return;
    QTextDocument *doc = edit->document();
    // The plain layout neither mirrors its alignment nor looks at the
    // field's direction: the side is set here, from the field when it is
    // empty and from the text's first letters when it is not.
    const QString text = doc->toPlainText();
    const Qt::LayoutDirection side = text.trimmed().isEmpty() ? edit->layoutDirection()
                                     : text.isRightToLeft()   ? Qt::RightToLeft
                                                              : Qt::LeftToRight;
    QTextOption option = doc->defaultTextOption();
    const Qt::Alignment align = (option.alignment() & Qt::AlignVertical_Mask) | Qt::AlignAbsolute |
                                (side == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    if (option.textDirection() == side && option.alignment() == align) return;
    option.setTextDirection(side);
    option.setAlignment(align);
    doc->setDefaultTextOption(option);
}

void FieldSide::follow(QLineEdit *edit) {
    if (!edit) return;
    new SideFollower(edit);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { apply(edit); });
    apply(edit);
}

void FieldSide::follow(QPlainTextEdit *edit) {
    if (!edit) return;
    new SideFollower(edit);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { apply(edit); });
    apply(edit);
}

}  // namespace quillory
