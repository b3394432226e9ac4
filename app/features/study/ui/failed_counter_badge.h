#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace quillory {

// A warning on a card the user keeps failing; a tap shows a study tip.
class FailedCounterBadge : public QWidget {
    Q_OBJECT
public:
    explicit FailedCounterBadge(int failedCount, QWidget *parent = nullptr);

    int failedCount() const { return _count; }
    // None for 3 or less, amber to 6, red from 7.
    static std::optional<QColor> colorFor(int failedCount);
    // The tip keys' texts in their order.
    static QStringList tips();
    // The two lines of the toast for a tip.
    static QString tipMessage(int failedCount, const QString &tip);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    void _showTip();
    int _count;
};

}  // namespace quillory
