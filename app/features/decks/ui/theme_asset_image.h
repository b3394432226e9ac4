#pragma once

#include <QPixmap>
#include <QString>

namespace quillory {

// A theme's art for one subject. The default theme's pictures ship with the
// app (":/images/theme/default/"); other themes read their downloaded folder
// (documents/themes/<theme>/) and fall back to the default picture of the
// same name. A null pixmap when neither loads (the view draws its
// missing-image box).
class ThemeAssetImage {
public:
    static QPixmap load(const QString &themeName, const QString &fileName);
    // The file in the theme's folder; empty when the name would leave it.
    static QString themeFile(const QString &themeName, const QString &fileName);
    // Draws `art` fitted whole (cover false) or covering `area`; the grey
    // missing-image box when it is null.
    static void paint(class QPainter &p, const QRectF &area, const QPixmap &art, bool cover, double scale = 1.0);
};

}  // namespace quillory
