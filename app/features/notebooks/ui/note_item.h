#pragma once

#include <QFrame>
#include <functional>
#include <optional>

#include "features/notebooks/note.model.h"
#include "features/notebooks/note_folder.model.h"
#include "features/notebooks/ui/notebook_look.h"

class QLabel;

namespace quillory {

class AnimationClock;
class ImageLoaderService;

// A small ring that turns while a note's guide is being built.
class NoteProgressRing : public QWidget {
public:
    NoteProgressRing(const AnimationClock &clock, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void step();
    const AnimationClock &_clock;
    int _angle = 0;
};

// One row of the notebooks list: the note's icon, title and badges, a tap
// opening it and a more button for its actions.
class NoteItem : public QFrame {
public:
    NoteItem(const Note &note, std::optional<NoteFolder> folder, const NotebookLook &look, ImageLoaderService *images,
             const AnimationClock &clock, std::function<void()> onTap, std::function<void()> onMore,
             QWidget *parent = nullptr);

    // Only http and https addresses are loaded; anything else shows the
    // default icon.
    static bool isLoadableIcon(const QString &url);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *badge(const QString &text, std::optional<QColor> dot);
    QWidget *typeBadge(const QString &label, const QColor &color);
    void showIcon(const QByteArray &bytes);

    NotebookLook _look;
    std::function<void()> _onTap;
    QLabel *_icon;
};

}  // namespace quillory
