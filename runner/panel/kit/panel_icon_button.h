#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace quillory::runner {

// A borderless symbol button of 22 × 22 whose help text is its tooltip and name.
class PanelIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelIconButton(QString symbol, const QString &help, QColor tint, qreal size, std::function<void()> action,
                    QWidget *parent = nullptr);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _symbol;
    QColor _tint;
    qreal _size;
};

}  // namespace quillory::runner
