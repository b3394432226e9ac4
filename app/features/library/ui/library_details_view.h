#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "features/library/library_details.h"
#include "features/library/ui/library_look.h"

namespace quillory {

class LibraryWidget;

namespace library_views {

// A side's view: its text (rich when it holds markup) with its pictures.
QWidget *cardContent(const LibrarySampleSide &side, const QFont &font, const QColor &color, bool front,
                     QWidget *parent);
// The text alone.
QWidget *textContent(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
// The wide window's details dialog, and its loading view.
QWidget *detailsDialog(LibraryWidget &tab, const nlohmann::ordered_json &deck, const LibraryDeckDetails &details);
QWidget *loadingDialog(const LibraryLook &look);
// The narrow window's sheets.
QWidget *detailsSheet(LibraryWidget &tab, const nlohmann::ordered_json &deck, const LibraryDeckDetails &details);
QWidget *loadingSheet(const LibraryLook &look, int windowHeight);

}  // namespace library_views

// The round speaker of a sample front: a speaker, or bars while it is read.
class LibrarySpeakerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LibrarySpeakerButton(QWidget *parent = nullptr);
    void setSpeaking(bool speaking);
    bool isSpeaking() const { return _speaking; }
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _speaking = false;
};

}  // namespace quillory
