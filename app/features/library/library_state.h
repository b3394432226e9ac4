#pragma once

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// What the library tab has picked and loaded; one object kept with the tab
// and read by both layouts, so the picks survive a switch between them.
class LibraryState : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using QObject::QObject;

    QString selectedCategory;
    QString selectedSubject;
    // The content language by its name key ("English" …); empty until picked.
    QString selectedLanguage;
    // Category name to a list of subject names, in the order given.
    Json categories = Json::object();
    bool isLoadingCategories = false;
    bool languageChosen = false;
    // The library decks of the picked subject, kept whole, in server order.
    Json sharedBoxes = Json::array();
    bool isLoadingBoxes = false;
    bool showBoxList = false;
    // The speech key of the sample front being read aloud.
    std::optional<QString> speakingText;

    // The subjects of `category`, empty when it is not in the tree.
    QStringList subjectsOf(const QString &category) const;
    QStringList categoryNames() const;

    // Every change is followed by this; the views redraw from the fields.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

}  // namespace quillory
