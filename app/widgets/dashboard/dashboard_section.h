#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace quillory {

struct ThemeRoles;

// The card surface of the dashboard's sections and home tiles: glass tinted
// by an accent on the dark themes, a paper card on the paper theme.
class GlassContainer : public QWidget {
    Q_OBJECT
public:
    GlassContainer(const ThemeRoles &roles, QWidget *child, QColor accent = Qt::white, QWidget *parent = nullptr);
    QWidget *child() const { return _child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ThemeRoles &_roles;
    QWidget *_child;
    QColor _accent;
};

// A section's header: an icon in the accent colour, the title and under it
// the subtitle.
class DashboardSectionHeader : public QWidget {
    Q_OBJECT
public:
    DashboardSectionHeader(const ThemeRoles &roles, QWidget *icon, const QString &title, const QString &subtitle,
                           QColor accent, const QString &fontFamily = {}, QWidget *parent = nullptr);
    QLabel *title() const { return _title; }
    QLabel *subtitle() const { return _subtitle; }

private:
    QLabel *_title;
    QLabel *_subtitle;
};

}  // namespace quillory
