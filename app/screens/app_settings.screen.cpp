#include "screens/app_settings.screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_context.h"
#include "l10n/app_localizations.h"
#include "l10n/current_text.h"
#include "providers/theme.provider.h"
#include "ui/navigator.h"

namespace quillory {

AppSettingsScreen::AppSettingsScreen(AppContext &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("appSettingsScreen"));
    const bool paper = context.themeProvider().themeName() == QLatin1String("papercraft");
    const QString text = paper ? QStringLiteral("#4E342E") : QStringLiteral("white");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    auto *bar = new QHBoxLayout;
    auto *back = new QPushButton(QString::fromUtf8("\u2190"), this);
    back->setObjectName(QStringLiteral("appSettingsBack"));
    back->setFixedSize(40, 40);
    back->setStyleSheet(QStringLiteral("QPushButton{border:none;font-size:20px;color:%1;}").arg(text));
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this); nav && nav->canPop()) nav->pop();
    });
    bar->addWidget(back);
    auto *title = new QLabel(currentText(&AppLocalizations::commonSettings, "Settings"), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color:%1;font-size:18px;font-weight:600;").arg(text));
    bar->addWidget(title, 1);
    column->addLayout(bar);
    _sections = new QVBoxLayout;
    column->addLayout(_sections);
    column->addStretch(1);
}

void AppSettingsScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const bool paper = _context.themeProvider().themeName() == QLatin1String("papercraft");
    p.fillRect(rect(), paper ? QColor(0xF5, 0xF0, 0xE8) : QColor(0x00, 0x12, 0x3E));
}

}  // namespace quillory
