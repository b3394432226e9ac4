#pragma once

#include <QLayout>
#include <QList>

namespace quillory {

// Children laid out in rows that wrap, following the layout direction. Each
// child takes its size hint, bounded by the row's width.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, int lineSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int i) const override;
    QLayoutItem *takeAt(int i) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    // With a natural hint the layout asks for all children on one line;
    // otherwise for the widest child alone.
    void setNaturalHint(bool natural) { _natural = natural; }
    // The number of lines at a width.
    int lineCount(int width) const;

private:
    int place(const QRect &rect, bool apply, int *lines = nullptr) const;

    QList<QLayoutItem *> _items;
    int _gap;
    int _lineGap;
    bool _natural = false;
};

}  // namespace quillory
