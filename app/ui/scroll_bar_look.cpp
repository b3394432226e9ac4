#include "ui/scroll_bar_look.h"

#include <QApplication>
#include <QScrollBar>

namespace quillory {

namespace {

const char *const kStyled = "quilloryThemeBar";

bool styledByItsScreen(const QWidget *bar) {
    for (const QWidget *w = bar->parentWidget(); w; w = w->parentWidget())
        if (w->styleSheet().contains(QLatin1String("QScrollBar"))) return true;
    return false;
}

}  // namespace

ScrollBarLook::ScrollBarLook(QWidget *root) : QObject(root), _root(root) {
    qApp->installEventFilter(this);
}

ScrollBarLook::~ScrollBarLook() {
    qApp->removeEventFilter(this);
}

void ScrollBarLook::setStyleSheet(const QString &sheet) {
    if (sheet == _sheet) return;
    _sheet = sheet;
    if (!_root) return;
    for (QScrollBar *bar : _root->findChildren<QScrollBar *>())
        if (bar->property(kStyled).toBool()) bar->setStyleSheet(_sheet);
}

bool ScrollBarLook::eventFilter(QObject *watched, QEvent *event) {
    // Polish comes once, and may come while the bar's screen is still being
    // laid out outside the window (a size hint asks for it); the first show
    // is then the moment it is below the root.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::Show) && !_sheet.isEmpty())
        if (auto *bar = qobject_cast<QScrollBar *>(watched)) _style(bar);
    return false;
}

void ScrollBarLook::_style(QWidget *bar) {
    if (!_root || bar->property(kStyled).toBool() || !bar->styleSheet().isEmpty()) return;
    bool below = false;
    for (QWidget *w = bar; w && !below; w = w->parentWidget()) below = w == _root;
    if (!below || styledByItsScreen(bar)) return;
    bar->setProperty(kStyled, true);
    bar->setStyleSheet(_sheet);
}

}  // namespace quillory
