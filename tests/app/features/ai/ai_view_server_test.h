#pragma once

#include <QTest>
#include <QWidget>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "providers/locale.provider.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"

namespace quillory::test {

// The AI views against the in-process stand-in: a signed-in account, a
// 1100 × 780 window with an overlay for sheets and dialogs, motion off, the
// request log, and faults set while the service runs.
class AiViewServerTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &o) override { o.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        MotionPrefs::setOverride(true);
    }
    // After the seed: the account's session and the window.
    void openWindow() {
        useSessionOf("ada@example.com");
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("lookWindow"));
        window->resize(1100, 780);
        new OverlayHost(window.get());
        window->show();
    }
    void TearDown() override {
        closeModals();
        window.reset();
        settleStartedWork();
        server->services().faults.set({});
        MotionPrefs::setOverride(std::nullopt);
        _env.context().localeProvider().setLocale(QStringLiteral("en"));
        AppServerTest::TearDown();
    }
    void closeModals() {
        while (OverlayHost *host = window ? OverlayHost::of(window.get()) : nullptr) {
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
    }
    QWidget *topModal() {
        OverlayEntry *top = OverlayHost::of(window.get())->topModal();
        return top ? top->content() : nullptr;
    }
    // Clicks a control once it stands laid out (a rebuilt view lays its new
    // controls out on a later turn).
    void click(QWidget *in, const char *name) {
        QWidget *control = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            control = in ? in->findChild<QWidget *>(QLatin1String(name)) : nullptr;
            return control && control->isVisible() && !control->size().isEmpty();
        })) << name;
        QTest::mouseClick(control, Qt::LeftButton);
    }
    // One fault rule, or none for "".
    void fail(const std::string &rule) {
        server->services().faults.set(rule.empty() ? std::vector<qserver::FaultRule>{}
                                                   : std::vector<qserver::FaultRule>{*qserver::parseFaultRule(rule)});
    }
    // The logged bodies sent to `path`, their members in the order sent.
    std::vector<nlohmann::ordered_json> bodiesOf(const std::string &path) const {
        std::ifstream in(requestLogPath());
        std::vector<nlohmann::ordered_json> out;
        for (std::string line; std::getline(in, line);) {
            const auto entry = nlohmann::ordered_json::parse(line);
            if (entry["path"] == path) out.push_back(entry["body"]);
        }
        return out;
    }
    static std::vector<std::string> keysOf(const nlohmann::ordered_json &object) {
        std::vector<std::string> keys;
        for (const auto &[key, value] : object.items()) keys.push_back(key);
        return keys;
    }

    std::unique_ptr<QWidget> window;
};

}  // namespace quillory::test
