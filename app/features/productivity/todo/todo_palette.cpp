/*
 * Borrows the focus views' colours: a palette keeps three fields copied out of a FocusPalette, and
 * each colour getter rebuilds a FocusPalette from them and asks it.
 */
#include "features/productivity/todo/todo_palette.h"

#include "app_context.h"
#include "features/productivity/focus/ui/focus_style.h"

namespace quillory {

namespace {

// A further field the focus colours come to depend on must be copied here too.
FocusPalette focusOf(const TodoPalette &p) {
    FocusPalette f;
    f.paper = p.paper;
    f.rtl = p.rtl;
    f.font = p.font;
    return f;
}

}  // namespace

TodoPalette TodoPalette::make(bool paper, bool rtl, const QString &languageCode) {
    const FocusPalette f = FocusPalette::make(paper, rtl, languageCode);
    // Filled by position, so the order must match the field declarations.
    return {f.paper, f.rtl, f.font};
}

TodoPalette TodoPalette::of(AppContext &context) {
    const FocusPalette f = FocusPalette::of(context);
    return {f.paper, f.rtl, f.font};
}

QColor TodoPalette::brand() const {
    return focusOf(*this).brand();
}
QColor TodoPalette::text() const {
    return focusOf(*this).text();
}
QColor TodoPalette::dim() const {
    return focusOf(*this).dim();
}
QColor TodoPalette::field() const {
    return focusOf(*this).field();
}
QColor TodoPalette::tileBorder() const {
    return focusOf(*this).tileBorder();
}

}  // namespace quillory
