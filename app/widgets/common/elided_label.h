#pragma once

#include <QLabel>

namespace quillory {

// One line of plain text cut with an ellipsis to whatever width the label
// gets; text() gives the line as drawn, fullText() the whole of it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return _full; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString _full;
};

}  // namespace quillory
