/*
 * Checks how the sections registered under a page's address become widgets. The first test fills a
 * registry of its own, while the second asks the one in the app context and so sees what the
 * features have added. In both, the registry is given a context and arguments, and the test
 * deletes the widgets it gets back.
 */
#include "features/settings/ui/settings_pages.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "app_context.h"
#include "features/settings/ui/settings_routes.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

class SettingsPagesTest : public AppTest {};

// Makes a section that leaves its name and the received arguments on the widget, where the test
// can read them. The pointer is captured, not the text, so pass a string literal.
SettingsPages::Section named(const char *name) {
    return [name](Core &, const QVariant &args) -> QWidget * {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        w->setProperty("args", args);
        return w;
    };
}

TEST_F(SettingsPagesTest, APageShowsItsSectionsInTheOrderAddedAndSkipsThoseWithNothingToShow) {
    SettingsPages pages;
    pages.add("/a", named("first"));
    pages.add("/b", named("elsewhere"));
    pages.add("/a", [](Core &, const QVariant &) -> QWidget * { return nullptr; });
    pages.add("/a", named("second"));

    const QVariant args = QVariantMap{{QStringLiteral("reveal"), true}};
    const QList<QWidget *> made = pages.sections("/a", context(), args);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->objectName(), QStringLiteral("first"));
    EXPECT_EQ(made[1]->objectName(), QStringLiteral("second"));
    for (QWidget *w : made) EXPECT_EQ(w->property("args"), args);
    // A page without sections gives an empty list, and the arguments may be left out.
    EXPECT_TRUE(pages.sections("/unknown", context()).isEmpty());
    qDeleteAll(made);
}

// The features' own sections reach the settings pages through the context,
// which is where the app composes them.
TEST_F(SettingsPagesTest, TheContextHandsEachPageTheFeaturesSections) {
    struct Case {
        QString page;
        QVariant args;
        QStringList names;  // the sections every desktop has
    };
    const Case cases[] = {
        {QLatin1String(settings_routes::kApp), {}, {"appSettingsWidget", "goalIslandSettings"}},
        {QLatin1String(settings_pages::kTabApp), {}, {"appSettingsWidget"}},
        {QLatin1String(settings_routes::kExtension),
         QVariantMap{{QStringLiteral("reveal"), false}},
         {"textActionsSettings"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        const QList<QWidget *> made = context().settingsPages().sections(c.page, context(), c.args);
        QStringList names;
        // This section is skipped because the expected names list only what every desktop has; the
        // order of the others still counts.
        for (QWidget *w : made)
            if (w->objectName() != QLatin1String("focusAlarmSettings")) names << w->objectName();
        EXPECT_EQ(names, c.names);
        qDeleteAll(made);
    }
}

}  // namespace
}  // namespace quillory::test
