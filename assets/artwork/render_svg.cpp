// Renders an SVG into a PNG of the given size: render_svg in.svg out.png [width height]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Loads the SVG, paints it over a transparent image and saves the result, with exit code 2 for
// missing arguments, 1 when the SVG is not valid or the image can't be saved, and 0 otherwise.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_svg in.svg out.png [width height]\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) return 1;
    // Both numbers are needed: a width without a height falls back to the SVG's own size.
    const QSize size = argc >= 5 ? QSize(atoi(argv[3]), atoi(argv[4])) : svg.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    svg.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
