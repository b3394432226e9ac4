#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace quillory::runner {

// The runner's panels have no theme of their own: one dark palette, kept here.
struct PanelStyle {
    static QColor accent() { return QColor::fromRgbF(0.38f, 0.73f, 0.93f); }
    static QColor blue() { return accent(); }
    static QColor bgTop() { return QColor(0x23, 0x27, 0x33); }
    static QColor bgBottom() { return QColor(0x17, 0x1a, 0x22); }
    static QColor windowStroke() { return QColor(255, 255, 255, 36); }
    static QColor ink() { return QColor(0xee, 0xf0, 0xf5); }
    static QColor dim() { return QColor(0x9a, 0xa3, 0xb5); }
    static QColor field() { return QColor(255, 255, 255, 22); }
    static QColor hairline() { return QColor(255, 255, 255, 26); }
    static QColor toast() { return QColor(0x2e, 0x34, 0x44); }
    static QColor badge() { return QColor(0xe5, 0x5b, 0x5b); }

    static constexpr int kWidth = 360;
    static constexpr qreal kCornerRadius = 14;

    // The brand faces, registered once per process; a missing file leaves the
    // system face.
    static void registerFonts();
    // Vazirmatn for right-to-left panels, Lexend Deca otherwise.
    static QFont font(qreal px, QFont::Weight weight = QFont::Normal, bool rtl = false);
};

// The few symbols the panels draw, by their names ("pin", "pin.fill",
// "timer", "checklist", "bell", "trash", "archivebox", "power",
// "arrow.up.forward.app"); an unknown name draws nothing.
void paintPanelSymbol(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &tint);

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
