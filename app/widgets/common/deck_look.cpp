#include "widgets/common/deck_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>

#include "app_context.h"
#include "config/app_themes.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"

namespace quillory {

DeckLook DeckLook::make(bool paper, const QString &languageCode) {
    DeckLook look;
    look.paper = paper;
    look.language = languageCode;
    look.rtl = languageCode == QLatin1String("ar") || languageCode == QLatin1String("fa");
    look.fontFamily =
        paper ? QStringLiteral("LucidaGrande") : AppThemes::getFontFamily(languageCode, QStringLiteral("LexendDeca"));
    if (paper) {
        look.background = QColor(0xFD, 0xF6, 0xE3);
        look.surface = QColor(0xF5, 0xE6, 0xC8);
        look.text = QColor(0x4E, 0x34, 0x2E);
        look.mutedText = QColor(0x8D, 0x6E, 0x63);
        look.border = QColor(0xA1, 0x88, 0x7F);
        look.accent = QColor(0x8D, 0x5B, 0x3A);
    } else {
        look.background = QColor(0x14, 0x1B, 0x3A);
        look.surface = QColor(0x1F, 0x28, 0x4F);
        look.text = QColor(Qt::white);
        look.mutedText = QColor(255, 255, 255, 160);
        look.border = QColor(255, 255, 255, 40);
        look.accent = QColor(0x7C, 0x4D, 0xFF);
    }
    return look;
}

DeckLook DeckLook::of(AppContext &context) {
    return make(context.themeProvider().themeName() == AppThemes::kPapercraft, context.localeProvider().languageCode());
}

QFont DeckLook::font(int pixelSize, QFont::Weight weight) const {
    QFont f(fontFamily);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QString DeckLook::rgba(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

void DeckLook::fillScrollArea(QScrollArea *area, const QColor &colour) {
    for (QWidget *w : {static_cast<QWidget *>(area), area->viewport(), area->widget()}) {
        if (!w) continue;
        w->setAttribute(Qt::WA_TranslucentBackground, false);
        w->setAttribute(Qt::WA_StyledBackground, true);
        if (w != area) w->setObjectName(QStringLiteral("deckFill"));
    }
    area->setStyleSheet(QStringLiteral("QScrollArea,#deckFill{background:%1;border:none;}").arg(rgba(colour)));
}

void DeckLook::paintPageBackground(QPainter &p, const QRect &area, bool papercraft) {
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, papercraft ? QColor(0xFA, 0xF3, 0xE3) : QColor(0x14, 0x1B, 0x3A));
    fill.setColorAt(1, papercraft ? QColor(0xEF, 0xE2, 0xC8) : QColor(0x0A, 0x0F, 0x24));
    p.fillRect(area, fill);
}

void DeckLook::applyDirection(QWidget *widget) const {
    widget->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace quillory
