#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>
#include <functional>

class QRegularExpression;
class QWidget;

namespace quillory {

class MultilingualTextField;

// How a card side is typed: white extra-light text, larger and with tighter
// lines for Latin script than for Arabic script.
struct CardInputStyle {
    QColor color;
    int weight = 200;
    qreal size = 20;
    qreal lineHeight = 1.5;
    QString family;

    QFont font() const;
};

class TextService {
public:
    // One Arabic-script character; Hebrew is not in it.
    static const QRegularExpression &rtlRegex();
    // One ASCII Latin letter.
    static const QRegularExpression &ltrRegex();
    // Display math \[…\], inline math \(…\) or $…$ with something inside.
    static const QRegularExpression &latexRegex();
    // A tag: '<', anything but '>', then '>'.
    static const QRegularExpression &htmlRegex();

    // Right to left when the text has more Arabic-script characters than
    // Latin letters and holds no formula; left to right otherwise.
    static Qt::LayoutDirection getTextDirection(const QString &text);
    static bool hasLatex(const QString &text);
    static bool hasHtml(const QString &text);
    // Holds at least one Arabic-script character.
    static bool isRTL(const QString &text);
    static CardInputStyle getCardInputStyle(const QString &text);

    // The card editor's side field: direction and font follow the typed text,
    // and math or markup shows rendered while the field is not being edited.
    // Defined with the field (widgets/common/multilingual_text_field).
    static MultilingualTextField *buildTextField(const QString &initialText, const QString &hintText,
                                                 std::function<void(const QString &)> onChanged,
                                                 std::function<void()> onEdited, QWidget *parent = nullptr);
};

}  // namespace quillory
