#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

#include "features/ai/ai_text.h"

class QLabel;

namespace quillory {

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

    // The text rules (features/ai/ai_text).
    static QString normalize(const QString &text, AiMarkup markup) { return ai_text::normalize(text, markup); }
    static QList<AiMarkdownBlock> splitBlocks(const QString &normalized) { return ai_text::splitBlocks(normalized); }
    static QString decodeEntities(const QString &text) { return ai_text::decodeEntities(text); }
    static Qt::LayoutDirection resolveDirection(const QString &text, Qt::LayoutDirection fallback = Qt::LeftToRight) {
        return ai_text::resolveDirection(text, fallback);
    }
    static QString toPlainText(const QString &text, AiMarkup markup = AiMarkup::conservative) {
        return ai_text::toPlainText(text, markup);
    }

private:
    void refresh();

    QString _text;
    Options _options;
    QLabel *_label;
};

}  // namespace quillory
