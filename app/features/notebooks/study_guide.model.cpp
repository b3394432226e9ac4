/*
 * Converts a study guide between its JSON text and the structs that the pages edit. Reading is
 * tolerant of a missing field but all or nothing on structure, and writing puts the keys in a
 * fixed order.
 */
#include "features/notebooks/study_guide.model.h"

#include <cmath>

namespace quillory {

using note_json::Json;

namespace study_guide_model {

QString textOf(const Json &object, const char *key) {
    return note_json::text(object, key);
}

std::optional<int> difficultyOf(const Json *value) {
    if (!value) return std::nullopt;
    // The number 3 and the text " 3 " both give 3; 3.0, "hard" and true give nothing.
    if (value->is_number_integer() || value->is_number_unsigned()) return value->get<int>();
    if (!value->is_string()) return std::nullopt;
    bool ok = false;
    const int n = QString::fromStdString(value->get<std::string>()).trimmed().toInt(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

}  // namespace study_guide_model

GuideSection GuideSection::fromJson(const Json &object) {
    GuideSection section;
    section.title = study_guide_model::textOf(object, "title");
    section.content = study_guide_model::textOf(object, "content");
    // Stricter than the title: a question that is not a string is dropped, not turned into text.
    // An empty string still counts as present and is written back.
    if (const Json *q = note_json::member(object, "question"); q && q->is_string())
        section.question = QString::fromStdString(q->get<std::string>());
    section.difficulty = study_guide_model::difficultyOf(note_json::member(object, "difficulty"));
    return section;
}

Json GuideSection::toJson() const {
    // The ordered JSON type keeps the keys as inserted. An unset optional leaves its key out
    // instead of writing null, and a difficulty read from text goes out as a number.
    Json out = Json::object();
    out["title"] = title.toStdString();
    if (question) out["question"] = question->toStdString();
    out["content"] = content.toStdString();
    if (difficulty) out["difficulty"] = *difficulty;
    return out;
}

GuideSection GuideSection::copyWith(QString newContent) const {
    GuideSection out = *this;
    out.content = std::move(newContent);
    return out;
}

StudyGuide StudyGuide::fromJsonString(const QString &text) {
    try {
        // Parse throws on malformed text, which the catch below turns into the empty guide.
        const Json doc = Json::parse(text.toStdString());
        if (!doc.is_object()) return {};
        StudyGuide guide;
        guide.title = study_guide_model::textOf(doc, "title");
        // Absent or null sections still give a guide with its title; one entry that is not an
        // object discards the whole guide, title included.
        if (const Json *sections = note_json::member(doc, "sections")) {
            if (!sections->is_array()) return {};
            for (const Json &s : *sections) {
                if (!s.is_object()) return {};
                guide.sections.append(GuideSection::fromJson(s));
            }
        }
        return guide;
    } catch (const std::exception &) {
        return {};
    }
}

QString StudyGuide::toJsonString() const {
    Json list = Json::array();
    for (const GuideSection &s : sections) list.push_back(s.toJson());
    Json out = Json::object();
    out["title"] = title.toStdString();
    out["sections"] = std::move(list);
    return QString::fromStdString(out.dump());
}

}  // namespace quillory
