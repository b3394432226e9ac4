#include "splash_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

#include "pictures/splash_logo.h"

namespace quillory::splash_look {

void paintBackdrop(QPainter &painter, const QRect &rect) {
    QLinearGradient gradient(0, rect.top(), 0, rect.top() + rect.height());
    gradient.setColorAt(0, QColor(0x00, 0x12, 0x3E));
    gradient.setColorAt(1, QColor(0x01, 0x1A, 0x53));
    painter.fillRect(rect, gradient);
}

QImage logoImage() {
    return QImage(kSplashLogoRgba, kSplashLogoWidth, kSplashLogoHeight, kSplashLogoWidth * 4, QImage::Format_RGBA8888);
}

QPixmap logoPixmap() {
    // Drawn from pixels built into the library: reading even a small PNG
    // here first asks the image plugins' folder what it holds, a tenth of
    // the work before the first frame.
    return QPixmap::fromImage(logoImage()).scaled(kLogoBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QRect logoBox(const QRect &area) {
    const int column = kLogoBox.height() + kTitleGap + kTitleBand;
    return {QPoint(area.left() + (area.width() - kLogoBox.width()) / 2, area.top() + (area.height() - column) / 2),
            kLogoBox};
}

QRect logoRect(const QRect &area) {
    // As a label centres its picture.
    const QSize drawn = QSize(kSplashLogoWidth, kSplashLogoHeight).scaled(kLogoBox, Qt::KeepAspectRatio);
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, drawn, logoBox(area));
}

FirstFrame::FirstFrame(QWidget *parent) : QWidget(parent), _logo(logoPixmap()) {
    setObjectName(QStringLiteral("firstFrame"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FirstFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintBackdrop(painter, rect());
    painter.drawPixmap(logoRect(rect()).topLeft(), _logo);
}

}  // namespace quillory::splash_look
