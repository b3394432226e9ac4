#pragma once

#include <QByteArray>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server_fixture.h"
#include "support/app_test.h"

namespace quillory::test {

// The entries of a stand-in's request log ({"method", "path", "body"}) from
// the `from`th on.
std::vector<nlohmann::json> requestLogEntries(const std::string &path, size_t from = 0);

// The app beside an in-process stand-in service: temporary app folders, a
// fresh store, the service's address as the app's base URL, and no
// notification question in the way. Subclasses add their own resets around
// these (call the base first in SetUp, last in TearDown).
class AppServerTest : public qserver::test::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A development sign-in at the service whose session the app then uses.
    void useSessionOf(const std::string &email);

    // With a request log at requestLogPath(): its lines from the `from`th on,
    // as "METHOD path".
    std::string requestLogPath() const { return (dir.path() / "requests.jsonl").string(); }
    QStringList requestsSince(size_t from) const;
    size_t logSize() const { return size_t(requestsSince(0).size()); }

    AppEnvironment _env;

private:
    QByteArray _savedBase;
};

}  // namespace quillory::test
