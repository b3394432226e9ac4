// The three feature modules at a few moments of their timeline, on the login
// screen's navy background: each drawn and in view at every moment. The
// pictures are kept when QUILLORY_SCREENSHOT_DIR names a folder.

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include "config/app_fonts.h"
#include "config/app_themes.h"
#include "features/sign_in/ui/login/ai_card_generator_animation.h"
#include "features/sign_in/ui/login/learning_analytics_animation.h"
#include "features/sign_in/ui/login/spaced_repetition_animation.h"
#include "l10n/texts/shared_texts.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "utils/clock.h"

namespace quillory {
namespace {

// A vertical gradient filling the whole widget; the modules are its children and so paint on top
// of it.
class NavyBackdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xFF00123E));
        g.setColorAt(1, QColor(0xFF011A53));
        p.fillRect(rect(), g);
    }
};

// The name goes into the picture's name, the language picks texts, font and direction, and the
// scale sizes the modules, their spacing and the least size accepted.
struct Shot {
    const char *name;
    QString language;
    qreal scale;
};

TEST(LoginModulesScreenshot, ModulesAtMomentsOfTheirTimeline) {
    registerAppFonts();
    // Used for both the modules' pace and the waits below, which must agree: second 6 of the
    // timeline comes after 1500 ms of real time.
    constexpr qreal kDilation = 0.25;
    const AnimationClock pace(Clock::system(), kDilation);
    for (const Shot &shot : {Shot{"en_1.0", "en", 1.0}, Shot{"en_1.4", "en", 1.4}, Shot{"ar_1.0", "ar", 1.0}}) {
        SharedTexts::setCurrentLocale(shot.language);
        const QString family = AppThemes::getFontFamily(shot.language, QStringLiteral("LexendDeca"));
        NavyBackdrop window;
        window.setLayoutDirection(isRtl(shot.language) ? Qt::RightToLeft : Qt::LeftToRight);
        auto *row = new QHBoxLayout(&window);
        row->setSpacing(int(20 * shot.scale));
        // Created without a parent; addWidget hands them to the window, which deletes them when it
        // goes out of scope at the end of each pass.
        const std::pair<QWidget *, const char *> modules[] = {
            {new SpacedRepetitionAnimation(std::chrono::milliseconds(0), family, shot.scale, pace), "repetition"},
            {new LearningAnalyticsAnimation(std::chrono::milliseconds(0), family, shot.scale, pace), "analytics"},
            {new AiCardGeneratorAnimation(std::chrono::milliseconds(0), family, shot.scale, pace), "generator"}};
        for (const auto &[module, name] : modules) {
            module->setObjectName(QLatin1String(name));
            row->addWidget(module);
        }
        window.resize(window.sizeHint() + QSize(40, 40));
        window.show();
        QElapsedTimer clock;
        clock.start();
        // Waits count from one start rather than from the previous picture, so time spent drawing
        // does not add up. The seconds have to rise, as the window plays its timeline only once.
        for (int second : {1, 3, 6, 9}) {
            test::waitUntil([&] { return clock.elapsed() >= second * 1000 * kDilation; });
            const QString name = QStringLiteral("login_modules_%1_%2s").arg(QString::fromLatin1(shot.name)).arg(second);
            // Grows with the scale: 150 by 150 at 1.0, 210 by 210 at 1.4.
            const QSize least = QSize(150, 150) * shot.scale;
            EXPECT_TRUE(
                test::looksDrawn(window, name, {{"repetition", least}, {"analytics", least}, {"generator", least}}));
        }
    }
    // The locale is shared by the whole process and the last shot leaves it at "ar", so it is put
    // back for tests that run later.
    SharedTexts::setCurrentLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace quillory
