#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "features/ai/generation/ai_generation.h"
#include "utils/clock.h"

class QLabel;

namespace quillory {

class AnimationController;
class Core;
class SettingsTexts;

// The full-screen view over an AI card job while it uploads and runs: an
// animated emblem, a title, a message that turns every 2 s, an activity bar
// and, for material read in parts, the parts line. It has no control and
// never closes itself; the job closes it.
class GeneratingCardsDialog : public QWidget {
    Q_OBJECT
public:
    GeneratingCardsDialog(Core &core, AiJobProgressNotifier *progress, QWidget *parent = nullptr);
    ~GeneratingCardsDialog() override;

    static constexpr int kMessageEveryMs = 2000;

    // The five turning messages of the theme, in the catalogue's language.
    static QStringList messages(const SettingsTexts &texts, bool papercraft);
    // "Part n of m" for a progress, or none (no progress, or one part).
    static std::optional<QString> partsLine(const SettingsTexts &texts, const std::optional<AiJobProgress> &progress);

    int messageIndex() const { return _messageIndex; }
    QString message() const;
    QString title() const;
    // Empty while no parts line shows.
    QString partsText() const;
    bool isCompact() const { return _compact; }
    int emblemSide() const { return _compact ? 120 : 150; }
    int titlePointSize() const { return _compact ? 18 : 24; }
    // The activity track's width on a screen `width` wide.
    static int trackWidth(int width) { return width > 250 ? 250 : int(width * 0.8); }
    // The page's colour, which the backdrop round it takes too.
    QColor pageColour() const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Emblem;
    class ActivityBar;
    void applySizes();
    void showParts();
    void scheduleTurn();

    Core &_core;
    QPointer<AiJobProgressNotifier> _progress;
    bool _papercraft = false;
    bool _compact = false;
    int _messageIndex = 0;
    QStringList _messages;
    Clock::TimerId _turn = 0;
    bool _turnArmed = false;
    AnimationController *_rotation = nullptr;
    AnimationController *_pulse = nullptr;
    AnimationController *_float = nullptr;
    AnimationController *_sparkle = nullptr;
    Emblem *_emblem = nullptr;
    QLabel *_title = nullptr;
    QLabel *_message = nullptr;
    ActivityBar *_bar = nullptr;
    QLabel *_footer = nullptr;
    QLabel *_parts = nullptr;
    QLabel *_hint = nullptr;
};

}  // namespace quillory
