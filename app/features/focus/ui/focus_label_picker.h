#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus.provider.h"
#include "features/focus/focus_label.model.h"
#include "features/focus/ui/focus_style.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QLayout;
class QVBoxLayout;

namespace quillory {

class FocusModule;

class LabelSuggestions;

// What the label picker chose; no id: no label.
struct FocusLabelChoice {
    std::optional<QString> labelUgid;
    bool operator==(const FocusLabelChoice &) const = default;
};

// The colour of a label's text, the dim one when it has none.
QColor focusLabelColor(const FocusPalette &palette, const std::optional<QString> &color);

// A rounded pill: a leading glyph (else a dot of the colour), the text and
// an optional trailing glyph. Without a tap callback it does not react.
class FocusLabelChip : public QAbstractButton {
public:
    FocusLabelChip(const FocusPalette &palette, QString text, std::optional<QColor> color = std::nullopt,
                   QString leading = {}, bool selected = false, QString trailing = {}, QString tooltip = {},
                   std::function<void()> onTap = {}, QWidget *parent = nullptr);
    bool selected() const { return _selected; }
    QString chipText() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusPalette _palette;
    QString _text;
    QColor _color;
    QString _leading;
    bool _selected;
    QString _trailing;
    // Kept apart from the widget's font, which style sheets around may change.
    QFont _font;
};

// A compact read-only dot and name.
class FocusLabelTag : public QWidget {
public:
    FocusLabelTag(const FocusLabel &label, const FocusPalette &palette, int maxWidth, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FocusLabel _label;
    FocusPalette _palette;
    int _maxWidth;
};

// The eight label colours; a tap reports its hex text.
class FocusLabelSwatches : public QWidget {
public:
    FocusLabelSwatches(const FocusPalette &palette, std::optional<QString> selected,
                       std::function<void(const QString &)> onPick, QWidget *parent = nullptr);
};

// Finds, picks and creates labels.
class FocusLabelPicker : public QWidget {
public:
    FocusLabelPicker(FocusProvider &focus, LabelSuggestions &suggestions, const FocusPalette &palette,
                     std::optional<QString> currentLabelUgid, std::function<void(const FocusLabel &)> onPick,
                     std::function<void()> onNoLabel = {}, bool autofocus = false, QWidget *parent = nullptr);

    QLineEdit *search() const { return _search; }
    bool busy() const { return _busy; }
    std::optional<QString> chosenColor() const { return _color; }
    void submit();
    QCoro::Task<void> create(QString name, QString color);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    // The chips' area as high as its rows at the present width, at most 200;
    // the sheet holding the picker fits itself again.
    void _fitMatches(bool rebuilt);

    QPointer<FocusProvider> _focus;
    QPointer<LabelSuggestions> _suggestions;
    FocusPalette _palette;
    std::optional<QString> _current;
    std::function<void(const FocusLabel &)> _onPick;
    std::function<void()> _onNoLabel;
    bool _autofocus;
    std::optional<QString> _color;
    bool _busy = false;
    QLineEdit *_search;
    QWidget *_results;
    QVBoxLayout *_resultsColumn;
    QPointer<QScrollArea> _matches;
    QLayout *_matchesFlow = nullptr;
    QList<FocusLabel> _shownLabels;
};

// The quick-pick row of labels under a timer's ring.
class FocusLabelBar : public QWidget {
public:
    FocusLabelBar(FocusModule &app, QString timerUgid, const FocusPalette &palette, QWidget *parent = nullptr);
    // The key the bar was last built for.
    struct Key {
        QList<FocusLabel> labels;
        std::optional<QString> current;
        bool busy = false;
        bool operator==(const Key &) const = default;
    };
    QList<FocusLabelChip *> chips() const;

protected:
    bool event(QEvent *event) override;

private:
    Key _key() const;
    void _rebuild();
    void _pick();

    FocusModule &_app;
    QPointer<FocusProvider> _focus;
    QString _timerUgid;
    FocusPalette _palette;
    std::optional<Key> _built;
};

QCoro::Task<std::optional<FocusLabelChoice>> showFocusLabelPicker(QWidget *context, FocusModule &app,
                                                                  std::optional<QString> currentLabelUgid);
// Asks what a stopped run was for; the held sessions are filed however it ends.
QCoro::Task<void> askFocusLabel(QWidget *context, FocusModule &app, FocusUnfiled unfiled, QString timerName);
QCoro::Task<void> editFocusLabel(QWidget *context, FocusProvider &focus, FocusPalette palette, FocusLabel label);
QCoro::Task<void> showFocusLabelManager(QWidget *context, FocusModule &app);

}  // namespace quillory
