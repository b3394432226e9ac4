/*
 * Declares the widget for a card side's text, together with the option builder its constructor
 * uses, which can also be called without making a widget.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

#include "widgets/common/ai_markdown_text.h"

namespace quillory {

// A card side's text, markdown with math, in the session's card look.
class CardText : public QWidget {
    Q_OBJECT
public:
    // A font without a family falls back to the default one, and an invalid colour to white.
    struct Style {
        QFont font;
        QColor color;
    };

    CardText(const QString &text, bool centered, QColor papercraftColor, bool papercraft,
             std::optional<Style> style = std::nullopt, QWidget *parent = nullptr);

    static AiMarkdownOptions optionsFor(bool centered, QColor papercraftColor, bool papercraft,
                                        const std::optional<Style> &style);
    AiMarkdownText *view() const { return _view; }

private:
    // Created in the constructor as a child of this widget, which deletes it.
    AiMarkdownText *_view;
};

}  // namespace quillory
