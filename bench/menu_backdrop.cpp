// Cost of the bottom menu's frosted glass: it grabs what lies behind the bar
// and blurs it on every paint, so this runs once per animation frame while
// the rocket moves or a selection animates (a frame is 16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/backdrop_blur.h"

namespace {

// A phone-sized parent painting a gradient, a column of labels below and the
// menu-sized widget on top.
struct Scene {
    QWidget parent;
    QWidget *content;
    QWidget *menu;
    Scene() {
        parent.resize(420, 860);
        content = new QWidget(&parent);
        content->setGeometry(parent.rect());
        auto *column = new QVBoxLayout(content);
        for (int i = 0; i < 40; ++i) column->addWidget(new QLabel(QStringLiteral("Card %1: a line of text").arg(i)));
        menu = new QWidget(&parent);
        menu->setGeometry(0, 860 - 115, 420, 115);
        parent.show();
    }
};

void BM_GrabBehind(benchmark::State &state) {
    Scene scene;
    for (auto _ : state) benchmark::DoNotOptimize(quillory::grabBehind(scene.menu, scene.menu->rect()));
}
BENCHMARK(BM_GrabBehind)->Unit(benchmark::kMicrosecond);

void BM_BlurMenuStrip(benchmark::State &state) {
    QImage strip(420, 115, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&strip);
    QLinearGradient g(0, 0, 420, 115);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::white);
    p.fillRect(strip.rect(), g);
    p.end();
    for (auto _ : state) benchmark::DoNotOptimize(quillory::blurImage(strip, qreal(state.range(0))));
}
BENCHMARK(BM_BlurMenuStrip)->Arg(3)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
