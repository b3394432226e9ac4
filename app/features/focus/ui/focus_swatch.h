#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace quillory {

// A round colour swatch; the selected one wears a ring (and a check mark
// when asked for). Announced by its colour text and selected state.
class FocusSwatchButton : public QAbstractButton {
public:
    FocusSwatchButton(QString hex, QColor ring, bool checkMark, QWidget *parent = nullptr);
    const QString &hex() const { return _hex; }
    void setSelected(bool selected);
    bool selected() const { return _selected; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _hex;
    QColor _ring;
    bool _checkMark;
    bool _selected = false;
};

}  // namespace quillory
