// Pictures of the three feature modules at a few moments of their timeline,
// on the login screen's navy background, for looking at by eye. Written only
// when QUILLORY_SCREENSHOT_DIR names a folder.

#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include "config/app_fonts.h"
#include "config/app_themes.h"
#include "l10n/app_localizations.h"
#include "support/app_test.h"
#include "widgets/login/ai_card_generator_animation.h"
#include "widgets/login/learning_analytics_animation.h"
#include "widgets/login/spaced_repetition_animation.h"

namespace quillory {
namespace {

// The gradient spans the current height, so it fits whatever size the window is given.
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

// name goes into the file name, language picks locale, font and direction, and scale sizes the
// modules and the gap between them.
struct Shot {
    const char *name;
    QString language;
    qreal scale;
};

TEST(LoginModulesScreenshot, ModulesAtMomentsOfTheirTimeline) {
    const QByteArray dir = qgetenv("QUILLORY_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "QUILLORY_SCREENSHOT_DIR not set";
    QDir().mkpath(QString::fromLocal8Bit(dir));
    registerAppFonts();
    // The timeline runs in a quarter of its time: its 6th second comes after 6 * 1000 * 0.25 =
    // 1500 ms.
    constexpr qreal kDilation = 0.25;
    LoginFeatureModule::setTimeDilation(kDilation);
    for (const Shot &shot : {Shot{"en_1.0", "en", 1.0}, Shot{"en_1.4", "en", 1.4}, Shot{"ar_1.0", "ar", 1.0}}) {
        AppLocalizations::setCurrentLocale(shot.language);
        const QString family = AppThemes::getFontFamily(shot.language, QStringLiteral("LexendDeca"));
        NavyBackdrop window;
        window.setLayoutDirection(isRtl(shot.language) ? Qt::RightToLeft : Qt::LeftToRight);
        auto *row = new QHBoxLayout(&window);
        row->setSpacing(int(20 * shot.scale));
        row->addWidget(new SpacedRepetitionAnimation(std::chrono::milliseconds(0), family, shot.scale));
        row->addWidget(new LearningAnalyticsAnimation(std::chrono::milliseconds(0), family, shot.scale));
        row->addWidget(new AiCardGeneratorAnimation(std::chrono::milliseconds(0), family, shot.scale));
        // Taken after the modules are in the row, since the hint is worked out from them.
        window.resize(window.sizeHint() + QSize(40, 40));
        window.show();
        QElapsedTimer clock;
        clock.start();
        // One clock serves all four pictures, so the moments must rise; an earlier one placed
        // later would be taken too late.
        for (int second : {1, 3, 6, 9}) {
            test::waitUntil([&] { return clock.elapsed() >= second * 1000 * kDilation; });
            // For example login_modules_en_1.4_6s.png.
            window.grab().save(QStringLiteral("%1/login_modules_%2_%3s.png")
                                   .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(shot.name))
                                   .arg(second));
        }
    }
    // Both settings are process-wide and this test has no fixture to put them back, so the last
    // lines do it.
    LoginFeatureModule::setTimeDilation(1);
    AppLocalizations::setCurrentLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace quillory
