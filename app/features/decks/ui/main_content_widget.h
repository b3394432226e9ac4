#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <nlohmann/json.hpp>

namespace quillory {

class Core;
class AnimationController;
class StarsBox;

// The middle of the deck screen: the stars over the deck's chart (framed by
// the theme's picture in the fantasy and anime themes of the narrow
// layout), or the empty-deck view for a deck without cards.
class MainContentWidget : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    MainContentWidget(Core &context, Json boxData, Json boxInfo, Json boxStatus, QWidget *parent = nullptr);

    void setInputs(Json boxData, Json boxInfo, Json boxStatus);

    // The chart's size for the side of the space it gets.
    static qreal centreValue(qreal side, bool wide, const QString &themeName);
    // The side of the framed picture's square (fantasy and anime).
    static qreal mediaSide(qreal value, const QString &themeName);

    // What the centre shows now: "empty", "chart", "papercraft" or "framed".
    QString centreKind() const { return _kind; }
    qreal value() const { return _value; }
    QWidget *centre() const { return _centre; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _getCurrentThemeMode() const;
    void rebuild();
    void layoutCentre();

    Core &_context;
    Json _boxData;
    Json _boxInfo;
    Json _boxStatus;
    QString _kind;
    qreal _value = 0;
    QString _builtFor;
    StarsBox *_stars = nullptr;
    QWidget *_centre = nullptr;
    QWidget *_empty = nullptr;
};

}  // namespace quillory
