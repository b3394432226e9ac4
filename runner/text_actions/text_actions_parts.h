#pragma once

#include <QFont>
#include <QHash>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

#include "panel/kit/brand.h"
#include "panel/kit/panel_icon_button.h"

class QLabel;
class QCheckBox;
class QVBoxLayout;

namespace quillory::runner {

// The panel's Lexend Deca face at a size and Qt weight.
QFont panelFont(qreal px, QFont::Weight weight = QFont::Normal);

class TextActionsModel;

// The text-action panel's symbols, by name ("gearshape", "xmark", "pencil",
// "doc.on.doc", "wifi.slash", …); the pins come from the panels' own set.
void paintTextActionSymbol(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &tint);
QPixmap textActionSymbol(const QString &symbol, const QColor &tint, int size, qreal dpr = 1.0);
// The failure's symbol for its code.
QString failureSymbol(const QString &code);
// Line feeds as spaces, cut after 140 characters at a grapheme boundary.
QString sourcePreview(const QString &text);

// A PanelIconButton drawing the text-action symbols; its symbol and tint change in place.
class TextActionButton : public PanelIconButton {
    Q_OBJECT
public:
    TextActionButton(const QString &symbol, const QString &help, QColor tint, qreal size, std::function<void()> action,
                     QWidget *parent = nullptr);
    void setSymbol(const QString &symbol, const QColor &tint);
    const QString &symbol() const { return _symbol; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _symbol;
    QColor _tint;
    qreal _size;
};

// Plain text wrapped onto at most `maxLines` lines, the last one elided.
class LinesLabel : public QWidget {
    Q_OBJECT
public:
    LinesLabel(int maxLines, QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return _text; }
    void setColor(const QColor &color);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The lines shown at a width (the last one elided when cut).
    QStringList lines(int width) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    QColor _color;
    int _maxLines;
};

// A part of the panel's body: it reads the model again on refresh.
class TextActionsPart : public QWidget {
    Q_OBJECT
public:
    TextActionsPart(TextActionsModel &model, QWidget *parent) : QWidget(parent), _model(model) {}
    virtual void refresh() = 0;

protected:
    TextActionsModel &_model;
};

// A captioned plain-text editor of a fixed height; every keystroke writes through.
class SideEditor : public QWidget {
    Q_OBJECT
public:
    SideEditor(const QString &title, int height, std::function<void(const QString &)> write, QWidget *parent = nullptr);
    // Shows `text` unless it already does (the cursor stays while typing).
    void show(const QString &title, const QString &text);
    QPlainTextEdit *editor() const { return _editor; }

private:
    QLabel *_title;
    QPlainTextEdit *_editor;
};

class SaveError : public QWidget {
    Q_OBJECT
public:
    explicit SaveError(QWidget *parent = nullptr);
    void show(const std::optional<QString> &error);

private:
    QLabel *_text;
};

class CardEditor : public TextActionsPart {
    Q_OBJECT
public:
    CardEditor(TextActionsModel &model, QWidget *parent);
    void refresh() override;

private:
    SideEditor *_front;
    SideEditor *_back;
    SaveError *_error;
};

class DraftRow : public QWidget {
    Q_OBJECT
public:
    DraftRow(TextActionsModel &model, int id, QWidget *parent);
    void refresh();

private:
    TextActionsModel &_model;
    int _id;
    TextActionButton *_check;
    LinesLabel *_front;
    LinesLabel *_back;
    TextActionButton *_edit;
};

class DraftEditor : public QWidget {
    Q_OBJECT
public:
    DraftEditor(TextActionsModel &model, int id, QWidget *parent);
    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TextActionsModel &_model;
    int _id;
    SideEditor *_front;
    SideEditor *_back;
    QAbstractButton *_done;
};

// The drafts, one row each, kept by id so that an open editor survives every change.
class CardsList : public TextActionsPart {
    Q_OBJECT
public:
    CardsList(TextActionsModel &model, QWidget *parent);
    void refresh() override;

private:
    QCheckBox *_all;
    QVBoxLayout *_rows;
    QHash<int, QWidget *> _byId;
    QHash<int, bool> _editing;
    SaveError *_error;
};

class TextResult : public TextActionsPart {
    Q_OBJECT
public:
    TextResult(TextActionsModel &model, QWidget *parent);
    void refresh() override;

private:
    QLabel *_text;
    QWidget *_exampleBlock;
    QLabel *_exampleCaption;
    QLabel *_example;
};

class LoadingView : public TextActionsPart {
    Q_OBJECT
public:
    LoadingView(TextActionsModel &model, QWidget *parent);
    void refresh() override;

private:
    QLabel *_working;
    LinesLabel *_preview;
};

class FailureView : public TextActionsPart {
    Q_OBJECT
public:
    FailureView(TextActionsModel &model, QWidget *parent);
    void refresh() override;

private:
    QLabel *_symbol;
    QLabel *_title;
    QLabel *_message;
    QAbstractButton *_button;
    QString _buttonKey;
};

class SavedView : public TextActionsPart {
    Q_OBJECT
public:
    SavedView(TextActionsModel &model, QWidget *parent);
    void refresh() override;

private:
    QLabel *_message;
};

}  // namespace quillory::runner
