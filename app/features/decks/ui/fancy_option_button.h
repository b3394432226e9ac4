#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>

namespace quillory {

class Core;

// A full-width option row of the deck sheets: a small rounded tile with the
// icon (the given two colours, or paper brown in the papercraft theme) and
// the label.
class FancyOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    FancyOptionButton(Core &context, QString icon, QString label, QList<QColor> gradient, QWidget *parent = nullptr);

    QList<QColor> tileColours() const;
    QSize sizeHint() const override { return {320, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    QList<QColor> _gradient;
    bool _paper = false;
    QColor _text;
    QColor _frame;
    QFont _font;
};

}  // namespace quillory
