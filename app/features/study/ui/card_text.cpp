/*
 * Turns a card look (theme, optional style, centring) into the options of one markdown view, which
 * fills the widget without margins. The papercraft theme overrides the style's family and colour,
 * while the style's size, weight and spacing hold in both themes.
 */
#include "features/study/ui/card_text.h"

#include <QVBoxLayout>

namespace quillory {

AiMarkdownOptions CardText::optionsFor(bool centered, QColor papercraftColor, bool papercraft,
                                       const std::optional<Style> &style) {
    AiMarkdownOptions options;
    QFont font;
    if (style) {
        font = style->font;
    } else {
        font.setPixelSize(15);
        font.setWeight(QFont::Light);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    }
    const QString family =
        papercraft ? QStringLiteral("LucidaGrande")
                   : (style && !style->font.family().isEmpty() ? style->font.family() : QStringLiteral("Exo2"));
    // Set last so that it replaces the families of the style's font; the second family serves
    // characters the first one lacks.
    font.setFamilies({family, QStringLiteral("NotoSansArabic")});
    options.font = font;
    // Papercraft's colour wins, then a valid style colour, then white. An invalid style colour
    // therefore counts as not given.
    options.color = papercraft ? papercraftColor : (style && style->color.isValid() ? style->color : QColor(Qt::white));
    options.accent = papercraft ? QColor(0x8B, 0x45, 0x13) : QColor(0x9F, 0x7D, 0xFF);
    options.fullWidth = centered;
    options.markup = AiMarkup::conservative;
    options.direction = std::nullopt;
    return options;
}

CardText::CardText(const QString &text, bool centered, QColor papercraftColor, bool papercraft,
                   std::optional<Style> style, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("cardText"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new AiMarkdownText(text, optionsFor(centered, papercraftColor, papercraft, style), this);
    layout->addWidget(_view);
}

}  // namespace quillory
