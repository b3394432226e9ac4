#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "features/ai/tutor/ai_tutor_message_model.h"

class QLabel;

namespace quillory {

class AnimationClock;
class AiMarkdownText;

// A ready-made or follow-up question as a tappable chip; its text is
// plain text.
class AiTutorChip : public QAbstractButton {
    Q_OBJECT
public:
    AiTutorChip(const QString &text, Qt::LayoutDirection direction, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The round tutor or person sign beside a bubble.
class AiTutorAvatar : public QWidget {
public:
    AiTutorAvatar(bool tutor, int side, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _tutor;
};

// The sparkle the tutor is drawn with, centred in `box`.
void paintTutorSparkle(QPainter &painter, const QRectF &box, const QColor &color);

// One chat bubble: the text rendered in full markup in its own direction,
// the time under it, and for a reply a copy button and, when asked, its
// follow-up questions as chips. Rows run left to right in every language:
// questions on the right, replies on the left.
class AiTutorMessageWidget : public QWidget {
    Q_OBJECT
public:
    AiTutorMessageWidget(const AnimationClock &pace, AiTutorMessage message, QString languageCode, QString aiLanguage,
                         bool showSuggestions, QWidget *parent = nullptr);

    const AiTutorMessage &message() const { return _message; }
    // The text shown (without the suggestion block) and the chips' texts.
    const QString &cleanedText() const { return _cleaned; }
    QStringList chipTexts() const;
    bool isCopied() const { return _copied; }
    QAbstractButton *copyButton() const { return _copy; }
    AiMarkdownText *textView() const { return _text; }
    Qt::LayoutDirection textDirection() const;
    // "09:05": the hour on the 24-hour clock and the minute.
    static QString formatTime(const QDateTime &time);

Q_SIGNALS:
    void suggestionTapped(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void copyToClipboard();

    const AnimationClock &_pace;
    AiTutorMessage _message;
    QString _cleaned;
    QString _languageCode;
    QString _aiLanguage;
    bool _copied = false;
    QWidget *_bubble = nullptr;
    AiMarkdownText *_text = nullptr;
    QAbstractButton *_copy = nullptr;
    QList<AiTutorChip *> _chips;
};

}  // namespace quillory
