#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace quillory {

class AnimationClock;
class AnimationController;

// The tutor's text box: a plain text edit that keeps an input method's
// preedit as its composing range, sees Enter before its text input does
// and holds at most AiTutorInput::kMaxLength UTF-16 units, whether typed,
// pasted or committed.
class AiTutorTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AiTutorTextEdit(QWidget *parent = nullptr);

    bool isComposing() const { return !_preedit.isEmpty(); }
    const QString &preedit() const { return _preedit; }
    int length() const { return int(toPlainText().size()); }

    // Where the box answers a key before its text input; true when handled.
    std::function<bool(QKeyEvent *)> keyFilter;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Units left for `incoming` in place of the selection.
    qsizetype room() const;

    QString _preedit;
};

// The question field of both tutor screens: the text box, the counter from
// 450 characters on and the send button. The host reads the text when
// `send` comes and clears it itself.
class AiTutorInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;
    static constexpr int kCounterFrom = 450;

    AiTutorInput(const AnimationClock &pace, QString languageCode, bool autofocus, QWidget *parent = nullptr);

    AiTutorTextEdit *field() const { return _field; }
    QString text() const { return _field->toPlainText(); }
    void setText(const QString &text);
    void clear() { _field->clear(); }

    bool isLoading() const { return _loading; }
    // Busy: sending is refused and the button turns. Turning idle again
    // takes the focus back while the host is on top.
    void setLoading(bool loading);
    bool canSend() const;
    QWidget *sendButton() const { return _send; }
    // The counter's text ("450/500"), empty while hidden.
    QString counterText() const;
    Qt::LayoutDirection fieldDirection() const { return _field->layoutDirection(); }

Q_SIGNALS:
    void send();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool onKey(QKeyEvent *event);
    void insertNewline();
    void sendAfterImeNewline();
    void handleSubmit();
    void refresh();
    void fitHeight();
    bool hostOnTop() const;

    QString _languageCode;
    bool _autofocus;
    bool _loading = false;
    bool _imeEnterPending = false;
    bool _focusedOnce = false;
    AiTutorTextEdit *_field = nullptr;
    QLabel *_counter = nullptr;
    QWidget *_send = nullptr;
};

}  // namespace quillory
