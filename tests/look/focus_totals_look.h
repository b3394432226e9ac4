// The focus look pictures' set-up: a signed-in focus controller on the
// manual clock and a 1100 × 780 window in English or Arabic. Every file of
// the FocusTotalsLook suite uses that one class (gtest allows one fixture per
// suite); the suite is instantiated once, in focus_picker_look.cpp.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/focus/focus.provider.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "support/app_test.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"

namespace quillory::test {

class FocusLookTest : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        registerAppFonts();
        FocusUiTest::SetUp();
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
        window();
    }
    void TearDown() override {
        closeModals();
        nav.reset();
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        FocusUiTest::TearDown();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    void closeTop() { closeModals(); }
    // Checks the window and keeps it as focus-<state>-<lang>.png.
    void shot(const QString &state, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(500));
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("focus-") + state + QLatin1Char('-') + lang, parts))
            << state.toStdString();
    }
    template <typename W>
    W *find(const QString &name) {
        settleStartedWork();
        return dynamic_cast<W *>(nav->findChild<QWidget *>(name));
    }

    QString lang;
};

class FocusTotalsLook : public FocusLookTest {};

}  // namespace quillory::test
