#pragma once

#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

class QAbstractButton;

namespace quillory {

class DecksModule;

// The deck screen's action area: the add-first-card button for an empty
// deck, the offline layout while offline, else the buttons that add cards,
// review, list the cards and, for language decks, open the stories. Adding
// is locked while a test is due or under way unless the user allowed it.
class ActionButtonsLayout : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    ActionButtonsLayout(DecksModule &context, Json boxData, Json boxInfo, Json boxStatus,
                        std::function<void()> onAddCards, std::function<void()> onRefresh, QWidget *parent = nullptr);

    void setInputs(Json boxData, Json boxInfo, Json boxStatus);

    bool allowAddCardsDuringTest() const { return _allowAddCardsDuringTest; }
    bool isLocked() const;
    // "empty", "offline", "wide" or "narrow".
    QString shownLayout() const { return _shown; }

    // The button taps.
    void addCards();
    void openModule(const QString &type);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend struct ActionButtonsLayoutTestAccess;

    bool _isStoryDeck() const;
    void _openStory();
    void _loadSetting();
    void rebuild();
    QWidget *_buildTabletLayout(bool locked);
    QWidget *_buildTabletButton(const QString &icon, bool papercraft, const QString &label, std::function<void()> onTap,
                                bool isLocked, const char *name);
    QWidget *_buildStoryBar();
    QWidget *buildNarrow(bool locked);
    int windowWidth() const;

    DecksModule &_context;
    Json _boxData;
    Json _boxInfo;
    Json _boxStatus;
    std::function<void()> _onAddCards;
    std::function<void()> _onRefresh;
    bool _allowAddCardsDuringTest = false;
    QString _shown;
    QString _builtKey;
    QWidget *_content = nullptr;
};

}  // namespace quillory
