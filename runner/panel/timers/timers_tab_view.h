#pragma once

#include <QWidget>
#include <optional>

namespace quillory::runner {

class BrandDashedAddRow;
class BrandLabel;
class KeyedColumn;
class PanelModel;
class QuickStartSection;
class StartPomodoroCard;
class TimerEditorCard;

// The Timers tab: the start card, one entry per listed timer (its row or
// the card open in its place), the show-more row, the new-timer card or
// row, the error line and the quick start. Pushes update it in place; a
// tick repaints only the running clocks.
class TimersTabView : public QWidget {
    Q_OBJECT
public:
    explicit TimersTabView(PanelModel &model, QWidget *parent = nullptr);

    static std::optional<QString> editorKey(const PanelModel &model);
    void refresh();
    void tick();

    KeyedColumn *column() const { return _column; }
    TimerEditorCard *newEditor() const { return _newEditor; }
    QuickStartSection *quickStart() const { return _quick; }

Q_SIGNALS:
    // The tab's height may have changed: the panel measures again.
    void contentChanged();

private:
    PanelModel &_model;
    StartPomodoroCard *_start;
    KeyedColumn *_column;
    QWidget *_more;
    BrandLabel *_moreText;
    TimerEditorCard *_newEditor = nullptr;
    BrandDashedAddRow *_addRow;
    BrandLabel *_error;
    QuickStartSection *_quick;
    std::optional<QString> _editorKey;
    std::optional<QString> _recent;
};

}  // namespace quillory::runner
