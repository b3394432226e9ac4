#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

#include "config/look_fwd.h"

namespace quillory {

class DashboardSectionHeader;

// The home tiles' text levels on the paper or the dark look.
struct HomeInk {
    QColor text, dim, faint;
    static HomeInk of(bool paper);
};

// The frame of a compact home tile: the header (icon, title) over the body
// on the card surface. With a tap action the whole tile is one button.
class HomeTile : public QAbstractButton {
public:
    HomeTile(bool paper, QWidget *icon, const QString &title, QWidget *body, std::function<void()> onTap,
             const QString &keyId, const QString &fontFamily = {}, QWidget *parent = nullptr);
    QWidget *body() const { return _body; }
    DashboardSectionHeader *header() const { return _header; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_body;
    DashboardSectionHeader *_header;
};

}  // namespace quillory
