/*
 * Builds a settings section with two links that open in the browser and, below it, three buttons
 * that open the legal documents inside the app. The constructor installs an empty column and
 * restyle() fills it; a change of language or theme throws the contents away and builds them anew,
 * so the body must not hold state worth keeping. The addresses come from static functions that put
 * a path behind legalBaseUrl(), and they are worked out at the click, not when a button is made.
 */
#include "features/settings/ui/legal.links.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantMap>

#include "config/api_config.h"
#include "config/look.h"
#include "core/core.h"
#include "features/settings/ui/settings_kit.h"
#include "l10n/texts/settings_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/preferences.h"
#include "ui/navigator.h"

namespace quillory {

namespace {

constexpr const char *kLegalRoute = "/legal";

void openExternal(const QUrl &url) {
    if (!QDesktopServices::openUrl(url)) qDebug().noquote() << "[Legal] could not open" << url.toString();
}

// A link row: icon, label, forward chevron.
class LinkRow : public SettingsButton {
public:
    LinkRow(SettingsIcon icon, QString label, bool paper, QString family, bool rtl, QWidget *parent)
        : SettingsButton(label, paper, std::move(family), 48, parent), _icon(icon), _rtl(rtl) {
        // paintButton() draws text(), so the label has to be set as the button's text as well.
        setText(label);
    }

protected:
    void paintButton(QPainter &p, const ThemeRoles &r) override {
        if (underMouse()) paintTint(p, QRectF(rect()), 12, Theme::alpha(r.ink, 0.04));
        const double w = width(), cy = height() / 2.0;
        // The sides are mirrored by hand here. With a width of 300, left to right gives the icon
        // 12 to 36, the text 48 to 264 and the chevron 270 to 290; right to left gives the chevron
        // 10 to 30, the text 36 to 252 and the icon 264 to 288.
        paintSettingsIcon(p, _icon, QRectF(_rtl ? w - 36 : 12, cy - 12, 24, 24), Theme::alpha(r.ink, 0.75));
        p.setFont(quillory::font(14, QFont::Normal, _family));
        p.setPen(r.ink);
        // AlignAbsolute keeps Qt from swapping left and right again in a right-to-left layout, as
        // the side has already been chosen.
        p.drawText(
            QRectF(_rtl ? 36 : 48, 0, w - 84, height()),
            Qt::AlignVCenter | (_rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute)),
            text());
        paintSettingsChevron(p, QRectF(_rtl ? 10 : w - 30, cy - 10, 20, 20), r.inkMuted, _rtl);
    }

private:
    SettingsIcon _icon;
    bool _rtl;
};

// A document button: a centred label on a tile.
class DocumentButton : public SettingsButton {
public:
    DocumentButton(QString label, bool paper, QString family, QWidget *parent)
        : SettingsButton(label, paper, std::move(family), 48, parent) {
        setText(label);
    }

protected:
    void paintButton(QPainter &p, const ThemeRoles &r) override {
        p.setPen(QPen(r.tileBorder, 1));
        p.setBrush(underMouse() ? Theme::alpha(r.ink, 0.08) : r.tile);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.setFont(quillory::font(14, QFont::Medium, _family));
        p.setPen(r.ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

LegalLinksWidget::LegalLinksWidget(Core &context, QWidget *parent) : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("legalLinks"));
    // The column must exist before restyle() runs, which adds the body through layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&context.localeProvider(), &LocaleProvider::changed, this, [this] { restyle(); });
    connect(&context.themeProvider(), &ThemeProvider::changed, this, [this] { restyle(); });
    restyle();
}

QUrl LegalLinksWidget::websiteUrl(const PreferenceReader &prefs) {
    return QUrl(legalBaseUrl(prefs) + QStringLiteral("/"));
}

QUrl LegalLinksWidget::contactUrl(const PreferenceReader &prefs) {
    return QUrl(legalBaseUrl(prefs) + QStringLiteral("/contact"));
}

QString LegalLinksWidget::documentUrl(const PreferenceReader &prefs, Document document) {
    // Indexed by the Document enum, so the order must stay Terms, Privacy, Eula and a new document
    // needs its path at the matching place.
    static const char *const paths[] = {"/terms-and-conditions", "/privacy", "/eula"};
    return legalBaseUrl(prefs) + QLatin1String(paths[document]);
}

void LegalLinksWidget::openLegalView(const QString &title, const QString &url) {
    Navigator *nav = Navigator::of(this);
    // Without a navigator around the widget, or with no page registered for the route, the click
    // does nothing.
    if (!nav || !nav->hasRoute(QString::fromLatin1(kLegalRoute))) return;
    nav->pushNamed(QString::fromLatin1(kLegalRoute),
                   QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("url"), url}});
}

void LegalLinksWidget::restyle() {
    // The first call comes from the constructor, when there is no body yet. Later the old one is
    // hidden and taken out of the column at once, while its deletion waits for the event loop.
    if (_body) {
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    const bool paper = settings_look::isPaper(_context.themeProvider().themeName());
    const QString language = _context.localeProvider().languageCode();
    const QString family = settings_look::fontFamily(language, paper);
    const bool rtl = _context.localeProvider().isRTL();
    const SettingsTexts &l = settingsTexts();
    _body = new QWidget(this);
    _body->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *section = new SettingsSection(_body);
    section->setLook(paper, language);
    section->setHeading(l.legalLinksTitle());
    auto *website = new LinkRow(SettingsIcon::globe, l.legalVisitWebsite(), paper, family, rtl, section);
    website->setObjectName(QStringLiteral("legalWebsite"));
    connect(website, &QAbstractButton::clicked, this, [this] { openExternal(websiteUrl(_context.preferences())); });
    section->addRow(website);
    auto *feedback = new LinkRow(SettingsIcon::chat, l.legalFeedback(), paper, family, rtl, section);
    feedback->setObjectName(QStringLiteral("legalFeedback"));
    connect(feedback, &QAbstractButton::clicked, this, [this] { openExternal(contactUrl(_context.preferences())); });
    section->addRow(feedback);
    column->addWidget(section);
    struct Entry {
        const char *name;
        // The label stands on the button; the title is handed to the page that opens.
        QString label, title;
        Document document;
    };
    const Entry entries[] = {{"legalTerms", l.loginTermsConditions(), l.legalTerms(), Terms},
                             {"legalPrivacy", l.loginPrivacyPolicy(), l.legalPrivacy(), Privacy},
                             {"legalEula", QStringLiteral("EULA"), QStringLiteral("EULA"), Eula}};
    for (const Entry &e : entries) {
        auto *button = new DocumentButton(e.label, paper, family, _body);
        button->setObjectName(QLatin1String(e.name));
        // The click comes long after `entries` has gone out of scope, so the lambda captures
        // copies.
        const QString title = e.title;
        const Document document = e.document;
        connect(button, &QAbstractButton::clicked, this,
                [this, title, document] { openLegalView(title, documentUrl(_context.preferences(), document)); });
        column->addWidget(button);
    }
    layout()->addWidget(_body);
}

}  // namespace quillory
