#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/focus/focus_minimal_view.h"

class QLabel;

namespace quillory {

class AnimationController;
class FocusMinimalViewPreview;

// The colours and font a host gives the picker and its cards.
struct MinimalViewPickerLook {
    bool papercraft = false;
    QColor accent;
    QColor textColor;
    QColor dimColor;
    QString fontFamily;
};

// One preview card of the picker: the picture at 1.45 : 1, a settings badge on
// the "Default" card, a check when selected, the name under it. A selected
// card ignores taps; accessibility sees a checkable button of an exclusive
// group.
class MinimalViewCard : public QAbstractButton {
public:
    MinimalViewCard(const QString &label, bool isDefault, FocusMinimalView preview, const MinimalViewPickerLook &look,
                    QWidget *parent = nullptr);

    bool selected() const { return _selected; }
    void setSelected(bool selected, bool animate);
    bool isDefault() const { return _isDefault; }
    QString label() const { return _label; }
    FocusMinimalViewPreview *preview() const { return _preview; }
    // The card's height at `width`, its name taking `lines` lines (1 or 2).
    int heightAt(int width, int lines) const;
    // The lines the name needs at `width`, at most 2.
    int labelLines(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override {}

private:
    QRectF _previewRect() const;
    QRectF _labelRect() const;
    QFont _labelFont(bool bold) const;

    QString _label;
    bool _isDefault;
    MinimalViewPickerLook _look;
    bool _selected = false;
    FocusMinimalViewPreview *_preview;
    QWidget *_badges;
    AnimationController *_select;
};

// The minimal views as preview cards (after a "Default" card when asked):
// one column per entry up to three, each floor((width − gaps) / columns)
// wide within 72..150, wrapping with 8 between cards and rows.
class FocusMinimalViewPicker : public QWidget {
public:
    using OnChanged = std::function<void(std::optional<FocusMinimalView>)>;

    static constexpr int kGap = 8;
    static constexpr int kMinCard = 72;
    static constexpr int kMaxCard = 150;

    FocusMinimalViewPicker(std::optional<FocusMinimalView> value, OnChanged onChanged,
                           const MinimalViewPickerLook &look, bool showDefault, FocusMinimalView defaultView,
                           QWidget *parent = nullptr);

    std::optional<FocusMinimalView> value() const { return _value; }
    void setValue(std::optional<FocusMinimalView> value);
    // The view the "Default" card previews.
    void setDefaultView(FocusMinimalView view);
    const QList<MinimalViewCard *> &cards() const { return _cards; }

    // A card's width in a picker `width` wide with `entries` cards.
    static int cardWidth(int width, int entries);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Places the cards for `width`; gives the height they take.
    int _layout(int width, bool apply) const;
    void _sync(bool animate);

    std::optional<FocusMinimalView> _value;
    OnChanged _onChanged;
    MinimalViewPickerLook _look;
    bool _showDefault;
    FocusMinimalView _defaultView;
    QList<MinimalViewCard *> _cards;
    QList<std::optional<FocusMinimalView>> _entries;
};

// What a host sets on the settings row, to match its own rows.
struct MinimalViewRowLook {
    bool papercraft = false;
    QColor textColor;
    QColor dimColor;
    QString fontFamily;
    std::optional<QColor> accent;     // the theme's switch colour when none
    std::optional<QColor> iconColor;  // brown on paper, white at 70 % when none
    qreal titleSize = 15;
    QFont::Weight titleWeight = QFont::DemiBold;
    QMargins padding{16, 10, 16, 10};  // left is the start side
    int iconSize = 22;
    qreal gap = 12;  // between the icon and the text
    qreal hintSize = 12;
};

// The settings row of the default minimal view: an hourglass icon, the title
// and hint, and the picker that follows and writes the store. Loads the store
// when first shown.
class FocusMinimalViewRow : public QWidget {
public:
    FocusMinimalViewRow(FocusMinimalViewStore &store, const MinimalViewRowLook &look, QWidget *parent = nullptr);
    FocusMinimalViewPicker *picker() const { return _picker; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _pad();

    FocusMinimalViewStore &_store;
    QMargins _padding;
    FocusMinimalViewPicker *_picker;
    bool _shownOnce = false;
};

}  // namespace quillory
