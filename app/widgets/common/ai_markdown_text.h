#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "features/ai/ai_text.h"

class QTextDocument;

namespace quillory {

// The inputs of the view.
struct AiMarkdownOptions {
    QFont font;
    QColor color = Qt::white;
    QColor accent = QColor(0x9F, 0x7D, 0xFF);
    // Resolved from the text when not given.
    std::optional<Qt::LayoutDirection> direction;
    // Centres paragraphs, headings, lists, quotes, display math and the plain
    // fallback and stretches blocks to the full width; start-aligned
    // otherwise.
    bool fullWidth = false;
    AiMarkup markup = AiMarkup::conservative;
};

namespace ai_view {
class MathObject;
}

// The shared view of card and AI text: markdown as styled text documents,
// display math and top-level code in rows that scroll sideways, inline math
// as pictures on the text's baseline, each text in its own direction with
// formulas, code and bullets left to right. Not selectable; links are inert.
// When the text cannot be handled it shows its plain form.
class AiMarkdownText : public QWidget {
    Q_OBJECT
public:
    using Options = AiMarkdownOptions;

    explicit AiMarkdownText(QString text, Options options = {}, QWidget *parent = nullptr);
    ~AiMarkdownText() override;

    void setText(const QString &text);
    void setOptions(const Options &options);
    const QString &text() const { return _text; }
    const Options &options() const { return _options; }
    Qt::LayoutDirection resolvedDirection() const;
    // The plain form of what is on screen.
    QString shownText() const;
    // Whether the last build fell back to the plain form.
    bool showsPlainFallback() const { return _plainFallback; }
    // The formulas (display or inline) still waiting for their pictures.
    int pendingFormulas() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text rules (features/ai/ai_text).
    static QString normalize(const QString &text, AiMarkup markup) { return ai_text::normalize(text, markup); }
    // Forgets the texts read so far (the logout's step with the formulas' caches).
    static void forgetParsedTexts();
    static QList<AiMarkdownBlock> splitBlocks(const QString &normalized) { return ai_text::splitBlocks(normalized); }
    static QString decodeEntities(const QString &text) { return ai_text::decodeEntities(text); }
    static Qt::LayoutDirection resolveDirection(const QString &text, Qt::LayoutDirection fallback = Qt::LeftToRight) {
        return ai_text::resolveDirection(text, fallback);
    }
    static QString toPlainText(const QString &text, AiMarkup markup = AiMarkup::conservative) {
        return ai_text::toPlainText(text, markup);
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Segment;
    void rebuild();
    void clearSegments();
    int layoutSegments(int width, bool place) const;
    void formulaArrived(const QString &tex, bool display);

    QString _text;
    Options _options;
    Qt::LayoutDirection _direction = Qt::LeftToRight;
    bool _plainFallback = false;
    std::vector<std::unique_ptr<Segment>> _segments;
    ai_view::MathObject *_mathObject = nullptr;
    mutable int _cachedWidth = -1;
    mutable int _cachedHeight = 0;
};

}  // namespace quillory
