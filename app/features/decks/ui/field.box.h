#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

class QLabel;
class QVBoxLayout;

namespace quillory {

class ActionButtonsLayout;
class DecksModule;
class ElidedLabel;
class FloatingFantasyElements;
class MainButton;
class MainContentWidget;
class OverlayEntry;
class TimeTillTest;

// The screen of one deck: its title and progress, the stars and chart, the
// countdown to its next test, the action buttons and the main button. It
// keeps its own copy of the deck, refreshed from the server when it opens
// and whenever a module it opened is left.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Config {
        Json boxData = Json::object();
        // The deck may have changed: after the back control, an edit, an
        // archive or a delete.
        std::function<void()> onBoxUpdated;
        // Wide layout: the deck was archived or deleted (instead of closing).
        std::function<void()> onBoxRemoved;
        // The deck was read again from the server (on entry and when a
        // module closes): the list beside it takes the same figures.
        std::function<void(const Json &)> onBoxRefreshed;
    };

    FieldBox(DecksModule &context, Config config, QWidget *parent = nullptr);

    // Pushes the screen as a page (the narrow layout's deck list).
    static FieldBox *open(QWidget *from, DecksModule &context, Config config);

    const Json &boxData() const { return _boxData; }
    const Json &boxInfo() const { return _boxInfo; }
    const Json &boxStatus() const { return _boxStatus; }
    int testTimeInterval() const { return _testTimeInterval; }
    double progress() const;
    bool isWide() const;
    // Whether the entry load has ended (either way).
    bool isEntryLoaded() const { return _entryLoaded; }

    MainContentWidget *content() const { return _content; }
    TimeTillTest *countdown() const;
    ActionButtonsLayout *actions() const { return _actions; }
    MainButton *mainButton() const { return _mainButton; }

    QCoro::Task<void> editBox();
    // The add-cards sheet.
    OverlayEntry *addCards();
    // The narrow header's back control.
    void goBack();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend struct FieldBoxTestAccess;

    QCoro::Task<void> _loadOnEntry();
    QCoro::Task<void> _handleRefresh();
    OverlayEntry *_showBoxOptions();
    QCoro::Task<void> _handleDelete();
    QCoro::Task<void> _handleArchive();
    void _initializeData();
    void build();
    void applyData();
    QWidget *buildNarrowHeader();
    QWidget *_buildTabletHeader();
    void refreshHeader();
    void refreshCountdown();
    void closePage();
    std::function<void()> refreshCallback();

    DecksModule &_context;
    Config _config;
    Json _boxData;
    Json _boxInfo = Json::object();
    Json _boxStatus = Json::object();
    int _testTimeInterval = 0;
    bool _entryLoaded = false;
    bool _built = false;
    bool _builtWide = false;
    QString _builtTheme;

    QVBoxLayout *_column = nullptr;
    QWidget *_header = nullptr;
    ElidedLabel *_title = nullptr;
    QWidget *_progressBar = nullptr;
    QLabel *_percent = nullptr;
    MainContentWidget *_content = nullptr;
    QWidget *_countdownSlot = nullptr;
    QPointer<TimeTillTest> _countdown;
    ActionButtonsLayout *_actions = nullptr;
    MainButton *_mainButton = nullptr;
    QWidget *_paper = nullptr;
    QPointer<FloatingFantasyElements> _fantasy;
};

}  // namespace quillory
