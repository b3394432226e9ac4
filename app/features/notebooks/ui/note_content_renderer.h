#pragma once

#include <QString>
#include <QWidget>

namespace quillory {

class AiMarkdownText;

// A section's content as the reader sees it. For now the shared markdown
// view draws it (prose, formulas, code); diagram, mind-map and chart blocks
// show their source until their own blocks exist.
class NoteContentRenderer : public QWidget {
public:
    NoteContentRenderer(const QString &content, bool rtl, bool papercraft, const QString &fontFamily,
                        QWidget *parent = nullptr);

    void setContent(const QString &content);
    const QString &content() const { return _content; }
    // The plain form of what is on screen.
    QString shownText() const;

private:
    QString _content;
    AiMarkdownText *_view = nullptr;
};

}  // namespace quillory
