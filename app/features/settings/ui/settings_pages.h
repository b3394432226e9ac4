#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace quillory {

class Core;

namespace settings_pages {
// The app-wide section of the settings tab (not a route: the tab is no page).
inline constexpr const char *kTabApp = "settings-tab/app";
}  // namespace settings_pages

// The sections features add to the settings pages, so that a feature's own
// page lives with the feature and the settings screen knows none of them.
// Filled where the app is composed; read each time a page opens.
class SettingsPages {
public:
    // A section built for the page's arguments; null when it has nothing to
    // show on this desktop.
    using Section = std::function<QWidget *(Core &context, const QVariant &args)>;

    // `page` is a route of settings_routes or a slot of settings_pages; the
    // section comes after those added to it before.
    void add(const QString &page, Section section);
    QList<QWidget *> sections(const QString &page, Core &context, const QVariant &args = {}) const;

private:
    QHash<QString, QList<Section>> _sections;
};

}  // namespace quillory
