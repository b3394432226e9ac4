/*
 * Checks how a module type name is turned into a widget, first on a registry alone and then
 * through createModule, which falls back to placeholders. The test builders label their widgets,
 * so the object name tells which builder ran.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "app_context.h"
#include "features/decks/ui/module_factory.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

class DeckModulesTest : public AppTest {};

DeckModules::Builder making(const char *name) {
    // The builder keeps only the pointer to the name, so callers pass string literals. The deck id
    // is stored on the widget to show that the inputs reached the builder.
    return [name](Core &, const ModuleInputs &in) -> QWidget * {
        auto *w = new QWidget;
        w->setObjectName(QLatin1String(name));
        w->setProperty("boxUgid", in.boxUgid);
        return w;
    };
}

ModuleInputs inputs(const char *type) {
    ModuleInputs in;
    in.type = QLatin1String(type);
    in.boxUgid = QStringLiteral("box-1");
    // The callbacks do nothing but are set, so a module may call them.
    in.onDone = [] {};
    in.close = [] {};
    return in;
}

TEST_F(DeckModulesTest, ABuilderMakesItsTypeFromTheInputsAndALaterOneReplacesIt) {
    DeckModules modules;
    EXPECT_EQ(modules.build(context(), inputs("main")), nullptr);
    modules.add(QStringLiteral("main"), making("first"));
    modules.add(QStringLiteral("main"), making("second"));
    std::unique_ptr<QWidget> built(modules.build(context(), inputs("main")));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->objectName(), QStringLiteral("second"));
    EXPECT_EQ(built->property("boxUgid").toString(), QStringLiteral("box-1"));
    // Adding a builder for one type leaves other types without a module.
    EXPECT_EQ(modules.build(context(), inputs("review")), nullptr);
}

// The host's modules come from the context, the placeholders from decks.
TEST_F(DeckModulesTest, TheHostTakesTheGivenModuleElseAPlaceholderElseNothing) {
    context().deckModules().add(QStringLiteral("review"), making("givenReview"));
    struct Case {
        const char *type;
        const char *made;  // "" for no module at all
    };
    // Only review is added by this test; the other types show what createModule supplies itself,
    // down to null for an unknown name.
    const Case cases[] = {
        {"review", "givenReview"},
        {"ai", "modulePlaceholder"},
        {"ai_pdf", "aiFileProcessorModule"},  // the wizard, from the AI feature
        {"nonsense", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<QWidget> module(createModule(context(), inputs(c.type)));
        if (!*c.made) {
            EXPECT_EQ(module, nullptr);
            continue;
        }
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->objectName(), QLatin1String(c.made));
    }
}

}  // namespace
}  // namespace quillory::test
