#pragma once

#include <QAbstractButton>
#include <QList>
#include <array>
#include <optional>

class QMenu;

namespace quillory::runner {

class BrandButton;
class PanelModel;

// The chips' widths for a row of `available` points: spare width shared
// equally, a shortage taken in proportion to each natural width. None (the
// chips keep their natural widths) while a width is unknown or the row has
// no room left after its two 6 pt gaps.
std::optional<std::array<qreal, 3>> quickChipWidths(std::optional<qreal> available,
                                                    const std::array<std::optional<qreal>, 3> &natural);

// A pomodoro, a stopwatch or a countdown started with one click.
class QuickStartSection : public QWidget {
    Q_OBJECT
public:
    explicit QuickStartSection(PanelModel &model, QWidget *parent = nullptr);
    void refresh();
    BrandButton *chip(int index) const { return _chips[size_t(index)]; }
    // The countdown lengths' menu, as it pops up at the pointer.
    std::unique_ptr<QMenu> makeCountdownMenu();
    // Set by tests: a menu is built but not shown.
    static inline bool showMenus = true;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCountdownMenu();
    void fitChips();

    PanelModel &_model;
    QWidget *_row;
    std::array<BrandButton *, 3> _chips{};
};

// The card at the top of an empty list: starts a pomodoro.
class StartPomodoroCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit StartPomodoroCard(PanelModel &model, QWidget *parent = nullptr);
    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    PanelModel &_model;
};

}  // namespace quillory::runner
