#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "features/cards/add_edit_cards_rules.h"
#include "features/cards/image.service.h"

class QPlainTextEdit;
class QScrollArea;
class QTemporaryDir;

namespace quillory {

class Core;

class OverlayEntry;

namespace card_editor_detail {
class CardHalf;
class CardTextEdit;
class GradientButton;
}  // namespace card_editor_detail

// One picture of a side in the editor: a picture the card already had (the
// saved reference only), one added now (its compressed file and bytes), or a
// generated one (bytes only). Uploading gives it its saved reference.
struct CardImageData {
    QString file;
    QByteArray previewBytes;
    std::optional<QString> savedReference;
};
using CardImage = std::shared_ptr<CardImageData>;

// Adds a new card to a deck, or edits one card: text and up to four pictures
// a side, an AI answer and an AI picture, saved to the server and the local
// table. In new-card mode it stays open after each save for the next card.
class AddEditCardsModule : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString boxUgid;
        QString theme;  // the deck's subject, passed on to the AI
        std::optional<QString> cardTop;
        std::optional<QString> cardBottom;
        std::optional<QString> cardUgid;
        // After an edit is saved and after a removal: the host refreshes its
        // caller and closes.
        std::function<void()> onSaved;
    };
    // The platform's file picker: the chosen paths (none when cancelled).
    using FilePicker = std::function<QCoro::Task<QStringList>(QWidget *parent, bool multiple)>;
    // Gives the bytes of one offered picture.
    using ByteSource = std::function<QCoro::Task<QByteArray>()>;

    AddEditCardsModule(Core &context, Inputs inputs, QWidget *parent = nullptr);
    ~AddEditCardsModule() override;

    bool isEditMode() const { return _inputs.cardTop.has_value(); }
    const Inputs &inputs() const { return _inputs; }
    Core &context() const { return _context; }

    QPlainTextEdit *textField(bool front) const;
    QString text(bool front) const;
    void setText(bool front, const QString &text);
    const QList<CardImage> &images(bool front) const { return front ? _frontImages : _backImages; }
    void removeImage(bool front, int index);

    bool isSaving() const { return _isSaving; }
    bool isGeneratingAnswer() const { return _isGeneratingAnswer; }
    bool isGeneratingImage() const { return _isGeneratingImage; }
    std::optional<bool> processingSide() const { return _processingSide; }
    int uploadTotal() const { return _uploadTotal; }
    int uploadDone() const { return _uploadDone; }
    bool dropHover(bool front) const { return front ? _dropHoverFront : _dropHoverBack; }
    bool isPapercraft() const;
    bool isKeyboardUp() const { return _keyboardVisible; }
    // The side shown in full in the compact layout.
    bool activeSideIsFront() const;
    card_editor::Halves currentHalves() const { return _halves; }
    // "Uploading picture k of n…" while uploads remain, else empty.
    QString savingText() const;

    void setFilePicker(FilePicker picker) { _filePicker = std::move(picker); }

    // The operations of the buttons, the paste and the drop.
    QCoro::Task<void> addCard();
    QCoro::Task<void> removeCard();
    QCoro::Task<void> generateWithAI();
    QCoro::Task<void> generateImageWithAI();
    QCoro::Task<void> handleImageSelection(bool front);
    QCoro::Task<void> attachImageBytes(bool front, QList<ByteSource> sources);
    // True when a picture was taken from the clipboard (the text field then
    // pastes nothing).
    QCoro::Task<bool> pasteClipboardImage(bool front);
    void onImageDropped(bool front, const QList<QUrl> &urls);
    void setDropHover(bool front, bool hover);
    void focusSide(bool front);

    // The confirmation and progress dialogs of the removal, while open.
    OverlayEntry *removeDialog() const { return _removeDialog; }
    OverlayEntry *progressDialog() const { return _progressDialog; }

Q_SIGNALS:
    // Any change of what the editor shows.
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class card_editor_detail::CardHalf;

    void loadInitialContent();
    void rebuild();
    void relayout();
    void toast(const QString &message, int icon);
    void toastError(const QString &message);
    void showImagesLimit();
    bool isSideFull(bool front) const;
    template <typename T>
    QList<T> fitting(bool front, QList<T> items);
    void addPickedImages(bool front, QList<CompressedImage> results, int intakeEpoch);
    void countUploads();
    void pictureUploaded();
    QCoro::Task<bool> showRemoveCardDialog();
    QCoro::Task<void> reportAnswerFailure(std::exception_ptr error);
    QString tempFolder();

    Core &_context;
    Inputs _inputs;
    bool _isSaving = false;
    bool _isGeneratingAnswer = false;
    std::optional<bool> _processingSide;
    bool _isGeneratingImage = false;
    int _uploadTotal = 0;
    int _uploadDone = 0;
    bool _frontHasFocus = false;
    bool _backHasFocus = false;
    bool _frontActive = true;
    bool _keyboardVisible = false;
    QList<CardImage> _frontImages;
    QList<CardImage> _backImages;
    std::optional<nlohmann::ordered_json> _frontBase;
    std::optional<nlohmann::ordered_json> _backBase;
    bool _dropHoverFront = false;
    bool _dropHoverBack = false;
    // Raised by each successful new-card save: intakes that began before it
    // belong to the saved card and are dropped.
    int _intakeEpoch = 0;
    card_editor::Halves _halves;
    FilePicker _filePicker;
    // The compressed pictures of this editor; removed with its last user
    // (the editor or a save still uploading).
    std::shared_ptr<QTemporaryDir> _tempDir;

    QWidget *_cardArea = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_halvesHost = nullptr;
    card_editor_detail::CardHalf *_frontHalf = nullptr;
    card_editor_detail::CardHalf *_backHalf = nullptr;
    QWidget *_bottomBar = nullptr;
    card_editor_detail::GradientButton *_saveButton = nullptr;
    card_editor_detail::GradientButton *_removeButton = nullptr;
    card_editor_detail::GradientButton *_hideKeyboardButton = nullptr;
    QPointer<OverlayEntry> _removeDialog;
    QPointer<OverlayEntry> _progressDialog;
};

}  // namespace quillory
