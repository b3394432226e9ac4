#pragma once

#include <QWidget>
#include <nlohmann/json.hpp>

namespace quillory {

class Core;

// Six stars over the deck's chart: as many filled as the highest position
// that holds a card.
class StarsBox : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    StarsBox(Core &context, Json sections, QWidget *parent = nullptr);

    void setSections(Json sections);
    int filledStars() const { return _calculateFilledStars(_sections); }

    QSize sizeHint() const override { return {6 * 32 + 5 * 6, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend struct StarsBoxTestAccess;

    // 6 when section_6 holds cards, else 5 for section_5, … 1 for
    // section_one, else 0; absent or non-numeric counts are 0.
    static int _calculateFilledStars(const Json &sections);
    void _buildStar(class QPainter &p, const QRectF &box, bool filled, bool anime, bool papercraft) const;

    Core &_context;
    Json _sections;
};

}  // namespace quillory
