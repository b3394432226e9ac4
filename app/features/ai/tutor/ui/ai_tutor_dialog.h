#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "features/ai/tutor/ai_tutor_message_model.h"
#include "features/ai/tutor/ui/ai_tutor_message.h"

class QScrollArea;
class QVBoxLayout;

namespace quillory {

class AiTutorInput;
class AiTutorMessageWidget;
class AiTutorService;
class AnimationController;
class Core;

// The card tutor's chat sheet: the card's preview, a welcome with three
// ready-made questions, the conversation with follow-up chips under the
// newest reply, and the question field. Its thread and messages live as
// long as the sheet.
class AiTutorDialog : public QWidget {
    Q_OBJECT
public:
    struct Input {
        QString cardFront;  // as stored: a side object or plain text
        QString cardBack;
        QString boxTheme;
        QString languageCode;  // the interface's
        std::optional<QString> cardUgid;
    };

    AiTutorDialog(Core &core, Input input, QWidget *parent = nullptr);
    ~AiTutorDialog() override;

    // Opens the sheet over `context`'s window; completes once it closed.
    static QCoro::Task<void> show(Core &core, QWidget *context, Input input);

    const QList<AiTutorMessage> &messages() const { return _messages; }
    bool isLoading() const { return _isLoading; }
    bool isCreatingThread() const { return _isCreatingThread; }
    const QString &aiLanguage() const { return _aiLanguage; }
    AiTutorInput *input() const { return _input; }
    // The bubbles on screen, oldest first.
    QList<AiTutorMessageWidget *> bubbles() const;
    QWidget *emptyState() const { return _empty; }
    QWidget *cardPreview() const { return _preview; }
    QWidget *loadingIndicator() const { return _loading; }
    // The preview's text as it is cut (before the label's own ellipsis).
    static QString previewText(const QString &cardFront);

    void sendSuggestion(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildCardPreview();
    QWidget *buildEmptyState();
    QWidget *buildLoadingIndicator();
    QCoro::Task<void> createThread();
    QCoro::Task<void> sendMessage(std::optional<QString> suggestion);
    void rebuildMessages();
    void scrollToBottom();

    Core &_core;
    Input _in;
    std::shared_ptr<AiTutorService> _service;
    QList<AiTutorMessage> _messages;
    bool _isLoading = false;
    bool _isCreatingThread = false;
    QString _aiLanguage = QStringLiteral("en");
    QScrollArea *_scroll = nullptr;
    QWidget *_list = nullptr;
    QVBoxLayout *_listColumn = nullptr;
    QList<QPointer<AiTutorMessageWidget>> _bubbles;
    QWidget *_empty = nullptr;
    QWidget *_preview = nullptr;
    QWidget *_loading = nullptr;
    AiTutorInput *_input = nullptr;
    AnimationController *_scrollMotion = nullptr;
    bool _followBottom = false;  // a new row asks for the bottom
    bool _atBottom = true;
};

}  // namespace quillory
