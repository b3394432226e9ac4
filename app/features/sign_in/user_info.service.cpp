/*
 * Refreshes the locally kept user details with one GET request, copying members of the reply to
 * preference keys through a small table.
 */
#include "features/sign_in/user_info.service.h"

#include <QDebug>
#include <exception>
#include <utility>

#include "services/api.service.h"
#include "services/preferences.h"

namespace quillory {

QCoro::Task<void> UserInfoService::fetchAndSave(Preferences &prefs) {
    try {
        const Json reply = co_await ApiService::get(QStringLiteral("/v1/authentication/user-info"));
        const auto data = reply.find("data");
        if (data == reply.end() || !data->is_object()) co_return;
        const std::pair<const char *, const char *> fields[] = {
            {"email", "user_email"}, {"username", "username"}, {"location", "user_location"}};
        for (const auto &[member, key] : fields) {
            // Checked just before its own write, so earlier fields stay stored: with a text email
            // but no username, user_email is new while username and user_location keep their old
            // values.
            const auto value = data->find(member);
            if (value == data->end() || !value->is_string()) co_return;
            prefs.setString(QString::fromLatin1(key), QString::fromStdString(value->get<std::string>()));
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[UserInfo] refresh failed:" << e.what();
    }
}

}  // namespace quillory
