/*
 * Keeps one page factory for the whole process and pushes the page it makes onto a navigator.
 */
#include "features/common/reports_nav.h"

#include "ui/navigator.h"

namespace quillory::ReportsNav {

namespace {
Factory &factory() {
    static Factory f;
    return f;
}
}  // namespace

void registerFactory(Factory f) {
    factory() = std::move(f);
}

bool registered() {
    return bool(factory());
}

bool open(QWidget *context) {
    if (!factory()) return false;
    Navigator *nav = Navigator::of(context);
    if (!nav) nav = rootNavigator();
    if (!nav) return false;
    // Built only once a navigator is found, so that a missing one leaves no page behind.
    QWidget *page = factory()();
    if (!page) return false;
    nav->push(page, QStringLiteral("/focus/reports"));
    return true;
}

}  // namespace quillory::ReportsNav
