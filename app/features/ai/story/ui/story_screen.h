#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "features/ai/story/story_models.h"

class QTextDocument;
class QVBoxLayout;
class QStackedLayout;

namespace quillory {

class ApiException;
class Core;
class StoryApi;
class StoryLevelStore;
class StoryTextView;

// The font of a text whose script may differ from the interface's:
// "Vazirmatn" for right-to-left text, "LexendDeca" where the base is
// "Vazirmatn", else the base.
QString storyFontFor(const QString &text, const QString &baseFamily);

// A language deck's stories: the level and "Make a story" with the saved
// stories (setup), the wait (writing), and the story with its tappable words
// and word lists. Escape and the back button leave a shown story for the
// setup first.
class StoryScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { Setup, Writing, Story };

    StoryScreen(Core &core, QString boxUgid, QString boxTitle, QWidget *parent = nullptr);
    ~StoryScreen() override;

    const QString &boxUgid() const { return _boxUgid; }
    const QString &boxTitle() const { return _boxTitle; }
    View view() const;
    bool isLoaded() const { return _loaded; }
    int level() const { return _level; }
    const QList<SavedStory> &saved() const { return _saved; }
    const std::optional<Story> &story() const { return _story; }
    int difficulty() const { return _difficulty; }
    const std::optional<QString> &bookmarkUgid() const { return _bookmarkUgid; }
    bool isSaving() const { return _saving; }
    const nlohmann::ordered_json &cards() const { return _cards; }
    // The story's text view (null unless a story is shown) and how often its
    // document was built.
    StoryTextView *textView() const { return _textView; }
    int documentBuilds() const { return _documentBuilds; }
    // The word whose meaning sheet is open, if any.
    std::optional<StoryWord> shownMeaning() const { return _shownMeaning; }

    // The user's actions, as the controls run them.
    void chooseLevel(int level);
    void makeStory();
    void toggleSave();
    void openSaved(int index);
    void deleteSaved(int index);
    void newStory();
    void showMeaning(const StoryWord &word);
    // The back button and Escape: a shown story goes back to setup, else the
    // page closes.
    void back();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<nlohmann::ordered_json> loadCards();
    QCoro::Task<void> write();
    QCoro::Task<void> showError(const ApiException &error);
    QCoro::Task<void> saveOrUnsave();
    QCoro::Task<void> removeSaved(QString id);
    QCoro::Task<void> meaningSheet(StoryWord word);
    void rebuild();
    QWidget *buildHeader();
    QWidget *buildSetup();
    QWidget *buildWriting();
    QWidget *buildStory();
    QWidget *wordList(const QString &title, const QList<StoryWord> &words, QWidget *parent);
    void buildDocument();
    bool isPaper() const;
    QString baseFamily() const;

    Core &_core;
    QString _boxUgid;
    QString _boxTitle;
    std::shared_ptr<StoryApi> _api;
    std::unique_ptr<StoryLevelStore> _levels;
    nlohmann::ordered_json _cards = nlohmann::ordered_json::array();
    bool _loaded = false;
    int _level = kDefaultStoryLevel;
    QList<SavedStory> _saved;
    std::optional<Story> _story;
    int _difficulty = 5;
    std::optional<QString> _bookmarkUgid;
    bool _writing = false;
    bool _saving = false;
    std::optional<StoryWord> _shownMeaning;
    // The story's document, kept for the story and the palette it was built
    // for.
    std::unique_ptr<QTextDocument> _document;
    QList<std::pair<int, int>> _wordRanges;  // [start, end) of each word segment
    QList<StoryWord> _rangeWords;
    int _documentStory = 0;  // which story (each shown story gets a number)
    int _storyNumber = 0;
    bool _documentPaper = false;
    int _documentBuilds = 0;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyColumn = nullptr;
    QPointer<StoryTextView> _textView;
    friend class StoryTextView;
};

// The story as one document: card words dashed, others dotted; a tap on a
// word opens its meaning.
class StoryTextView : public QWidget {
    Q_OBJECT
public:
    StoryTextView(StoryScreen &screen, QTextDocument &document, QWidget *parent);
    // The word at a point of the view, if any.
    std::optional<StoryWord> wordAt(const QPoint &point) const;
    // Where a word segment's text is drawn (for taps in tests).
    QRect rectOfWord(int index) const;
    QTextDocument &document() const { return _document; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StoryScreen &_screen;
    QTextDocument &_document;
};

}  // namespace quillory
