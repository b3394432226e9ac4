#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace quillory {

class StudyModule;
class OverlayEntry;

class DialogImageUtils {
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 3.0;
    static double clampZoom(double zoom);
    // The picture over a black barrier, zoomable and movable; a tap beside
    // it or the close button closes it. Null when nothing can show it.
    static OverlayEntry *showFullScreenImage(QWidget *context, const QByteArray &bytes);
    // The card editor as a full-screen deck module host of type "addedit".
    static QWidget *openEditCard(QWidget *context, StudyModule &app, const QString &deckId, const QString &deckTheme,
                                 const QString &front, const QString &back, const QString &cardId,
                                 std::function<void()> onDone);
};

}  // namespace quillory
