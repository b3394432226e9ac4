/*
 * Looks up the tutor's fixed texts by language code and tells which codes are written right to
 * left. The text getters share one path: entryOf picks a row of a constant table, and utf8 turns
 * the chosen field into a QString. Nothing is cached or changed, so calls may come in any order.
 * The direction test does not consult the table, so a new right-to-left language needs both a row
 * and a place in isRtl.
 */
#include "features/ai/tutor/ai_tutor_constants.h"

#include <array>

namespace quillory::AiTutorConstants {

namespace {

// One language's row. The fields are filled by position, so a new row must keep the order code,
// title, welcome, suggestions, placeholder.
struct Entry {
    const char *code;
    const char *title;
    const char *welcome;
    std::array<const char *, 3> suggestions;
    const char *placeholder;
};

// clang-format off
constexpr Entry kTable[] = {
    {"en", "AI Tutor", "Ask me anything about this card!", {"Explain this concept", "Give me an example", "Why is this important?"}, "Ask your question..."},
    {"fa", "دستیار هوشمند", "هر سوالی درباره این کارت داری بپرس!", {"این مفهوم رو توضیح بده", "یه مثال بزن", "چرا این مهمه؟"}, "سوالت رو بنویس..."},
    {"ar", "المعلم الذكي", "اسألني أي شيء عن هذه البطاقة!", {"اشرح هذا المفهوم", "أعطني مثالاً", "لماذا هذا مهم؟"}, "اكتب سؤالك..."},
    {"de", "KI-Tutor", "Frag mich alles über diese Karte!", {"Erkläre dieses Konzept", "Gib mir ein Beispiel", "Warum ist das wichtig?"}, "Stelle deine Frage..."},
    {"fr", "Tuteur IA", "Posez-moi une question sur cette carte!", {"Explique ce concept", "Donne-moi un exemple", "Pourquoi est-ce important?"}, "Posez votre question..."},
    {"es", "Tutor IA", "¡Pregúntame cualquier cosa sobre esta tarjeta!", {"Explica este concepto", "Dame un ejemplo", "¿Por qué es importante?"}, "Escribe tu pregunta..."},
    {"it", "Tutor IA", "Chiedimi qualsiasi cosa su questa carta!", {"Spiega questo concetto", "Dammi un esempio", "Perché è importante?"}, "Scrivi la tua domanda..."},
    {"pt", "Tutor IA", "Pergunte-me qualquer coisa sobre este cartão!", {"Explique este conceito", "Dê-me um exemplo", "Por que isso é importante?"}, "Escreva sua pergunta..."},
    {"ru", "ИИ-репетитор", "Спросите меня о чём угодно по этой карточке!", {"Объясни эту концепцию", "Приведи пример", "Почему это важно?"}, "Напишите ваш вопрос..."},
    {"zh", "AI导师", "问我关于这张卡片的任何问题！", {"解释这个概念", "给我一个例子", "为什么这很重要？"}, "输入你的问题..."},
    {"ja", "AIチューター", "このカードについて何でも聞いてください！", {"この概念を説明して", "例を挙げて", "なぜこれは重要？"}, "質問を入力..."},
    {"ko", "AI 튜터", "이 카드에 대해 무엇이든 물어보세요!", {"이 개념을 설명해줘", "예를 들어줘", "왜 이게 중요해?"}, "질문을 입력하세요..."},
    {"tr", "AI Öğretmen", "Bu kart hakkında bana bir şey sor!", {"Bu kavramı açıkla", "Bir örnek ver", "Bu neden önemli?"}, "Sorunuzu yazın..."},
    {"nl", "AI Tutor", "Vraag me alles over deze kaart!", {"Leg dit concept uit", "Geef me een voorbeeld", "Waarom is dit belangrijk?"}, "Stel je vraag..."},
    {"sv", "AI-handledare", "Fråga mig vad som helst om detta kort!", {"Förklara detta koncept", "Ge mig ett exempel", "Varför är detta viktigt?"}, "Skriv din fråga..."},
    {"no", "AI-veileder", "Spør meg om hva som helst om dette kortet!", {"Forklar dette konseptet", "Gi meg et eksempel", "Hvorfor er dette viktig?"}, "Skriv spørsmålet ditt..."},
    {"el", "AI Καθηγητής", "Ρώτησέ με οτιδήποτε για αυτή την κάρτα!", {"Εξήγησε αυτή την έννοια", "Δώσε μου ένα παράδειγμα", "Γιατί είναι σημαντικό;"}, "Γράψε την ερώτησή σου..."},
};
// clang-format on

QString utf8(const char *text) {
    return QString::fromUtf8(text);
}

// Compares the whole code, case included: "de" finds the German row, while "de-AT" and "DE" match
// none and get row 0. The English row must therefore stay first. The reference points into the
// static table, so it stays valid after the call.
const Entry &entryOf(const QString &code) {
    for (const Entry &e : kTable)
        if (code == QLatin1String(e.code)) return e;
    return kTable[0];
}

}  // namespace

// "he" and "ur" count as right-to-left without having a row, so their texts are the English ones.
bool isRtl(const QString &languageCode) {
    return languageCode == QLatin1String("fa") || languageCode == QLatin1String("ar") ||
           languageCode == QLatin1String("he") || languageCode == QLatin1String("ur");
}

QString getTitle(const QString &languageCode) {
    return utf8(entryOf(languageCode).title);
}

QString getWelcomeMessage(const QString &languageCode) {
    return utf8(entryOf(languageCode).welcome);
}

// Keeps the row's order. A row with fewer than three literals would leave null pointers in the
// array, which fromUtf8 turns into empty suggestions.
QStringList getSuggestions(const QString &languageCode) {
    QStringList out;
    for (const char *s : entryOf(languageCode).suggestions) out << utf8(s);
    return out;
}

QString getPlaceholder(const QString &languageCode) {
    return utf8(entryOf(languageCode).placeholder);
}

}  // namespace quillory::AiTutorConstants
