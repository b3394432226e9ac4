#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

namespace quillory {

// The navigation's sign that the app is offline: the crossed-out signal on a
// red disc (the rail), or in a dark pill before the word for offline (the
// bottom menu). It never takes the pointer.
class OfflineBadge : public QWidget {
public:
    enum class Shape { Disc, Pill };
    OfflineBadge(Shape shape, QWidget *parent);

    // The pill's word and face; the pill takes the width they need.
    void setLabel(const QString &text, const QFont &font);
    const QString &text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape _shape;
    QString _text;
    QFont _font;
};

}  // namespace quillory
