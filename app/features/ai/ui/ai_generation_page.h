#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "features/ai/generation/ai_generation.h"

namespace quillory {

class Core;

// A run's screen on a wizard's page: its dialogs over the page's window, its
// toasts and quota dialogs there. A child of the page, so it goes with it.
class AiGenerationPage : public AiGenerationScreen {
    Q_OBJECT
public:
    // `closePage` closes the wizard's page (the last pop after a success).
    AiGenerationPage(Core &core, QWidget *page, std::function<void()> closePage);
    ~AiGenerationPage() override;

    void openGenerating(AiJobProgressNotifier *progress) override;
    void pop() override;
    void openSuccess(std::function<void()> completion) override;
    void toast(const QString &text, bool success) override;
    void showLongFile(int needed, int remaining) override;
    void showLimit(std::optional<Json> details) override;

    QWidget *generatingDialog() const { return _generating; }
    QWidget *successDialog() const { return _success; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Core &_core;
    QPointer<QWidget> _page;
    std::function<void()> _closePage;
    QPointer<QWidget> _generating;
    QPointer<QWidget> _success;
};

}  // namespace quillory
