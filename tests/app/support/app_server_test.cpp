/*
 * Puts the app's global state next to a running test server and takes it back afterwards. SetUp
 * starts the server first because the app's base URL needs its port, and TearDown undoes the steps
 * in reverse. Tests sign in through useSessionOf, act through the app, and read the server's
 * request log to see what was sent.
 */
#include "app/support/app_server_test.h"

#include <fstream>

#include "features/reminders/reengagement_notification.service.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "ui/toast.service.h"

namespace quillory::test {

void AppServerTest::SetUp() {
    ServerTest::SetUp();
    _env.SetUp();
    // The database service is a process-wide singleton, so a store left open by an earlier test
    // would otherwise be used again.
    DatabaseService::instance().closeAndReset();
    _savedBase = qgetenv("QUILLORY_API_BASE_URL");
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString("http://127.0.0.1:" + std::to_string(server->port())));
    _env.preferences().setBool(reengagement_prefs::kDialogShown, true);
}

void AppServerTest::TearDown() {
    ToastService::hideCurrentToast();
    ApiService::setToken(std::nullopt);
    ApiService::setDeviceId(std::nullopt);
    qputenv("QUILLORY_API_BASE_URL", _savedBase);
    // Closes the store while the app environment still exists, before _env.TearDown takes it down.
    DatabaseService::instance().closeAndReset();
    _env.TearDown();
    ServerTest::TearDown();
}

void AppServerTest::useSessionOf(const std::string &email) {
    // Token and device id come from the same sign-in and are set as a pair.
    const auto who = signInWithGoogle(email);
    ApiService::setToken(QString::fromStdString(who.token));
    ApiService::setDeviceId(QString::fromStdString(who.deviceId));
}

std::vector<nlohmann::json> requestLogEntries(const std::string &path, size_t from) {
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    std::string line;
    // Lines before `from` are counted but not parsed. A missing file gives an empty list, while a
    // line that is not JSON throws.
    for (size_t i = 0; std::getline(in, line); ++i)
        if (i >= from) out.push_back(nlohmann::json::parse(line));
    return out;
}

QStringList AppServerTest::requestsSince(size_t from) const {
    QStringList out;
    // Reads the file anew on each call, so a size noted earlier can serve as `from` to get just
    // the later requests.
    for (const auto &j : requestLogEntries(requestLogPath(), from))
        out << QString::fromStdString(j["method"].get<std::string>() + " " + j["path"].get<std::string>());
    return out;
}

}  // namespace quillory::test
