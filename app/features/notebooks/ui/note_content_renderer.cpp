/*
 * Draws one piece of markdown in a margin-free column, with font, ink and direction fixed at
 * construction. Later calls swap only the text: it is stored as the source and handed to the view,
 * whose plain form can be read back.
 */
#include "features/notebooks/ui/note_content_renderer.h"

#include <QVBoxLayout>

#include "config/look.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory {

NoteContentRenderer::NoteContentRenderer(const QString &content, bool rtl, bool papercraft, const QString &fontFamily,
                                         QWidget *parent)
    : QWidget(parent), _content(content) {
    setObjectName(QStringLiteral("noteContent"));
    const ThemeRoles &r = Theme::paperOrDark(papercraft);
    AiMarkdownOptions options;
    options.font = quillory::font(14, QFont::Normal, fontFamily);
    options.color = papercraft ? Theme::alpha(r.noteInk, 0.8) : Theme::alpha(r.noteInk, 0.7);
    options.accent = papercraft ? r.noteInk : r.noteBrand;
    options.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _view = new AiMarkdownText(content, options, this);
    column->addWidget(_view);
}

void NoteContentRenderer::setContent(const QString &content) {
    // Repeated text stops here, so a caller may pass unchanged content again without the view
    // being set a second time.
    if (content == _content) return;
    _content = content;
    _view->setText(content);
}

QString NoteContentRenderer::shownText() const {
    return _view->shownText();
}

}  // namespace quillory
