#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;
class QScrollArea;

namespace quillory {

class Core;

// The page that creates a deck (title and subject) or edits one (title and
// picture). One request saves it; on success the page closes with
// {"title", "iconId", "iconTitle", "success"} and the opener reloads.
class AddEditBox : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    AddEditBox(Core &context, std::optional<Json> deck, QWidget *parent = nullptr);

    // Pushes the page on the navigator of `from` and answers its result:
    // none when the user went back.
    static QCoro::Task<std::optional<QVariantMap>> open(QWidget *from, Core &context,
                                                        std::optional<Json> deck = std::nullopt);

    bool isEditMode() const { return _deck.has_value(); }
    std::optional<int> selectedSubject() const { return _selectedSubject; }
    const QString &selectedCategory() const { return _selectedCategory; }
    bool isGrid() const { return _grid; }
    bool isSaving() const { return _saving; }
    bool isWide() const;
    // The save button's state: "saving", "guide" or "normal".
    QString saveButtonState(bool compact) const;
    QLineEdit *titleField() const { return _title; }

    // The subject ids shown for the picked category.
    QStringList filteredSubjects() const;
    void selectCategory(const QString &category);
    void setGrid(bool grid);
    void onIconSelected(int indexInShown);
    void dismissKeyboardAndGuide();
    QCoro::Task<void> handleSave();

Q_SIGNALS:
    void finished(const QVariant &result);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // The preview and the save button, which follow the title and its focus.
    void refreshLive();
    QWidget *buildSubjects(QWidget *parent, bool wide);
    QWidget *buildPills(QWidget *parent, bool wide);
    QWidget *buildPreview(QWidget *parent);
    QPushButton *buildSaveButton(QWidget *parent, bool compact);
    QWidget *buildToggle(QWidget *parent);
    void close(const QVariant &result);

    Core &_context;
    std::optional<Json> _deck;
    std::optional<int> _selectedSubject;
    QString _selectedCategory = QStringLiteral("All");
    bool _grid = true;
    bool _saving = false;
    bool _titleFocused = false;
    bool _builtWide = false;
    bool _closed = false;
    QString _titleText;
    QLineEdit *_title = nullptr;
    QWidget *_body = nullptr;
    QWidget *_previewSlot = nullptr;
    QWidget *_saveSlot = nullptr;
    bool _rebuilding = false;
    int _builtWidth = -1;
};

}  // namespace quillory
