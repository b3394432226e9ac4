#pragma once

#include <QLabel>

namespace quillory {

// Plain text cut with an ellipsis to whatever width the label gets, on one
// line or up to `setMaxLines` wrapped lines; text() gives the text as drawn,
// fullText() the whole of it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return _full; }
    // Lines before the last one break between words; the last is cut.
    void setMaxLines(int lines);
    int maxLines() const { return _maxLines; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString _full;
    int _maxLines = 1;
};

}  // namespace quillory
