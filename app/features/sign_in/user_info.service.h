#pragma once

#include <QCoro/QCoroTask>

namespace quillory {

class Preferences;

// The signed-in user's details kept on this device.
class UserInfoService {
public:
    // Asks the service for the user's details and stores `email`, `username`
    // and `location` of its `data` in user_email, username and user_location,
    // in that order; the first that is missing or not text ends the storing.
    // Not silent (the REST client tells its own failures); otherwise every
    // failure ends it quietly. Never throws.
    static QCoro::Task<void> fetchAndSave(Preferences &prefs);
};

}  // namespace quillory
