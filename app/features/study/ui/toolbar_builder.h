#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace quillory {

// The row above the card: where the user is, the failed-counter badge, and
// the card's actions (speech, the AI tutor, colour tags, editing).
class StudyToolbar {
public:
    struct Args {
        QString deckTheme;
        int cardIndex = 0;
        int failedCount = 0;
        bool isTest = false;
        std::function<void()> onAiTutor;
        std::function<void()> onSpeakBack;  // optional
        std::function<void()> onSpeak;      // optional
        int cardCount = 0;
        std::optional<QStringList> currentCardColors;
        std::function<void(const QStringList &)> onColorsChanged;  // optional
        std::function<void()> onEditTap;                           // optional
        bool papercraft = false;
        // The window's logical width decides the tutor's label.
        int windowWidth = 0;
        bool speaking = false;
    };

    static QWidget *buildToolbar(const Args &args, QWidget *parent);
    // A new toolbar in `slot`'s layout in place of `old` (null for none),
    // which goes.
    static QWidget *replaceToolbar(QWidget *old, const Args &args, QWidget *slot);
    static bool isWide(int windowWidth) { return windowWidth > 600; }
    static QColor chipColor(bool papercraft, bool isTest);

private:
    static QWidget *_buildProgressChip(int cardIndex, bool papercraft, bool isTest, int cardCount, QWidget *parent);
    static QWidget *_buildToolbarButton(int icon, bool papercraft, std::function<void()> onTap, QWidget *parent,
                                        bool isActive = false);
    static QWidget *_buildAiTutorButton(bool papercraft, bool wide, std::function<void()> onTap, QWidget *parent);
};

}  // namespace quillory
