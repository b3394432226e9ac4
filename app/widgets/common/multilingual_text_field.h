#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QStackedLayout;

namespace quillory {

class AiMarkdownText;

// A card side's input: its direction and font follow the typed text, and a
// text with math or markup shows rendered while the field is not edited. A
// tap on the rendered text edits it again.
class MultilingualTextField : public QWidget {
    Q_OBJECT
public:
    MultilingualTextField(const QString &text, const QString &hintText, std::function<void(const QString &)> onChanged,
                          std::function<void()> onEdited, QWidget *parent = nullptr);

    QString text() const;
    // A text set from outside (an AI answer, say) shows rendered unless the
    // field has the focus.
    void setText(const QString &text);
    QPlainTextEdit *editor() const { return _editor; }
    bool isPreviewShown() const;
    Qt::LayoutDirection textDirection() const { return _direction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged(bool byUser);
    void refresh();

    std::function<void(const QString &)> _onChanged;
    std::function<void()> _onEdited;
    QStackedLayout *_stack;
    QPlainTextEdit *_editor;
    AiMarkdownText *_preview;
    Qt::LayoutDirection _direction = Qt::LeftToRight;
    bool _focused = false;
    bool _editing = false;
    bool _settingText = false;
    bool _formatting = false;
};

}  // namespace quillory
