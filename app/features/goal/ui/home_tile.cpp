/*
 * Builds a dashboard tile as a button around a glass panel that stacks a header above the caller's
 * body widget. The constructor wires everything once: with a tap handler the whole tile is
 * clickable, without one it is a plain container whose body keeps its own mouse input.
 */
#include "features/goal/ui/home_tile.h"

#include <QLabel>
#include <QVBoxLayout>

#include "config/look.h"
#include "ui/haptics.h"
#include "widgets/dashboard/dashboard_section.h"

namespace quillory {

HomeInk HomeInk::of(bool paper) {
    const ThemeRoles &r = Theme::paperOrDark(paper);
    return {r.homeText, r.homeDim, r.homeFaint};
}

HomeTile::HomeTile(bool paper, QWidget *icon, const QString &title, QWidget *body, std::function<void()> onTap,
                   const QString &keyId, const QString &fontFamily, QWidget *parent)
    : QAbstractButton(parent), _body(body) {
    setObjectName(keyId);
    const ThemeRoles &roles = Theme::paperOrDark(paper);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _header = new DashboardSectionHeader(roles, icon, title, {}, {}, fontFamily, inner);
    _header->title()->setFont(quillory::font(15, QFont::Bold, fontFamily));
    QPalette pal = _header->title()->palette();
    pal.setColor(QPalette::WindowText, HomeInk::of(paper).text);
    pal.setColor(QPalette::ButtonText, HomeInk::of(paper).text);
    _header->title()->setPalette(pal);
    // Labels in a button draw in its button text role.
    _header->title()->setForegroundRole(QPalette::WindowText);
    _header->subtitle()->hide();
    column->addWidget(_header);
    // The body joins the tile's widget tree here, so it is deleted with its parent.
    body->setParent(inner);
    column->addWidget(body);
    auto *glass = new GlassContainer(roles, inner, Qt::white, this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(glass);
    // With a handler, the panel and its children let mouse events through to the button; otherwise
    // they would take the clicks.
    glass->setAttribute(Qt::WA_TransparentForMouseEvents, bool(onTap));
    setAccessibleName(title);
    if (onTap) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] {
            Haptics::lightImpact();
            tap();
        });
    } else {
        setEnabled(true);
        setFocusPolicy(Qt::NoFocus);
    }
}

// QAbstractButton leaves paintEvent pure virtual, so an override is required; the child widgets do
// the drawing.
void HomeTile::paintEvent(QPaintEvent *) {}

}  // namespace quillory
