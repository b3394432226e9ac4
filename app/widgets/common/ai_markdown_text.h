#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace quillory {

enum class AiMarkup { conservative, full };

// The inputs of the view.
struct AiMarkdownOptions {
    QFont font;
    QColor color = Qt::white;
    QColor accent = QColor(0x9F, 0x7D, 0xFF);
    // Resolved from the text when not given.
    std::optional<Qt::LayoutDirection> direction;
    // Blocks span the full width with paragraphs centred; start-aligned
    // otherwise.
    bool fullWidth = false;
    AiMarkup markup = AiMarkup::conservative;
};

// The shared view of a card or AI text. For now it shows the text's plain
// form in its own direction; the rich renderer takes its place behind the
// same inputs.
class AiMarkdownText : public QWidget {
    Q_OBJECT
public:
    using Options = AiMarkdownOptions;

    explicit AiMarkdownText(QString text, Options options = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    void setOptions(const Options &options);
    const QString &text() const { return _text; }
    const Options &options() const { return _options; }
    Qt::LayoutDirection resolvedDirection() const;
    // What is on screen.
    QString shownText() const;

    // Right to left when Hebrew and Arabic-script characters outnumber ASCII
    // letters, once comments, markup, entities, math, code and links are
    // dropped; left to right when there are letters otherwise; `fallback`
    // when there are none.
    static Qt::LayoutDirection resolveDirection(const QString &text, Qt::LayoutDirection fallback = Qt::LeftToRight);
    // Markdown flattened line by line, math in Unicode, tags and entities gone.
    static QString toPlainText(const QString &text, AiMarkup markup = AiMarkup::conservative);
    // Formula source in Unicode: \alpha → α, x^2 → x², \frac{a}{b} → a/b …
    static QString mathToUnicode(const QString &source);

private:
    void refresh();

    QString _text;
    Options _options;
    QLabel *_label;
};

}  // namespace quillory
